// The HTML page writer and the document information rules, the Edit > Convert
// and File > Information commands through the fake toolkit, then both dialogs
// driven offscreen.

#include "convert.h"
#include "convert_form.h"
#include "fake_toolkit.h"
#include "info.h"
#include "info_form.h"
#include "main_logic.h"
#include "widget_test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <tuple>

using namespace Qt::StringLiterals;

// Tests the HTML page writer, the document information rules, the two menu commands built on them
// and the two dialogs. The lowest tests call the pure functions directly and compare their results
// with tables, a stored golden page, or bytes rebuilt by Cp1251Lines. The command tests build a
// ConvertRun in which MainLogic drives FakeToolkit. The toolkit hands out scripted convertPage
// answers in order and records messages, offered file names and information records for the
// assertions. The dialog tests show ConvertForm and InfoForm, find controls by object name, and
// watch the form's check callback through RecordingCheck. These metatype declarations let the two
// enums and Notice serve as QTest data columns.
Q_DECLARE_METATYPE(InfoFileType)
Q_DECLARE_METATYPE(DocumentKind)
Q_DECLARE_METATYPE(Notice)

namespace {

// The two-line document of the worked example: no line end after the second line.
const QByteArray kReportText = "Первая строка\r\nВторая строка"_ba;

// Returns an empty array both when the file cannot be opened and when it is empty, so the
// golden-file tests also check isEmpty.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Succeeds only if the file opened and every byte was written; opening WriteOnly truncates an
// existing file first.
bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Builds the bytes expected on disk for a list of lines, converting one character at a time and
// ending each line, the last one included, with CR LF.
QByteArray Cp1251Lines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines) {
        // Only characters of the code page appear in these tests.
        for (const QChar c : line) {
            const char16_t u = c.unicode();
            // Characters below 0x80 pass as one byte. 0x0410–0x044F map in order onto 0xC0–0xFF,
            // so 0x0410 becomes 0xC0 and 0x044F becomes 0xFF. 0x0451 becomes 0xB8, and anything
            // else becomes '?'.
            if (u < 0x80)
                out.append(char(u));
            else if (u >= 0x0410 && u <= 0x044F)
                out.append(char(0xC0 + (u - 0x0410)));
            else if (u == 0x0451)
                out.append(char(0xB8));
            else
                out.append('?');
        }
        // Every line is followed by CR LF, which matches the trailing CR LF after </html> in
        // existingFileReplaced's literal.
        out.append("\r\n");
    }
    return out;
}

// HtmlPageLines returns byte lines that these tests read as UTF-8, while the file on disk holds
// the code-page form of the same lines; this helper bridges the two for comparison with QString
// tables.
QStringList Utf8Lines(const QList<QByteArray> &lines)
{
    QStringList out;
    for (const QByteArray &line : lines)
        out << QString::fromUtf8(line);
    return out;
}

// Every page opens with these six lines, the fifth being a single space. The title is fixed to
// Отчёт, so rows with another title spell the head out in full.
const QStringList kHead = {u"<html>"_s, u"<head>"_s, u"<title>Отчёт</title>"_s, u"</head>"_s, u" "_s, u"<body>"_s};
const QStringList kTail = {u"</body>"_s, u"</html>"_s};

// Every field of a request, so that two requests compare as a whole.
auto Fields(const ConvertRequest &r)
{
    // Putting the fields in a tuple lets one QCOMPARE cover all eight of them. A field added to
    // ConvertRequest is not compared until it is listed here.
    return std::make_tuple(r.targetPath, r.title, r.showTitleHeading, r.indent, r.applyFormat, r.faceRow,
                           r.colourRow, r.sizeRow);
}

// The main window's logic over the fake toolkit, with one document window
// open and active; the program folder is a fresh temporary one.
struct ConvertRun {
    // Declared before logic because members are built in declaration order, and MainLogic needs
    // the folder's path when it is constructed.
    QTemporaryDir dir;
    // Declared before logic so the toolkit exists before MainLogic is given it.
    FakeToolkit tk;
    MainLogic logic{tk, dir.path()};
    FakeWindow *window = nullptr;

    // Links the toolkit back to the logic and opens one document of the chosen kind through
    // LoadHtm or LoadTxt. It then takes the window the toolkit made active and sets that window's
    // caption and text directly.
    ConvertRun(DocumentKind kind, const QString &caption, const QByteArray &text)
    {
        // Set before the load call, so the toolkit already holds the logic when the document
        // window is created.
        tk.logic = &logic;
        if (kind == DocumentKind::Html)
            logic.LoadHtm();
        else
            logic.LoadTxt();
        // Taken after the load, so window points at the newly opened, active document.
        window = tk.activeFake();
        window->setCaption(caption);
        window->box.setText(text);
    }
};

} // namespace

// QtTest runs the slots in declaration order, and each slot ending in _data supplies the rows for
// the slot of the same name.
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

    // Edit > Convert
    void convertOffersDefaultName_data();
    void convertOffersDefaultName();
    void convertWritesAndLeavesDocument();
    void convertRefusesEmptyEntries_data();
    void convertRefusesEmptyEntries();
    void convertUnwritableAsksAgain();

    // File > Information
    void showInfoOfActiveDocument_data();
    void showInfoOfActiveDocument();

    // convert dialog
    void convertFormOpens();
    void ftEnablesFontControls();
    void controlsMapToRequest();
    void enterPressesConvert();
    void convertKeepsEntriesWhenRefused_data();
    void convertKeepsEntriesWhenRefused();
    void cancelRunsNoCheck();

    // information dialog
    void infoShowsDocument_data();
    void infoShowsDocument();
    void infoFrame();

