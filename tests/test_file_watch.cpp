// Files changed by other programs while their windows are open: a window
// without unsaved edits follows its file, one with edits shows the bar and
// keeps them until the user answers; the editor's own saves are no change.
// Real files in a temporary folder, watched for real.

#include "child_process.h"
#include "fake_toolkit.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <cstdio>

namespace {

const QString kReread = QStringLiteral("Файл изменен другой программой и перечитан.");
// A save in Windows-1251 with CR LF ends every line of the text with a line
// end, the empty one after its last line break too.
const QByteArray kLastLineEnd("\r\n");
// Long enough for any burst of the system's notices to have been judged.
constexpr int kWatchBoundMs = 10000;

// How another program writes the file.
enum class Writer { InPlace, ByRename };

void writeAsOther(const QString &path, const QByteArray &bytes, Writer how)
{
    if (how == Writer::InPlace) {
        writeFile(path, bytes);
        return;
    }
    const QString temporary = path + QStringLiteral(".new");
    writeFile(temporary, bytes);
    QCOMPARE(std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()), 0);
}

// A program run with one file open in its window.
struct Opened : LogicRun {
    QString file;
    FakeWindow *window = nullptr;

    explicit Opened(const QByteArray &bytes, const QString &name = QStringLiteral("doc.txt"))
        : LogicRun("40"), file(path(name))
    {
        writeFile(file, bytes);
        logic.openFiles({file});
        window = tk.activeFake();
    }
    Document &document() const { return *logic.document(window); }
    // The caret as a line and a byte offset in it.
    QPair<qint64, qint64> caretLine() const
    {
        const QByteArray before = window->box.text().left(window->box.selectionEnd());
        const qsizetype lineStart = before.lastIndexOf('\n') + 1;
        return {before.count('\n'), before.size() - lineStart};
    }
};

} // namespace

class TestFileWatch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void followsItsFile_data();
    void followsItsFile();
    void editedWindowShowsTheBar_data();
    void editedWindowShowsTheBar();
    void keptTextIsToldOnceAndSaveAsks();
    void fileGone_data();
    void fileGone();
    void ownSaveIsNoChange();
    void watchedSetFollowsTheWindows();
    void largeFileReloadsAsLoad_data();
    void largeFileReloadsAsLoad();
    void recoveryAfterReloadBringsBackTheReloadedText();
};

void TestFileWatch::followsItsFile_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QByteArray>("changed");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("caretLine");
    QTest::addColumn<qint64>("caretColumn");
    // The caret starts on "three", after "th".
    const QByteArray same("ONE\r\nTWO\r\nTHREE!\r\n");
    const QByteArray shorter("ONE\r\nTWO\r\nX\r\n");
    const QByteArray fewer("only\r\n");
    QTest::newRow("written in place, same line") << Writer::InPlace << same << same << qint64(2) << qint64(2);
    QTest::newRow("replaced by rename, same line") << Writer::ByRename << same << same << qint64(2) << qint64(2);
    QTest::newRow("the line shorter: its end") << Writer::InPlace << shorter << shorter << qint64(2) << qint64(1);
    // The text's last line is the empty one after the last line break.
    QTest::newRow("fewer lines: the last one") << Writer::ByRename << fewer << fewer << qint64(1) << qint64(0);
}

void TestFileWatch::followsItsFile()
{
    QFETCH(Writer, writer);
    QFETCH(QByteArray, changed);
    QFETCH(QByteArray, text);
    QFETCH(qint64, caretLine);
    QFETCH(qint64, caretColumn);
    const QByteArray original("one\r\ntwo\r\nthree\r\n");
    Opened run(original);
    run.window->box.select(12, 12);
    writeAsOther(run.file, changed, writer);
    QTRY_COMPARE_WITH_TIMEOUT(run.window->box.text(), text, kWatchBoundMs);
    QCOMPARE(run.tk.statuses, QStringList{kReread});
    QCOMPARE(run.tk.messages.size(), 0);
    QCOMPARE(run.window->fileBar, FileBar::None);
    QCOMPARE(run.caretLine(), qMakePair(caretLine, caretColumn));
    // The document holds the new file: a Save writes without asking, and a
    // later change is followed too.
    QVERIFY(run.document().stamp()->sameAs(FileStamp::of(run.file)));
    QCOMPARE(run.document().journal().state(), JournalRecorder::State::Untouched);
    // One step of undo gives back what the window showed.
    QVERIFY(run.window->box.canUndo());
    run.window->box.undo();
    QCOMPARE(run.window->box.text(), original);
    // The watch goes on after a replace.
    // Undone, the window holds edits of its own: it keeps them and shows the bar.
    writeAsOther(run.file, "again\r\n", writer);
    QTRY_COMPARE_WITH_TIMEOUT(run.window->fileBar, FileBar::Changed, kWatchBoundMs);
    QCOMPARE(run.window->box.text(), original);
    QCOMPARE(run.tk.statuses, QStringList{kReread});
}

