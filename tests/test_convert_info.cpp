// The HTML page writer and the document information rules, then both dialogs
// driven offscreen through the fake toolkit.

#include "convert.h"
#include "convert_form.h"
#include "fake_toolkit.h"
#include "info.h"
#include "info_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(InfoFileType)
Q_DECLARE_METATYPE(DocumentKind)

namespace {

// The two-line document of the worked example: no line end after the second line.
const QByteArray kReportText = "Первая строка\r\nВторая строка"_ba;

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray Cp1251Lines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines) {
        // Only characters of the code page appear in these tests.
        for (const QChar c : line) {
            const char16_t u = c.unicode();
            if (u < 0x80)
                out.append(char(u));
            else if (u >= 0x0410 && u <= 0x044F)
                out.append(char(0xC0 + (u - 0x0410)));
            else if (u == 0x0451)
                out.append(char(0xB8));
            else
                out.append('?');
        }
        out.append("\r\n");
    }
    return out;
}

QStringList Utf8Lines(const QList<QByteArray> &lines)
{
    QStringList out;
    for (const QByteArray &line : lines)
        out << QString::fromUtf8(line);
    return out;
}

const QStringList kHead = {u"<html>"_s, u"<head>"_s, u"<title>Отчёт</title>"_s, u"</head>"_s, u" "_s, u"<body>"_s};
const QStringList kTail = {u"</body>"_s, u"</html>"_s};

template <typename T>
T *Child(QWidget *parent, const char *name)
{
    T *child = parent->findChild<T *>(QLatin1String(name));
    if (!child)
        qFatal("no child %s", name);
    return child;
}

} // namespace

class TestConvertInfo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // page writer
    void defaultHtmlName_data();
    void defaultHtmlName();
    void validateRequest_data();
    void validateRequest();
    void htmlPageLines_data();
    void htmlPageLines();
    void workedExampleByteForByte();
    void titleOnlyPage();
    void existingFileReplaced();
    void unwritableTargetNamed_data();
    void unwritableTargetNamed();
    void unencodableWritesNothing_data();
    void unencodableWritesNothing();

    // information rules
    void fileTypeOf_data();
    void fileTypeOf();
    void shortenFileName_data();
    void shortenFileName();
    void countSpaces_data();
    void countSpaces();
    void characterCount_data();
    void characterCount();
    void documentInfoOf_data();
    void documentInfoOf();

    // convert dialog
    void convertOpensFromCaption_data();
    void convertOpensFromCaption();
    void convertRefusesEmptyEntries_data();
    void convertRefusesEmptyEntries();
    void enterPressesConvert();
    void ftEnablesFontControls();
    void convertWritesAndLeavesDocument();
    void convertUnwritableKeepsDialog();
    void cancelWritesNothing();

    // information dialog
    void infoShowsDocument_data();
    void infoShowsDocument();
    void infoFrame();
    void infoWithoutDocumentShowsNothing();

private:
    QTemporaryDir m_dir;
};

// ---------------------------------------------------------------- page writer

void TestConvertInfo::defaultHtmlName_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("expected");
    QTest::newRow("untitled text document") << u"Текстовой документ 3"_s << QString();
    QTest::newRow("just the four letters Текс") << u"Текс"_s << QString();
    QTest::newRow(".txt") << uR"(C:\Docs\report.txt)"_s << uR"(C:\Docs\report.html)"_s;
    QTest::newRow(".log") << uR"(C:\Docs\setup.log)"_s << uR"(C:\Docs\setup.html)"_s;
    QTest::newRow("no extension loses four letters") << uR"(C:\Docs\readme)"_s << uR"(C:\Docs\re.html)"_s;
    QTest::newRow(".html opened as text") << uR"(C:\Docs\page.html)"_s << uR"(C:\Docs\page..html)"_s;
    QTest::newRow("Cyrillic path") << u"/home/u/отчёт.txt"_s << u"/home/u/отчёт.html"_s;
    QTest::newRow("lower-case текс is a path") << u"текст.txt"_s << u"текст.html"_s;
    QTest::newRow("five characters") << u"a.txt"_s << u"a.html"_s;
    QTest::newRow("four characters") << u"a.tx"_s << u".html"_s;
    QTest::newRow("two characters") << u"ab"_s << u".html"_s;
    QTest::newRow("empty") << QString() << u".html"_s;
}

void TestConvertInfo::defaultHtmlName()
{
    QFETCH(QString, caption);
    QFETCH(QString, expected);
    QCOMPARE(DefaultHtmlName(caption), expected);
}

