// The options: both settings files read into the dialog's state and written
// back from it, the Tools > Options command through the fake toolkit, then
// the dialog itself driven offscreen.

#include "child_process.h"
#include "fake_toolkit.h"
#include "main_logic.h"
#include "options.h"
#include "settings.h"
#include "test_helpers.h"
#include "tool_form.h"
#include "widget_test.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Registers OptionsState with the meta-type system so it can be a QTest data column in
// optReadWritesAnswer_data and be read back there with QFETCH.
Q_DECLARE_METATYPE(OptionsState)

namespace {

// Builds the full path by joining folder and file name with a slash, then hands it to the
// path-only writeFile helper, so each test can name files relative to its temporary folder.
void writeFile(const QString &dir, const QString &name, const QByteArray &bytes)
{
    writeFile(dir + QLatin1Char('/') + name, bytes);
}

// Reads a file in the given folder as raw bytes; comparisons on it are byte for byte, so line ends
// and trailing bytes count.
QByteArray readSetting(const QString &dir, const QString &name)
{
    return readFile(dir + QLatin1Char('/') + name);
}

// Loads the stored font file for the worked example from the test data folder; applyExample,
// openThenApply and both OptRead tests compare written output against it.
QByteArray goldenExample()
{
    return readFile(QStringLiteral(QUILLORA_TEST_DATA "/font_example.ini"));
}

// Arial CYR 10, plain, black on white: every value has a row.
const QByteArray kPlainFont = QByteArrayLiteral("\"Arial CYR\",10,#FALSE#,#FALSE#,#FALSE#\r\n0,15\r\n");

// Messages expected for a bad first and a bad second character of the start-up line; the line
// break inside each text is a bare \r, and the OptRead tests compare these texts exactly.
const QString kMessage1 = QStringLiteral("Неправильный аргумент файла настроек...\rСрока 1, Символ 1.");
const QString kMessage2 = QStringLiteral("Неправильный аргумент файла настроек...\rСрока 1, Символ 2.");

// The worked example: new text document at start, no autosave, Courier New CYR
// 12 bold, black on white.
OptionsState exampleState()
{
    // Sets every field the worked example uses; italic, underline and extraFace keep their
    // defaults, so the font line carries #FALSE# for those two flags and the face comes from the
    // built-in list.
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

// The example after the user picks "do nothing", ticks autosave, clears bold,
// ticks underline, and picks size 36 and dark red.
OptionsState changedExampleState()
{
    // Traced through the writer: button 3 gives first digit 4 and autosave gives 1, so the line is
    // "41"; size row 12 is 36 and fore row 6 is palette index 4, which yields the font file
    // expected in optReadWritesAnswer_data.
    OptionsState state = exampleState();
    state.startupButton = 3;
    state.autoSave = true;
    state.bold = false;
    state.underline = true;
    state.sizeRow = 12;
    state.foreRow = 6;
    return state;
}

// Clicks a radio button or check box on its indicator: a click beside a short
// caption in a wide row misses the button, as it would for a user.
void clickIndicator(QAbstractButton *button)
{
    // The point sits 6 pixels in from the left edge at half the button height; the empty braces
    // mean no modifier keys are held during the click.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

} // namespace

// Each private slot runs as one QtTest test function, in declaration order; a slot ending in _data
// fills the rows for the slot of the same name, which then runs once per row.
class TestOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // reading and writing the settings files
    void colourRowsMatchPalette_data();
    // Checks the nine colour rows against the palette index and RGB value each one stands for.
    void colourRowsMatchPalette();
    void readStartup_data();
    // Checks how the start-up line maps to the start-up button, the autosave flag and the
    // positions of bad characters.
    void readStartup();
    void readFont_data();
    // Checks how the font file maps to face, size, style and colour rows.
    void readFont();
    void applyExample();
    void applyWithoutSelection_data();
    void applyWithoutSelection();
    void openThenApply_data();
    void openThenApply();
    void applyFailsOnSettingsLine_data();
    void applyFailsOnSettingsLine();
    void applyFailsOnFontFile();

    // the Tools > Options command
    void optReadReportsBadCharacters_data();
    void optReadReportsBadCharacters();
    void optReadWritesAnswer_data();
    void optReadWritesAnswer();
    void optReadApplyFailureKeepsFiles();

    // the dialog
    void formDesignState();
    void formCaptions_data();
    void formCaptions();
    void formShowsState();
    void formShowsExtraFace();
    void formSwitchesPages();
    void formTabOrder();
    void formMapsControlsToState();
    void formEnterApplies();
    void formCancelRunsNoCheck();
    void formKeepsEntriesWhenApplyRefused();

private:
    // Handed to answerMessageBox in formKeepsEntriesWhenApplyRefused, where it takes part in
    // answering the message box that the refused Apply opens, so the test can go on.
    ModalGuard guard;
};

// ------------------------------------------ reading and writing the settings

void TestOptions::colourRowsMatchPalette_data()
{
    // One row per colour entry: its position, caption, palette index and the RGB value that
    // palette index has to give.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("paletteIndex");
    QTest::addColumn<uint>("rgb");

    // The palette indexes are not in row order, so reading and writing colours both have to go
    // through this table: palette 15 is row 0 and palette 0 is row 2, for example.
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

// Fetches one colour row and compares it with the shared colour table and with the palette colour.
void TestOptions::colourRowsMatchPalette()
{
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(int, paletteIndex);
    QFETCH(uint, rgb);

    // Pins the list at exactly nine rows; the dialog's colour lists and the extra-face logic
    // elsewhere rely on these counts.
    QCOMPARE(EditorColourRows().size(), 9);
    QCOMPARE(EditorColourRows().at(row).name, name);
    QCOMPARE(EditorColourRows().at(row).paletteIndex, paletteIndex);
    // Only the low 24 bits are compared, so bits above the RGB part of the palette value do not
    // affect the result.
    QCOMPARE(PaletteColour(paletteIndex) & 0xFFFFFFu, rgb);
}

// Columns: whether the file exists, its bytes, and the expected start-up button, autosave flag and
// positions of bad characters.
void TestOptions::readStartup_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("startupButton");
    QTest::addColumn<bool>("autoSave");
    QTest::addColumn<QList<int>>("badCharacters");

    // Rule traced by the rows: the first character '1'..'4' selects buttons 0..3, otherwise -1;
    // the second character '0' or '1' sets autosave; anything after those two is ignored.
    const QList<int> none;
    QTest::newRow("10") << true << QByteArray("10") << 0 << false << none;
    QTest::newRow("20 with CR LF") << true << QByteArray("20\r\n") << 1 << false << none;
    // Only the first two characters count, so the trailing "xyz" and the second line make no
    // difference: '3' is button 2 and '1' ticks autosave.
    QTest::newRow("31 and more characters") << true << QByteArray("31xyz\r\n99") << 2 << true << none;
    QTest::newRow("41") << true << QByteArray("41") << 3 << true << none;
    // Both characters are checked and reported in position order; each bad one leaves its own
    // field at its fallback.
    QTest::newRow("99: both characters, 1 first") << true << QByteArray("99") << -1 << false << QList<int>{1, 2};
    // A missing second character counts as bad character 2, while the first is still read.
    QTest::newRow("1 alone: only character 2") << true << QByteArray("1") << 0 << false << QList<int>{2};
    // A bad first character does not stop the second from being read, so autosave is still ticked.
    QTest::newRow("01: only character 1, autosave ticked") << true << QByteArray("01") << -1 << true
                                                           << QList<int>{1};
    QTest::newRow("12: only character 2") << true << QByteArray("12") << 0 << false << QList<int>{2};
    QTest::newRow("empty file: both characters") << true << QByteArray() << -1 << false << QList<int>{1, 2};
    // The CR and LF take positions 1 and 2, so both are bad even though a valid "10" follows on
    // the next line.
    QTest::newRow("CR LF only: both characters") << true << QByteArray("\r\n10") << -1 << false
                                                 << QList<int>{1, 2};
    // A missing file gives the same state as the line "10" and reports nothing.
    QTest::newRow("missing file: the built-in 10, nothing bad") << false << QByteArray() << 0 << false << none;
}

// Fetches the row, writes the files it needs, reads them and compares the result field by field.
void TestOptions::readStartup()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, bytes);
    QFETCH(int, startupButton);
    QFETCH(bool, autoSave);
    QFETCH(QList<int>, badCharacters);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (exists)
        writeFile(dir.path(), kPreferencesFile, bytes);
    // A valid font file is written in every row, so only the start-up line can produce bad
    // characters.
    writeFile(dir.path(), kFontFile, kPlainFont);

    // Reads both files from the folder and returns the state together with the list of bad
    // start-up characters.
    const OptionsReading reading = ReadOptions(dir.path());
    QCOMPARE(reading.state.startupButton, startupButton);
    QCOMPARE(reading.state.autoSave, autoSave);
    QCOMPARE(reading.badCharacters, badCharacters);
    // reading changes neither file
    if (exists)
        QCOMPARE(readSetting(dir.path(), kPreferencesFile), bytes);
    // Reading must leave both files byte for byte as they were.
    QCOMPARE(readSetting(dir.path(), kFontFile), kPlainFont);
}

