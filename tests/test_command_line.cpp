// The command line: files to open, --help and --version in Russian on the
// terminal, names that begin with a dash, and options the program does not know.

#include "command_line.h"
#include "russian.h"

#include <QProcess>
#include <QtTest>

// Checks the command-line parser and the built program's answers on the terminal. parse puts a
// program name in front of each row's arguments, hands the list to ParseCommandLine, and compares
// the files, the help and version flags, and whether any error text was produced.
// helpAndVersionOnTheTerminal starts the program as a child process with no display. It needs a
// normal exit with code 0, the expected Russian fragments on standard output and nothing on
// standard error. Both tests compare translated text, so initTestCase must install the translation
// first.
class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Both data-driven tests look for Russian wording, and a failed QVERIFY in initTestCase stops
    // every test in the class from running.
    void initTestCase() { QVERIFY(InstallRussianTranslation()); }

    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments"); // after the program's name
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("help");
        QTest::addColumn<bool>("version");
        QTest::addColumn<QString>("errorNames"); // empty: no error
        QTest::newRow("nothing") << QStringList{} << QStringList{} << false << false << "";
        QTest::newRow("files as given") << QStringList{"a.txt", "/tmp/Мой отчёт.html", "b c"}
                                        << QStringList{"a.txt", "/tmp/Мой отчёт.html", "b c"} << false << false << "";
        // Everything after -- is a file name, even text shaped like an option, so the --help here
        // sets no flag and lands in files.
        QTest::newRow("dash name after --") << QStringList{"--", "-x.txt", "--help"} << QStringList{"-x.txt", "--help"}
                                            << false << false << "";
        // A dash name without -- is left out of files and produces an error, but a.txt and b.txt
        // around it are still kept in order.
        QTest::newRow("dash name without --: told, the rest still opens")
            << QStringList{"a.txt", "-x.txt", "b.txt"} << QStringList{"a.txt", "b.txt"} << false << false << "x.txt";
        // --help does not end parsing: the a.txt after it still reaches files.
        QTest::newRow("--help") << QStringList{"--help", "a.txt"} << QStringList{"a.txt"} << true << false << "";
        QTest::newRow("-h") << QStringList{"-h"} << QStringList{} << true << false << "";
        QTest::newRow("--version") << QStringList{"--version"} << QStringList{} << false << true << "";
        QTest::newRow("-v") << QStringList{"-v"} << QStringList{} << false << true << "";
        // The error only has to contain frobnicate, so it passes whether the message quotes the
        // option with its dashes or without them.
        QTest::newRow("unknown long option") << QStringList{"--frobnicate"} << QStringList{} << false << false << "frobnicate";
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, files);
        QFETCH(bool, help);
        QFETCH(bool, version);
        QFETCH(QString, errorNames);
        // The parser takes the full argument list, with the program's name first, as an
        // application receives it; only the part after the name varies by row.
        const CommandLine line = ParseCommandLine(QStringList{QStringLiteral("kestrova-quillora")} + arguments);
        QCOMPARE(line.files, files);
        QCOMPARE(line.help, help);
        QCOMPARE(line.version, version);
        // Errors are matched in both directions: an empty errorNames forbids any error text, and a
        // non-empty one requires some.
        QCOMPARE(line.error.isEmpty(), errorNames.isEmpty());
        if (!errorNames.isEmpty()) {
            QVERIFY2(line.error.contains(errorNames), qPrintable(line.error));
            QVERIFY2(line.error.contains(QStringLiteral("напишите перед ним --")), qPrintable(line.error));
        }
    }

    // The real program answers on standard output and ends, with no display.
    void helpAndVersionOnTheTerminal_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("--help") << "--help"
                                << QStringList{"Использование:", "[файлы...]", "Показать эту справку и выйти.",
                                               "Показать версию программы и выйти.", "Аргументы:"};
        QTest::newRow("--version") << "--version" << QStringList{"Kestrova Quillora 2.7"};
    }
    void helpAndVersionOnTheTerminal()
    {
        QFETCH(QString, option);
        QFETCH(QStringList, expected);
        QProcess program;
        // Removing these three variables from a copy of the caller's environment takes away the
        // display, and dropping QT_QPA_PLATFORM also stops a platform set by the caller from
        // supplying one.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(QUILLORA_PROGRAM), {option});
        // Twenty seconds bounds a hung child, because waitForFinished returns false on timeout and
        // the check fails.
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // The output is decoded as UTF-8, so the Cyrillic fragments match only if the program
        // writes UTF-8.
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        for (const QString &part : expected)
            QVERIFY2(out.contains(part), qPrintable(out));
        // Standard error must be completely empty, so any warning printed while starting without a
        // display fails the row.
        QCOMPARE(program.readAllStandardError(), QByteArray());
    }
};

// No GUI application object is needed here, because the only windowing code runs inside the child
// process.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