void TestFileWatch::editedWindowShowsTheBar_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<bool>("reload");
    QTest::newRow("in place, read again") << Writer::InPlace << true;
    QTest::newRow("by rename, read again") << Writer::ByRename << true;
    QTest::newRow("in place, kept") << Writer::InPlace << false;
    QTest::newRow("by rename, kept") << Writer::ByRename << false;
}

void TestFileWatch::editedWindowShowsTheBar()
{
    QFETCH(Writer, writer);
    QFETCH(bool, reload);
    Opened run("first\r\n");
    run.window->box.replaceSelection("mine ");
    const QByteArray mine = run.window->box.text();
    writeAsOther(run.file, "theirs\r\n", writer);
    QTRY_COMPARE_WITH_TIMEOUT(run.window->fileBar, FileBar::Changed, kWatchBoundMs);
    QCOMPARE(run.window->box.text(), mine);
    QCOMPARE(run.tk.statuses, QStringList());
    QCOMPARE(run.tk.messages.size(), 0);
    if (reload) {
        run.logic.reloadFile(run.window);
        QCOMPARE(run.window->box.text(), QByteArray("theirs\r\n"));
        QCOMPARE(run.window->fileBar, FileBar::None);
        QVERIFY(run.document().stamp()->sameAs(FileStamp::of(run.file)));
        // The edits come back with one undo, and are journaled as edits again.
        run.window->box.undo();
        QCOMPARE(run.window->box.text(), mine);
        QVERIFY(run.document().journal().state() != JournalRecorder::State::Untouched);
    } else {
        run.logic.keepOwnText(run.window);
        QCOMPARE(run.window->fileBar, FileBar::None);
        QCOMPARE(run.window->box.text(), mine);
        QCOMPARE(readFile(run.file), QByteArray("theirs\r\n"));
    }
    QCOMPARE(run.tk.messages.size(), 0);
}

void TestFileWatch::keptTextIsToldOnceAndSaveAsks()
{
    Opened run("first\r\n");
    run.window->box.replaceSelection("mine ");
    writeAsOther(run.file, "theirs\r\n", Writer::InPlace);
    QTRY_COMPARE_WITH_TIMEOUT(run.window->fileBar, FileBar::Changed, kWatchBoundMs);
    run.logic.keepOwnText(run.window);
    // The same change is not told again; checked again now, as a notice of
    // the folder would.
    run.logic.checkFiles();
    QCOMPARE(run.window->fileBar, FileBar::None);
    // Save asks before writing over the other program's file.
    run.tk.answers << Toolkit::Answer::Yes;
    QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Saved);
    QCOMPARE(run.tk.messages.size(), 1);
    QVERIFY2(run.tk.messages[0].text.contains(QStringLiteral("был изменен другой программой")),
             qPrintable(run.tk.messages[0].text));
    QCOMPARE(readFile(run.file), QByteArray("mine first\r\n") + kLastLineEnd);
    // A new change after that is told again.
    run.window->box.replaceSelection("more ");
    writeAsOther(run.file, "theirs again\r\n", Writer::ByRename);
    QTRY_COMPARE_WITH_TIMEOUT(run.window->fileBar, FileBar::Changed, kWatchBoundMs);
}

void TestFileWatch::fileGone_data()
{
    QTest::addColumn<bool>("edited");
    QTest::newRow("window without edits") << false;
    QTest::newRow("window with edits") << true;
}

void TestFileWatch::fileGone()
{
    QFETCH(bool, edited);
    Opened run("kept\r\n");
    if (edited)
        run.window->box.replaceSelection("mine ");
    const QByteArray text = run.window->box.text();
    QVERIFY(QFile::remove(run.file));
    QTRY_COMPARE_WITH_TIMEOUT(run.window->fileBar, FileBar::Gone, kWatchBoundMs);
    QCOMPARE(run.window->box.text(), text);
    QCOMPARE(run.tk.statuses, QStringList());
    run.logic.keepOwnText(run.window);
    QCOMPARE(run.window->fileBar, FileBar::None);
    // Save writes it again where it was, without a question.
    QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Saved);
    QCOMPARE(run.tk.messages.size(), 0);
    QCOMPARE(readFile(run.file), text + kLastLineEnd);
    // Back on disk, it is watched again.
    writeAsOther(run.file, "theirs\r\n", Writer::ByRename);
    QTRY_COMPARE_WITH_TIMEOUT(run.window->box.text(), QByteArray("theirs\r\n"), kWatchBoundMs);
}

void TestFileWatch::ownSaveIsNoChange()
{
    Opened run("first\r\n");
    run.window->box.replaceSelection("mine ");
    QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Saved);
    // Every notice of the save judged: none is a change.
    QTest::qWait(FileWatch::kSettleMs * 5);
    QCOMPARE(run.tk.statuses, QStringList());
    QCOMPARE(run.window->fileBar, FileBar::None);
    QCOMPARE(readFile(run.file), QByteArray("mine first\r\n") + kLastLineEnd);
    // A change that lands right after a save is one.
    run.window->box.replaceSelection("more ");
    QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Saved);
    writeAsOther(run.file, "theirs, after the save\r\n", Writer::InPlace);
    QTRY_COMPARE_WITH_TIMEOUT(run.window->box.text(), QByteArray("theirs, after the save\r\n"), kWatchBoundMs);
    QCOMPARE(run.tk.statuses, QStringList{kReread});
    QCOMPARE(run.tk.messages.size(), 0);
}

