// File > Последние файлы in the main window's logic: which opens and saves
// put a file first, what a closing window and the end of the program leave
// in its entry, and what choosing an entry opens, or tells when the file is
// gone.

#include "fake_toolkit.h"
#include "recent_files.h"
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// One run of the program on a settings folder that outlives it: the next
// run reads the list this one left.
struct Run {
    FakeToolkit tk;
    MainLogic logic;
    explicit Run(const QString &dir) : logic(tk, dir)
    {
        tk.logic = &logic;
        logic.startUp();
    }
};

struct Folder {
    QTemporaryDir dir;
    Folder() { writeFile(SettingsFilePath(dir.path(), kPreferencesFile), "40"); }
    QString path(const QString &name) const { return dir.filePath(name); }
    RecentFiles stored() const { return RecentFiles::parse(readFile(path(kRecentFile))); }
    // a.txt of two lines and b.txt of one, written.
    std::pair<QString, QString> twoFiles() const
    {
        const QString a = path(u"a.txt"_s);
        const QString b = path(u"b.txt"_s);
        writeFile(a, "first line\r\nsecond line\r\n");
        writeFile(b, "another\r\n");
        return {a, b};
    }
};

enum class How { Open, OpenCancelled, CommandLine, CommandLineNewName, Save, SaveAs, SettingsFile };

} // namespace

class TestRecentCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Which commands list a file, first, in recent.ini and in the menu alike.
    void listedBy_data()
    {
        QTest::addColumn<How>("how");
        QTest::addColumn<bool>("listed");
        QTest::newRow("Открыть") << How::Open << true;
        QTest::newRow("Открыть, cancelled") << How::OpenCancelled << false;
        QTest::newRow("command line or drop") << How::CommandLine << true;
        QTest::newRow("command line, a name with no file yet") << How::CommandLineNewName << false;
        QTest::newRow("Сохранить of a new document") << How::Save << true;
        QTest::newRow("Сохранить как") << How::SaveAs << true;
        QTest::newRow("a settings file opens the options") << How::SettingsFile << false;
    }
    void listedBy()
    {
        QFETCH(How, how);
        QFETCH(bool, listed);
        Folder folder;
        const QString other = folder.path(u"другой.txt"_s);
        const QString file = folder.path(u"файл.txt"_s);
        writeFile(other, "other\r\n");
        if (how != How::Save && how != How::SaveAs && how != How::CommandLineNewName)
            writeFile(file, "text\r\n");
        Run run(folder.dir.path());
        // Something listed before, to see the file go first.
        run.logic.openFiles({other});
        switch (how) {
        case How::Open:
            run.tk.fileChoices << Toolkit::FileChoice{file, 1};
            run.logic.openCommand();
            break;
        case How::OpenCancelled:
            run.logic.openCommand();
            break;
        case How::CommandLine:
        case How::CommandLineNewName:
            run.logic.openFiles({file});
            break;
        case How::Save:
            run.logic.LoadTxt();
            run.tk.fileChoices << Toolkit::FileChoice{file, 1};
            QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Saved);
            break;
        case How::SaveAs:
            run.logic.LoadHtm();
            run.tk.fileChoices << Toolkit::FileChoice{file, 1};
            QCOMPARE(run.logic.saveAs(), MainLogic::SaveOutcome::Saved);
            break;
        case How::SettingsFile:
            run.logic.openFiles({SettingsFilePath(folder.dir.path(), kFontFile)});
            break;
        }
        const QStringList expected = listed ? QStringList{file, other} : QStringList{other};
        QCOMPARE(run.logic.recentFiles().paths(), expected);
        QCOMPARE(folder.stored().paths(), expected);
        QCOMPARE(run.tk.recentShown.last(), expected);
    }

    // The list at start: what recent.ini holds, or nothing, without a word,
    // when it is missing or damaged.
    void readAtStart_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("shown");
        RecentFiles list;
        list.add({u"/b"_s, DocumentKind::Text, Encoding::Utf8, {}});
        list.add({u"/a"_s, DocumentKind::Html, Encoding::Koi8R, {1, 2, 0}});
        QTest::newRow("as written") << list.format() << QStringList{u"/a"_s, u"/b"_s};
        QTest::newRow("missing") << QByteArray("<missing>") << QStringList();
        QTest::newRow("garbage") << QByteArray("\x00\x01 garbage\n\n", 13) << QStringList();
        QTest::newRow("cut in the first line") << list.format().left(10) << QStringList();
    }
    void readAtStart()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, shown);
        Folder folder;
        if (bytes != "<missing>")
            writeFile(folder.path(kRecentFile), bytes);
        Run run(folder.dir.path());
        QCOMPARE(run.tk.recentShown, QList<QStringList>{shown});
        QCOMPARE(run.tk.messages.size(), 0);
    }

    // Closed in the encoding the user chose, with the caret and first line
    // somewhere: the next run opens the entry in that window kind and
    // encoding, and puts the place back.
    void closedWindowComesBackAsLeft()
    {
        Folder folder;
        const QString file = folder.path(u"page.txt"_s);
        // "Привет, мир" in Windows-1251, as its bytes suggest, but read in
        // DOS letters by the user's choice.
        writeFile(file, "\xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0\r\nline two\r\n");
        {
            Run run(folder.dir.path());
            run.tk.fileChoices << Toolkit::FileChoice{file, 2};
            run.logic.openCommand();
            FakeWindow *window = run.tk.activeFake();
            QCOMPARE(window->kind(), DocumentKind::Html);
            QCOMPARE(window->box.qtext(), u"Привет, мир\r\nline two\r\n"_s);
            run.logic.chooseEncoding(Encoding::Cp866);
            QCOMPARE(window->box.qtext(), u"╧ЁштхЄ, ьшЁ\r\nline two\r\n"_s);
            window->setPlace({21, 6, 1});
            run.logic.closeActive();
            QCOMPARE(run.tk.openWindows(), 0);
            const QList<RecentFile> left{{file, DocumentKind::Html, Encoding::Cp866, {21, 6, 1}}};
            QCOMPARE(folder.stored().entries(), left);
        }
        Run run(folder.dir.path());
        QCOMPARE(run.tk.recentShown.last(), QStringList{file});
        run.logic.openRecent(0);
        FakeWindow *window = run.tk.activeFake();
        QVERIFY(window);
        QCOMPARE(window->kind(), DocumentKind::Html);
        QCOMPARE(window->caption(), file);
        QCOMPARE(window->box.qtext(), u"╧ЁштхЄ, ьшЁ\r\nline two\r\n"_s);
        QCOMPARE(run.logic.document(window)->format().encoding, Encoding::Cp866);
        QCOMPARE(window->place(), (ViewPlace{21, 6, 1}));
        QCOMPARE(run.tk.messages.size(), 0);
    }

    // The program ends with its windows open (Exit, or the main window's
    // end): each listed file keeps where its window stood.
    void programEndKeepsEveryPlace()
    {
        Folder folder;
        const auto [a, b] = folder.twoFiles();
        {
            Run run(folder.dir.path());
            run.logic.openFiles({a, b});
            run.tk.window(0)->setPlace({14, 12, 1});
            run.tk.window(1)->setPlace({3, 3, 0});
            QVERIFY(run.logic.prepareExit());
            run.logic.shutDown();
        }
        const QList<RecentFile> expected{{b, DocumentKind::Text, Encoding::Windows1251, {3, 3, 0}},
                                         {a, DocumentKind::Text, Encoding::Windows1251, {14, 12, 1}}};
        QCOMPARE(folder.stored().entries(), expected);
    }

    // A window the session brings back was not opened by the user: the
    // list keeps its order, and the window its place in it.
    void sessionKeepsTheOrder()
    {
        Folder folder;
        const auto [a, b] = folder.twoFiles();
        {
            Run run(folder.dir.path());
            run.logic.openFiles({a, b});
            run.logic.closeActive();
            run.tk.window(0)->setPlace({14, 12, 1});
            QVERIFY(run.logic.prepareExit());
            run.logic.shutDown();
        }
        Run run(folder.dir.path());
        QCOMPARE(run.tk.openWindows(), 1);
        QCOMPARE(run.tk.window(0)->caption(), a);
        QCOMPARE(run.logic.recentFiles().paths(), (QStringList{b, a}));
        QCOMPARE(folder.stored().paths(), (QStringList{b, a}));
        QCOMPARE(folder.stored().entries().last().place, (ViewPlace{14, 12, 1}));
    }

    // Another window of the same file, as Открыть makes one.
    void chosenWhileOpen()
    {
        Folder folder;
        const QString file = folder.path(u"a.txt"_s);
        writeFile(file, "text\r\n");
        Run run(folder.dir.path());
        run.logic.openFiles({file});
        run.logic.openRecent(0);
        QCOMPARE(run.tk.openWindows(), 2);
        QCOMPARE(run.tk.activeFake(), run.tk.window(1));
        QCOMPARE(run.tk.window(1)->caption(), file);
        QCOMPARE(run.logic.recentFiles().paths(), QStringList{file});
    }

    // A file gone since: named in a message, and out of the list for good.
    void goneFileLeavesTheList()
    {
        Folder folder;
        const QString kept = folder.path(u"kept.txt"_s);
        const QString gone = folder.path(u"R&D отчет.txt"_s);
        writeFile(kept, "kept\r\n");
        writeFile(gone, "gone\r\n");
        Run run(folder.dir.path());
        run.logic.openFiles({kept, gone});
        run.logic.closeActive();
        run.logic.closeActive();
        QVERIFY(QFile::remove(gone));
        run.logic.openRecent(0);
        QCOMPARE(run.tk.messages.size(), 1);
        const FakeToolkit::Message &message = run.tk.messages.first();
        QCOMPARE(message.text, u"Файл не найден:\r"_s + gone);
        QCOMPARE(message.title, u"Последние файлы"_s);
        QCOMPARE(message.icon, Toolkit::Icon::Error);
        QCOMPARE(message.buttons, Toolkit::Buttons::Ok);
        QCOMPARE(run.tk.openWindows(), 0);
        QCOMPARE(run.logic.recentFiles().paths(), QStringList{kept});
        QCOMPARE(folder.stored().paths(), QStringList{kept});
        QCOMPARE(run.tk.recentShown.last(), QStringList{kept});
    }
};

QTEST_GUILESS_MAIN(TestRecentCommands)
#include "test_recent_commands.moc"
