#include "fake_toolkit.h"
#include "options.h"
#include "settings.h"
#include "test_files.h"
#include "tool_form.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

void writeFile(const QString &dir, const QString &name, const QByteArray &bytes)
{
    writeFile(dir + QLatin1Char('/') + name, bytes);
}


QByteArray readSetting(const QString &dir, const QString &name)
{
    return readFile(dir + QLatin1Char('/') + name);
}

QByteArray goldenExample()
{
    return readFile(QStringLiteral(QUILLORA_TEST_DATA "/font_example.ini"));
}

// Arial CYR 10, plain, black on white: every value has a row.
const QByteArray kPlainFont = QByteArrayLiteral("\"Arial CYR\",10,#FALSE#,#FALSE#,#FALSE#\r\n0,15\r\n");

const QString kMessage1 = QStringLiteral("Неправильный аргумент файла настроек...\rСрока 1, Символ 1.");
const QString kMessage2 = QStringLiteral("Неправильный аргумент файла настроек...\rСрока 1, Символ 2.");

// The worked example: new text document at start, no autosave, Courier New CYR
// 12 bold, black on white.
OptionsState exampleState()
{
    OptionsState state;
    state.startupButton = 0;
    state.autoSave = false;
    state.faceRow = 3;
    state.sizeRow = 4;
    state.bold = true;
    state.foreRow = 2;
    state.backRow = 0;
    return state;
}

template <typename T>
T *child(QWidget *parent, const char *name)
{
    T *widget = parent->findChild<T *>(QLatin1String(name));
    if (!widget)
        qWarning("no child %s", name);
    return widget;
}

// Clicks a radio button or check box on its indicator: a click beside a short
// caption in a wide row misses the button, as it would for a user.
void clickIndicator(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

} // namespace

class TestOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void colourRowsMatchPalette_data();
    void colourRowsMatchPalette();
    void readStartup_data();
    void readStartup();
    void readFont_data();
    void readFont();
    void applyExample();
    void applyWithoutSelection_data();
    void applyWithoutSelection();
    void openThenApply_data();
    void openThenApply();
    void applyFailsOnSettingsLine_data();
    void applyFailsOnSettingsLine();
    void applyFailsOnFontFile();

    void formDesignState();
    void formCaptions_data();
    void formCaptions();
    void formShowsState();
    void formShowsExtraFace();
    void formSwitchesPages();
    void formTabOrder();
    void formAppliesExample();
    void formAppliesChanges();
    void formCancelWritesNothing();
    void formKeepsOpenWhenApplyFails();
};

void TestOptions::colourRowsMatchPalette_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("paletteIndex");
    QTest::addColumn<uint>("rgb");

    QTest::newRow("row 0 white") << 0 << u"Белый"_s << 15 << 0xFFFFFFu;
    QTest::newRow("row 1 grey is light grey") << 1 << u"Серый"_s << 7 << 0xC0C0C0u;
    QTest::newRow("row 2 black") << 2 << u"Черный"_s << 0 << 0x000000u;
    QTest::newRow("row 3 red") << 3 << u"Красный"_s << 12 << 0xFF0000u;
    QTest::newRow("row 4 green") << 4 << u"Зеленый"_s << 10 << 0x00FF00u;
    QTest::newRow("row 5 blue") << 5 << u"Синий"_s << 9 << 0x0000FFu;
    QTest::newRow("row 6 dark red") << 6 << u"Темно-красный"_s << 4 << 0x800000u;
    QTest::newRow("row 7 dark green") << 7 << u"Темно-зеленый"_s << 2 << 0x008000u;
    QTest::newRow("row 8 dark blue") << 8 << u"Темно-синий"_s << 1 << 0x000080u;
}

void TestOptions::colourRowsMatchPalette()
{
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(int, paletteIndex);
    QFETCH(uint, rgb);

    QCOMPARE(EditorColourRows().size(), 9);
    QCOMPARE(EditorColourRows().at(row).name, name);
    QCOMPARE(EditorColourRows().at(row).paletteIndex, paletteIndex);
    QCOMPARE(PaletteColour(paletteIndex) & 0xFFFFFFu, rgb);
}