void TestFileWatch::watchedSetFollowsTheWindows()
{
    Opened run("a\r\n", QStringLiteral("a.txt"));
    QCOMPARE(run.logic.watchedFiles(), QStringList{run.file});
    run.logic.LoadTxt();
    // An untitled window has no file to watch.
    QCOMPARE(run.logic.watchedFiles(), QStringList{run.file});
    run.tk.fileChoices << Toolkit::FileChoice{run.path(QStringLiteral("new.txt")), 1};
    QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Saved);
    QCOMPARE(run.logic.watchedFiles().size(), 2);
    QVERIFY(run.logic.watchedFiles().contains(run.path(QStringLiteral("new.txt"))));
    run.tk.activateDocumentWindow(run.window);
    run.tk.fileChoices << Toolkit::FileChoice{run.path(QStringLiteral("b.txt")), 1};
    QCOMPARE(run.logic.saveAs(), MainLogic::SaveOutcome::Saved);
    QStringList watched = run.logic.watchedFiles();
    watched.sort();
    QCOMPARE(watched, (QStringList{run.path(QStringLiteral("b.txt")), run.path(QStringLiteral("new.txt"))}));
    run.tk.closeDocumentWindow(run.window);
    QCOMPARE(run.logic.watchedFiles(), QStringList{run.path(QStringLiteral("new.txt"))});
    // The file left behind by Save As is no longer the window's.
    writeAsOther(run.file, "changed\r\n", Writer::InPlace);
    writeAsOther(run.path(QStringLiteral("new.txt")), "changed\r\n", Writer::InPlace);
    QTRY_COMPARE_WITH_TIMEOUT(run.tk.activeFake()->box.text(), QByteArray("changed\r\n"), kWatchBoundMs);
    QCOMPARE(run.tk.statuses, QStringList{kReread});
}

void TestFileWatch::largeFileReloadsAsLoad_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("undoable");
    QTest::newRow("at the limit: a step of undo") << MainLogic::kUndoableReloadBytes << true;
    QTest::newRow("past the limit: a load") << MainLogic::kUndoableReloadBytes + 1 << false;
}

void TestFileWatch::largeFileReloadsAsLoad()
{
    QFETCH(qint64, size);
    QFETCH(bool, undoable);
    Opened run("small\r\n");
    const int loads = run.window->box.loads;
    QByteArray large(size, 'x');
    for (qint64 at = 80; at + 1 < size; at += 82)
        large[at] = '\r', large[at + 1] = '\n';
    // Its last line ends, as every line of the text does.
    large[size - 2] = '\r', large[size - 1] = '\n';
    writeAsOther(run.file, large, Writer::ByRename);
    QTRY_COMPARE_WITH_TIMEOUT(run.window->box.textSize(), size, kWatchBoundMs * 3);
    QVERIFY(run.window->box.text() == large);
    QCOMPARE(run.window->box.canUndo(), undoable);
    QCOMPARE(run.window->box.loads, undoable ? loads : loads + 1);
    QCOMPARE(run.tk.statuses, QStringList{kReread});
    QVERIFY(run.document().stamp()->sameAs(FileStamp::of(run.file)));
}

void TestFileWatch::recoveryAfterReloadBringsBackTheReloadedText()
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/doc.txt");
    writeFile(SettingsFilePath(dir.path(), kPreferencesFile), "40");
    writeFile(file, "first\r\n");
    // A run that follows the file, types, and dies once its journal is written.
    const QString failure = runInChild([&]() -> QString {
        FakeToolkit tk;
        MainLogic logic(tk, dir.path());
        tk.logic = &logic;
        logic.startUp({file});
        FakeWindow *window = tk.activeFake();
        writeAsOther(file, "theirs\r\n", Writer::ByRename);
        logic.checkFiles();
        if (window->box.text() != "theirs\r\n")
            return QStringLiteral("not read again: ") + QString::fromUtf8(window->box.text());
        window->box.select(0, 0);
        window->box.replaceSelection("mine ");
        logic.recovery().flushAll(false);
        _exit(0);
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    FakeToolkit tk;
    MainLogic logic(tk, dir.path());
    tk.logic = &logic;
    tk.answers << Toolkit::Answer::Yes;
    logic.startUp();
    QCOMPARE(tk.openWindows(), 1);
    QCOMPARE(tk.activeFake()->box.text(), QByteArray("mine theirs\r\n"));
    QCOMPARE(tk.activeFake()->caption(), file);
}

QTEST_GUILESS_MAIN(TestFileWatch)
#include "test_file_watch.moc"