private:
    // One folder is shared by the page-writer tests, each of which writes to its own file name.
    // kept.html is reused across rows, but every row rewrites it first.
    QTemporaryDir m_dir;
    // Passed to answerMessageBox in convertKeepsEntriesWhenRefused.
    ModalGuard guard;
};

// ---------------------------------------------------------------- page writer

void TestConvertInfo::defaultHtmlName_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("expected");
    // A caption starting with Текс is an unsaved document, and no name is offered for it.
    QTest::newRow("untitled text document") << u"Текстовой документ 3"_s << QString();
    QTest::newRow("just the four letters Текс") << u"Текс"_s << QString();
    QTest::newRow(".txt") << uR"(C:\Docs\report.txt)"_s << uR"(C:\Docs\report.html)"_s;
    QTest::newRow(".log") << uR"(C:\Docs\setup.log)"_s << uR"(C:\Docs\setup.html)"_s;
    // The rule is to drop the last four characters, whatever they are, and append .html. So readme
    // loses adme and becomes re.html, and page.html loses html and becomes page..html.
    QTest::newRow("no extension loses four letters") << uR"(C:\Docs\readme)"_s << uR"(C:\Docs\re.html)"_s;
    QTest::newRow(".html opened as text") << uR"(C:\Docs\page.html)"_s << uR"(C:\Docs\page..html)"_s;
    QTest::newRow("Cyrillic path") << u"/home/u/отчёт.txt"_s << u"/home/u/отчёт.html"_s;
    // The Текс check is case-sensitive, so a lower-case текст.txt is treated as a path.
    QTest::newRow("lower-case текс is a path") << u"текст.txt"_s << u"текст.html"_s;
    QTest::newRow("five characters") << u"a.txt"_s << u"a.html"_s;
    // With four characters or fewer, nothing remains before .html. ab and the empty caption show
    // that the cut stops at the start rather than failing.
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
    // Only an empty string is refused; whitespace counts as an entry, so neither field is trimmed.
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
    // The whole text is one element of the list with its CR LF inside it, so the writer does not
    // split or rejoin the document's own line ends.
    QTest::newRow("no box ticked") << t << false << false << false << 0 << 0 << 0 << kReportText
                                   << kHead + QStringList{u"Первая строка\r\nВторая строка"_s} + kTail;
    QTest::newRow("heading") << t << true << false << false << 0 << 0 << 0 << "x"_ba
                             << kHead + QStringList{u"<h1>Отчёт</h1>"_s, u"x"_s} + kTail;
    QTest::newRow("indent") << t << false << true << false << 0 << 0 << 0 << "x"_ba
                            << kHead + QStringList{u"<blockquote>"_s, u"x"_s, u"</blockquote>"_s} + kTail;
    // The order is fixed: the heading comes first, then the blockquote opens, then the text, then
    // the blockquote closes.
    QTest::newRow("heading before indent")
        << t << true << true << false << 0 << 0 << 0 << "x"_ba
        << kHead + QStringList{u"<h1>Отчёт</h1>"_s, u"<blockquote>"_s, u"x"_s, u"</blockquote>"_s} + kTail;
    // With format on and every row at 0, the font tag is still written, just with no attributes.
    QTest::newRow("format, every row 0") << t << false << false << true << 0 << 0 << 0 << "x"_ba
                                         << kHead + QStringList{u"<font>x</font>"_s} + kTail;
    // Row 0 of any list leaves its attribute out. Here face and colour are written, in that order,
    // and size is absent.
    QTest::newRow("format, face and colour, size 0")
        << t << false << false << true << 1 << 5 << 0 << kReportText
        << kHead
               + QStringList{u"<font face=\"Arial\" color=\"#0000FF\">Первая строка\r\nВторая строка</font>"_s}
               + kTail;
    // Attributes always appear in the order face, colour, size. Size row 7 is written as size="7",
    // and row 3 as size="3" in the empty-text row.
    QTest::newRow("format, last rows")
        << t << false << false << true << 7 << 11 << 7 << "x"_ba
        << kHead + QStringList{u"<font face=\"Times New Roman\" color=\"#FF00FF\" size=\"7\">x</font>"_s} + kTail;
    // Chosen rows have no effect unless applyFormat is set.
    QTest::newRow("rows chosen, format off") << t << false << false << false << 3 << 4 << 2 << "x"_ba
                                             << kHead + QStringList{u"x"_s} + kTail;
    // Empty text still produces one empty body line, not zero lines.
    QTest::newRow("empty text") << t << false << false << false << 0 << 0 << 0 << QByteArray()
                                << kHead + QStringList{QString()} + kTail;
    QTest::newRow("empty text, format") << t << false << false << true << 0 << 0 << 3 << QByteArray()
                                        << kHead + QStringList{u"<font size=\"3\"></font>"_s} + kTail;
    // A trailing CR LF stays inside the text line, so the file written from it has an empty line
    // before </body>.
    QTest::newRow("text ending in CR LF") << t << false << false << false << 0 << 0 << 0 << "a\r\n"_ba
                                          << kHead + QStringList{u"a\r\n"_s} + kTail;
    // Neither the title nor the text is escaped: <, & and quotes reach the title, the heading and
    // the body exactly as typed.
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
    // The target path plays no part in the expected lines.
    ConvertRequest request{u"x.html"_s, title, heading, indent, format, face, colour, size};
    QCOMPARE(Utf8Lines(HtmlPageLines(request, text)), expected);
}