void TestOptions::readStartup_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("startupButton");
    QTest::addColumn<bool>("autoSave");
    QTest::addColumn<QStringList>("messages");

    const QStringList none;
    QTest::newRow("10") << true << QByteArray("10") << 0 << false << none;
    QTest::newRow("20 with CR LF") << true << QByteArray("20\r\n") << 1 << false << none;
    QTest::newRow("31 and more characters") << true << QByteArray("31xyz\r\n99") << 2 << true << none;
    QTest::newRow("41") << true << QByteArray("41") << 3 << true << none;
    QTest::newRow("99: both messages, character 1 first") << true << QByteArray("99") << -1 << false
                                                            << QStringList{kMessage1, kMessage2};
    QTest::newRow("1 alone: only message 2") << true << QByteArray("1") << 0 << false << QStringList{kMessage2};
    QTest::newRow("01: only message 1, autosave ticked") << true << QByteArray("01") << -1 << true
                                                         << QStringList{kMessage1};
    QTest::newRow("12: only message 2") << true << QByteArray("12") << 0 << false << QStringList{kMessage2};
    QTest::newRow("empty file: both messages") << true << QByteArray() << -1 << false
                                               << QStringList{kMessage1, kMessage2};
    QTest::newRow("CR LF only: both messages") << true << QByteArray("\r\n10") << -1 << false
                                               << QStringList{kMessage1, kMessage2};
    QTest::newRow("missing file: the built-in 10, no message") << false << QByteArray() << 0 << false << none;
}

void TestOptions::readStartup()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, bytes);
    QFETCH(int, startupButton);
    QFETCH(bool, autoSave);
    QFETCH(QStringList, messages);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (exists)
        writeFile(dir.path(), kPreferencesFile, bytes);
    writeFile(dir.path(), kFontFile, kPlainFont);

    FakeToolkit toolkit(dir.path());
    const OptionsState state = ReadOptions(toolkit);
    QCOMPARE(state.startupButton, startupButton);
    QCOMPARE(state.autoSave, autoSave);

    QStringList shown;
    for (const FakeToolkit::Message &m : toolkit.messages) {
        shown << m.text;
        QCOMPARE(m.title, u"Ошибка"_s);
        QCOMPARE(m.icon, Toolkit::Icon::Error);
        QCOMPARE(m.buttons, Toolkit::Buttons::Ok);
    }
    QCOMPARE(shown, messages);
    // reading changes neither file
    if (exists)
        QCOMPARE(readSetting(dir.path(), kPreferencesFile), bytes);
    QCOMPARE(readSetting(dir.path(), kFontFile), kPlainFont);
}