void TestConvertInfo::validateRequest_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("expected");
    const QString refused = u"Введите данные о документе!"_s;
    QTest::newRow("both given") << u"a.html"_s << u"T"_s << QString();
    QTest::newRow("title of spaces accepted") << u"a.html"_s << u"   "_s << QString();
    QTest::newRow("path of one space accepted") << u" "_s << u"T"_s << QString();
    QTest::newRow("empty title") << u"a.html"_s << QString() << refused;
    QTest::newRow("empty path") << QString() << u"T"_s << refused;
    QTest::newRow("both empty") << QString() << QString() << refused;
}

void TestConvertInfo::validateRequest()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QFETCH(QString, expected);
    ConvertRequest request;
    request.targetPath = path;
    request.title = title;
    QCOMPARE(ValidateRequest(request), expected);
}

void TestConvertInfo::htmlPageLines_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("heading");
    QTest::addColumn<bool>("indent");
    QTest::addColumn<bool>("format");
    QTest::addColumn<int>("face");
    QTest::addColumn<int>("colour");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("expected");

    const QString t = u"Отчёт"_s;
    QTest::newRow("no box ticked") << t << false << false << false << 0 << 0 << 0 << kReportText
                                   << kHead + QStringList{u"Первая строка\r\nВторая строка"_s} + kTail;
    QTest::newRow("heading") << t << true << false << false << 0 << 0 << 0 << "x"_ba
                             << kHead + QStringList{u"<h1>Отчёт</h1>"_s, u"x"_s} + kTail;
    QTest::newRow("indent") << t << false << true << false << 0 << 0 << 0 << "x"_ba
                            << kHead + QStringList{u"<blockquote>"_s, u"x"_s, u"</blockquote>"_s} + kTail;
    QTest::newRow("heading before indent")
        << t << true << true << false << 0 << 0 << 0 << "x"_ba
        << kHead + QStringList{u"<h1>Отчёт</h1>"_s, u"<blockquote>"_s, u"x"_s, u"</blockquote>"_s} + kTail;
    QTest::newRow("format, every row 0") << t << false << false << true << 0 << 0 << 0 << "x"_ba
                                         << kHead + QStringList{u"<font>x</font>"_s} + kTail;
    QTest::newRow("format, face and colour, size 0")
        << t << false << false << true << 1 << 5 << 0 << kReportText
        << kHead
               + QStringList{u"<font face=\"Arial\" color=\"#0000FF\">Первая строка\r\nВторая строка</font>"_s}
               + kTail;
    QTest::newRow("format, last rows")
        << t << false << false << true << 7 << 11 << 7 << "x"_ba
        << kHead + QStringList{u"<font face=\"Times New Roman\" color=\"#FF00FF\" size=\"7\">x</font>"_s} + kTail;
    QTest::newRow("rows chosen, format off") << t << false << false << false << 3 << 4 << 2 << "x"_ba
                                             << kHead + QStringList{u"x"_s} + kTail;
    QTest::newRow("empty text") << t << false << false << false << 0 << 0 << 0 << QByteArray()
                                << kHead + QStringList{QString()} + kTail;
    QTest::newRow("empty text, format") << t << false << false << true << 0 << 0 << 3 << QByteArray()
                                        << kHead + QStringList{u"<font size=\"3\"></font>"_s} + kTail;
    QTest::newRow("text ending in CR LF") << t << false << false << false << 0 << 0 << 0 << "a\r\n"_ba
                                          << kHead + QStringList{u"a\r\n"_s} + kTail;
    QTest::newRow("markup passes unescaped")
        << u"a<b & \"c\""_s << true << false << false << 0 << 0 << 0 << "<p>&amp;\"</p>"_ba
        << QStringList{u"<html>"_s, u"<head>"_s, u"<title>a<b & \"c\"</title>"_s, u"</head>"_s, u" "_s,
                       u"<body>"_s, u"<h1>a<b & \"c\"</h1>"_s, u"<p>&amp;\"</p>"_s}
               + kTail;
}

void TestConvertInfo::htmlPageLines()
{
    QFETCH(QString, title);
    QFETCH(bool, heading);
    QFETCH(bool, indent);
    QFETCH(bool, format);
    QFETCH(int, face);
    QFETCH(int, colour);
    QFETCH(int, size);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);
    ConvertRequest request{u"x.html"_s, title, heading, indent, format, face, colour, size};
    QCOMPARE(Utf8Lines(HtmlPageLines(request, text)), expected);
}