// Columns: the font file bytes, then the expected face row, extra face name, size row, the three
// style flags and the two colour rows.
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

    // The font file has the face in quotes, the size, and bold, italic and underline as
    // #TRUE#/#FALSE# on the first line, then the fore and back palette indexes on the second.
    QTest::newRow("Arial CYR 10, black on white") << kPlainFont << 0 << QString() << 2 << false << false << false << 2 << 0;
    // Palette 12 is row 3 (red) and palette 7 is row 1 (grey); 72 is the last size row.
    QTest::newRow("size 72 is row 13") << QByteArray("\"Verdana CYR\",72,#TRUE#,#TRUE#,#TRUE#\r\n12,7\r\n")
                                       << 4 << QString() << 13 << true << true << true << 3 << 1;
    // Palette 1 is row 8 (dark blue) and palette 2 is row 7 (dark green); only italic is set here.
    QTest::newRow("size 36 is row 12") << QByteArray("\"Times New Roman CYR\",36,#FALSE#,#TRUE#,#FALSE#\r\n1,2\r\n")
                                       << 8 << QString() << 12 << false << true << false << 8 << 7;
    // Palette 9 is row 5 and palette 4 is row 6; size 8 is the first size row.
    QTest::newRow("size 8 is row 0") << QByteArray("\"Courier New CYR\",8,#FALSE#,#FALSE#,#TRUE#\r\n9,4\r\n")
                                     << 3 << QString() << 0 << false << false << true << 5 << 6;
    // A size that is not in the list leaves sizeRow at -1, but face and colours are still read
    // normally.
    QTest::newRow("size 13 has no row") << QByteArray("\"Arial CYR\",13,#FALSE#,#FALSE#,#FALSE#\r\n0,15\r\n")
                                        << 0 << QString() << -1 << false << false << false << 2 << 0;
    // A fractional size finds no row either; no bad character is reported for it.
    QTest::newRow("size 12.5 has no row") << QByteArray("\"Arial CYR\",12.5,#FALSE#,#FALSE#,#FALSE#\r\n0,15\r\n")
                                          << 0 << QString() << -1 << false << false << false << 2 << 0;
    // Palette indexes outside the nine-row table give -1 for each colour on its own.
    QTest::newRow("colours 3 and 14 have no row") << QByteArray("\"Arial CYR\",10,#FALSE#,#FALSE#,#FALSE#\r\n3,14\r\n")
                                                   << 0 << QString() << 2 << false << false << false << -1 << -1;
    QTest::newRow("colour 8 has no row, 7 has") << QByteArray("\"Arial CYR\",10,#FALSE#,#FALSE#,#FALSE#\r\n8,7\r\n")
                                                << 0 << QString() << 2 << false << false << false << -1 << 1;
    // A face not in the built-in list gets row 9, one past the nine built-in rows, and keeps its
    // name in extraFace.
    QTest::newRow("unknown face is an extra tenth row")
        << QByteArray("\"Comic Sans MS\",10,#FALSE#,#FALSE#,#FALSE#\r\n0,15\r\n") << 9 << u"Comic Sans MS"_s << 2
        << false << false << false << 2 << 0;
    // Face matching is case-sensitive: a name that differs only in case goes to the extra row.
    QTest::newRow("face differing in case only is unknown")
        << QByteArray("\"arial cyr\",10,#FALSE#,#FALSE#,#FALSE#\r\n0,15\r\n") << 9 << u"arial cyr"_s << 2 << false
        << false << false << 2 << 0;
    // The quoted face bytes are decoded as Windows-1251; the row expects the decoded name to come
    // back in extraFace.
    QTest::newRow("cyrillic face in cp1251") << QByteArray("\"\xcc\xee\xe9\",10,#FALSE#,#FALSE#,#FALSE#\r\n0,15\r\n")
                                             << 9 << u"Мой"_s << 2 << false << false << false << 2 << 0;
    // An empty name selects no face instead of making an extra row, size 0 has no row, and palette
    // 0 for both colours gives row 2 (black) twice.
    QTest::newRow("empty face selects nothing") << QByteArray("\"\",0,#FALSE#,#FALSE#,#FALSE#\r\n0,0\r\n") << -1
                                                << QString() << -1 << false << false << false << 2 << 2;
}