void TestOptions::readFont_data()
{
    QTest::addColumn<QByteArray>("font");
    QTest::addColumn<int>("faceRow");
    QTest::addColumn<QString>("extraFace");
    QTest::addColumn<int>("sizeRow");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<int>("foreRow");
    QTest::addColumn<int>("backRow");

    QTest::newRow("Arial CYR 10, black on white") << kPlainFont << 0 << QString() << 2 << false << false << false << 2 << 0;
    QTest::newRow("size 72 is row 13") << QByteArray("\"Verdana CYR\",72,#TRUE#,#TRUE#,#TRUE#\r\n12,7\r\n")
                                       << 4 << QString() << 13 << true << true << true << 3 << 1;
    QTest::newRow("size 36 is row 12") << QByteArray("\"Times New Roman CYR\",36,#FALSE#,#TRUE#,#FALSE#\r\n1,2\r\n")
                                       << 8 << QString() << 12 << false << true << false << 8 << 7;
    QTest::newRow("size 8 is row 0") << QByteArray("\"Courier New CYR\",8,#FALSE#,#FALSE#,#TRUE#\r\n9,4\r\n")
                                     << 3 << QString() << 0 << false << false << true << 5 << 6;
    QTest::newRow("size 13 has no row") << QByteArray("\"Arial CYR\",13,#FALSE#,#FALSE#,#FALSE#\r\n0,15\r\n")
                                        << 0 << QString() << -1 << false << false << false << 2 << 0;
    QTest::newRow("size 12.5 has no row") << QByteArray("\"Arial CYR\",12.5,#FALSE#,#FALSE#,#FALSE#\r\n0,15\r\n")
                                          << 0 << QString() << -1 << false << false << false << 2 << 0;
    QTest::newRow("colours 3 and 14 have no row") << QByteArray("\"Arial CYR\",10,#FALSE#,#FALSE#,#FALSE#\r\n3,14\r\n")
                                                   << 0 << QString() << 2 << false << false << false << -1 << -1;
    QTest::newRow("colour 8 has no row, 7 has") << QByteArray("\"Arial CYR\",10,#FALSE#,#FALSE#,#FALSE#\r\n8,7\r\n")
                                                << 0 << QString() << 2 << false << false << false << -1 << 1;
    QTest::newRow("unknown face is an extra tenth row")
        << QByteArray("\"Comic Sans MS\",10,#FALSE#,#FALSE#,#FALSE#\r\n0,15\r\n") << 9 << u"Comic Sans MS"_s << 2
        << false << false << false << 2 << 0;
    QTest::newRow("face differing in case only is unknown")
        << QByteArray("\"arial cyr\",10,#FALSE#,#FALSE#,#FALSE#\r\n0,15\r\n") << 9 << u"arial cyr"_s << 2 << false
        << false << false << 2 << 0;
    QTest::newRow("cyrillic face in cp1251") << QByteArray("\"\xcc\xee\xe9\",10,#FALSE#,#FALSE#,#FALSE#\r\n0,15\r\n")
                                             << 9 << u"Мой"_s << 2 << false << false << false << 2 << 0;
    QTest::newRow("empty face selects nothing") << QByteArray("\"\",0,#FALSE#,#FALSE#,#FALSE#\r\n0,0\r\n") << -1
                                                << QString() << -1 << false << false << false << 2 << 2;
}

void TestOptions::readFont()
{
    QFETCH(QByteArray, font);
    QFETCH(int, faceRow);
    QFETCH(QString, extraFace);
    QFETCH(int, sizeRow);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(int, foreRow);
    QFETCH(int, backRow);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.path(), kPreferencesFile, "10");
    writeFile(dir.path(), kFontFile, font);

    FakeToolkit toolkit(dir.path());
    const OptionsState state = ReadOptions(toolkit);
    QCOMPARE(state.faceRow, faceRow);
    QCOMPARE(state.extraFace, extraFace);
    QCOMPARE(state.sizeRow, sizeRow);
    QCOMPARE(state.bold, bold);
    QCOMPARE(state.italic, italic);
    QCOMPARE(state.underline, underline);
    QCOMPARE(state.foreRow, foreRow);
    QCOMPARE(state.backRow, backRow);
    QCOMPARE(toolkit.messages.size(), 0);
    if (faceRow >= 0)
        QCOMPARE(FaceRows(state).at(faceRow), extraFace.isEmpty() ? EditorFaceRows().at(faceRow) : extraFace);
}

void TestOptions::applyExample()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray golden = goldenExample();
    QCOMPARE(golden.size(), 51);

    QCOMPARE(ApplyOptions(dir.path(), exampleState()), QString());
    QCOMPARE(readSetting(dir.path(), kPreferencesFile), QByteArray("\x31\x30"));
    QCOMPARE(readSetting(dir.path(), kFontFile), golden);
}