void TestConvertInfo::workedExampleByteForByte()
{
    const QString target = m_dir.filePath(u"report.html"_s);
    const ConvertRequest request{target, u"Отчёт"_s, true, true, true, 1, 5, 3};
    const WriteResult result = WriteHtmlPage(request, kReportText);
    QCOMPARE(result.message, QString());
    QVERIFY(result.ok());
    const QByteArray golden = ReadAll(QStringLiteral(QUILLORA_TEST_DATA "/report.html"));
    QVERIFY(!golden.isEmpty());
    QCOMPARE(ReadAll(target), golden);
}

void TestConvertInfo::titleOnlyPage()
{
    // The bare text goes out without being copied: make sure it is still all there.
    const QString target = m_dir.filePath(u"title-only.html"_s);
    const ConvertRequest request{target, u"Отчёт"_s, false, false, false, 1, 5, 3};
    QVERIFY(WriteHtmlPage(request, kReportText).ok());
    QCOMPARE(ReadAll(target), Cp1251Lines(kHead + QStringList{u"Первая строка"_s, u"Вторая строка"_s} + kTail));
}

void TestConvertInfo::existingFileReplaced()
{
    const QString target = m_dir.filePath(u"replaced.html"_s);
    QVERIFY(WriteAll(target, QByteArray(5000, 'z')));
    const ConvertRequest request{target, u"T"_s, false, false, false, 0, 0, 0};
    QVERIFY(WriteHtmlPage(request, QByteArray()).ok());
    QCOMPARE(ReadAll(target), "<html>\r\n<head>\r\n<title>T</title>\r\n</head>\r\n \r\n<body>\r\n\r\n</body>\r\n</html>\r\n"_ba);
}

void TestConvertInfo::unwritableTargetNamed_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("missing folder") << m_dir.filePath(u"no such folder/page.html"_s);
    QTest::newRow("a folder") << m_dir.path();
}

void TestConvertInfo::unwritableTargetNamed()
{
    QFETCH(QString, target);
    const ConvertRequest request{target, u"T"_s, false, false, false, 0, 0, 0};
    const WriteResult result = WriteHtmlPage(request, "text"_ba);
    QCOMPARE(result.status, WriteResult::Status::Failed);
    QVERIFY2(result.message.contains(target), qPrintable(result.message));
    QVERIFY(QFileInfo(m_dir.path()).isDir());
    QVERIFY(!QFileInfo::exists(m_dir.filePath(u"no such folder"_s)));
}

void TestConvertInfo::unencodableWritesNothing_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("format");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("where");
    QTest::newRow("in the title") << u"Снег ☃"_s << false << "ok"_ba << u"«☃» (U+2603) в заголовке документа"_s;
    QTest::newRow("in the text, line 2") << u"T"_s << false << "ab\r\ncd中"_ba << u"«中» (U+4E2D) в строке 2, столбце 3"_s;
    // The font tag before the text does not shift the column the user is told.
    QTest::newRow("in the text, format on")
        << u"T"_s << true << "x中"_ba << u"«中» (U+4E2D) в строке 1, столбце 2"_s;
}

void TestConvertInfo::unencodableWritesNothing()
{
    QFETCH(QString, title);
    QFETCH(bool, format);
    QFETCH(QByteArray, text);
    QFETCH(QString, where);
    const QString target = m_dir.filePath(u"kept.html"_s);
    const QByteArray old = "old page\r\n"_ba;
    QVERIFY(WriteAll(target, old));
    const ConvertRequest request{target, title, true, false, format, 1, 1, 1};
    const WriteResult result = WriteHtmlPage(request, text);
    QCOMPARE(result.status, WriteResult::Status::Unencodable);
    QVERIFY2(result.message.contains(target), qPrintable(result.message));
    QVERIFY2(result.message.contains(where), qPrintable(result.message));
    QCOMPARE(ReadAll(target), old);
    QCOMPARE(QDir(m_dir.path()).entryList({u"kept*"_s}, QDir::Files | QDir::Hidden), QStringList{u"kept.html"_s});
}

// ---------------------------------------------------------- information rules