// Fetches one font row and compares every field of the read state with it.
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
    // The start-up line is fixed to a valid "10", so the empty bad-character check below shows
    // that font oddities are never reported as bad characters.
    writeFile(dir.path(), kPreferencesFile, "10");
    writeFile(dir.path(), kFontFile, font);

    const OptionsReading reading = ReadOptions(dir.path());
    const OptionsState &state = reading.state;
    QCOMPARE(state.faceRow, faceRow);
    QCOMPARE(state.extraFace, extraFace);
    QCOMPARE(state.sizeRow, sizeRow);
    QCOMPARE(state.bold, bold);
    QCOMPARE(state.italic, italic);
    QCOMPARE(state.underline, underline);
    QCOMPARE(state.foreRow, foreRow);
    QCOMPARE(state.backRow, backRow);
    // Odd sizes, unknown colours and unknown faces all read silently; the list of bad characters
    // holds start-up characters only.
    QCOMPARE(reading.badCharacters, QList<int>());
    if (faceRow >= 0)
        QCOMPARE(FaceRows(state).at(faceRow), extraFace.isEmpty() ? EditorFaceRows().at(faceRow) : extraFace);
}

// Writes the worked example into an empty folder and compares both files with the expected bytes.
void TestOptions::applyExample()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray golden = goldenExample();
    // Pins the size of the stored fixture, so a changed data file fails here rather than in the
    // byte comparison.
    QCOMPARE(golden.size(), 51);

    // An empty string means success; a failure returns a message text instead.
    QCOMPARE(ApplyOptions(dir.path(), exampleState()), QString());
    // The start-up line is exactly two bytes, with no line end written after them.
    QCOMPARE(readSetting(dir.path(), kPreferencesFile), QByteArray("\x31\x30"));
    QCOMPARE(readSetting(dir.path(), kFontFile), golden);
}

// Columns: the start-up and row fields of the state, then the exact bytes both files must contain
// after Apply.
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

    // Without a start-up button the first digit is left out, so the line is just the autosave
    // digit.
    QTest::newRow("no start-up button, autosave cleared: one byte")
        << -1 << false << 0 << 2 << 2 << 0 << QByteArray("0") << kPlainFont;
    QTest::newRow("no start-up button, autosave ticked: one byte")
        << -1 << true << 0 << 2 << 2 << 0 << QByteArray("1") << kPlainFont;
    // Button 3 is written as digit 4, followed by the autosave digit 1.
    QTest::newRow("do nothing, autosave ticked") << 3 << true << 0 << 2 << 2 << 0 << QByteArray("41") << kPlainFont;
    QTest::newRow("open dialog at start") << 2 << false << 0 << 2 << 2 << 0 << QByteArray("30") << kPlainFont;
    // A size with no row is written as 0, while the rest of the font file stays the same.
    QTest::newRow("no size row writes 0")
        << 1 << false << 0 << -1 << 2 << 0 << QByteArray("20")
        << QByteArray("\"Arial CYR\",0,#FALSE#,#FALSE#,#FALSE#\r\n0,15\r\n");
    // A colour with no row is written as palette index 0.
    QTest::newRow("no colour rows write 0 and 0")
        << 0 << false << 0 << 2 << -1 << -1 << QByteArray("10")
        << QByteArray("\"Arial CYR\",10,#FALSE#,#FALSE#,#FALSE#\r\n0,0\r\n");
    // A face with no row is written as an empty quoted name.
    QTest::newRow("no face row writes an empty name")
        << 0 << false << -1 << 2 << 2 << 0 << QByteArray("10")
        << QByteArray("\"\",10,#FALSE#,#FALSE#,#FALSE#\r\n0,15\r\n");
    // The result of a state with no selections at all; reading this font file back gives -1 rows
    // and black on black (see the last readFont row).
    QTest::newRow("nothing selected at all")
        << -1 << false << -1 << -1 << -1 << -1 << QByteArray("0")
        << QByteArray("\"\",0,#FALSE#,#FALSE#,#FALSE#\r\n0,0\r\n");
    // The last row of each list: face row 8, size row 13 (72), fore row 8 (palette 1) and back row
    // 1 (palette 7).
    QTest::newRow("last rows: Times New Roman CYR 72, dark blue on grey")
        << 0 << false << 8 << 13 << 8 << 1 << QByteArray("10")
        << QByteArray("\"Times New Roman CYR\",72,#FALSE#,#FALSE#,#FALSE#\r\n1,7\r\n");
}