void TestOptions::applyWithoutSelection_data()
{
    QTest::addColumn<int>("startupButton");
    QTest::addColumn<bool>("autoSave");
    QTest::addColumn<int>("faceRow");
    QTest::addColumn<int>("sizeRow");
    QTest::addColumn<int>("foreRow");
    QTest::addColumn<int>("backRow");
    QTest::addColumn<QByteArray>("preferences");
    QTest::addColumn<QByteArray>("font");

    QTest::newRow("no start-up button, autosave cleared: one byte")
        << -1 << false << 0 << 2 << 2 << 0 << QByteArray("0") << kPlainFont;
    QTest::newRow("no start-up button, autosave ticked: one byte")
        << -1 << true << 0 << 2 << 2 << 0 << QByteArray("1") << kPlainFont;
    QTest::newRow("do nothing, autosave ticked") << 3 << true << 0 << 2 << 2 << 0 << QByteArray("41") << kPlainFont;
    QTest::newRow("open dialog at start") << 2 << false << 0 << 2 << 2 << 0 << QByteArray("30") << kPlainFont;
    QTest::newRow("no size row writes 0")
        << 1 << false << 0 << -1 << 2 << 0 << QByteArray("20")
        << QByteArray("\"Arial CYR\",0,#FALSE#,#FALSE#,#FALSE#\r\n0,15\r\n");
    QTest::newRow("no colour rows write 0 and 0")
        << 0 << false << 0 << 2 << -1 << -1 << QByteArray("10")
        << QByteArray("\"Arial CYR\",10,#FALSE#,#FALSE#,#FALSE#\r\n0,0\r\n");
    QTest::newRow("no face row writes an empty name")
        << 0 << false << -1 << 2 << 2 << 0 << QByteArray("10")
        << QByteArray("\"\",10,#FALSE#,#FALSE#,#FALSE#\r\n0,15\r\n");
    QTest::newRow("nothing selected at all")
        << -1 << false << -1 << -1 << -1 << -1 << QByteArray("0")
        << QByteArray("\"\",0,#FALSE#,#FALSE#,#FALSE#\r\n0,0\r\n");
    QTest::newRow("last rows: Times New Roman CYR 72, dark blue on grey")
        << 0 << false << 8 << 13 << 8 << 1 << QByteArray("10")
        << QByteArray("\"Times New Roman CYR\",72,#FALSE#,#FALSE#,#FALSE#\r\n1,7\r\n");
}

void TestOptions::applyWithoutSelection()
{
    QFETCH(int, startupButton);
    QFETCH(bool, autoSave);
    QFETCH(int, faceRow);
    QFETCH(int, sizeRow);
    QFETCH(int, foreRow);
    QFETCH(int, backRow);
    QFETCH(QByteArray, preferences);
    QFETCH(QByteArray, font);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Old, longer contents must be replaced, not overwritten in place.
    writeFile(dir.path(), kPreferencesFile, "99 and a long tail");
    writeFile(dir.path(), kFontFile, QByteArray(200, 'x'));

    OptionsState state;
    state.startupButton = startupButton;
    state.autoSave = autoSave;
    state.faceRow = faceRow;
    state.sizeRow = sizeRow;
    state.foreRow = foreRow;
    state.backRow = backRow;
    QCOMPARE(ApplyOptions(dir.path(), state), QString());
    QCOMPARE(readSetting(dir.path(), kPreferencesFile), preferences);
    QCOMPARE(readSetting(dir.path(), kFontFile), font);
}

void TestOptions::openThenApply_data()
{
    QTest::addColumn<QByteArray>("preferences");
    QTest::addColumn<QByteArray>("font");
    QTest::addColumn<QByteArray>("preferencesAfter");
    QTest::addColumn<QByteArray>("fontAfter");

    const QByteArray example = goldenExample();
    QTest::newRow("worked example unchanged") << QByteArray("10") << example << QByteArray("10") << example;
    const QByteArray styled("\"Impact CYR\",28,#TRUE#,#TRUE#,#TRUE#\r\n4,2\r\n");
    QTest::newRow("all flags, dark colours unchanged") << QByteArray("41") << styled << QByteArray("41") << styled;
    const QByteArray extra("\"Comic Sans MS\",16,#FALSE#,#TRUE#,#FALSE#\r\n9,15\r\n");
    QTest::newRow("unknown face kept") << QByteArray("31") << extra << QByteArray("31") << extra;
    const QByteArray cyrillic("\"\xcc\xee\xe9 \xf8\xf0\xe8\xf4\xf2\",10,#FALSE#,#FALSE#,#FALSE#\r\n0,15\r\n");
    QTest::newRow("unknown cyrillic face kept byte for byte") << QByteArray("20") << cyrillic << QByteArray("20") << cyrillic;
    QTest::newRow("line end and tail of prefences.ini dropped")
        << QByteArray("20\r\nmore") << kPlainFont << QByteArray("20") << kPlainFont;
    QTest::newRow("bad start-up character: autosave digit alone") << QByteArray("91") << kPlainFont << QByteArray("1")
                                                                  << kPlainFont;
    QTest::newRow("size 13 becomes 0")
        << QByteArray("10") << QByteArray("\"Arial CYR\",13,#FALSE#,#FALSE#,#FALSE#\r\n0,15\r\n") << QByteArray("10")
        << QByteArray("\"Arial CYR\",0,#FALSE#,#FALSE#,#FALSE#\r\n0,15\r\n");
    QTest::newRow("colour 3 becomes black")
        << QByteArray("10") << QByteArray("\"Arial CYR\",10,#FALSE#,#FALSE#,#FALSE#\r\n3,15\r\n") << QByteArray("10")
        << kPlainFont;
}

