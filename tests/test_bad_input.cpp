// Bad input, one table each: settings files, documents and path names that a
// user or another program may leave. Each row states what it must give; none
// may crash, hang, or write anything.

#include "fake_toolkit.h"
#include "test_helpers.h"

#include "codec.h"
#include "line_length.h"
#include "settings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

EditorFont font(const QString &face, float size = 10, qint32 fore = 0, qint32 back = 15)
{
    EditorFont f;
    f.faceName = face;
    f.pointSize = size;
    f.foreIndex = fore;
    f.backIndex = back;
    return f;
}

const QString kDefaultFace = EditorFont{}.faceName;

// 1 MB of Windows-1251 letters with no separator in them: one field, unquoted.
QByteArray letterGarbage()
{
    QByteArray bytes(1000 * 1000, Qt::Uninitialized);
    quint32 state = 12345;
    for (char &c : bytes) {
        state = state * 1103515245u + 12345u;
        c = char(0xC0 + (state >> 16) % 64);
    }
    return bytes;
}

QByteArray allByteValues()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    return bytes;
}

// The files in a folder, each with its bytes, to see that nothing was written.
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        files[name] = readFile(dir + QLatin1Char('/') + name);
    return files;
}

} // namespace

Q_DECLARE_METATYPE(EditorFont)