// Builds the state from the row, applies it over long old files and compares the bytes.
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
    // 200 bytes is longer than any expected output, so a leftover tail would show up in the
    // comparison.
    writeFile(dir.path(), kFontFile, QByteArray(200, 'x'));

    // Fields that the row does not set keep the OptionsState defaults; the expected flags are all
    // #FALSE#.
    OptionsState state;
    state.startupButton = startupButton;
    state.autoSave = autoSave;
    state.faceRow = faceRow;
    state.sizeRow = sizeRow;
    state.foreRow = foreRow;
    state.backRow = backRow;
    // Apply must succeed even though both files already exist with other contents.
    QCOMPARE(ApplyOptions(dir.path(), state), QString());
    QCOMPARE(readSetting(dir.path(), kPreferencesFile), preferences);
    QCOMPARE(readSetting(dir.path(), kFontFile), font);
}

// Columns: the files before, then the files expected after reading them and applying the result
// unchanged.
void TestOptions::openThenApply_data()
{
    QTest::addColumn<QByteArray>("preferences");
    QTest::addColumn<QByteArray>("font");
    QTest::addColumn<QByteArray>("preferencesAfter");
    QTest::addColumn<QByteArray>("fontAfter");

    // A valid worked example must survive the round trip byte for byte.
    const QByteArray example = goldenExample();
    QTest::newRow("worked example unchanged") << QByteArray("10") << example << QByteArray("10") << example;
    const QByteArray styled("\"Impact CYR\",28,#TRUE#,#TRUE#,#TRUE#\r\n4,2\r\n");
    QTest::newRow("all flags, dark colours unchanged") << QByteArray("41") << styled << QByteArray("41") << styled;
    const QByteArray extra("\"Comic Sans MS\",16,#FALSE#,#TRUE#,#FALSE#\r\n9,15\r\n");
    // An unknown face goes through extraFace and comes back out under its own name.
    QTest::newRow("unknown face kept") << QByteArray("31") << extra << QByteArray("31") << extra;
    // The non-ASCII face must be decoded on reading and encoded again on writing to the same
    // bytes.
    const QByteArray cyrillic("\"\xcc\xee\xe9 \xf8\xf0\xe8\xf4\xf2\",10,#FALSE#,#FALSE#,#FALSE#\r\n0,15\r\n");
    QTest::newRow("unknown cyrillic face kept byte for byte") << QByteArray("20") << cyrillic << QByteArray("20") << cyrillic;
    // Only the first two characters of the start-up line survive; the line end and the rest are
    // dropped.
    QTest::newRow("line end and tail of prefences.ini dropped")
        << QByteArray("20\r\nmore") << kPlainFont << QByteArray("20") << kPlainFont;
    // The bad first character turns into button -1, so only the autosave digit is written back.
    QTest::newRow("bad start-up character: autosave digit alone") << QByteArray("91") << kPlainFont << QByteArray("1")
                                                                  << kPlainFont;
    // Sizes with no row become -1 when read and are written back as 0.
    QTest::newRow("size 13 becomes 0")
        << QByteArray("10") << QByteArray("\"Arial CYR\",13,#FALSE#,#FALSE#,#FALSE#\r\n0,15\r\n") << QByteArray("10")
        << QByteArray("\"Arial CYR\",0,#FALSE#,#FALSE#,#FALSE#\r\n0,15\r\n");
    // Palette 3 has no row; it is written back as 0, which is black, so the file turns into the
    // plain font.
    QTest::newRow("colour 3 becomes black")
        << QByteArray("10") << QByteArray("\"Arial CYR\",10,#FALSE#,#FALSE#,#FALSE#\r\n3,15\r\n") << QByteArray("10")
        << kPlainFont;
}

// Composes reading and writing on the same folder and compares the bytes before and after.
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

    // The state passed to Apply is exactly what ReadOptions returned, with nothing changed in
    // between.
    QCOMPARE(ApplyOptions(dir.path(), ReadOptions(dir.path()).state), QString());
    QCOMPARE(readSetting(dir.path(), kPreferencesFile), preferencesAfter);
    QCOMPARE(readSetting(dir.path(), kFontFile), fontAfter);
}

// Two ways to make the start-up line fail: a folder and file that cannot be written, or a folder
// standing where the file should be.
void TestOptions::applyFailsOnSettingsLine_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("read-only folder") << true;
    QTest::newRow("prefences.ini is a folder") << false;
}