void TestOptions::openThenApply()
{
    QFETCH(QByteArray, preferences);
    QFETCH(QByteArray, font);
    QFETCH(QByteArray, preferencesAfter);
    QFETCH(QByteArray, fontAfter);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.path(), kPreferencesFile, preferences);
    writeFile(dir.path(), kFontFile, font);

    FakeToolkit toolkit(dir.path());
    QCOMPARE(ApplyOptions(dir.path(), ReadOptions(toolkit)), QString());
    QCOMPARE(readSetting(dir.path(), kPreferencesFile), preferencesAfter);
    QCOMPARE(readSetting(dir.path(), kFontFile), fontAfter);
}

void TestOptions::applyFailsOnSettingsLine_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("read-only folder") << true;
    QTest::newRow("prefences.ini is a folder") << false;
}

void TestOptions::applyFailsOnSettingsLine()
{
    QFETCH(bool, readOnlyFolder);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.path(), kFontFile, kPlainFont);
    if (readOnlyFolder) {
        writeFile(dir.path(), kPreferencesFile, "41");
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                      | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    } else {
        QVERIFY(QDir(dir.path()).mkdir(kPreferencesFile));
    }
    auto restore = qScopeGuard([&] {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });

    const QString error = ApplyOptions(dir.path(), exampleState());
    if (readOnlyFolder && error.isEmpty())
        QSKIP("this user may write into a read-only folder (root); the folder-in-the-way row covers the failure");
    QVERIFY2(error.contains(kPreferencesFile), qPrintable(error));
    QVERIFY2(!error.contains(kFontFile), qPrintable(error));
    // font.ini is written only after prefences.ini, so it stays as it was
    QCOMPARE(readSetting(dir.path(), kFontFile), kPlainFont);
    if (readOnlyFolder)
        QCOMPARE(readSetting(dir.path(), kPreferencesFile), QByteArray("41"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
}

void TestOptions::applyFailsOnFontFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.path(), kPreferencesFile, "41");
    QVERIFY(QDir(dir.path()).mkdir(kFontFile));

    const QString error = ApplyOptions(dir.path(), exampleState());
    QVERIFY2(error.contains(kFontFile), qPrintable(error));
    // prefences.ini comes first and has been written
    QCOMPARE(readSetting(dir.path(), kPreferencesFile), QByteArray("10"));
    QVERIFY(QFileInfo(dir.path() + u"/font.ini"_s).isDir());
}

void TestOptions::formDesignState()
{
    FakeToolkit toolkit(QStringLiteral("/nonexistent"));
    ToolForm form(toolkit, OptionsState{}, nullptr);

    QCOMPARE(form.objectName(), u"tool_form"_s);
    QCOMPARE(form.windowTitle(), u"Параметры"_s);
    QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(form.state(), OptionsState{});
    for (const char *name : {"CTxt", "CHtml", "COpen", "CNo"})
        QVERIFY2(!child<QRadioButton>(&form, name)->isChecked(), name);
    for (const char *name : {"AutoSave", "B", "I", "U"})
        QVERIFY2(!child<QCheckBox>(&form, name)->isChecked(), name);
    for (const char *name : {"FName", "FSize", "FC", "BC"}) {
        QComboBox *list = child<QComboBox>(&form, name);
        QCOMPARE(list->currentIndex(), -1);
        QVERIFY2(!list->isEditable(), name);
    }
    QCOMPARE(child<QComboBox>(&form, "FName")->count(), 9);
    QCOMPARE(child<QComboBox>(&form, "FSize")->count(), 14);
    QCOMPARE(child<QComboBox>(&form, "FSize")->itemText(13), u"72"_s);
    QCOMPARE(child<QComboBox>(&form, "FC")->count(), 9);
    QCOMPARE(child<QComboBox>(&form, "BC")->itemText(8), u"Темно-синий"_s);
    QVERIFY(child<QPushButton>(&form, "tab_general")->isChecked());
    QVERIFY(!child<QPushButton>(&form, "tab_color")->isChecked());
    QVERIFY(child<QPushButton>(&form, "Apply_button")->isDefault());

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(child<QFrame>(&form, "gen")->isVisible());
    QVERIFY(!child<QFrame>(&form, "text")->isVisible());
}