// With heading, indent and format on and rows 1, 5 and 3, the written file must equal the stored
// report.html byte for byte, including its encoding and line ends.
void TestConvertInfo::workedExampleByteForByte()
{
    const QString target = m_dir.filePath(u"report.html"_s);
    const ConvertRequest request{target, u"Отчёт"_s, true, true, true, 1, 5, 3};
    const WriteResult result = WriteHtmlPage(request, kReportText);
    // The message is compared before ok(), so a failure shows the writer's own text in the test
    // log.
    QCOMPARE(result.message, QString());
    QVERIFY(result.ok());
    const QByteArray golden = ReadAll(QStringLiteral(QUILLORA_TEST_DATA "/report.html"));
    // A missing golden file would read as empty and make the comparison below meaningless.
    QVERIFY(!golden.isEmpty());
    QCOMPARE(ReadAll(target), golden);
}

void TestConvertInfo::titleOnlyPage()
{
    // The bare text goes out without being copied: make sure it is still all there.
    const QString target = m_dir.filePath(u"title-only.html"_s);
    // The rows are set but every box is off, so they must be ignored and the text must go out
    // bare.
    const ConvertRequest request{target, u"Отчёт"_s, false, false, false, 1, 5, 3};
    QVERIFY(WriteHtmlPage(request, kReportText).ok());
    // Cp1251Lines rebuilds the text as two lines, each ended by CR LF. This shows that the text's
    // own CR LF survives and that one more is added after the last line.
    QCOMPARE(ReadAll(target), Cp1251Lines(kHead + QStringList{u"Первая строка"_s, u"Вторая строка"_s} + kTail));
}

void TestConvertInfo::existingFileReplaced()
{
    const QString target = m_dir.filePath(u"replaced.html"_s);
    // 5000 bytes is longer than the new page, so any tail left by a write without truncation would
    // show in the comparison.
    QVERIFY(WriteAll(target, QByteArray(5000, 'z')));
    const ConvertRequest request{target, u"T"_s, false, false, false, 0, 0, 0};
    QVERIFY(WriteHtmlPage(request, QByteArray()).ok());
    // With empty text the body line is empty, which gives the blank line between <body> and
    // </body>; every line, the last included, ends in CR LF.
    QCOMPARE(ReadAll(target), "<html>\r\n<head>\r\n<title>T</title>\r\n</head>\r\n \r\n<body>\r\n\r\n</body>\r\n</html>\r\n"_ba);
}

void TestConvertInfo::unwritableTargetNamed_data()
{
    QTest::addColumn<QString>("target");
    // Two ways to fail: a parent folder that does not exist, and a target that is itself a folder.
    QTest::newRow("missing folder") << m_dir.filePath(u"no such folder/page.html"_s);
    QTest::newRow("a folder") << m_dir.path();
}

void TestConvertInfo::unwritableTargetNamed()
{
    QFETCH(QString, target);
    const ConvertRequest request{target, u"T"_s, false, false, false, 0, 0, 0};
    const WriteResult result = WriteHtmlPage(request, "text"_ba);
    QCOMPARE(result.status, WriteResult::Status::Failed);
    // The failure message must name the target path the user gave.
    QVERIFY2(result.message.contains(target), qPrintable(result.message));
    QVERIFY(QFileInfo(m_dir.path()).isDir());
    // The failed write must leave the existing folder in place and must not create the missing
    // one.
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
    // An old file is put in place first, so the test can show that a refused write leaves it
    // untouched.
    const QByteArray old = "old page\r\n"_ba;
    QVERIFY(WriteAll(target, old));
    // The heading is on so the title also reaches the body, and format is on only in the third
    // row; rows 1, 1, 1 matter only there.
    const ConvertRequest request{target, title, true, false, format, 1, 1, 1};
    const WriteResult result = WriteHtmlPage(request, text);
    QCOMPARE(result.status, WriteResult::Status::Unencodable);
    QVERIFY2(result.message.contains(target), qPrintable(result.message));
    QVERIFY2(result.message.contains(where), qPrintable(result.message));
    QCOMPARE(ReadAll(target), old);
    // The listing, hidden files included, must hold only kept.html, so no temporary or partial
    // file may be left beside the target.
    QCOMPARE(QDir(m_dir.path()).entryList({u"kept*"_s}, QDir::Files | QDir::Hidden), QStringList{u"kept.html"_s});
}

// ---------------------------------------------------------- information rules

void TestConvertInfo::fileTypeOf_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<InfoFileType>("expected");
    using enum InfoFileType;
    // The caption is matched on its exact, case-sensitive ending. Lower-case .txt, .log, .ini and
    // .inf count as text, and .htm, .html, .hta and .asp count as HTML. Capitals, other endings
    // and a suffix in the middle give UnknownFile.
    QTest::newRow(".txt") << uR"(C:\a.txt)"_s << TextFile;
    QTest::newRow(".log") << u"/var/x.log"_s << TextFile;
    QTest::newRow(".ini") << u"font.ini"_s << TextFile;
    QTest::newRow(".inf") << u"setup.inf"_s << TextFile;
    QTest::newRow(".htm") << u"a.htm"_s << HtmlFile;
    QTest::newRow(".html") << u"a.html"_s << HtmlFile;
    QTest::newRow(".hta") << u"a.hta"_s << HtmlFile;
    QTest::newRow(".asp") << u"a.asp"_s << HtmlFile;
    // The suffix alone is enough; nothing has to come before the dot.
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
    // Names of 23 characters or fewer come back unchanged, counted in characters rather than
    // bytes, as the Cyrillic row shows.
    QTest::newRow("23, whole") << uR"(C:\Docs\notes\plan1.txt)"_s << uR"(C:\Docs\notes\plan1.txt)"_s;
    // 24 to 26 characters give the first three characters, ..., characters 7 to 23 of the name,
    // and a final ...: plan12.txt ends up as plan12.tx....
    QTest::newRow("24, both steps") << uR"(C:\Docs\notes\plan12.txt)"_s << uR"(C:\...s\notes\plan12.tx...)"_s;
    QTest::newRow("25, both steps") << uR"(C:\Docs\notes\plan123.txt)"_s << uR"(C:\...s\notes\plan123.t...)"_s;
    QTest::newRow("26, both steps") << uR"(C:\Docs\notes\plan1234.txt)"_s << uR"(C:\...s\notes\plan1234....)"_s;
    // From 27 characters on, the result is the first three characters, ..., and the last 20
    // characters, with no final ....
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
    // Any name longer than 23 characters must come out exactly 26 long, and a shorter one keeps
    // its length, so every row also checks the length.
    QCOMPARE(shown.size(), name.size() > 23 ? 26 : name.size());
}