void TestConvertInfo::fileTypeOf_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<InfoFileType>("expected");
    using enum InfoFileType;
    QTest::newRow(".txt") << uR"(C:\a.txt)"_s << TextFile;
    QTest::newRow(".log") << u"/var/x.log"_s << TextFile;
    QTest::newRow(".ini") << u"font.ini"_s << TextFile;
    QTest::newRow(".inf") << u"setup.inf"_s << TextFile;
    QTest::newRow(".htm") << u"a.htm"_s << HtmlFile;
    QTest::newRow(".html") << u"a.html"_s << HtmlFile;
    QTest::newRow(".hta") << u"a.hta"_s << HtmlFile;
    QTest::newRow(".asp") << u"a.asp"_s << HtmlFile;
    QTest::newRow("suffix alone") << u".txt"_s << TextFile;
    QTest::newRow(".TXT capitals") << uR"(C:\A.TXT)"_s << UnknownFile;
    QTest::newRow(".Htm one capital") << u"a.Htm"_s << UnknownFile;
    QTest::newRow(".txT last capital") << u"a.txT"_s << UnknownFile;
    QTest::newRow(".shtml") << u"a.shtml"_s << UnknownFile;
    QTest::newRow(".xhtml") << u"a.xhtml"_s << UnknownFile;
    QTest::newRow(".text") << u"a.text"_s << UnknownFile;
    QTest::newRow("txt without dot") << u"atxt"_s << UnknownFile;
    QTest::newRow("no extension") << uR"(C:\Docs\readme)"_s << UnknownFile;
    QTest::newRow("shorter than a suffix") << u"txt"_s << UnknownFile;
    QTest::newRow("empty") << QString() << UnknownFile;
    QTest::newRow(".txt in the middle") << u"a.txt.bak"_s << UnknownFile;
}

void TestConvertInfo::fileTypeOf()
{
    QFETCH(QString, caption);
    QFETCH(InfoFileType, expected);
    QCOMPARE(FileTypeOf(caption), expected);
}

void TestConvertInfo::shortenFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("23, whole") << uR"(C:\Docs\notes\plan1.txt)"_s << uR"(C:\Docs\notes\plan1.txt)"_s;
    QTest::newRow("24, both steps") << uR"(C:\Docs\notes\plan12.txt)"_s << uR"(C:\...s\notes\plan12.tx...)"_s;
    QTest::newRow("25, both steps") << uR"(C:\Docs\notes\plan123.txt)"_s << uR"(C:\...s\notes\plan123.t...)"_s;
    QTest::newRow("26, both steps") << uR"(C:\Docs\notes\plan1234.txt)"_s << uR"(C:\...s\notes\plan1234....)"_s;
    QTest::newRow("27, second step") << uR"(C:\Docs\notes\plan12345.txt)"_s << uR"(C:\...\notes\plan12345.txt)"_s;
    QTest::newRow("40, second step") << uR"(C:\Documents\Projects\2007\mayreport.txt)"_s
                                     << uR"(C:\...s\2007\mayreport.txt)"_s;
    QTest::newRow("23 Cyrillic characters, whole") << uR"(C:\Документы\план12.txt)"_s
                                                   << uR"(C:\Документы\план12.txt)"_s;
    QTest::newRow("short") << u"a.txt"_s << u"a.txt"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestConvertInfo::shortenFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString shown = ShortenFileName(name);
    QCOMPARE(shown, expected);
    QCOMPARE(shown.size(), name.size() > 23 ? 26 : name.size());
}

void TestConvertInfo::countSpaces_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qsizetype>("expected");
    QTest::newRow("empty") << QByteArray() << qsizetype(0);
    QTest::newRow("one, two and two spaces, three") << "one two  three"_ba << qsizetype(3);
    QTest::newRow("lines without spaces") << "one\r\ntwo\r\nthree\r\n"_ba << qsizetype(0);
    QTest::newRow("tab is no space") << "a\tb"_ba << qsizetype(0);
    QTest::newRow("no-break space is no space") << "a\u00a0b"_ba << qsizetype(0);
    QTest::newRow("spaces at the ends") << " a b "_ba << qsizetype(3);
    QTest::newRow("Cyrillic words") << "Первая строка\r\nВторая строка"_ba << qsizetype(2);
}

void TestConvertInfo::countSpaces()
{
    QFETCH(QByteArray, text);
    QFETCH(qsizetype, expected);
    QCOMPARE(CountSpaces(text), expected);
}

void TestConvertInfo::characterCount_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qsizetype>("expected");
    QTest::newRow("empty") << QByteArray() << qsizetype(0);
    QTest::newRow("ASCII") << "hello"_ba << qsizetype(5);
    QTest::newRow("line breaks count two") << "a\r\nb\r\n"_ba << qsizetype(6);
    QTest::newRow("Cyrillic, two bytes each") << "Отчёт"_ba << qsizetype(5);
    QTest::newRow("euro sign, three bytes") << "5 €"_ba << qsizetype(3);
    QTest::newRow("emoji, four bytes, one character") << "a😀b"_ba << qsizetype(3);
    QTest::newRow("mixed lines") << "Первая 中\r\n𝄞 x"_ba << qsizetype(13);
}

void TestConvertInfo::characterCount()
{
    QFETCH(QByteArray, text);
    QFETCH(qsizetype, expected);
    QCOMPARE(CharacterCount(text), expected);
}