void TestOptions::formCaptions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");

    QTest::newRow("tab_general") << u"tab_general"_s << u"Главное"_s;
    QTest::newRow("tab_color") << u"tab_color"_s << u"Текст"_s;
    QTest::newRow("Frame2") << u"Frame2"_s << u"При запуске программы:"_s;
    QTest::newRow("CTxt") << u"CTxt"_s << u"Создать новый текстовой документ"_s;
    QTest::newRow("CHtml") << u"CHtml"_s << u"Создать новую веб-страницу"_s;
    QTest::newRow("COpen") << u"COpen"_s << u"Отобразить диалог для открытия файла"_s;
    QTest::newRow("CNo") << u"CNo"_s << u"Ничего не делать"_s;
    QTest::newRow("AutoSave") << u"AutoSave"_s << u"Автоматически сохранять файлы при закрытии"_s;
    QTest::newRow("Frame1") << u"Frame1"_s << u"Шрифт"_s;
    QTest::newRow("Label1") << u"Label1"_s << u"Имя:"_s;
    QTest::newRow("Label2") << u"Label2"_s << u"Размер:"_s;
    QTest::newRow("B") << u"B"_s << u"Жирный"_s;
    QTest::newRow("I") << u"I"_s << u"Курсив"_s;
    QTest::newRow("U") << u"U"_s << u"Подчеркнутый"_s;
    QTest::newRow("Frame3") << u"Frame3"_s << u"Цвет"_s;
    QTest::newRow("Label3") << u"Label3"_s << u"Шрифт:"_s;
    QTest::newRow("Label4") << u"Label4"_s << u"Фон:"_s;
    QTest::newRow("Apply_button") << u"Apply_button"_s << u"Применить"_s;
    QTest::newRow("Cancel_button") << u"Cancel_button"_s << u"Отмена"_s;
}

void TestOptions::formCaptions()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);

    FakeToolkit toolkit(QStringLiteral("/nonexistent"));
    ToolForm form(toolkit, OptionsState{}, nullptr);
    QWidget *widget = form.findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        QCOMPARE(button->text(), caption);
    else if (auto *group = qobject_cast<QGroupBox *>(widget))
        QCOMPARE(group->title(), caption);
    else if (auto *label = qobject_cast<QLabel *>(widget))
        QCOMPARE(label->text(), caption);
    else
        QFAIL("unexpected kind of control");
}

void TestOptions::formShowsState()
{
    OptionsState state;
    state.startupButton = 2;
    state.autoSave = true;
    state.faceRow = 6;
    state.sizeRow = 13;
    state.italic = true;
    state.underline = true;
    state.foreRow = 3;
    state.backRow = 8;

    FakeToolkit toolkit(QStringLiteral("/nonexistent"));
    ToolForm form(toolkit, state, nullptr);
    QVERIFY(child<QRadioButton>(&form, "COpen")->isChecked());
    QVERIFY(!child<QRadioButton>(&form, "CTxt")->isChecked());
    QVERIFY(child<QCheckBox>(&form, "AutoSave")->isChecked());
    QCOMPARE(child<QComboBox>(&form, "FName")->currentText(), u"Impact CYR"_s);
    QCOMPARE(child<QComboBox>(&form, "FSize")->currentText(), u"72"_s);
    QVERIFY(!child<QCheckBox>(&form, "B")->isChecked());
    QVERIFY(child<QCheckBox>(&form, "I")->isChecked());
    QVERIFY(child<QCheckBox>(&form, "U")->isChecked());
    QCOMPARE(child<QComboBox>(&form, "FC")->currentText(), u"Красный"_s);
    QCOMPARE(child<QComboBox>(&form, "BC")->currentText(), u"Темно-синий"_s);
    QCOMPARE(form.state(), state);
}