// Makes writing prefences.ini fail in a child process and checks the error text and that neither
// file changed.
void TestOptions::applyFailsOnSettingsLine()
{
    QFETCH(bool, readOnlyFolder);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // The child below may run as an unprivileged user: it must reach the folder.
    QVERIFY(QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                  | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    // Works in a subfolder, so the permissions can be changed without touching the temporary
    // folder itself.
    const QString dir = tmp.path() + u"/program"_s;
    QVERIFY(QDir().mkpath(dir));
    // Writes the font file before the folder is made read-only.
    writeFile(dir, kFontFile, kPlainFont);
    const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::ExeOther;
    if (readOnlyFolder) {
        // Neither the folder nor the file may be written: no temporary file
        // and no writing in place.
        writeFile(dir, kPreferencesFile, "41");
        // The file is created before the folder loses write permission; then the file itself is
        // made read-only.
        QVERIFY(QFile::setPermissions(dir + u"/"_s + kPreferencesFile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(QFile::setPermissions(dir, readOnly));
    } else {
        // A folder under the file's name makes the write fail even though the folder stays
        // writable.
        QVERIFY(QDir(dir).mkdir(kPreferencesFile));
    }
    // Declared after tmp, so it runs first and gives the owner write permission back; without
    // that, QTemporaryDir could not remove the folder's contents.
    auto restore = qScopeGuard([&] { QFile::setPermissions(dir, readOnly | QFile::WriteOwner); });

    // As root the permissions would not bite: the write runs as "nobody".
    const QString failure = runInChild(
        [&] {
            // Returns an empty string for a pass or a failure text, which the parent prints
            // through QVERIFY2.
            const QString error = ApplyOptions(dir, exampleState());
            if (error.isEmpty())
                return u"Apply reported success"_s;
            // The message must name the file that failed and must not name font.ini, which is
            // never reached.
            if (!error.contains(kPreferencesFile) || error.contains(kFontFile))
                return u"the message should name prefences.ini alone: "_s + error;
            return QString();
        },
        {-1, readOnlyFolder});
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // font.ini is written only after prefences.ini, so it stays as it was
    QCOMPARE(readSetting(dir, kFontFile), kPlainFont);
    // In the read-only case the old "41" stays in place, since no write in place is allowed.
    if (readOnlyFolder)
        QCOMPARE(readSetting(dir, kPreferencesFile), QByteArray("41"));
    // Exactly two entries remain, font.ini and prefences.ini (a file or folder), so no temporary
    // file was left behind.
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
}

// A folder named font.ini makes the second write fail after the first one succeeds.
void TestOptions::applyFailsOnFontFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.path(), kPreferencesFile, "41");
    QVERIFY(QDir(dir.path()).mkdir(kFontFile));

    const QString error = ApplyOptions(dir.path(), exampleState());
    // The error names font.ini, which shows the failure was reported for the second file.
    QVERIFY2(error.contains(kFontFile), qPrintable(error));
    // prefences.ini comes first and has been written
    QCOMPARE(readSetting(dir.path(), kPreferencesFile), QByteArray("10"));
    // The folder in font.ini's place is left as it was.
    QVERIFY(QFileInfo(dir.path() + u"/font.ini"_s).isDir());
}

// ------------------------------------------------------ Tools > Options command

void TestOptions::optReadReportsBadCharacters_data()
{
    // Columns: the start-up line and the messages OptRead is expected to show for it, in order.
    QTest::addColumn<QByteArray>("preferences");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("valid line: no message") << QByteArray("31") << QStringList();
    // Messages for two bad characters come in position order, one message per bad character.
    QTest::newRow("99: character 1 first") << QByteArray("99") << QStringList{kMessage1, kMessage2};
    QTest::newRow("01: only character 1") << QByteArray("01") << QStringList{kMessage1};
}

// Runs Tools > Options through the fake toolkit and checks the messages, the dialog's input and
// that nothing is written on cancel.
void TestOptions::optReadReportsBadCharacters()
{
    QFETCH(QByteArray, preferences);
    QFETCH(QStringList, messages);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.path(), kPreferencesFile, preferences);
    writeFile(dir.path(), kFontFile, kPlainFont);

    // Nothing scripted: the user cancels the dialog.
    FakeToolkit tk;
    // MainLogic is given the settings folder, so OptRead reads and writes in the temporary folder.
    MainLogic logic(tk, dir.path());
    logic.OptRead();

    QStringList shown;
    // Every message is an error box with an OK button and the same title; only the texts differ.
    for (const FakeToolkit::Message &m : tk.messages) {
        shown << m.text;
        QCOMPARE(m.title, u"Ошибка"_s);
        QCOMPARE(m.icon, Toolkit::Icon::Error);
        QCOMPARE(m.buttons, Toolkit::Buttons::Ok);
    }
    QCOMPARE(shown, messages);
    // The dialog still opens, with what the files hold.
    QCOMPARE(tk.options.shown, 1);
    QCOMPARE(tk.optionsShown.size(), 1);
    // The state given to the dialog equals a fresh ReadOptions of the untouched files.
    QCOMPARE(tk.optionsShown.first(), ReadOptions(dir.path()).state);
    // Cancel writes nothing, not even the corrected line.
    QCOMPARE(readSetting(dir.path(), kPreferencesFile), preferences);
    QCOMPARE(readSetting(dir.path(), kFontFile), kPlainFont);
}

// Columns: the files before, the state the dialog returns, the messages expected and the files
// expected afterwards.
void TestOptions::optReadWritesAnswer_data()
{
    QTest::addColumn<QByteArray>("preferences");
    QTest::addColumn<QByteArray>("font");
    QTest::addColumn<OptionsState>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QByteArray>("preferencesAfter");
    QTest::addColumn<QByteArray>("fontAfter");

    // Bad settings are reported but do not stop the user from replacing them.
    QTest::newRow("worked example over bad files")
        << QByteArray("99") << QByteArray("garbage") << exampleState() << QStringList{kMessage1, kMessage2}
        << QByteArray("10") << goldenExample();
    QTest::newRow("changes to the worked example")
        << QByteArray("10") << goldenExample() << changedExampleState() << QStringList() << QByteArray("41")
        << QByteArray("\"Courier New CYR\",36,#FALSE#,#FALSE#,#TRUE#\r\n4,15\r\n");
}