void TestConvertInfo::countSpaces_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qsizetype>("expected");
    QTest::newRow("empty") << QByteArray() << qsizetype(0);
    // Each space byte counts, so the double space counts twice, giving three here.
    QTest::newRow("one, two and two spaces, three") << "one two  three"_ba << qsizetype(3);
    QTest::newRow("lines without spaces") << "one\r\ntwo\r\nthree\r\n"_ba << qsizetype(0);
    // Only the plain space byte counts; tab and no-break space do not.
    QTest::newRow("tab is no space") << "a\tb"_ba << qsizetype(0);
    QTest::newRow("no-break space is no space") << "a\u00a0b"_ba << qsizetype(0);
    // Spaces at the start and end count too.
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
    // CR and LF each count as one character, so two line breaks add four.
    QTest::newRow("line breaks count two") << "a\r\nb\r\n"_ba << qsizetype(6);
    QTest::newRow("Cyrillic, two bytes each") << "Отчёт"_ba << qsizetype(5);
    QTest::newRow("euro sign, three bytes") << "5 €"_ba << qsizetype(3);
    // Characters are counted as UTF-8 code points, so a four-byte emoji counts as one, not as two
    // UTF-16 units.
    QTest::newRow("emoji, four bytes, one character") << "a😀b"_ba << qsizetype(3);
    // 6 Cyrillic letters, space, 中, CR, LF, 𝄞, space and x make 13 characters.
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
    // For a text file the words value is the space count written as a number, so one two  three
    // shows 3 because of its three spaces.
    QTest::newRow("text file") << uR"(C:\a.txt)"_s << "one two  three"_ba << uR"(C:\a.txt)"_s << TextFile
                               << qsizetype(14) << u"3"_s;
    // An unknown type gets no count and shows (недоступно) instead; the character count is still
    // given.
    QTest::newRow("capital suffix") << uR"(C:\A.TXT)"_s << "one two"_ba << uR"(C:\A.TXT)"_s << UnknownFile
                                    << qsizetype(7) << u"(недоступно)"_s;
    QTest::newRow("html file") << u"/p/index.html"_s << "<p> </p>"_ba << u"/p/index.html"_s << HtmlFile
                               << qsizetype(8) << u"(недоступно)"_s;
    QTest::newRow("empty text file") << u"a.log"_s << QByteArray() << u"a.log"_s << TextFile << qsizetype(0)
                                     << u"0"_s;
    // Первая, CR LF, Вторая, CR LF gives 6 + 2 + 6 + 2 = 16 characters and no spaces, so 0 words.
    QTest::newRow("lines, no spaces") << u"a.ini"_s << "Первая\r\nВторая\r\n"_ba << u"a.ini"_s << TextFile
                                      << qsizetype(16) << u"0"_s;
    // The shown name is the shortened form, while the type still comes from the full caption's
    // ending.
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

// ------------------------------------------------------------- Edit > Convert

void TestConvertInfo::convertOffersDefaultName_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("untitled") << u"Текстовой документ 1"_s << QString();
    QTest::newRow("saved .txt") << uR"(C:\Docs\report.txt)"_s << uR"(C:\Docs\report.html)"_s;
    QTest::newRow("no extension") << uR"(C:\Docs\readme)"_s << uR"(C:\Docs\re.html)"_s;
}

