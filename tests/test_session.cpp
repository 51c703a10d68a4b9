// The session kept across Exit: what session.ini holds, and the logic that
// writes it as the program ends and brings the windows back at the next
// start, unsaved text and undo included.

#include "fake_toolkit.h"
#include "session.h"
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// One run of the program on a settings folder: started, and ended by Exit
// when it goes out of scope (Exit leaves the windows open; the journals stay).
struct Run {
    FakeToolkit tk;
    MainLogic logic;
    explicit Run(const QString &dir, const QStringList &files = {}, std::optional<Toolkit::Answer> answer = {})
        : logic(tk, dir)
    {
        tk.logic = &logic;
        if (answer)
            tk.answers << *answer;
        logic.startUp(files);
    }
    void exit() { QVERIFY(logic.prepareExit()); }
    FakeWindow *window(int i) { return tk.window(i); }
    Document &document(int i) { return *logic.document(tk.window(i)); }
};

SessionWindow sampleWindow()
{
    SessionWindow w;
    w.kind = DocumentKind::Html;
    w.path = u"/tmp/папка с\tтабуляцией\nи строкой/стр.html"_s;
    w.caption = w.path;
    w.journal = u"abc-3.journal"_s;
    w.format = {Encoding::Koi8R, LineEnds::Lf, false, true};
    w.place = {12, 7, 3};
    w.stamp = {123456, 1'700'000'000'123'456'789, 987654321987654321ULL, 2049};
    w.frame = QByteArray("\x00\x01\xff", 3);
    return w;
}

} // namespace

class TestSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fileRoundTrip()
    {
        Session session;
        session.windows << sampleWindow() << SessionWindow{};
        session.active = 1;
        session.mainWindow = "geometry";
        const std::optional<Session> back = ParseSession(FormatSession(session));
        QVERIFY(back);
        QVERIFY(*back == session);
    }

    // A damaged file is no session; a damaged entry is left out alone, and
    // the active window is counted among the entries kept.
    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("windows"); // -1: no session at all
        QTest::addColumn<int>("active");
        const QByteArray good = FormatSession({{sampleWindow(), sampleWindow(), sampleWindow()}, 2, {}});
        QTest::newRow("empty") << QByteArray() << -1 << -1;
        QTest::newRow("not JSON") << QByteArray("windows=3") << -1 << -1;
        QTest::newRow("cut short") << good.left(good.size() / 2) << -1 << -1;
        QTest::newRow("another version") << QByteArray(good).replace("\"version\": 1", "\"version\": 2") << -1 << -1;
        QTest::newRow("whole") << good << 3 << 2;
        QByteArray badEncoding = good;
        badEncoding.replace(badEncoding.indexOf("\"encoding\": 3"), 13, "\"encoding\": 9");
        QTest::newRow("unknown encoding") << badEncoding << 2 << 1;
        QByteArray journalElsewhere = good;
        journalElsewhere.replace(journalElsewhere.indexOf("abc-3.journal"), 13, "../../secrets");
        QTest::newRow("journal outside its folder") << journalElsewhere << 2 << 1;
        QByteArray noCaret = good;
        noCaret.replace(noCaret.lastIndexOf("\"caret\""), 7, "\"caert\"");
        QTest::newRow("last entry damaged, active") << noCaret << 2 << -1;
        QTest::newRow("too large") << QByteArray(kSessionFileLimit + 1, ' ') << -1 << -1;
    }
    void damagedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, windows);
        QFETCH(int, active);
        const std::optional<Session> session = ParseSession(bytes);
        QCOMPARE(session ? int(session->windows.size()) : -1, windows);
        if (session)
            QCOMPARE(session->active, active);
    }

    // Exit with a file as it is on disk, a file with unsaved edits, an
    // untitled text typed into and an untouched HTML window: the next start
    // brings all four back in order, without a question, each where it was.
    void exitThenStartBringsTheSessionBack()
    {
        QTemporaryDir dir;
        const QString plain = dir.filePath(u"план.txt"_s);
        const QString edited = dir.filePath(u"письмо.txt"_s);
        writeFile(plain, "first\r\nsecond\r\nthird\r\n");
        writeFile(edited, "\xF0\xD2\xC9\xD7\xC5\xD4\n"); // "Привет" in KOI8-R, LF
        {
            Run run(dir.path(), {plain, edited});
            QCOMPARE(run.tk.openWindows(), 2);
            run.window(0)->setPlace({7, 13, 1});
            run.tk.activateDocumentWindow(run.window(1));
            run.logic.chooseEncoding(Encoding::Koi8R);
            QCOMPARE(run.window(1)->box.text(), u8("Привет\r\n"));
            run.window(1)->box.setCaret(u8("Привет").size());
            run.window(1)->box.replaceSelection(u8(", мир"));
            // The journal of a file up to 1 MB takes its own copy of the
            // text at the first edit, with that edit: undo after the session
            // goes back to there.
            run.window(1)->box.setCaret(0);
            run.window(1)->box.replaceSelection(u8("Ну, "));
            run.logic.LoadTxt()->textBox().replaceSelection(u8("черновик"));
            run.logic.LoadHtm();
            run.tk.activateDocumentWindow(run.window(1));
            run.exit();
            QCOMPARE(run.tk.messages.size(), 0);
        }
        QVERIFY(QFile::exists(SettingsFilePath(dir.path(), kSessionFile)));
        Run back(dir.path());
        QCOMPARE(back.tk.messages.size(), 0);
        QCOMPARE(back.tk.openWindows(), 4);
        QCOMPARE(back.window(0)->caption(), plain);
        QCOMPARE(back.window(0)->box.text(), QByteArray("first\r\nsecond\r\nthird\r\n"));
        QVERIFY(!back.window(0)->modified());
        QCOMPARE(back.window(0)->place(), (ViewPlace{7, 13, 1}));
        QCOMPARE(back.window(1)->caption(), edited);
        QCOMPARE(back.window(1)->box.text(), u8("Ну, Привет, мир\r\n"));
        QVERIFY(back.window(1)->modified());
        QCOMPARE(int(back.document(1).format().encoding), int(Encoding::Koi8R));
        QCOMPARE(int(back.document(1).format().lineEnds), int(LineEnds::Lf));
        QCOMPARE(back.window(2)->kind(), DocumentKind::Text);
        QCOMPARE(back.window(2)->box.text(), u8("черновик"));
        QVERIFY(back.window(2)->modified());
        QCOMPARE(back.window(3)->kind(), DocumentKind::Html);
        QCOMPARE(back.window(3)->box.text(), HtmlTemplate());
        QVERIFY(!back.window(3)->modified());
        QCOMPARE(back.tk.activeFake(), back.window(1));
        // Undo walks back through the edits made before Exit, as far as the journal holds them.
        FakeWindow *letter = back.window(1);
        QVERIFY(letter->box.canUndo());
        letter->box.undo();
        QCOMPARE(letter->box.text(), u8("Привет, мир\r\n"));
        QVERIFY(!letter->box.canUndo());
        letter->box.redo();
        QCOMPARE(letter->box.text(), u8("Ну, Привет, мир\r\n"));
        // The session is brought back once.
        QVERIFY(!QFile::exists(SettingsFilePath(dir.path(), kSessionFile)));
    }

    // Typing goes back a run at a time, a line at a time; deleting likewise.
    void undoStepsOfReplayedTyping()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(kPreferencesFile), "40");
        {
            Run run(dir.path());
            FakeWindow *w = static_cast<FakeWindow *>(run.logic.LoadTxt());
            for (const char *typed : {"о", "д", "и", "н", "\r\n", "д", "в", "а"})
                w->box.replaceSelection(u8(typed));
            w->box.select(w->box.textSize() - 2, w->box.textSize());
            w->box.replaceSelection({});
            w->box.select(w->box.textSize() - 2, w->box.textSize());
            w->box.replaceSelection({});
            run.exit();
        }
        Run back(dir.path());
        FakeWindow *w = back.window(0);
        QCOMPARE(w->box.text(), u8("один\r\nд"));
        const QList<QByteArray> steps = {u8("один\r\nдва"), u8("один\r\n"), QByteArray()};
        for (const QByteArray &expected : steps) {
            QVERIFY(w->box.canUndo());
            w->box.undo();
            QCOMPARE(w->box.text(), expected);
        }
        QVERIFY(!w->box.canUndo());
    }

    // A file the user stopped reading comes back as far as it was read, with
    // the edits made to it, and still not taken for the whole file: Save asks
    // for a name.
    void aFileNotReadWholeComesBackAsItWas()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(kPreferencesFile), "40");
        const QString big = dir.filePath(u"big.txt"_s);
        QByteArray bytes;
        while (bytes.size() < (4 << 20))
            bytes += "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz0123456\r\n";
        writeFile(big, bytes);
        QByteArray shown;
        {
            FakeToolkit tk;
            tk.cancelProgressAt = 1 << 20;
            MainLogic logic(tk, dir.path());
            tk.logic = &logic;
            logic.startUp({big});
            FakeWindow *w = tk.window(0);
            QVERIFY(logic.document(w)->unread());
            QVERIFY(w->box.textSize() < bytes.size());
            w->box.setCaret(0);
            w->box.replaceSelection("edited ");
            shown = w->box.text();
            QVERIFY(logic.prepareExit());
        }
        Run back(dir.path());
        QCOMPARE(back.tk.messages.size(), 0);
        QCOMPARE(back.tk.openWindows(), 1);
        QCOMPARE(back.window(0)->box.text(), shown);
        QVERIFY(back.window(0)->modified());
        QVERIFY(back.document(0).unread());
        QCOMPARE(readFile(big), bytes);
    }

    // Files gone or changed while the program was away are named in one
    // message; a gone file's window does not come back.
    void changedAndGoneFilesAreNamedOnce()
    {
        QTemporaryDir dir;
        const QString gone = dir.filePath(u"gone.txt"_s);
        const QString changed = dir.filePath(u"changed.txt"_s);
        const QString same = dir.filePath(u"same.txt"_s);
        writeFile(gone, "g");
        writeFile(changed, "c");
        writeFile(same, "s");
        {
            Run run(dir.path(), {gone, changed, same});
            run.exit();
        }
        QFile::remove(gone);
        writeFile(changed, "changed since");
        Run back(dir.path());
        QCOMPARE(back.tk.openWindows(), 2);
        QCOMPARE(back.window(0)->box.text(), QByteArray("changed since\r\n"));
        QCOMPARE(back.window(1)->caption(), same);
        QCOMPARE(back.tk.messages.size(), 1);
        QCOMPARE(back.tk.messages[0].text,
                 u"С прошлого сеанса изменились файлы:\r%1: файл не найден\r%2: файл изменен другой программой"_s
                     .arg(gone, changed));
        QCOMPARE(back.tk.messages[0].buttons, Toolkit::Buttons::Ok);
    }

    // Files named at the start open beside the session; one already in it
    // opens once. The start-up action is not run.
    void filesNamedOpenBesideTheSession()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(kPreferencesFile), "10"); // start-up action: a new text window
        const QString a = dir.filePath(u"a.txt"_s);
        const QString b = dir.filePath(u"b.txt"_s);
        writeFile(a, "a");
        writeFile(b, "b");
        {
            Run run(dir.path(), {a});
            run.exit();
        }
        Run back(dir.path(), {a, b});
        QCOMPARE(back.tk.openWindows(), 2);
        QCOMPARE(back.window(0)->caption(), a);
        QCOMPARE(back.window(1)->caption(), b);
        QCOMPARE(back.tk.activeFake(), back.window(1));
    }

    // Without a session the start-up action runs, and journals a crash
    // left are still offered with the question.
    void aCrashStillAsks()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(kPreferencesFile), "10");
        QString journal;
        {
            Run run(dir.path());
            run.window(0)->box.replaceSelection("unsaved");
            run.logic.recovery().flushAll(false);
            journal = run.document(0).journal().path();
            QVERIFY(QFile::exists(journal));
            // A crash: the journal stays, nothing is remembered. (The store
            // lets go of the journal as a dead process would.)
            run.logic.recovery().releaseAll();
        }
        QVERIFY(!QFile::exists(SettingsFilePath(dir.path(), kSessionFile)));
        Run back(dir.path(), {}, Toolkit::Answer::Yes);
        QCOMPARE(back.tk.messages.size(), 1);
        QCOMPARE(back.tk.messages[0].text, u"Найдены несохраненные документы (1). Восстановить их?"_s);
        QCOMPARE(back.tk.openWindows(), 2); // the one recovered, and the start-up action's window
        QCOMPARE(back.window(0)->box.text(), QByteArray("unsaved"));
        QCOMPARE(back.window(1)->box.text(), QByteArray());
    }

    // Closing the main window runs each window's close path; the session
    // keeps what the user chose: a text let go comes back as its file.
    void closingTheMainWindowRemembersWhatIsLeft()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(kPreferencesFile), "40");
        const QString file = dir.filePath(u"f.txt"_s);
        writeFile(file, "on disk\r\n");
        {
            Run run(dir.path(), {file});
            run.window(0)->box.replaceSelection("let go ");
            run.window(0)->isModified = true;
            run.tk.answers << Toolkit::Answer::No; // do not save
            QVERIFY(run.logic.closeMainWindow());
            QCOMPARE(run.tk.openWindows(), 0);
        }
        Run back(dir.path());
        QCOMPARE(back.tk.messages.size(), 0);
        QCOMPARE(back.tk.openWindows(), 1);
        QCOMPARE(back.window(0)->box.text(), QByteArray("on disk\r\n"));
        QVERIFY(!back.window(0)->modified());
    }

    // A close the user cancels keeps the program running and remembers nothing.
    void aCancelledCloseRemembersNothing()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(kPreferencesFile), "10");
        Run run(dir.path());
        run.window(0)->box.replaceSelection("text");
        run.window(0)->isModified = true;
        run.tk.answers << Toolkit::Answer::Yes; // save it: the save dialog is then cancelled
        QVERIFY(!run.logic.closeMainWindow());
        QCOMPARE(run.tk.openWindows(), 1);
        QVERIFY(!QFile::exists(SettingsFilePath(dir.path(), kSessionFile)));
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "test_session.moc"