void TestConvertInfo::documentInfoOf_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<InfoFileType>("type");
    QTest::addColumn<qsizetype>("characters");
    QTest::addColumn<QString>("words");
    using enum InfoFileType;
    QTest::newRow("text file") << uR"(C:\a.txt)"_s << "one two  three"_ba << uR"(C:\a.txt)"_s << TextFile
                               << qsizetype(14) << u"3"_s;
    QTest::newRow("capital suffix") << uR"(C:\A.TXT)"_s << "one two"_ba << uR"(C:\A.TXT)"_s << UnknownFile
                                    << qsizetype(7) << u"(недоступно)"_s;
    QTest::newRow("html file") << u"/p/index.html"_s << "<p> </p>"_ba << u"/p/index.html"_s << HtmlFile
                               << qsizetype(8) << u"(недоступно)"_s;
    QTest::newRow("empty text file") << u"a.log"_s << QByteArray() << u"a.log"_s << TextFile << qsizetype(0)
                                     << u"0"_s;
    QTest::newRow("lines, no spaces") << u"a.ini"_s << "Первая\r\nВторая\r\n"_ba << u"a.ini"_s << TextFile
                                      << qsizetype(16) << u"0"_s;
    QTest::newRow("long name shortened") << uR"(C:\Documents\Projects\2007\mayreport.txt)"_s << "a b"_ba
                                         << uR"(C:\...s\2007\mayreport.txt)"_s << TextFile << qsizetype(3)
                                         << u"1"_s;
}

void TestConvertInfo::documentInfoOf()
{
    QFETCH(QString, caption);
    QFETCH(QByteArray, text);
    QFETCH(QString, shownName);
    QFETCH(InfoFileType, type);
    QFETCH(qsizetype, characters);
    QFETCH(QString, words);
    const DocumentInfo info = DocumentInfoOf(caption, text);
    QCOMPARE(info.shownName, shownName);
    QCOMPARE(info.type, type);
    QCOMPARE(info.characterCount, characters);
    QCOMPARE(info.wordCountText, words);
}

// ------------------------------------------------------------- convert dialog

void TestConvertInfo::convertOpensFromCaption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("untitled") << u"Текстовой документ 1"_s << QString();
    QTest::newRow("saved .txt") << uR"(C:\Docs\report.txt)"_s << uR"(C:\Docs\report.html)"_s;
    QTest::newRow("no extension") << uR"(C:\Docs\readme)"_s << uR"(C:\Docs\re.html)"_s;
}

void TestConvertInfo::convertOpensFromCaption()
{
    QFETCH(QString, caption);
    QFETCH(QString, fileName);
    FakeToolkit tk(m_dir.path());
    DocumentWindow *window = tk.createDocumentWindow(DocumentKind::Text);
    window->setCaption(caption);
    tk.activateDocumentWindow(window);

    ConvertForm form(tk, nullptr);
    QCOMPARE(form.objectName(), u"convert_form"_s);
    QCOMPARE(form.windowTitle(), u"Конвертировать в HTML"_s);
    QVERIFY(!form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QCOMPARE(Child<QLineEdit>(&form, "FileName")->text(), fileName);
    QCOMPARE(Child<QLineEdit>(&form, "Title")->text(), QString());

    const QList<std::pair<const char *, QString>> captions = {
        {"Label5", u"Имя файла:"_s},
        {"Label1", u"Заголовок документа:"_s},
        {"Label4", u"Имя шрифта:"_s},
        {"Label2", u"Цвет шрифта:"_s},
        {"Label3", u"Размер шрифта:"_s},
    };
    for (const auto &[name, text] : captions)
        QCOMPARE(Child<QLabel>(&form, name)->text(), text);
    const QList<std::pair<const char *, QString>> boxes = {
        {"ShowBody", u"Отображать текст заголовка в самом документе"_s},
        {"Block", u"Отступ текста от краёв документа"_s},
        {"FT", u"Применить формат к тексту"_s},
    };
    for (const auto &[name, text] : boxes) {
        QCOMPARE(Child<QCheckBox>(&form, name)->text(), text);
        QVERIFY(!Child<QCheckBox>(&form, name)->isChecked());
    }
    QCOMPARE(Child<QPushButton>(&form, "Command1")->text(), u"Конвертировать"_s);
    QVERIFY(Child<QPushButton>(&form, "Command1")->isDefault());
    QCOMPARE(Child<QPushButton>(&form, "Command2")->text(), u"Отмена"_s);

    const QList<std::pair<const char *, int>> lists = {{"FontN", 8}, {"Color", 12}, {"Size", 8}};
    for (const auto &[name, rows] : lists) {
        auto *list = Child<QComboBox>(&form, name);
        QCOMPARE(list->count(), rows);
        QCOMPARE(list->currentIndex(), 0);
        QCOMPARE(list->currentText(), u"(по умолчанию)"_s);
        QVERIFY(!list->isEditable());
    }
}

void TestConvertInfo::convertRefusesEmptyEntries_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");
    QTest::newRow("nothing typed") << QString() << QString();
    QTest::newRow("no title") << u"page.html"_s << QString();
    QTest::newRow("no file name") << QString() << u"Заголовок"_s;
}