void TestOptions::formShowsExtraFace()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray font("\"Comic Sans MS\",12,#FALSE#,#FALSE#,#FALSE#\r\n0,15\r\n");
    writeFile(dir.path(), kPreferencesFile, "10");
    writeFile(dir.path(), kFontFile, font);

    FakeToolkit toolkit(dir.path());
    ToolForm form(toolkit, ReadOptions(toolkit), nullptr);
    QComboBox *face = child<QComboBox>(&form, "FName");
    QCOMPARE(face->count(), 10);
    QCOMPARE(face->currentIndex(), 9);
    QCOMPARE(face->currentText(), u"Comic Sans MS"_s);

    form.show();
    QTest::mouseClick(child<QPushButton>(&form, "Apply_button"), Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(readSetting(dir.path(), kFontFile), font);
}

void TestOptions::formSwitchesPages()
{
    OptionsState state;
    state.startupButton = 1;
    FakeToolkit toolkit(QStringLiteral("/nonexistent"));
    ToolForm form(toolkit, state, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QFrame *gen = child<QFrame>(&form, "gen");
    QFrame *text = child<QFrame>(&form, "text");
    QPushButton *tabGeneral = child<QPushButton>(&form, "tab_general");
    QPushButton *tabColor = child<QPushButton>(&form, "tab_color");

    QTest::mouseClick(tabColor, Qt::LeftButton);
    QVERIFY(!gen->isVisible());
    QVERIFY(text->isVisible());
    QVERIFY(tabColor->isChecked());
    QVERIFY(!tabGeneral->isChecked());
    QCOMPARE(gen->geometry(), text->geometry());
    // choosing a page does not touch the start-up choice
    QVERIFY(child<QRadioButton>(&form, "CHtml")->isChecked());

    QTest::mouseClick(tabColor, Qt::LeftButton);
    QVERIFY(text->isVisible());
    QVERIFY(tabColor->isChecked());

    QTest::mouseClick(tabGeneral, Qt::LeftButton);
    QVERIFY(gen->isVisible());
    QVERIFY(!text->isVisible());
    QVERIFY(tabGeneral->isChecked());
    QVERIFY(!tabColor->isChecked());
    QCOMPARE(form.state(), state);
}

void TestOptions::formTabOrder()
{
    FakeToolkit toolkit(QStringLiteral("/nonexistent"));
    ToolForm form(toolkit, OptionsState{}, nullptr);
    const QStringList expected = {u"tab_general"_s, u"tab_color"_s, u"CTxt"_s, u"CHtml"_s, u"COpen"_s,
                                  u"CNo"_s, u"AutoSave"_s, u"FName"_s, u"FSize"_s, u"B"_s, u"I"_s,
                                  u"U"_s, u"FC"_s, u"BC"_s, u"Apply_button"_s, u"Cancel_button"_s};
    QWidget *first = child<QWidget>(&form, "tab_general");
    QStringList chain;
    QWidget *w = first;
    do {
        if (expected.contains(w->objectName()))
            chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w && w != first);
    QCOMPARE(chain, expected);
}

void TestOptions::formAppliesExample()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.path(), kPreferencesFile, "99");
    writeFile(dir.path(), kFontFile, "garbage");

    FakeToolkit toolkit(dir.path());
    ToolForm form(toolkit, ReadOptions(toolkit), nullptr);
    QCOMPARE(toolkit.messages.size(), 2);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    clickIndicator(child<QRadioButton>(&form, "CTxt"));
    QTest::mouseClick(child<QPushButton>(&form, "tab_color"), Qt::LeftButton);
    child<QComboBox>(&form, "FName")->setCurrentIndex(3);
    child<QComboBox>(&form, "FSize")->setCurrentIndex(4);
    clickIndicator(child<QCheckBox>(&form, "B"));
    child<QComboBox>(&form, "FC")->setCurrentIndex(2);
    child<QComboBox>(&form, "BC")->setCurrentIndex(0);
    QCOMPARE(child<QComboBox>(&form, "FName")->currentText(), u"Courier New CYR"_s);
    QCOMPARE(child<QComboBox>(&form, "FSize")->currentText(), u"12"_s);
    QCOMPARE(child<QComboBox>(&form, "FC")->currentText(), u"Черный"_s);
    QCOMPARE(child<QComboBox>(&form, "BC")->currentText(), u"Белый"_s);

    QTest::mouseClick(child<QPushButton>(&form, "Apply_button"), Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(!form.isVisible());
    QCOMPARE(toolkit.messages.size(), 2);
    QCOMPARE(readSetting(dir.path(), kPreferencesFile), QByteArray("10"));
    QCOMPARE(readSetting(dir.path(), kFontFile), goldenExample());
}