class TestBadInput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fontFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<EditorFont>("expected");
        const QByteArray tail = ",#FALSE#,#FALSE#,#FALSE#\r\n0,15\r\n";
        QTest::newRow("empty") << QByteArray() << EditorFont{};
        QTest::newRow("one byte") << QByteArray("x") << EditorFont{};
        QTest::newRow("1 MB of garbage") << letterGarbage() << EditorFont{};
        QTest::newRow("NUL bytes in the face") << QByteArray("\"Cour\0ier\",12", 13) + tail
                                                << font(QStringLiteral("Cour") + QChar(0) + QStringLiteral("ier"), 12);
        QTest::newRow("NUL bytes only") << QByteArray(64, '\0') << EditorFont{};
        QTest::newRow("face of 10,000 characters") << "\"" + QByteArray(10000, 'A') + "\",12" + tail
                                                    << font(QString(10000, QLatin1Char('A')), 12);
        QTest::newRow("size -5") << "\"Arial\",-5" + tail << font(QStringLiteral("Arial"));
        QTest::newRow("size 1e309") << "\"Arial\",1e309" + tail << font(QStringLiteral("Arial"));
        QTest::newRow("size nan") << "\"Arial\",nan" + tail << font(QStringLiteral("Arial"));
        QTest::newRow("size 12.5.3") << "\"Arial\",12.5.3" + tail << font(QStringLiteral("Arial"));
        QTest::newRow("size of 400 digits") << "\"Arial\"," + QByteArray(400, '9') + tail << font(QStringLiteral("Arial"));
        QTest::newRow("colour -1") << QByteArray("\"Arial\",12,#FALSE#,#FALSE#,#FALSE#\r\n-1,3\r\n")
                                   << font(QStringLiteral("Arial"), 12, 0, 3);
        QTest::newRow("colour 16") << QByteArray("\"Arial\",12,#FALSE#,#FALSE#,#FALSE#\r\n4,16\r\n")
                                   << font(QStringLiteral("Arial"), 12, 4, 15);
        QTest::newRow("colour 2147483648") << QByteArray("\"Arial\",12,#FALSE#,#FALSE#,#FALSE#\r\n2147483648,2\r\n")
                                           << font(QStringLiteral("Arial"), 12, 0, 2);
    }
    void fontFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(EditorFont, expected);
        QTemporaryDir dir;
        writeFile(SettingsFilePath(dir.path(), kFontFile), bytes);
        const auto before = snapshot(dir.path());
        const EditorFont read = ReadEditorFont(dir.path());
        QCOMPARE(read.faceName, expected.faceName);
        QCOMPARE(read, expected);
        QCOMPARE(snapshot(dir.path()), before);
    }

    // Start-up with a bad prefences.ini: the error message, and the program
    // goes on without a window; nothing is written.
    void preferencesFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("messages");
        QTest::addColumn<int>("windows");
        QTest::newRow("empty") << QByteArray() << 1 << 0;
        QTest::newRow("one byte, a valid action") << QByteArray("2") << 0 << 1;
        QTest::newRow("one byte, not an action") << QByteArray("x") << 1 << 0;
        QTest::newRow("1 MB of garbage") << letterGarbage() << 1 << 0;
        QTest::newRow("NUL bytes") << QByteArray(16, '\0') << 1 << 0;
        QTest::newRow("NUL after a valid line") << QByteArray("10\0\0", 4) << 0 << 1;
        QTest::newRow("larger than a settings file can be") << QByteArray(kMaxSmallFileBytes + 1, '4') << 0 << 1;
    }
    void preferencesFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, messages);
        QFETCH(int, windows);
        LogicRun run(bytes);
        const auto before = snapshot(run.dir.path());
        run.logic.startUp();
        QCOMPARE(run.tk.messages.size(), messages);
        if (messages)
            QCOMPARE(run.tk.messages[0].text, SettingsErrorText(1));
        QCOMPARE(run.tk.openWindows(), windows);
        QCOMPARE(snapshot(run.dir.path()), before);
    }

    // Documents of every odd shape open to the text their lines make.
    void documents_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("0 bytes") << QByteArray() << QByteArray();
        QTest::newRow("only CR") << QByteArray("\r\r\r") << QByteArray("\r\n\r\n\r\n");
        QTest::newRow("only LF") << QByteArray("\n\n") << QByteArray("\r\n\r\n");
        // Most lines end in LF: read as they are, the last one left open.
        QTest::newRow("mixed line ends") << QByteArray("a\r\nb\nc\rd\n\re") << QByteArray("a\r\nb\r\nc\r\nd\r\n\r\ne");
        QTest::newRow("binary: every byte value")
            << allByteValues()
            << cp1251::toUtf8(QByteArray::fromRawData("\0\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10)) + "\r\n"
                   + cp1251::toUtf8(allByteValues().mid(11, 2)) + "\r\n" + cp1251::toUtf8(allByteValues().mid(14));
        // The longest line the editor takes; a longer one is refused (test_line_length).
        QTest::newRow("one line of the longest length, without a line end")
            << QByteArray(kMaxLineBytes, '\xE0') << QStringLiteral("а").toUtf8().repeated(kMaxLineBytes) + "\r\n";
    }
    void documents()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, text);
        LogicRun run("40");
        const QString path = run.path(QStringLiteral("doc.dat"));
        writeFile(path, bytes);
        run.tk.fileChoices << Toolkit::FileChoice{path, 1};
        run.logic.openCommand();
        QCOMPARE(run.tk.messages.size(), 0);
        const QByteArray opened = run.tk.activeFake()->box.text();
        QCOMPARE(opened.size(), text.size());
        QCOMPARE(opened, text);
        QCOMPARE(readFile(path), bytes); // opening writes nothing
    }

    // Path names the shell or a careless program could trip over: open, then
    // Save writes back to the very same name.
    void pathNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("spaces") << "my  notes .txt";
        QTest::newRow("Cyrillic") << "Отчёт за год.txt";
        QTest::newRow("quotes") << "say \"hi\" it's.txt";
        QTest::newRow("leading dash") << "-rf.txt";
        QTest::newRow("leading dashes and spaces") << "-- -x.html";
        QTest::newRow("shell characters") << "a;b|c&$(d)`e`*.txt";
    }
    void pathNames()
    {
        QFETCH(QString, name);
        LogicRun run("40");
        const QString path = run.path(name);
        writeFile(path, "one\r\n\xE4\xE2\xE0"); // "два" in Windows-1251
        run.tk.fileChoices << Toolkit::FileChoice{path, 1};
        run.logic.openCommand();
        QCOMPARE(run.tk.messages.size(), 0);
        QCOMPARE(run.tk.activeFake()->caption(), path);
        QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Saved);
        QCOMPARE(run.tk.saveDialogs.size(), 0);
        QCOMPARE(readFile(path), QByteArray("one\r\n\xE4\xE2\xE0\r\n\r\n"));
        // The document, prefences.ini and the recent files' list: no stray copy.
        QStringList expected{name, kPreferencesFile, kRecentFile};
        QStringList found = QDir(run.dir.path()).entryList(QDir::Files);
        expected.sort();
        found.sort();
        QCOMPARE(found, expected);
    }
};

QTEST_GUILESS_MAIN(TestBadInput)
#include "test_bad_input.moc"