void TestConvertInfo::convertRefusesEmptyEntries()
{
    QFETCH(QString, fileName);
    QFETCH(QString, title);
    QTemporaryDir dir;
    FakeToolkit tk(dir.path());
    DocumentWindow *window = tk.createDocumentWindow(DocumentKind::Text);
    window->setCaption(u"Текстовой документ 1"_s);
    window->textBox().setText("text"_ba);
    tk.activateDocumentWindow(window);
    // a relative file name would land here
    const auto restore = qScopeGuard([previous = QDir::currentPath()] { QDir::setCurrent(previous); });
    QDir::setCurrent(dir.path());

    ConvertForm form(tk, nullptr);
    form.show();
    Child<QLineEdit>(&form, "FileName")->setText(fileName);
    Child<QLineEdit>(&form, "Title")->setText(title);
    QTest::mouseClick(Child<QPushButton>(&form, "Command1"), Qt::LeftButton);

    QCOMPARE(tk.messages.size(), 1);
    QCOMPARE(tk.messages[0].text, u"Введите данные о документе!"_s);
    QCOMPARE(tk.messages[0].title, u"Ошибка"_s);
    QCOMPARE(tk.messages[0].icon, Toolkit::Icon::None);
    QCOMPARE(tk.messages[0].buttons, Toolkit::Buttons::Ok);
    QVERIFY(form.isVisible());
    QCOMPARE(form.result(), 0);
    QCOMPARE(Child<QLineEdit>(&form, "FileName")->text(), fileName);
    QCOMPARE(Child<QLineEdit>(&form, "Title")->text(), title);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestConvertInfo::enterPressesConvert()
{
    FakeToolkit tk(m_dir.path());
    tk.activateDocumentWindow(tk.createDocumentWindow(DocumentKind::Text));
    ConvertForm form(tk, nullptr);
    form.show();
    QTest::keyClick(Child<QLineEdit>(&form, "Title"), Qt::Key_Return);
    QCOMPARE(tk.messages.size(), 1);
    QCOMPARE(tk.messages[0].text, u"Введите данные о документе!"_s);
}

void TestConvertInfo::ftEnablesFontControls()
{
    FakeToolkit tk(m_dir.path());
    tk.activateDocumentWindow(tk.createDocumentWindow(DocumentKind::Text));
    ConvertForm form(tk, nullptr);
    form.show();
    const QList<QWidget *> controls = {Child<QLabel>(&form, "Label4"), Child<QComboBox>(&form, "FontN"),
                                       Child<QLabel>(&form, "Label2"), Child<QComboBox>(&form, "Color"),
                                       Child<QLabel>(&form, "Label3"), Child<QComboBox>(&form, "Size")};
    for (QWidget *control : controls)
        QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));

    auto *ft = Child<QCheckBox>(&form, "FT");
    QTest::keyClick(ft, Qt::Key_Space);
    QVERIFY(ft->isChecked());
    for (QWidget *control : controls)
        QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));

    Child<QComboBox>(&form, "FontN")->setCurrentIndex(2);
    Child<QComboBox>(&form, "Color")->setCurrentIndex(4);
    Child<QComboBox>(&form, "Size")->setCurrentIndex(6);
    QTest::keyClick(ft, Qt::Key_Space);
    for (QWidget *control : controls)
        QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
    // Unticking keeps the rows, but the text then goes out bare.
    QCOMPARE(Child<QComboBox>(&form, "FontN")->currentIndex(), 2);
    QCOMPARE(Child<QComboBox>(&form, "Color")->currentIndex(), 4);
    QCOMPARE(Child<QComboBox>(&form, "Size")->currentIndex(), 6);
    QCOMPARE(form.request().applyFormat, false);
    QCOMPARE(form.request().faceRow, 2);
}