// Scripts one dialog answer, runs OptRead and checks the written files and messages.
void TestOptions::optReadWritesAnswer()
{
    QFETCH(QByteArray, preferences);
    QFETCH(QByteArray, font);
    QFETCH(OptionsState, answer);
    QFETCH(QStringList, messages);
    QFETCH(QByteArray, preferencesAfter);
    QFETCH(QByteArray, fontAfter);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.path(), kPreferencesFile, preferences);
    writeFile(dir.path(), kFontFile, font);

    FakeToolkit tk;
    MainLogic logic(tk, dir.path());
    // The queued answer is returned as the state the user applied in the dialog.
    tk.options.answers << answer;
    logic.OptRead();

    // Both files hold what ApplyOptions writes for the answer, whatever they held before.
    QCOMPARE(readSetting(dir.path(), kPreferencesFile), preferencesAfter);
    QCOMPARE(readSetting(dir.path(), kFontFile), fontAfter);
    // Apply succeeded: nothing beyond the reading's own messages.
    QStringList shown;
    for (const FakeToolkit::Message &m : tk.messages)
        shown << m.text;
    QCOMPARE(shown, messages);
    QCOMPARE(tk.options.shown, 1);
}

// A failing Apply is reported, the dialog stays open, and the user's cancel then ends the command
// without a second write.
void TestOptions::optReadApplyFailureKeepsFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A folder under prefences.ini's name makes the first write fail.
    QVERIFY(QDir(dir.path()).mkdir(kPreferencesFile));
    writeFile(dir.path(), kFontFile, kPlainFont);

    FakeToolkit tk;
    MainLogic logic(tk, dir.path());
    // Apply fails; the dialog stays open and the user then cancels.
    tk.options.answers << exampleState() << std::nullopt;
    logic.OptRead();

    // Both answers were used, although the dialog was shown only once.
    QCOMPARE(tk.options.answers.size(), 0);
    QCOMPARE(tk.options.shown, 1);
    // font.ini comes second and is not touched once prefences.ini failed
    QCOMPARE(readSetting(dir.path(), kFontFile), kPlainFont);
    QVERIFY(QFileInfo(dir.path() + QLatin1Char('/') + kPreferencesFile).isDir());
    // Hidden is included, so a hidden temporary file would also be counted; only the two entries
    // may remain.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);

    // One message for the failed Apply; the valid-looking state gives no read messages because the
    // start-up file is a folder.
    QCOMPARE(tk.messages.size(), 1);
    const FakeToolkit::Message &m = tk.messages.first();
    QVERIFY2(m.text.contains(kPreferencesFile), qPrintable(m.text));
    // the very text the writer gives for this failure, not a paraphrase of it
    QCOMPARE(m.text, ApplyOptions(dir.path(), exampleState()));
    QCOMPARE(m.title, u"Ошибка"_s);
    QCOMPARE(m.icon, Toolkit::Icon::Error);
    QCOMPARE(m.buttons, Toolkit::Buttons::Ok);
}

// ----------------------------------------------------------------- the dialog

void TestOptions::formDesignState()
{
    // A form built from a default state with an empty check and no parent.
    ToolForm form(OptionsState{}, {}, nullptr);

    QCOMPARE(form.objectName(), u"tool_form"_s);
    QCOMPARE(form.windowTitle(), u"Параметры"_s);
    // The window has no close button in its title bar.
    QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
    // With nothing checked and every list at -1, the form reports OptionsState{}.
    QCOMPARE(form.state(), OptionsState{});
    for (const QString &name : {u"CTxt"_s, u"CHtml"_s, u"COpen"_s, u"CNo"_s})
        QVERIFY2(!child<QRadioButton>(form, name)->isChecked(), qPrintable(name));
    for (const QString &name : {u"AutoSave"_s, u"B"_s, u"I"_s, u"U"_s})
        QVERIFY2(!child<QCheckBox>(form, name)->isChecked(), qPrintable(name));
    // The four lists cannot be edited, so only their rows can be chosen.
    for (const QString &name : {u"FName"_s, u"FSize"_s, u"FC"_s, u"BC"_s}) {
        QComboBox *list = child<QComboBox>(form, name);
        QCOMPARE(list->currentIndex(), -1);
        QVERIFY2(!list->isEditable(), qPrintable(name));
    }
    // Nine faces, fourteen sizes ending in 72, and nine colour rows, matching the row counts the
    // reader uses.
    QCOMPARE(child<QComboBox>(form, u"FName"_s)->count(), 9);
    QCOMPARE(child<QComboBox>(form, u"FSize"_s)->count(), 14);
    QCOMPARE(child<QComboBox>(form, u"FSize"_s)->itemText(13), u"72"_s);
    QCOMPARE(child<QComboBox>(form, u"FC"_s)->count(), 9);
    QCOMPARE(child<QComboBox>(form, u"BC"_s)->itemText(8), u"Темно-синий"_s);
    QVERIFY(child<QPushButton>(form, u"tab_general"_s)->isChecked());
    QVERIFY(!child<QPushButton>(form, u"tab_color"_s)->isChecked());
    // Apply is the default button, which formEnterApplies relies on.
    QVERIFY(child<QPushButton>(form, u"Apply_button"_s)->isDefault());

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The general page is shown first and the text page is hidden.
    QVERIFY(child<QFrame>(form, u"gen"_s)->isVisible());
    QVERIFY(!child<QFrame>(form, u"text"_s)->isVisible());
}

void TestOptions::formCaptions_data()
{
    // Columns: a control's object name and the caption it must show.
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

// Finds the control by name and checks its text in the place each kind of control keeps it.
void TestOptions::formCaptions()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);

    ToolForm form(OptionsState{}, {}, nullptr);
    QWidget *widget = child<QWidget>(form, name);
    // Buttons are tried first, then group boxes, then labels; any other kind of control fails the
    // row.
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        QCOMPARE(button->text(), caption);
    else if (auto *group = qobject_cast<QGroupBox *>(widget))
        QCOMPARE(group->title(), caption);
    else if (auto *label = qobject_cast<QLabel *>(widget))
        QCOMPARE(label->text(), caption);
    else
        QFAIL("unexpected kind of control");
}

