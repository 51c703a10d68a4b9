/*
 * Tests the settings module: the preferences line (a start-up action digit and an autosave digit),
 * the font record with its file form, the palette, how a stored font is shown, and which paths
 * name a settings file. Each test uses a fresh QTemporaryDir as the settings folder, puts raw
 * bytes there with writeFile, then calls the settings function and compares what comes back.
 * Data-driven tests pair a _data method that fills rows with a method of the same name that
 * QFETCHes one row per run.
 */
#include "codec.h"
#include "settings.h"
#include "test_helpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Every slot is a test; names ending in _data only supply rows to the slot of the same name.
class TestSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The first character of the file is the start-up action and the second the autosave flag;
    // whatever follows is ignored, so "10xyz\r\nnext" reads as "1" and "0".
    void settingsLine_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("startup");
        QTest::addColumn<QString>("autosave");
        QTest::newRow("20") << QByteArray("20") << "2" << "0";
        QTest::newRow("41") << QByteArray("41") << "4" << "1";
        QTest::newRow("10 then CR LF") << QByteArray("10\r\n") << "1" << "0";
        QTest::newRow("10 then more characters") << QByteArray("10xyz\r\nnext") << "1" << "0";
        // A missing second character gives an empty autosave flag, not a default digit.
        QTest::newRow("1 alone") << QByteArray("1") << "1" << "";
        QTest::newRow("99") << QByteArray("99") << "9" << "9";
        QTest::newRow("empty file") << QByteArray() << "" << "";
        // Reading stops at the first line end, so a file that starts with one yields two empty
        // values even though "10" follows.
        QTest::newRow("line end first") << QByteArray("\n10") << "" << "";
    }
    void settingsLine()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, startup);
        QFETCH(QString, autosave);
        QTemporaryDir dir;
        writeFile(SettingsFilePath(dir.path(), kPreferencesFile), file);
        const SettingsLine line = ReadSettingsLine(dir.path());
        QCOMPARE(StartupAction(line), startup);
        QCOMPARE(AutoSaveFlag(line), autosave);
    }

    // With no files in the folder, the preferences line falls back to "10" and the font to a
    // default-built EditorFont.
    void missingPreferencesFallBackToDefault()
    {
        QTemporaryDir dir;
        QCOMPARE(ReadSettingsLine(dir.path()), QStringLiteral("10"));
        QCOMPARE(ReadEditorFont(dir.path()), EditorFont{});
    }

    void errorTexts()
    {
        // The number passed is the character position put after "Символ"; the line number in the
        // text stays 1 for both rows.
        QCOMPARE(SettingsErrorText(1), QStringLiteral("Неправильный аргумент файла настроек...\rСрока 1, Символ 1."));
        QCOMPARE(SettingsErrorText(2), QStringLiteral("Неправильный аргумент файла настроек...\rСрока 1, Символ 2."));
        QCOMPARE(kSettingsErrorTitle, QStringLiteral("Ошибка"));
    }

    void writeSettingsLineBytes_data()
    {
        QTest::addColumn<QString>("startup");
        QTest::addColumn<QString>("autosave");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("31") << "3" << "1" << QByteArray("31");
        // An empty start-up value writes only the autosave digit, so the file holds one byte.
        QTest::newRow("no start-up choice") << "" << "0" << QByteArray("0");
    }
    void writeSettingsLineBytes()
    {
        QFETCH(QString, startup);
        QFETCH(QString, autosave);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        // The old contents are longer than anything written, so the byte comparison below also
        // proves the file is cut to the new length rather than overwritten in place.
        writeFile(SettingsFilePath(dir.path(), kPreferencesFile), "old contents that are longer");
        // An empty QString means the write succeeded; a failed write returns an error text
        // instead, as the last tests show.
        QCOMPARE(WriteSettingsLine(dir.path(), startup, autosave), QString());
        QCOMPARE(readFile(SettingsFilePath(dir.path(), kPreferencesFile)), bytes);
    }

    // A size read from the file is written back with every digit it needs,
    // so that it reads back as the same value.
    void sizeRoundTrips_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("written");
        QTest::newRow("whole") << "12" << "12";
        QTest::newRow("quarter") << "9.75" << "9.75";
        // The size is held as a float, so the nearest float to 7.1234567 is what gets written, and
        // its digits read back to the same float.
        QTest::newRow("seven decimals") << "7.1234567" << "7.1234565";
        QTest::newRow("a tenth") << "0.1" << "0.1";
        // 16777217 is 2^24 + 1, which a float cannot hold; it is stored as 16777216 and written
        // that way.
        QTest::newRow("past a float's whole numbers") << "16777217" << "16777216";
    }
    void sizeRoundTrips()
    {
        QFETCH(QString, size);
        QFETCH(QString, written);
        // The record is a quoted face name, the size and three #TRUE#/#FALSE# flags for bold,
        // italic and underline, then a second line with the text and background colour indices.
        const EditorFont read = ParseEditorFont(QStringLiteral("\"Arial\",") + size + QStringLiteral(",#FALSE#,#FALSE#,#FALSE#\r\n0,15\r\n"));
        const QString formatted = FormatEditorFont(read);
        // Field 1 after splitting at commas is the size, since the face name comes first.
        QCOMPARE(formatted.section(QLatin1Char(','), 1, 1), written);
        // Parsing the written text again must give the same point size, which is what makes the
        // written digits enough.
        QCOMPARE(ParseEditorFont(formatted).pointSize, read.pointSize);
    }

    void formatEditorFont_data()
    {
        QTest::addColumn<QString>("golden");
        QTest::addColumn<QString>("face");
        QTest::addColumn<float>("size");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<int>("fore");
        QTest::addColumn<int>("back");
        // Each row names a golden file in the test data folder that the written bytes must match
        // exactly.
        QTest::newRow("Arial CYR 10 black on white") << "font_arial.ini" << "Arial CYR" << 10.0f << false << false << false << 0 << 15;
        QTest::newRow("Courier New CYR 12 bold underlined 9 on 7")
            << "font_courier.ini" << "Courier New CYR" << 12.0f << true << false << true << 9 << 7;
        QTest::newRow("fractional size") << "font_fraction.ini" << "Lucida Console" << 9.75f << false << true << false << 0 << 15;
    }
    void formatEditorFont()
    {
        QFETCH(QString, golden);
        QFETCH(QString, face);
        QFETCH(float, size);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(bool, underline);
        QFETCH(int, fore);
        QFETCH(int, back);
        const EditorFont font{face, size, bold, italic, underline, fore, back};
        QTemporaryDir dir;
        QCOMPARE(WriteEditorFont(dir.path(), font), QString());
        const QByteArray written = readFile(SettingsFilePath(dir.path(), kFontFile));
        QCOMPARE(written, readFile(QStringLiteral(QUILLORA_TEST_DATA "/") + golden));
        // and it reads back as the same record
        QCOMPARE(ParseEditorFont(cp1251::toQString(written)), font);
        QCOMPARE(ReadEditorFont(dir.path()), font);
    }

    // Each field that cannot be read keeps its built-in default; nothing crashes.
    void badFontFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<EditorFont>("font");
        const EditorFont d;
        // Starts from the default and applies one change, so each row lists only the fields that
        // differ from the default.
        auto with = [d](auto change) {
            EditorFont f = d;
            change(f);
            return f;
        };
        QTest::newRow("empty") << QByteArray() << d;
        QTest::newRow("garbage") << QByteArray("\x01\x02 ;;; garbage\r\n\xff") << d;
        // A record cut after the size keeps the fields read up to the cut; the flags and colours
        // stay default.
        QTest::newRow("truncated after size") << QByteArray("\"Arial CYR\",12") << with([](EditorFont &f) {
            f.faceName = QStringLiteral("Arial CYR");
            f.pointSize = 12;
        });
        // A size that does not parse keeps the default size, but the fields after it are still
        // read, so each field stands alone.
        QTest::newRow("unparsable size") << QByteArray("\"Arial\",big,#TRUE#,#FALSE#,#FALSE#\r\n1,2\r\n") << with([](EditorFont &f) {
            f.faceName = QStringLiteral("Arial");
            f.bold = true;
            f.foreIndex = 1;
            f.backIndex = 2;
        });
        // Colour indices must lie in the palette's 0..15; 16 and -1 both leave the defaults in
        // place.
        QTest::newRow("colour out of range") << QByteArray("\"Arial\",10,#FALSE#,#FALSE#,#FALSE#\r\n16,-1\r\n")
                                             << with([](EditorFont &f) { f.faceName = QStringLiteral("Arial"); });
        // Without a closing quote the face name cannot be found, and the whole record stays
        // default, later fields included.
        QTest::newRow("no closing quote") << QByteArray("\"Arial,10,#TRUE#,#TRUE#,#TRUE#\r\n1,2\r\n") << d;
        QTest::newRow("bad boolean") << QByteArray("\"Arial\",11,yes,#TRUE#,#FALSE#\r\n3,4\r\n") << with([](EditorFont &f) {
            f.faceName = QStringLiteral("Arial");
            f.pointSize = 11;
            f.italic = true;
            f.foreIndex = 3;
            f.backIndex = 4;
        });
        // Spaces before fields and bare LF line ends are accepted as well as CR LF.
        QTest::newRow("spaces before fields and LF line ends") << QByteArray("\"Tahoma CYR\", 14, #TRUE#,#TRUE#,#TRUE#\n 12, 1\n")
                                                                << EditorFont{QStringLiteral("Tahoma CYR"), 14, true, true, true, 12, 1};
        QTest::newRow("Cyrillic face in cp1251") << QByteArray("\"\xd8\xf0\xe8\xf4\xf2\",10,#FALSE#,#FALSE#,#FALSE#\r\n0,15\r\n")
                                                 << with([](EditorFont &f) { f.faceName = QStringLiteral("Шрифт"); });
    }
    void badFontFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(EditorFont, font);
        QTemporaryDir dir;
        writeFile(SettingsFilePath(dir.path(), kFontFile), file);
        QCOMPARE(ReadEditorFont(dir.path()), font);
    }

    void palette_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<quint32>("rgb");
        // Each index maps to a 0xRRGGBB value; these rows check a sample of the sixteen entries.
        QTest::newRow("0 black") << 0 << quint32(0x000000);
        QTest::newRow("1 dark blue") << 1 << quint32(0x000080);
        QTest::newRow("4 dark red") << 4 << quint32(0x800000);
        QTest::newRow("7 light grey") << 7 << quint32(0xC0C0C0);
        QTest::newRow("8 dark grey") << 8 << quint32(0x808080);
        QTest::newRow("9 blue") << 9 << quint32(0x0000FF);
        QTest::newRow("12 red") << 12 << quint32(0xFF0000);
        QTest::newRow("14 yellow") << 14 << quint32(0xFFFF00);
        QTest::newRow("15 white") << 15 << quint32(0xFFFFFF);
    }
    void palette()
    {
        QFETCH(int, index);
        QFETCH(quint32, rgb);
        QCOMPARE(PaletteColour(index), rgb);
    }

    // How a stored font shows in the text boxes.
    void displayFont_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<float>("size");
        QTest::addColumn<QString>("family");
        QTest::addColumn<float>("shownSize");
        // Only an upper-case " CYR" at the end of the name is dropped to give the family; sizes
        // below one point or above 1000 are shown at 10.
        QTest::newRow("CYR suffix dropped") << "Courier New CYR" << 12.f << "Courier New" << 12.f;
        QTest::newRow("CYR inside the name kept") << "CYR Sans" << 12.f << "CYR Sans" << 12.f;
        QTest::newRow("lower-case suffix kept") << "Arial cyr" << 9.75f << "Arial cyr" << 9.75f;
        QTest::newRow("no size chosen: 0") << "Arial" << 0.f << "Arial" << 10.f;
        QTest::newRow("below one point") << "Arial" << 0.5f << "Arial" << 10.f;
        QTest::newRow("absurdly large") << "Arial" << 1001.f << "Arial" << 10.f;
        QTest::newRow("largest kept") << "Arial" << 1000.f << "Arial" << 1000.f;
    }
    void displayFont()
    {
        QFETCH(QString, face);
        QFETCH(float, size);
        QFETCH(QString, family);
        QFETCH(float, shownSize);
        EditorFont font;
        font.faceName = face;
        font.pointSize = size;
        font.bold = true;
        font.underline = true;
        // Indices 12 and 14 should come out as red 0xFF0000 and yellow 0xFFFF00, matching the
        // palette rows above.
        font.foreIndex = 12;
        font.backIndex = 14;
        const DisplayFont shown = ResolveDisplayFont(font);
        QCOMPARE(shown.family, family);
        QCOMPARE(shown.pointSize, shownSize);
        QVERIFY(shown.bold && !shown.italic && shown.underline);
        QCOMPARE(shown.foreground, quint32(0xFF0000));
        QCOMPARE(shown.background, quint32(0xFFFF00));
        QCOMPARE(font.faceName, face); // the stored name is never changed
    }

    // Every written form of a settings file names it; another letter case or
    // another folder does not.
    void namesSettingsFile_data()
    {
        QTest::addColumn<QString>("path"); // relative to the program folder; "" for the empty path
        QTest::addColumn<bool>("exact");
        QTest::addColumn<bool>("names");
        // IsSettingsFile accepts only the path exactly as SettingsFilePath forms it;
        // NamesSettingsFile accepts any path that leads to the same file.
        QTest::newRow("font.ini as formed") << "/font.ini" << true << true;
        QTest::newRow("prefences.ini as formed") << "/prefences.ini" << true << true;
        QTest::newRow("through ./") << "/./font.ini" << false << true;
        QTest::newRow("through ../") << "/sub/../prefences.ini" << false << true;
        // link.ini is a symbolic link to font.ini made below, so it names the font file without
        // being written as it.
        QTest::newRow("through a symbolic link") << "/link.ini" << false << true;
        QTest::newRow("double slash") << "//font.ini" << false << true;
        QTest::newRow("other letter case") << "/FONT.INI" << false << false;
        QTest::newRow("same name elsewhere") << "/sub/font.ini" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void namesSettingsFile()
    {
        QFETCH(QString, path);
        QFETCH(bool, exact);
        QFETCH(bool, names);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("sub"));
        writeFile(SettingsFilePath(dir.path(), kFontFile), "x");
        writeFile(SettingsFilePath(dir.path(), kPreferencesFile), "10");
        // Creates the link that the "through a symbolic link" row resolves.
        QFile::link(SettingsFilePath(dir.path(), kFontFile), dir.filePath(QStringLiteral("link.ini")));
        // The empty row must stay an empty QString rather than becoming the folder path itself.
        const QString full = path.isEmpty() ? QString() : dir.path() + path;
        QCOMPARE(IsSettingsFile(dir.path(), full), exact);
        QCOMPARE(NamesSettingsFile(dir.path(), full), names);
    }

    // A face name with a character outside the file's code page cannot be written: the error names
    // the code point, and the old file is left as it was.
    void faceOutsideTheCodePageWritesNothing()
    {
        QTemporaryDir dir;
        writeFile(SettingsFilePath(dir.path(), kFontFile), "before");
        EditorFont font;
        font.faceName = QStringLiteral("Noto 中文");
        const QString error = WriteEditorFont(dir.path(), font);
        QVERIFY2(error.contains(QStringLiteral("U+4E2D")), qPrintable(error));
        // The old bytes still being there shows the check happens before anything is written.
        QCOMPARE(readFile(SettingsFilePath(dir.path(), kFontFile)), QByteArray("before"));
    }

    // When the folder does not exist, the error text carries the full path of the font file that
    // could not be written.
    void writeIntoMissingFolderReportsTheFile()
    {
        QTemporaryDir dir;
        const QString missing = dir.path() + QStringLiteral("/no/such/folder");
        const QString error = WriteEditorFont(missing, EditorFont{});
        QVERIFY2(error.contains(SettingsFilePath(missing, kFontFile)), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