void TestConvertInfo::convertWritesAndLeavesDocument()
{
    QTemporaryDir dir;
    FakeToolkit tk(dir.path());
    auto *window = static_cast<FakeWindow *>(tk.createDocumentWindow(DocumentKind::Text));
    const QString caption = dir.filePath(u"report.txt"_s);
    window->setCaption(caption);
    window->box.setText(kReportText);
    window->box.select(3, 9);
    window->isModified = true;
    tk.activateDocumentWindow(window);

    ConvertForm form(tk, nullptr);
    form.show();
    const QString target = dir.filePath(u"report.html"_s);
    QCOMPARE(Child<QLineEdit>(&form, "FileName")->text(), target);
    Child<QLineEdit>(&form, "Title")->setText(u"Отчёт"_s);
    for (const char *box : {"ShowBody", "Block", "FT"})
        QTest::keyClick(Child<QCheckBox>(&form, box), Qt::Key_Space);
    Child<QComboBox>(&form, "FontN")->setCurrentText(u"Arial"_s);
    Child<QComboBox>(&form, "Color")->setCurrentText(u"Синий"_s);
    Child<QComboBox>(&form, "Size")->setCurrentText(u"12пт"_s);
    QTest::mouseClick(Child<QPushButton>(&form, "Command1"), Qt::LeftButton);

    QCOMPARE(tk.messages.size(), 0);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(!form.isVisible());
    QCOMPARE(ReadAll(target), ReadAll(QStringLiteral(QUILLORA_TEST_DATA "/report.html")));
    QCOMPARE(window->box.text(), kReportText);
    QCOMPARE(window->box.selectedText(), kReportText.mid(3, 6));
    QCOMPARE(window->caption(), caption);
    QCOMPARE(window->modified(), true);
    QCOMPARE(tk.active, window);
}

void TestConvertInfo::convertUnwritableKeepsDialog()
{
    FakeToolkit tk(m_dir.path());
    auto *window = static_cast<FakeWindow *>(tk.createDocumentWindow(DocumentKind::Text));
    window->setCaption(m_dir.filePath(u"no such folder/a.txt"_s));
    window->box.setText("text"_ba);
    tk.activateDocumentWindow(window);

    ConvertForm form(tk, nullptr);
    form.show();
    const QString target = m_dir.filePath(u"no such folder/a.html"_s);
    QCOMPARE(Child<QLineEdit>(&form, "FileName")->text(), target);
    Child<QLineEdit>(&form, "Title")->setText(u"T"_s);
    Child<QCheckBox>(&form, "Block")->click();
    Child<QCheckBox>(&form, "FT")->click();
    Child<QComboBox>(&form, "Size")->setCurrentIndex(5);
    QTest::mouseClick(Child<QPushButton>(&form, "Command1"), Qt::LeftButton);

    QCOMPARE(tk.messages.size(), 1);
    QVERIFY2(tk.messages[0].text.contains(target), qPrintable(tk.messages[0].text));
    QCOMPARE(tk.messages[0].title, u"Ошибка"_s);
    QCOMPARE(tk.messages[0].icon, Toolkit::Icon::Error);
    QVERIFY(form.isVisible());
    QCOMPARE(form.result(), 0);
    QCOMPARE(Child<QLineEdit>(&form, "FileName")->text(), target);
    QCOMPARE(Child<QLineEdit>(&form, "Title")->text(), u"T"_s);
    QVERIFY(!Child<QCheckBox>(&form, "ShowBody")->isChecked());
    QVERIFY(Child<QCheckBox>(&form, "Block")->isChecked());
    QVERIFY(Child<QCheckBox>(&form, "FT")->isChecked());
    QVERIFY(Child<QComboBox>(&form, "Size")->isEnabled());
    QCOMPARE(Child<QComboBox>(&form, "Size")->currentIndex(), 5);
    QCOMPARE(window->box.text(), "text"_ba);
    QVERIFY(!QFileInfo::exists(target));
}