// Every field is set away from its default, so each control has to show something.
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

    // Face row 6 is Impact CYR, size row 13 is 72, fore row 3 is red and back row 8 is dark blue.
    ToolForm form(state, {}, nullptr);
    QVERIFY(child<QRadioButton>(form, u"COpen"_s)->isChecked());
    QVERIFY(!child<QRadioButton>(form, u"CTxt"_s)->isChecked());
    QVERIFY(child<QCheckBox>(form, u"AutoSave"_s)->isChecked());
    QCOMPARE(child<QComboBox>(form, u"FName"_s)->currentText(), u"Impact CYR"_s);
    QCOMPARE(child<QComboBox>(form, u"FSize"_s)->currentText(), u"72"_s);
    QVERIFY(!child<QCheckBox>(form, u"B"_s)->isChecked());
    QVERIFY(child<QCheckBox>(form, u"I"_s)->isChecked());
    QVERIFY(child<QCheckBox>(form, u"U"_s)->isChecked());
    QCOMPARE(child<QComboBox>(form, u"FC"_s)->currentText(), u"Красный"_s);
    QCOMPARE(child<QComboBox>(form, u"BC"_s)->currentText(), u"Темно-синий"_s);
    // Reading the controls back gives the same state that was passed in.
    QCOMPARE(form.state(), state);
}