void TestOptions::formAppliesChanges()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.path(), kPreferencesFile, "10");
    writeFile(dir.path(), kFontFile, goldenExample());

    FakeToolkit toolkit(dir.path());
    ToolForm form(toolkit, ReadOptions(toolkit), nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    clickIndicator(child<QRadioButton>(&form, "CNo"));
    clickIndicator(child<QCheckBox>(&form, "AutoSave"));
    // the page shown does not matter: both pages are written
    QTest::mouseClick(child<QPushButton>(&form, "tab_color"), Qt::LeftButton);
    clickIndicator(child<QCheckBox>(&form, "B"));
    clickIndicator(child<QCheckBox>(&form, "U"));
    child<QComboBox>(&form, "FSize")->setCurrentIndex(12);
    child<QComboBox>(&form, "FC")->setCurrentIndex(6);
    QTest::mouseClick(child<QPushButton>(&form, "tab_general"), Qt::LeftButton);

    QTest::keyClick(&form, Qt::Key_Return);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(readSetting(dir.path(), kPreferencesFile), QByteArray("41"));
    QCOMPARE(readSetting(dir.path(), kFontFile),
             QByteArray("\"Courier New CYR\",36,#FALSE#,#FALSE#,#TRUE#\r\n4,15\r\n"));
}

void TestOptions::formCancelWritesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray preferences("99\r\n");
    const QByteArray font("\"Comic Sans MS\",13,#TRUE#,#FALSE#,#FALSE#\r\n3,11\r\n");
    writeFile(dir.path(), kPreferencesFile, preferences);
    writeFile(dir.path(), kFontFile, font);

    FakeToolkit toolkit(dir.path());
    ToolForm form(toolkit, ReadOptions(toolkit), nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    clickIndicator(child<QRadioButton>(&form, "CHtml"));
    child<QComboBox>(&form, "FSize")->setCurrentIndex(0);
    QTest::mouseClick(child<QPushButton>(&form, "Cancel_button"), Qt::LeftButton);

    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(!form.isVisible());
    QCOMPARE(readSetting(dir.path(), kPreferencesFile), preferences);
    QCOMPARE(readSetting(dir.path(), kFontFile), font);
}

void TestOptions::formKeepsOpenWhenApplyFails()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(kPreferencesFile));
    writeFile(dir.path(), kFontFile, kPlainFont);

    FakeToolkit toolkit(dir.path());
    ToolForm form(toolkit, exampleState(), nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(child<QPushButton>(&form, "Apply_button"), Qt::LeftButton);

    QVERIFY(form.isVisible());
    QVERIFY(form.result() != int(QDialog::Accepted));
    QCOMPARE(toolkit.messages.size(), 1);
    const FakeToolkit::Message &m = toolkit.messages.first();
    QVERIFY2(m.text.contains(kPreferencesFile), qPrintable(m.text));
    QCOMPARE(m.title, u"Ошибка"_s);
    QCOMPARE(m.icon, Toolkit::Icon::Error);
    QCOMPARE(m.buttons, Toolkit::Buttons::Ok);
    QCOMPARE(readSetting(dir.path(), kFontFile), kPlainFont);
    // the choices survive, so a second try after fixing the folder succeeds
    QVERIFY(QDir(dir.path()).rmdir(kPreferencesFile));
    QTest::mouseClick(child<QPushButton>(&form, "Apply_button"), Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(readSetting(dir.path(), kPreferencesFile), QByteArray("10"));
    QCOMPARE(readSetting(dir.path(), kFontFile), goldenExample());
}

QTEST_MAIN(TestOptions)
#include "test_options.moc"