void TestConvertInfo::cancelWritesNothing()
{
    QTemporaryDir dir;
    FakeToolkit tk(dir.path());
    DocumentWindow *window = tk.createDocumentWindow(DocumentKind::Text);
    window->setCaption(dir.filePath(u"a.txt"_s));
    tk.activateDocumentWindow(window);
    ConvertForm form(tk, nullptr);
    form.show();
    Child<QLineEdit>(&form, "Title")->setText(u"T"_s);
    QTest::mouseClick(Child<QPushButton>(&form, "Command2"), Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(!form.isVisible());
    QCOMPARE(tk.messages.size(), 0);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// --------------------------------------------------------- information dialog

void TestConvertInfo::infoShowsDocument_data()
{
    QTest::addColumn<DocumentKind>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("fileType");
    QTest::addColumn<QString>("chars");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("icon");
    QTest::newRow("text file") << DocumentKind::Text << uR"(C:\a.txt)"_s << "one two  three"_ba << uR"(C:\a.txt)"_s
                               << u"Текстовой документ"_s << u"14"_s << u"3"_s << u"Txt"_s;
    QTest::newRow("capital suffix") << DocumentKind::Text << uR"(C:\A.TXT)"_s << "one two"_ba << uR"(C:\A.TXT)"_s
                                    << u"Неизвестный тип"_s << u"7"_s << u"(недоступно)"_s << u"Unknow"_s;
    QTest::newRow("html window, .txt caption") << DocumentKind::Html << u"/d/a.txt"_s << "a b\r\n"_ba
                                               << u"/d/a.txt"_s << u"Текстовой документ"_s << u"5"_s << u"1"_s
                                               << u"Txt"_s;
    QTest::newRow("text window, .html caption")
        << DocumentKind::Text << u"/d/a.html"_s << "a b"_ba << u"/d/a.html"_s << u"Документ HTML"_s << u"3"_s
        << u"(недоступно)"_s << u"Html"_s;
    QTest::newRow("empty text, long name") << DocumentKind::Text << uR"(C:\Documents\Projects\2007\mayreport.txt)"_s
                                           << QByteArray() << uR"(C:\...s\2007\mayreport.txt)"_s
                                           << u"Текстовой документ"_s << u"0"_s << u"0"_s << u"Txt"_s;
}

void TestConvertInfo::infoShowsDocument()
{
    QFETCH(DocumentKind, kind);
    QFETCH(QString, caption);
    QFETCH(QByteArray, text);
    QFETCH(QString, fileName);
    QFETCH(QString, fileType);
    QFETCH(QString, chars);
    QFETCH(QString, words);
    QFETCH(QString, icon);
    FakeToolkit tk(m_dir.path());
    DocumentWindow *window = tk.createDocumentWindow(kind);
    window->setCaption(caption);
    window->textBox().setText(text);
    tk.activateDocumentWindow(window);

    InfoForm form(tk, nullptr);
    form.show();
    QVERIFY(form.isVisible());
    QCOMPARE(Child<QLabel>(&form, "FileName")->text(), fileName);
    QCOMPARE(Child<QLabel>(&form, "FileType")->text(), fileType);
    QCOMPARE(Child<QLabel>(&form, "ChrS")->text(), chars);
    QCOMPARE(Child<QLabel>(&form, "WordS")->text(), words);
    QCOMPARE(Child<QLabel>(&form, "Label1")->text(), u"Количество символов:"_s);
    QCOMPARE(Child<QLabel>(&form, "Label2")->text(), u"Количество слов:"_s);
    for (const char *name : {"Txt", "Html", "Unknow"}) {
        auto *image = Child<QLabel>(&form, name);
        QCOMPARE(image->isVisible(), icon == QLatin1String(name));
        QCOMPARE(image->pixmap().size(), QSize(32, 32));
    }
    QCOMPARE(window->caption(), caption);
    QCOMPARE(window->textBox().text(), text);
    QCOMPARE(tk.messages.size(), 0);
}

void TestConvertInfo::infoFrame()
{
    FakeToolkit tk(m_dir.path());
    DocumentWindow *window = tk.createDocumentWindow(DocumentKind::Text);
    window->setCaption(u"a.txt"_s);
    tk.activateDocumentWindow(window);
    InfoForm form(tk, nullptr);
    QCOMPARE(form.objectName(), u"info_form"_s);
    QCOMPARE(form.windowTitle(), u"Информация о документе"_s);
    QVERIFY(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!form.windowIcon().isNull());
    QVERIFY(Child<QLabel>(&form, "FileName")->font().bold());
    QVERIFY(!Child<QLabel>(&form, "FileType")->font().bold());
    for (const char *name : {"Line1", "Line2", "Line3", "Line4", "Line5"})
        QCOMPARE(Child<QFrame>(&form, name)->frameShape(), QFrame::HLine);

    form.show();
    auto *close = Child<QPushButton>(&form, "Command1");
    QCOMPARE(close->text(), u"Закрыть"_s);
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!form.isVisible());
}

void TestConvertInfo::infoWithoutDocumentShowsNothing()
{
    FakeToolkit tk(m_dir.path());
    InfoForm form(tk, nullptr);
    QCOMPARE(form.exec(), int(QDialog::Rejected));
    form.show();
    QVERIFY(!form.isVisible());
    QCOMPARE(tk.messages.size(), 0);
}

QTEST_MAIN(TestConvertInfo)
#include "test_convert_info.moc"