void TestOptions::formShowsExtraFace()
{
    // What ReadOptions gives for a stored face the list does not offer.
    OptionsState state = exampleState();
    // Row 9 together with a name is what ReadOptions gives for an unknown face.
    state.faceRow = 9;
    state.extraFace = u"Comic Sans MS"_s;

    RecordingCheck<OptionsState> apply;
    ToolForm form(state, apply.check(), nullptr);
    QComboBox *face = child<QComboBox>(form, u"FName"_s);
    // The extra face is added as a tenth item after the nine built-in faces and is selected.
    QCOMPARE(face->count(), 10);
    QCOMPARE(face->currentIndex(), 9);
    QCOMPARE(face->currentText(), u"Comic Sans MS"_s);

    // Applied untouched, the face goes back under its own name.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Apply passes the state to the check before the dialog is accepted.
    QTest::mouseClick(child<QPushButton>(form, u"Apply_button"_s), Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(apply.seen.size(), 1);
    // The state seen by the check still holds row 9 and the extra name.
    QCOMPARE(apply.seen.first(), state);
}

// Switches between the two pages with the tab buttons and checks visibility, checked state and
// that the entries stay as they were.
void TestOptions::formSwitchesPages()
{
    OptionsState state;
    state.startupButton = 1;
    ToolForm form(state, {}, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QFrame *gen = child<QFrame>(form, u"gen"_s);
    QFrame *text = child<QFrame>(form, u"text"_s);
    QPushButton *tabGeneral = child<QPushButton>(form, u"tab_general"_s);
    QPushButton *tabColor = child<QPushButton>(form, u"tab_color"_s);

    QTest::mouseClick(tabColor, Qt::LeftButton);
    QVERIFY(!gen->isVisible());
    QVERIFY(text->isVisible());
    QVERIFY(tabColor->isChecked());
    QVERIFY(!tabGeneral->isChecked());
    // Both pages take the same place, so switching does not move the dialog's contents.
    QCOMPARE(gen->geometry(), text->geometry());
    // choosing a page does not touch the start-up choice
    QVERIFY(child<QRadioButton>(form, u"CHtml"_s)->isChecked());

    // Clicking the tab that is already checked leaves it checked and its page shown.
    QTest::mouseClick(tabColor, Qt::LeftButton);
    QVERIFY(text->isVisible());
    QVERIFY(tabColor->isChecked());

    QTest::mouseClick(tabGeneral, Qt::LeftButton);
    QVERIFY(gen->isVisible());
    QVERIFY(!text->isVisible());
    QVERIFY(tabGeneral->isChecked());
    QVERIFY(!tabColor->isChecked());
    // Switching pages back and forth changes nothing in the state.
    QCOMPARE(form.state(), state);
}

// Walks the focus chain once around and checks the order of the named controls.
void TestOptions::formTabOrder()
{
    ToolForm form(OptionsState{}, {}, nullptr);
    const QStringList expected = {u"tab_general"_s, u"tab_color"_s, u"CTxt"_s, u"CHtml"_s, u"COpen"_s,
                                  u"CNo"_s, u"AutoSave"_s, u"FName"_s, u"FSize"_s, u"B"_s, u"I"_s,
                                  u"U"_s, u"FC"_s, u"BC"_s, u"Apply_button"_s, u"Cancel_button"_s};
    // Starts from the first tab button; widgets not in the expected list are skipped, so only the
    // relative order is checked.
    QWidget *first = child<QWidget>(form, u"tab_general"_s);
    QStringList chain;
    QWidget *w = first;
    do {
        if (expected.contains(w->objectName()))
            chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w && w != first);
    QCOMPARE(chain, expected);
}

// Sets every field of the worked example through the controls and checks that Apply hands it on.
void TestOptions::formMapsControlsToState()
{
    // From nothing chosen, the user sets up the worked example by hand.
    RecordingCheck<OptionsState> apply;
    ToolForm form(OptionsState{}, apply.check(), nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // The start-up button is on the general page, so it is clicked before switching to the text
    // page.
    clickIndicator(child<QRadioButton>(form, u"CTxt"_s));
    QTest::mouseClick(child<QPushButton>(form, u"tab_color"_s), Qt::LeftButton);
    child<QComboBox>(form, u"FName"_s)->setCurrentIndex(3);
    child<QComboBox>(form, u"FSize"_s)->setCurrentIndex(4);
    clickIndicator(child<QCheckBox>(form, u"B"_s));
    child<QComboBox>(form, u"FC"_s)->setCurrentIndex(2);
    child<QComboBox>(form, u"BC"_s)->setCurrentIndex(0);
    QCOMPARE(child<QComboBox>(form, u"FName"_s)->currentText(), u"Courier New CYR"_s);
    QCOMPARE(child<QComboBox>(form, u"FSize"_s)->currentText(), u"12"_s);
    QCOMPARE(child<QComboBox>(form, u"FC"_s)->currentText(), u"Черный"_s);
    QCOMPARE(child<QComboBox>(form, u"BC"_s)->currentText(), u"Белый"_s);
    // The controls set by hand must give exactly the worked example.
    QCOMPARE(form.state(), exampleState());

    QTest::mouseClick(child<QPushButton>(form, u"Apply_button"_s), Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // An accepted form is hidden.
    QVERIFY(!form.isVisible());
    QCOMPARE(apply.seen.size(), 1);
    QCOMPARE(apply.seen.first(), exampleState());
}

// Makes changes on both pages, then presses Return with a tab button focused and expects Apply to
// run.
void TestOptions::formEnterApplies()
{
    RecordingCheck<OptionsState> apply;
    ToolForm form(exampleState(), apply.check(), nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Together these clicks give changedExampleState: button 3, autosave on, bold off, underline
    // on, size row 12, fore row 6.
    clickIndicator(child<QRadioButton>(form, u"CNo"_s));
    clickIndicator(child<QCheckBox>(form, u"AutoSave"_s));
    // the page shown does not matter: both pages go to Apply
    QTest::mouseClick(child<QPushButton>(form, u"tab_color"_s), Qt::LeftButton);
    clickIndicator(child<QCheckBox>(form, u"B"_s));
    clickIndicator(child<QCheckBox>(form, u"U"_s));
    child<QComboBox>(form, u"FSize"_s)->setCurrentIndex(12);
    child<QComboBox>(form, u"FC"_s)->setCurrentIndex(6);
    // a tab button with the focus does not take Enter from Apply
    QPushButton *tabGeneral = child<QPushButton>(form, u"tab_general"_s);
    // Switches back to the general page, so the Return is pressed while the other page is shown.
    QTest::mouseClick(tabGeneral, Qt::LeftButton);
    tabGeneral->setFocus();
    QCOMPARE(QApplication::focusWidget(), tabGeneral);

    // Return goes to the default Apply button even though a tab button holds the focus.
    QTest::keyClick(tabGeneral, Qt::Key_Return);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(apply.seen.size(), 1);
    QCOMPARE(apply.seen.first(), changedExampleState());
}

// Changes two entries and cancels; the check must never run.
void TestOptions::formCancelRunsNoCheck()
{
    RecordingCheck<OptionsState> apply;
    ToolForm form(exampleState(), apply.check(), nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    clickIndicator(child<QRadioButton>(form, u"CHtml"_s));
    child<QComboBox>(form, u"FSize"_s)->setCurrentIndex(0);
    QTest::mouseClick(child<QPushButton>(form, u"Cancel_button"_s), Qt::LeftButton);

    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(!form.isVisible());
    // Cancel rejects the dialog without passing the state to the check.
    QCOMPARE(apply.seen.size(), 0);
}

// The check refuses the first Apply with a message; the form shows it, keeps its entries and page,
// and a second Apply goes through.
void TestOptions::formKeepsEntriesWhenApplyRefused()
{
    RecordingCheck<OptionsState> apply;
    // Queues one refusal for the check; the text uses \r as its line break, as the writer's
    // messages do.
    apply.refusals << Notice{u"Не удалось записать prefences.ini:\rОтказано в доступе"_s, u"Ошибка"_s,
                             MessageIcon::Error};
    ToolForm form(exampleState(), apply.check(), nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // entries changed on both pages
    clickIndicator(child<QRadioButton>(form, u"COpen"_s));
    QTest::mouseClick(child<QPushButton>(form, u"tab_color"_s), Qt::LeftButton);
    clickIndicator(child<QCheckBox>(form, u"I"_s));
    child<QComboBox>(form, u"BC"_s)->setCurrentIndex(7);
    // Taken after changes on both pages, to compare with what the form shows after the refusal.
    const OptionsState entered = form.state();
    QCOMPARE(entered.startupButton, 2);
    QCOMPARE(entered.backRow, 7);

    ShownBox box;
    // Sets up answering of the next message box and records its title, text and icon in box.
    answerMessageBox(guard, box);
    QTest::mouseClick(child<QPushButton>(form, u"Apply_button"_s), Qt::LeftButton);

    QVERIFY(box.opened);
    QCOMPARE(box.title, u"Ошибка"_s);
    // The form shows the refusal with \r turned into \n.
    QCOMPARE(box.text, u"Не удалось записать prefences.ini:\nОтказано в доступе"_s);
    QCOMPARE(box.icon, QMessageBox::Critical);
    // The refused Apply leaves the form open and not accepted.
    QVERIFY(form.isVisible());
    QVERIFY(form.result() != int(QDialog::Accepted));
    QCOMPARE(form.state(), entered);
    // The text page the user was on is still the one shown.
    QVERIFY(child<QFrame>(form, u"text"_s)->isVisible());

    // the choices survive, so a second try goes through with the same entries
    QTest::mouseClick(child<QPushButton>(form, u"Apply_button"_s), Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // The check saw the same entries on both tries: once refused, once accepted.
    QCOMPARE(apply.seen.size(), 2);
    QCOMPARE(apply.seen.at(0), entered);
    QCOMPARE(apply.seen.at(1), entered);
}

// QTEST_MAIN supplies main() and runs the slots; the moc include is needed because a Q_OBJECT
// class is defined in this .cpp file.
QTEST_MAIN(TestOptions)
#include "test_options.moc"