void TestConvertInfo::convertOffersDefaultName()
{
    QFETCH(QString, caption);
    QFETCH(QString, fileName);
    ConvertRun s(DocumentKind::Text, caption, "text"_ba);
    // Nothing scripted: the user cancels.
    s.logic.convert();
    // The dialog opens once and offers the DefaultHtmlName of the caption, which is empty for an
    // untitled document. Cancelling shows no message and writes nothing into the program folder.
    QCOMPARE(s.tk.convertPage.shown, 1);
    QCOMPARE(s.tk.offeredFileNames, QStringList{fileName});
    QCOMPARE(s.tk.messages.size(), 0);
    QCOMPARE(QDir(s.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestConvertInfo::convertWritesAndLeavesDocument()
{
    // The caption is set after construction because it uses the run's own temporary folder.
    ConvertRun s(DocumentKind::Text, QString(), kReportText);
    const QString caption = s.dir.filePath(u"report.txt"_s);
    s.window->setCaption(caption);
    // A six-byte selection from offset 3 and the modified flag are set, so the checks below can
    // show that convert changes neither.
    s.window->box.select(3, 9);
    s.window->isModified = true;
    const QString target = s.dir.filePath(u"report.html"_s);
    // The scripted answer is the worked example, so the file must match the same golden page that
    // workedExampleByteForByte uses.
    s.tk.convertPage.answers << ConvertRequest{target, u"Отчёт"_s, true, true, true, 1, 5, 3};
    s.logic.convert();

    // The offered name is the caption with its .txt replaced by .html.
    QCOMPARE(s.tk.offeredFileNames, QStringList{target});
    QCOMPARE(s.tk.messages.size(), 0);
    const QByteArray golden = ReadAll(QStringLiteral(QUILLORA_TEST_DATA "/report.html"));
    QVERIFY(!golden.isEmpty());
    QCOMPARE(ReadAll(target), golden);
    // The page is a copy: the document keeps its text, selection, name and state.
    QCOMPARE(s.window->box.text(), kReportText);
    QCOMPARE(s.window->box.selectedText(), kReportText.mid(3, 6));
    QCOMPARE(s.window->caption(), caption);
    QCOMPARE(s.window->modified(), true);
    // The same window is still the active one afterwards.
    QCOMPARE(s.tk.active, s.window);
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
    ConvertRun s(DocumentKind::Text, u"Текстовой документ 1"_s, "text"_ba);
    // a relative file name would land here
    const auto restore = qScopeGuard([previous = QDir::currentPath()] { QDir::setCurrent(previous); });
    // Fails the test at once if the working folder cannot be changed; the guard above restores the
    // old folder whatever happens.
    QVERIFY(QDir::setCurrent(s.dir.path()));

    ConvertRequest refused;
    refused.targetPath = fileName;
    refused.title = title;
    ConvertRequest accepted;
    accepted.targetPath = s.dir.filePath(u"accepted.html"_s);
    accepted.title = u"T"_s;
    // The refused request is answered first and a valid one second. If the dialog closed after the
    // refusal, the second answer would stay queued and answers would not be empty.
    s.tk.convertPage.answers << refused << accepted;
    s.logic.convert();

    // A single message means the accepted write added none of its own.
    QCOMPARE(s.tk.messages.size(), 1);
    QCOMPARE(s.tk.messages[0].text, u"Введите данные о документе!"_s);
    QCOMPARE(s.tk.messages[0].title, u"Ошибка"_s);
    // The refusal is a plain message: title Ошибка, no icon, and only an OK button.
    QCOMPARE(s.tk.messages[0].icon, Toolkit::Icon::None);
    QCOMPARE(s.tk.messages[0].buttons, Toolkit::Buttons::Ok);
    // The dialog stayed open: the next answer was taken and written.
    QCOMPARE(s.tk.convertPage.shown, 1);
    QCOMPARE(s.tk.convertPage.answers.size(), 0);
    // Only accepted.html exists, so the refused request, even with a relative file name, created
    // nothing in the current folder.
    QCOMPARE(QDir(s.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"accepted.html"_s});
    // Format is off, so the text goes out as one bare line between the body tags.
    QCOMPARE(ReadAll(accepted.targetPath),
             Cp1251Lines({u"<html>"_s, u"<head>"_s, u"<title>T</title>"_s, u"</head>"_s, u" "_s, u"<body>"_s,
                          u"text"_s, u"</body>"_s, u"</html>"_s}));
}

void TestConvertInfo::convertUnwritableAsksAgain()
{
    ConvertRun s(DocumentKind::Text, QString(), "text"_ba);
    // The caption's folder does not exist, so the offered name points into that missing folder and
    // the first write fails.
    s.window->setCaption(s.dir.filePath(u"no such folder/a.txt"_s));
    const QString target = s.dir.filePath(u"no such folder/a.html"_s);
    ConvertRequest request{target, u"T"_s, false, true, true, 0, 0, 5};
    // The user keeps the entries and picks a folder that exists.
    ConvertRequest retry = request;
    retry.targetPath = s.dir.filePath(u"a.html"_s);
    s.tk.convertPage.answers << request << retry;
    s.logic.convert();

    // The name is offered only once, which shows that the retry reused the open dialog instead of
    // opening it again.
    QCOMPARE(s.tk.offeredFileNames, QStringList{target});
    // The failed target must not exist afterwards.
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(s.tk.convertPage.answers.size(), 0);
    // The retry must be written exactly as HtmlPageLines builds it, converted to the code page
    // with CR LF line ends.
    QCOMPARE(ReadAll(retry.targetPath), Cp1251Lines(Utf8Lines(HtmlPageLines(retry, "text"_ba))));
    // The document's text is unchanged by both attempts.
    QCOMPARE(s.window->box.text(), "text"_ba);

    // Only the failure produced a message; the successful retry added none.
    QCOMPARE(s.tk.messages.size(), 1);
    const FakeToolkit::Message &m = s.tk.messages[0];
    QVERIFY2(m.text.contains(target), qPrintable(m.text));
    // the writer's own words for this failure
    QCOMPARE(m.text, WriteHtmlPage(request, "text"_ba).message);
    QCOMPARE(m.title, u"Ошибка"_s);
    // A write failure carries the error icon, unlike the plain refusal of empty entries.
    QCOMPARE(m.icon, Toolkit::Icon::Error);
    QCOMPARE(m.buttons, Toolkit::Buttons::Ok);
}

// -------------------------------------------------------- File > Information

void TestConvertInfo::showInfoOfActiveDocument_data()
{
    QTest::addColumn<DocumentKind>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<InfoFileType>("type");
    QTest::addColumn<qsizetype>("characters");
    QTest::addColumn<QString>("words");
    using enum InfoFileType;
    // The caption decides the type, not the kind of window.
    QTest::newRow("text window, .txt caption") << DocumentKind::Text << uR"(C:\a.txt)"_s << "one two  three"_ba
                                               << TextFile << qsizetype(14) << u"3"_s;
    // An HTML window whose caption ends in .txt is still reported as text: a b\r\n has 5
    // characters and one space, so 1 word.
    QTest::newRow("html window, .txt caption") << DocumentKind::Html << u"/d/a.txt"_s << "a b\r\n"_ba << TextFile
                                               << qsizetype(5) << u"1"_s;
    // A text window whose caption ends in .html is reported as HTML, with no word count.
    QTest::newRow("text window, .html caption") << DocumentKind::Text << u"/d/a.html"_s << "a b"_ba << HtmlFile
                                                << qsizetype(3) << u"(недоступно)"_s;
}

void TestConvertInfo::showInfoOfActiveDocument()
{
    QFETCH(DocumentKind, kind);
    QFETCH(QString, caption);
    QFETCH(QByteArray, text);
    QFETCH(InfoFileType, type);
    QFETCH(qsizetype, characters);
    QFETCH(QString, words);
    ConvertRun s(kind, caption, text);
    // Another window opened later, then the first one made active again.
    auto *other = static_cast<FakeWindow *>(s.tk.createDocumentWindow(DocumentKind::Text));
    other->setCaption(u"/d/other.log"_s);
    // The later window has different text, so reporting it instead of the active one would change
    // every count.
    other->box.setText("x y z"_ba);
    s.tk.showDocumentWindow(other);
    s.tk.activateDocumentWindow(s.window);

    s.logic.showInfo();
    QCOMPARE(s.tk.messages.size(), 0);
    // Exactly one information record is produced, and no message.
    QCOMPARE(s.tk.infoShown.size(), 1);
    const DocumentInfo &info = s.tk.infoShown[0];
    // Each caption here is short enough to be shown unchanged.
    QCOMPARE(info.shownName, caption);
    QCOMPARE(info.type, type);
    QCOMPARE(info.characterCount, characters);
    QCOMPARE(info.wordCountText, words);
    // Showing the information leaves the caption and the text untouched.
    QCOMPARE(s.window->caption(), caption);
    QCOMPARE(s.window->box.text(), text);
}

// ------------------------------------------------------------- convert dialog

void TestConvertInfo::convertFormOpens()
{
    const QString offered = uR"(C:\Docs\report.html)"_s;
    // Built with an offered name, an empty check and no parent, and never shown, so only the state
    // set at construction is checked.
    ConvertForm form(offered, {}, nullptr);
    QCOMPARE(form.objectName(), u"convert_form"_s);
    QCOMPARE(form.windowTitle(), u"Конвертировать в HTML"_s);
    QVERIFY(!form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QCOMPARE(child<QLineEdit>(form, u"FileName"_s)->text(), offered);
    QCOMPARE(child<QLineEdit>(form, u"Title"_s)->text(), QString());

    const QList<std::pair<QString, QString>> captions = {
        {u"Label5"_s, u"Имя файла:"_s},
        {u"Label1"_s, u"Заголовок документа:"_s},
        {u"Label4"_s, u"Имя шрифта:"_s},
        {u"Label2"_s, u"Цвет шрифта:"_s},
        {u"Label3"_s, u"Размер шрифта:"_s},
    };
    for (const auto &[name, text] : captions)
        QCOMPARE(child<QLabel>(form, name)->text(), text);
    const QList<std::pair<QString, QString>> boxes = {
        {u"ShowBody"_s, u"Отображать текст заголовка в самом документе"_s},
        {u"Block"_s, u"Отступ текста от краёв документа"_s},
        {u"FT"_s, u"Применить формат к тексту"_s},
    };
    for (const auto &[name, text] : boxes) {
        QCOMPARE(child<QCheckBox>(form, name)->text(), text);
        QVERIFY(!child<QCheckBox>(form, name)->isChecked());
    }
    QCOMPARE(child<QPushButton>(form, u"Command1"_s)->text(), u"Конвертировать"_s);
    // Command1 is the default button, which is why Return in a field converts in
    // enterPressesConvert.
    QVERIFY(child<QPushButton>(form, u"Command1"_s)->isDefault());
    QCOMPARE(child<QPushButton>(form, u"Command2"_s)->text(), u"Отмена"_s);

    // Each list has one row more than the highest row used elsewhere: fonts and sizes go up to row
    // 7, colours to row 11.
    const QList<std::pair<QString, int>> lists = {{u"FontN"_s, 8}, {u"Color"_s, 12}, {u"Size"_s, 8}};
    for (const auto &[name, rows] : lists) {
        auto *list = child<QComboBox>(form, name);
        QCOMPARE(list->count(), rows);
        QCOMPARE(list->currentIndex(), 0);
        QCOMPARE(list->currentText(), u"(по умолчанию)"_s);
        QVERIFY(!list->isEditable());
    }
}

void TestConvertInfo::ftEnablesFontControls()
{
    ConvertForm form(QString(), {}, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QList<QWidget *> controls = {child<QLabel>(form, u"Label4"_s), child<QComboBox>(form, u"FontN"_s),
                                       child<QLabel>(form, u"Label2"_s), child<QComboBox>(form, u"Color"_s),
                                       child<QLabel>(form, u"Label3"_s), child<QComboBox>(form, u"Size"_s)};
    // Before FT is ticked, the three lists and their captions are disabled.
    for (QWidget *control : controls)
        QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));

    auto *ft = child<QCheckBox>(form, u"FT"_s);
    QTest::keyClick(ft, Qt::Key_Space);
    QVERIFY(ft->isChecked());
    for (QWidget *control : controls)
        QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));

    child<QComboBox>(form, u"FontN"_s)->setCurrentIndex(2);
    child<QComboBox>(form, u"Color"_s)->setCurrentIndex(4);
    child<QComboBox>(form, u"Size"_s)->setCurrentIndex(6);
    QTest::keyClick(ft, Qt::Key_Space);
    for (QWidget *control : controls)
        QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
    // Unticking keeps the rows, but the text then goes out bare.
    QCOMPARE(child<QComboBox>(form, u"FontN"_s)->currentIndex(), 2);
    QCOMPARE(child<QComboBox>(form, u"Color"_s)->currentIndex(), 4);
    QCOMPARE(child<QComboBox>(form, u"Size"_s)->currentIndex(), 6);
    // request() still carries the chosen rows with applyFormat off; HtmlPageLines then ignores
    // them, as the rows chosen, format off row shows.
    QCOMPARE(form.request().applyFormat, false);
    QCOMPARE(form.request().faceRow, 2);
}

void TestConvertInfo::controlsMapToRequest()
{
    // The worked example, entered as a user would.
    const QString target = uR"(C:\Docs\report.html)"_s;
    RecordingCheck<ConvertRequest> convert;
    ConvertForm form(target, convert.check(), nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    child<QLineEdit>(form, u"Title"_s)->setText(u"Отчёт"_s);
    // Each box is ticked with Space, as from the keyboard, and FT is ticked before the lists are
    // set, the order a user has to follow.
    for (const QString &box : {u"ShowBody"_s, u"Block"_s, u"FT"_s})
        QTest::keyClick(child<QCheckBox>(form, box), Qt::Key_Space);
    child<QComboBox>(form, u"FontN"_s)->setCurrentText(u"Arial"_s);
    child<QComboBox>(form, u"Color"_s)->setCurrentText(u"Синий"_s);
    child<QComboBox>(form, u"Size"_s)->setCurrentText(u"12пт"_s);
    // Choosing the lists by their visible text must give rows 1, 5 and 3, the rows of the worked
    // example.
    const ConvertRequest expected{target, u"Отчёт"_s, true, true, true, 1, 5, 3};
    QCOMPARE(Fields(form.request()), Fields(expected));

    QTest::mouseClick(child<QPushButton>(form, u"Command1"_s), Qt::LeftButton);
    // With no refusal queued, one Convert click calls the check once, then the form accepts and
    // hides.
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(!form.isVisible());
    QCOMPARE(convert.seen.size(), 1);
    QCOMPARE(Fields(convert.seen[0]), Fields(expected));
}

void TestConvertInfo::enterPressesConvert()
{
    RecordingCheck<ConvertRequest> convert;
    ConvertForm form(u"page.html"_s, convert.check(), nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *title = child<QLineEdit>(form, u"Title"_s);
    title->setText(u"T"_s);
    // Return in the title field triggers the default Convert button, so the check receives the
    // offered name and the typed title.
    QTest::keyClick(title, Qt::Key_Return);
    QCOMPARE(convert.seen.size(), 1);
    QCOMPARE(convert.seen[0].targetPath, u"page.html"_s);
    QCOMPARE(convert.seen[0].title, u"T"_s);
    QCOMPARE(form.result(), int(QDialog::Accepted));
}

void TestConvertInfo::convertKeepsEntriesWhenRefused_data()
{
    QTest::addColumn<Notice>("notice");
    QTest::addColumn<QString>("shownText");
    QTest::addColumn<QMessageBox::Icon>("shownIcon");
    // The refusal notice has no icon, so the box shows NoIcon; a notice with the error icon is
    // shown as Critical.
    QTest::newRow("entries refused") << Notice{kConvertRefusal, kConvertRefusalTitle, MessageIcon::None}
                                     << u"Введите данные о документе!"_s << QMessageBox::NoIcon;
    // The notice text uses CR as its line break, and the box must show LF instead.
    QTest::newRow("page not written")
        << Notice{u"Не удалось записать /nonexistent/a.html:\rНет такого каталога"_s, u"Ошибка"_s, MessageIcon::Error}
        << u"Не удалось записать /nonexistent/a.html:\nНет такого каталога"_s << QMessageBox::Critical;
}

void TestConvertInfo::convertKeepsEntriesWhenRefused()
{
    QFETCH(Notice, notice);
    QFETCH(QString, shownText);
    QFETCH(QMessageBox::Icon, shownIcon);
    const QString target = u"/nonexistent/a.html"_s;
    RecordingCheck<ConvertRequest> convert;
    // One refusal is queued, so the first Convert is refused; the assertions below show the second
    // is accepted.
    convert.refusals << notice;
    ConvertForm form(target, convert.check(), nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    child<QLineEdit>(form, u"Title"_s)->setText(u"T"_s);
    child<QCheckBox>(form, u"Block"_s)->click();
    child<QCheckBox>(form, u"FT"_s)->click();
    child<QComboBox>(form, u"Size"_s)->setCurrentIndex(5);
    // Recorded before confirming, so both checks' requests can be compared with what was entered.
    const auto entered = Fields(form.request());

    ShownBox box;
    // Armed before the click, because the refusal's message box opens during the click and, being
    // modal, would otherwise wait.
    answerMessageBox(guard, box);
    QTest::mouseClick(child<QPushButton>(form, u"Command1"_s), Qt::LeftButton);

    QVERIFY(box.opened);
    QCOMPARE(box.title, notice.title);
    QCOMPARE(box.text, shownText);
    QCOMPARE(box.icon, shownIcon);
    QVERIFY(form.isVisible());
    // After a refusal the form stays open and its result is still 0.
    QCOMPARE(form.result(), 0);
    QCOMPARE(child<QLineEdit>(form, u"FileName"_s)->text(), target);
    QCOMPARE(child<QLineEdit>(form, u"Title"_s)->text(), u"T"_s);
    QVERIFY(!child<QCheckBox>(form, u"ShowBody"_s)->isChecked());
    QVERIFY(child<QCheckBox>(form, u"Block"_s)->isChecked());
    QVERIFY(child<QCheckBox>(form, u"FT"_s)->isChecked());
    // Size is still enabled because FT stayed ticked.
    QVERIFY(child<QComboBox>(form, u"Size"_s)->isEnabled());
    QCOMPARE(child<QComboBox>(form, u"Size"_s)->currentIndex(), 5);

    // Confirmed again unchanged, the same request goes to the check.
    QTest::mouseClick(child<QPushButton>(form, u"Command1"_s), Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(convert.seen.size(), 2);
    QCOMPARE(Fields(convert.seen[0]), entered);
    QCOMPARE(Fields(convert.seen[1]), entered);
}

void TestConvertInfo::cancelRunsNoCheck()
{
    RecordingCheck<ConvertRequest> convert;
    ConvertForm form(u"a.html"_s, convert.check(), nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    child<QLineEdit>(form, u"Title"_s)->setText(u"T"_s);
    // Cancel closes the form without calling the check, even with a title entered.
    QTest::mouseClick(child<QPushButton>(form, u"Command2"_s), Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(!form.isVisible());
    QCOMPARE(convert.seen.size(), 0);
}

// --------------------------------------------------------- information dialog

void TestConvertInfo::infoShowsDocument_data()
{
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<InfoFileType>("type");
    QTest::addColumn<qsizetype>("characters");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("fileType");
    QTest::addColumn<QString>("chars");
    QTest::addColumn<QString>("icon");
    using enum InfoFileType;
    // The icon column names the one image label that must be visible for that type.
    QTest::newRow("text file") << uR"(C:\a.txt)"_s << TextFile << qsizetype(14) << u"3"_s
                               << u"Текстовой документ"_s << u"14"_s << u"Txt"_s;
    QTest::newRow("unknown type") << uR"(C:\A.TXT)"_s << UnknownFile << qsizetype(7) << u"(недоступно)"_s
                                  << u"Неизвестный тип"_s << u"7"_s << u"Unknow"_s;
    QTest::newRow("html file") << u"/d/a.html"_s << HtmlFile << qsizetype(3) << u"(недоступно)"_s
                               << u"Документ HTML"_s << u"3"_s << u"Html"_s;
    QTest::newRow("empty text, shortened name") << uR"(C:\...s\2007\mayreport.txt)"_s << TextFile << qsizetype(0)
                                                << u"0"_s << u"Текстовой документ"_s << u"0"_s << u"Txt"_s;
    // no group separators in a large count
    QTest::newRow("over a million characters") << u"big.log"_s << TextFile << qsizetype(1234567) << u"204800"_s
                                               << u"Текстовой документ"_s << u"1234567"_s << u"Txt"_s;
}

void TestConvertInfo::infoShowsDocument()
{
    QFETCH(QString, shownName);
    QFETCH(InfoFileType, type);
    QFETCH(qsizetype, characters);
    QFETCH(QString, words);
    QFETCH(QString, fileType);
    QFETCH(QString, chars);
    QFETCH(QString, icon);

    // The form is given a ready DocumentInfo, so these rows test only how it is shown, not the
    // counting.
    InfoForm form(DocumentInfo{shownName, type, characters, words}, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(child<QLabel>(form, u"FileName"_s)->text(), shownName);
    QCOMPARE(child<QLabel>(form, u"FileType"_s)->text(), fileType);
    QCOMPARE(child<QLabel>(form, u"ChrS"_s)->text(), chars);
    QCOMPARE(child<QLabel>(form, u"WordS"_s)->text(), words);
    QCOMPARE(child<QLabel>(form, u"Label1"_s)->text(), u"Количество символов:"_s);
    QCOMPARE(child<QLabel>(form, u"Label2"_s)->text(), u"Количество слов:"_s);
    for (const QString &name : {u"Txt"_s, u"Html"_s, u"Unknow"_s}) {
        auto *image = child<QLabel>(form, name);
        // Only the label for the type is visible, yet each of the three holds a 32 by 32 pixmap.
        QCOMPARE(image->isVisible(), icon == name);
        QCOMPARE(image->pixmap().size(), QSize(32, 32));
    }
}

void TestConvertInfo::infoFrame()
{
    InfoForm form(DocumentInfo{u"a.txt"_s, InfoFileType::TextFile, 0, u"0"_s}, nullptr);
    QCOMPARE(form.objectName(), u"info_form"_s);
    QCOMPARE(form.windowTitle(), u"Информация о документе"_s);
    QVERIFY(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!form.windowIcon().isNull());
    // The file name label is bold and the type label is not.
    QVERIFY(child<QLabel>(form, u"FileName"_s)->font().bold());
    QVERIFY(!child<QLabel>(form, u"FileType"_s)->font().bold());
    for (const QString &name : {u"Line1"_s, u"Line2"_s, u"Line3"_s, u"Line4"_s, u"Line5"_s})
        QCOMPARE(child<QFrame>(form, name)->frameShape(), QFrame::HLine);

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *close = child<QPushButton>(form, u"Command1"_s);
    QCOMPARE(close->text(), u"Закрыть"_s);
    // Clicking Закрыть hides the form.
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!form.isVisible());
}

// QTEST_MAIN creates a full application, which the dialog tests need to show windows offscreen.
QTEST_MAIN(TestConvertInfo)
#include "test_convert_info.moc"
