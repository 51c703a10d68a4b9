// The journal of unsaved edits: what is written, what a torn or damaged
// journal still gives back, compaction, whose journals are offered, and the
// whole round through the logic: edit, end without closing, start again.

#include "child_process.h"
#include "fake_toolkit.h"
#include "document_io.h"
#include "journal.h"
#include "recovery.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

struct Op {
    qsizetype start;
    qsizetype end;
    QByteArray text; // replaces [start, end)
};

// A window of the fake toolkit with a journal of its own.
struct Journaled {
    QTemporaryDir dir;
    FakeWindow window{DocumentKind::Text}; // outlives the store, which lets go of it last
    RecoveryStore store{dir.path() + QStringLiteral("/recovery")};
    QStringList failures;

    explicit Journaled(const QByteArray &base)
    {
        store.onFailure = [this](const QString &m) { failures << m; };
        window.setCaption(QStringLiteral("Текстовой документ 1"));
        window.box.setText(base);
        store.track(&window, JournalStart::fromText(DocumentKind::Text, window.caption(), base));
    }
    void apply(const Op &op)
    {
        window.box.select(op.start, op.end);
        window.box.replaceSelection(op.text);
    }
    QByteArray journal()
    {
        store.flushAll(false);
        return readFile(store.journalPath(&window));
    }
};

QByteArray replayed(const JournalContents &contents)
{
    QByteArray text = contents.start.text;
    for (const JournalEdit &edit : contents.edits)
        if (!ApplyJournalEdit(text, edit))
            return "<does not fit>";
    return text;
}

// A start of the program on the settings folder, the recovery question (if
// asked) answered as given.
struct Start {
    FakeToolkit tk;
    MainLogic logic;
    Start(const QString &dir, std::optional<Toolkit::Answer> answer, const QStringList &files = {}) : logic(tk, dir)
    {
        tk.logic = &logic;
        if (answer)
            tk.answers << *answer;
        logic.startUp(files);
    }
};

// One run of the program in a process of its own (journals are named after
// the process): starts up, does what body does, then ends as Exit ends it,
// or, with crash, dies right after its journals are written. Returns what
// went wrong, if anything.
QString earlierRun(const QString &dir, const std::function<void(FakeToolkit &, MainLogic &)> &body, bool crash = false,
                   const QStringList &files = {})
{
    return runInChild([&]() -> QString {
        Start run(dir, {}, files);
        body(run.tk, run.logic);
        if (crash) {
            run.logic.recovery().flushAll(false);
            _exit(0);
        }
        run.logic.prepareExit();
        return run.tk.messages.isEmpty() ? QString() : run.tk.messages.first().text;
    });
}

QStringList names(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

Q_DECLARE_METATYPE(QList<Op>)

class TestJournal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void replayGivesTheText_data()
    {
        QTest::addColumn<QByteArray>("base");
        QTest::addColumn<QList<Op>>("ops");
        const QByteArray cyr = QStringLiteral("Съешь же ещё\r\nэтих булок\r\n").toUtf8();
        QTest::newRow("insert") << QByteArray("abcdef") << QList<Op>{{3, 3, "XYZ"}};
        QTest::newRow("delete") << QByteArray("abcdef") << QList<Op>{{1, 4, ""}};
        QTest::newRow("replace") << QByteArray("abcdef") << QList<Op>{{2, 4, "-+-"}};
        QTest::newRow("CR LF") << QByteArray("one\r\ntwo") << QList<Op>{{3, 3, "\n"}, {0, 0, "\r"}, {10, 10, "x\r\n"}};
        QTest::newRow("Cyrillic") << cyr << QList<Op>{{2, 4, QStringLiteral("ё№").toUtf8()}, {0, 0, QStringLiteral("Я").toUtf8()}};
        QTest::newRow("both ends") << cyr << QList<Op>{{0, 2, ""}, {cyr.size() - 2, cyr.size() - 2, "<end>"}, {0, 0, "<start>"}};
        QTest::newRow("from empty, then all cleared")
            << QByteArray() << QList<Op>{{0, 0, "typed"}, {0, 5, ""}, {0, 0, QStringLiteral("снова").toUtf8()}};
        QTest::newRow("10 MB paste") << cyr << QList<Op>{{4, 4, QByteArray(10 << 20, 'p')}, {5, 6, "!"}};
    }
    void replayGivesTheText()
    {
        QFETCH(QByteArray, base);
        QFETCH(QList<Op>, ops);
        Journaled j(base);
        for (const Op &op : ops)
            j.apply(op);
        const auto contents = ReadJournal(j.journal());
        QVERIFY(contents);
        QVERIFY(!contents->torn);
        QCOMPARE(contents->start.caption, QStringLiteral("Текстовой документ 1"));
        QCOMPARE(contents->start.text, base);
        QCOMPARE(replayed(*contents), j.window.box.text());
        QVERIFY(j.failures.isEmpty());
    }

    // Cut anywhere: every record written whole before the cut comes back, the
    // rest is ignored; cut inside the start, nothing can be read. A damaged
    // byte stops the journal at the record it is in.
    void tornAndDamagedJournals()
    {
        Journaled j(QStringLiteral("база\r\n").toUtf8());
        for (const Op &op : QList<Op>{{0, 0, "a"}, {1, 1, QStringLiteral("жж").toUtf8()}, {2, 4, ""}, {0, 1, "\r\n"}})
            j.apply(op);
        const QByteArray whole = j.journal();
        const auto all = ReadJournal(whole);
        QVERIFY(all);
        QCOMPARE(replayed(*all), j.window.box.text());
        // Where each record ends, from the lengths in their headers.
        QList<qsizetype> ends;
        for (qsizetype at = kJournalMagic.size(); at < whole.size();) {
            quint32 length = 0;
            std::memcpy(&length, whole.constData() + at, 4);
            at += 8 + qsizetype(qFromLittleEndian(length));
            ends << at;
        }
        QCOMPARE(ends.size(), all->edits.size() + 1);
        for (qsizetype cut = 0; cut <= whole.size(); ++cut) {
            const auto contents = ReadJournal(whole.first(cut));
            if (cut < ends.first()) {
                QVERIFY2(!contents, qPrintable(QString::number(cut)));
                continue;
            }
            QVERIFY(contents);
            const qsizetype whole_records = std::count_if(ends.begin(), ends.end(), [cut](qsizetype e) { return e <= cut; });
            QCOMPARE(contents->edits.size(), whole_records - 1);
            QCOMPARE(contents->edits, all->edits.first(whole_records - 1));
            QCOMPARE(contents->validBytes, ends[whole_records - 1]);
            QCOMPARE(contents->torn, cut != contents->validBytes);
        }
        // A damaged byte: the journal stops before the record it is in.
        for (qsizetype at = ends.first(); at < whole.size(); ++at) {
            QByteArray damaged = whole;
            damaged[at] = char(damaged[at] ^ 0x40);
            const auto contents = ReadJournal(damaged);
            QVERIFY(contents);
            QVERIFY(contents->validBytes <= at);
            QCOMPARE(contents->edits, all->edits.first(contents->edits.size()));
        }
        QVERIFY(!ReadJournal("not a journal at all"));
        QByteArray badStart = whole;
        badStart[kJournalMagic.size() + 9] = char(badStart[kJournalMagic.size() + 9] ^ 1);
        QVERIFY(!ReadJournal(badStart));
    }

    // Past four times its text (and 1 MB), the journal starts again from the
    // text as it is; edits after that go on from there.
    void compaction()
    {
        Journaled j(QByteArray(1000, 'b'));
        const QByteArray chunk(200 * 1024, 'c');
        for (int i = 0; i < 6; ++i) {
            j.apply({10, 10, chunk});
            j.apply({10, 10 + chunk.size(), ""});
        }
        j.apply({0, 0, "kept"});
        const QByteArray compacted = j.journal();
        QVERIFY2(compacted.size() < 4000, qPrintable(QString::number(compacted.size())));
        auto contents = ReadJournal(compacted);
        QVERIFY(contents);
        QCOMPARE(contents->start.text, j.window.box.text());
        QVERIFY(contents->edits.isEmpty());
        j.apply({1, 2, "E"});
        contents = ReadJournal(j.journal());
        QVERIFY(contents);
        QCOMPARE(replayed(*contents), j.window.box.text());
        QCOMPARE(names(j.store.folder()).filter(QStringLiteral(".new")), QStringList());
    }

    // Only journals of this user, named as the program names them, of a copy
    // that no longer runs (its lock file gone, or no longer locked).
    void whoseJournalsAreOffered()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/recovery");
        QVERIFY(QDir().mkpath(folder));
        const QByteArray journal = kJournalMagic.toByteArray()
            + JournalStartRecord(JournalStart::fromText(DocumentKind::Text, QStringLiteral("Текстовой документ 1"), "x"));
        const auto put = [&](const QString &name) { writeFile(folder + QLatin1Char('/') + name, journal); };
        put(QStringLiteral("999991-1.journal")); // no lock file: ended
        put(QStringLiteral("999992-1.journal")); // lock file, locked: running
        writeFile(folder + QStringLiteral("/999992.lock"), "999992\n");
        put(QStringLiteral("999993-4.journal")); // lock file left unlocked: ended
        writeFile(folder + QStringLiteral("/999993.lock"), "999993\n");
        put(QStringLiteral("notes.txt"));
        put(QStringLiteral("999993-4.journal.new")); // a compaction cut short
        put(QStringLiteral("12-ab.journal"));
        QVERIFY(QFile::link(folder + QStringLiteral("/999991-1.journal"), folder + QStringLiteral("/999994-1.journal")));
        const int held = ::open(QFile::encodeName(folder + QStringLiteral("/999992.lock")).constData(), O_RDONLY);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX), 0);

        RecoveryStore store(folder);
        QStringList offered;
        for (const QString &path : store.leftovers())
            offered << QFileInfo(path).fileName();
        QCOMPARE(offered, (QStringList{QStringLiteral("999991-1.journal"), QStringLiteral("999993-4.journal")}));

        // Another user's journal is not ours to offer (only root can make one here).
        if (::geteuid() == 0) {
            put(QStringLiteral("999995-1.journal"));
            QCOMPARE(::chown(QFile::encodeName(folder + QStringLiteral("/999995-1.journal")).constData(), 65534, 65534), 0);
            QCOMPARE(store.leftovers().size(), 2);
        }
        // Taken over, a journal is this copy's; the stale lock goes once
        // nothing of its copy is left; the running copy's stays.
        const QString claimed = store.claim(folder + QStringLiteral("/999993-4.journal"));
        QVERIFY(claimed.startsWith(folder + QStringLiteral("/%1-").arg(::getpid())));
        QVERIFY(store.claim(folder + QStringLiteral("/999993-4.journal")).isEmpty());
        store.removeStaleLocks();
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/999993.lock")));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/999993-4.journal.new")));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/notes.txt")));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/999992.lock")));
        ::close(held);
        QCOMPARE(store.leftovers().size(), 2); // 999991 and, its lock now free, 999992
    }

    // The round through the logic: typed into a new window, the program ends
    // without closing it (Exit, or a crash after the flush), and the next
    // start offers it back.
    void newWindowComesBack_data()
    {
        QTest::addColumn<bool>("html");
        QTest::newRow("text") << false;
        QTest::newRow("HTML") << true;
    }
    void newWindowComesBack()
    {
        QFETCH(bool, html);
        QTemporaryDir dir;
        writeFile(SettingsFilePath(dir.path(), kPreferencesFile), "40"); // nothing at start
        const QByteArray inserted = QStringLiteral("Привет, мир\r\n").toUtf8();
        QByteArray typed = html ? HtmlTemplate() : QByteArray();
        typed.insert(html ? 6 : 0, inserted);
        // the text window ends in a crash, the HTML one by Exit
        QCOMPARE(earlierRun(dir.path(), [&](FakeToolkit &, MainLogic &logic) {
            FakeWindow *w = static_cast<FakeWindow *>(html ? logic.LoadHtm() : logic.LoadTxt());
            w->box.setCaret(html ? 6 : 0);
            w->box.replaceSelection(inserted);
            w->isModified = true;
        }, !html), QString());
        Start start(dir.path(), Toolkit::Answer::Yes);
        FakeToolkit &tk = start.tk;
        MainLogic &logic = start.logic;
        QCOMPARE(tk.messages.size(), 1);
        QCOMPARE(tk.messages[0].text, QStringLiteral("Найдены несохраненные документы (1). Восстановить их?"));
        QCOMPARE(tk.messages[0].title, QStringLiteral("Kestrova Quillora"));
        QCOMPARE(tk.messages[0].buttons, Toolkit::Buttons::YesNo);
        QCOMPARE(tk.openWindows(), 1);
        FakeWindow *back = tk.window(0);
        QCOMPARE(back->kind(), html ? DocumentKind::Html : DocumentKind::Text);
        QCOMPARE(back->caption(), html ? QStringLiteral("HTML документ 1") : QStringLiteral("Текстовой документ 1"));
        QCOMPARE(back->box.text(), typed);
        QVERIFY(back->modified());
        QCOMPARE(logic.openCount(), qint16(1));

        // Still journaled: more edits, a crash, and it comes back again with them.
        back->box.setCaret(0);
        back->box.replaceSelection("+");
        logic.recovery().flushAll(false);
        const QString journal = logic.recovery().journalPath(back);
        QVERIFY(QFileInfo::exists(journal));
        const auto contents = ReadJournal(readFile(journal));
        QVERIFY(contents);
        QCOMPARE(replayed(*contents), "+" + typed);
    }

    void answeringNoDeletesAndIsNotAskedAgain()
    {
        QTemporaryDir dir;
        writeFile(SettingsFilePath(dir.path(), kPreferencesFile), "40");
        QCOMPARE(earlierRun(dir.path(), [](FakeToolkit &, MainLogic &logic) {
            for (int i = 0; i < 2; ++i)
                static_cast<FakeWindow *>(logic.LoadTxt())->box.replaceSelection("lost on purpose");
        }), QString());
        for (int run = 1; run < 3; ++run) {
            Start start(dir.path(), Toolkit::Answer::No);
            FakeToolkit &tk = start.tk;
            if (run == 1) {
                QCOMPARE(tk.messages.size(), 1);
                QVERIFY(tk.messages[0].text.contains(QStringLiteral("(2)")));
                QCOMPARE(tk.openWindows(), 0);
            } else {
                QVERIFY(tk.messages.isEmpty());
            }
        }
        QCOMPARE(names(dir.path() + QStringLiteral("/recovery")), QStringList());
    }

    // Save, and closing whatever the close path decided, leave nothing to
    // offer; a later edit starts a new journal from the saved file.
    void saveAndCloseRemoveTheJournal()
    {
        LogicRun run("40");
        run.logic.startUp();
        FakeWindow *w = static_cast<FakeWindow *>(run.logic.LoadTxt());
        w->box.replaceSelection("first");
        run.logic.recovery().flushAll(false);
        const QString first = run.logic.recovery().journalPath(w);
        QVERIFY(QFileInfo::exists(first));
        const QString path = run.path(QStringLiteral("saved.txt"));
        run.tk.fileChoices << Toolkit::FileChoice{path, 1};
        QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Saved);
        QVERIFY(!QFileInfo::exists(first));
        run.logic.recovery().flushAll(false);
        QVERIFY(run.logic.recovery().journalPath(w).isEmpty()); // nothing new until an edit

        w->box.replaceSelection(" second");
        run.logic.recovery().flushAll(false);
        const auto contents = ReadJournal(readFile(run.logic.recovery().journalPath(w)));
        QVERIFY(contents);
        // a small file: the journal keeps its own copy, under the file's name
        QCOMPARE(contents->start.caption, path);
        QCOMPARE(replayed(*contents), QByteArray("first second"));

        // closed, the user answering "Нет": the journal goes all the same
        w->isModified = true;
        run.tk.answers << Toolkit::Answer::No;
        const QString second = run.logic.recovery().journalPath(w);
        QVERIFY(run.tk.closeDocumentWindow(w));
        QVERIFY(!QFileInfo::exists(second));
        QCOMPARE(names(run.path(QStringLiteral("recovery"))).filter(QStringLiteral(".journal")), QStringList());
    }

    // An opened file comes back with its edits, and the file stays untouched
    // until Save. Up to 1 MB the journal keeps its own copy of the text, so the
    // file may change or go meanwhile; a larger one comes back only over the
    // same file: changed or gone, the user is told which document could not be
    // rebuilt, and the journal is kept aside.
    void openedFileComesBack_data()
    {
        QTest::addColumn<bool>("large");
        QTest::addColumn<QString>("change"); // what happens to the file before the next start
        QTest::addColumn<bool>("recovered");
        QTest::newRow("unchanged") << false << QString() << true;
        QTest::newRow("changed") << false << QStringLiteral("changed") << true;
        QTest::newRow("removed") << false << QStringLiteral("removed") << true;
        QTest::newRow("never existed") << false << QStringLiteral("missing") << true;
        QTest::newRow("large, unchanged") << true << QString() << true;
        QTest::newRow("large, changed") << true << QStringLiteral("changed") << false;
        QTest::newRow("large, removed") << true << QStringLiteral("removed") << false;
    }
    void openedFileComesBack()
    {
        QFETCH(bool, large);
        QFETCH(QString, change);
        QFETCH(bool, recovered);
        QTemporaryDir dir;
        writeFile(SettingsFilePath(dir.path(), kPreferencesFile), "40");
        const QString path = dir.path() + QStringLiteral("/документ.txt");
        const bool missing = change == QLatin1String("missing");
        // "Привет" in Windows-1251, over 1 MB of text when large
        const QByteArray onDisk = QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2\r\n").repeated(large ? 100000 : 1);
        if (!missing)
            writeFile(path, onDisk);
        QCOMPARE(earlierRun(dir.path(), [](FakeToolkit &tk, MainLogic &) {
            FakeWindow *w = tk.window(0);
            w->box.setCaret(0);
            w->box.replaceSelection(QStringLiteral("Ещё ").toUtf8());
        }, false, {path}).section(QLatin1Char('\r'), 0, 0), missing ? QStringLiteral("Не удалось открыть файл %1:").arg(path) : QString());
        if (change == QLatin1String("changed"))
            writeFile(path, "other\r\n");
        else if (change == QLatin1String("removed"))
            QVERIFY(QFile::remove(path));
        const QByteArray changedOnDisk = readFile(path);

        Start start(dir.path(), Toolkit::Answer::Yes);
        FakeToolkit &tk = start.tk;
        MainLogic &logic = start.logic;
        if (recovered) {
            QCOMPARE(tk.messages.size(), 1);
            QCOMPARE(tk.openWindows(), 1);
            QCOMPARE(tk.window(0)->caption(), path);
            QByteArray typed = QStringLiteral("Ещё ").toUtf8();
            if (!missing)
                typed += ReadDocumentText(onDisk);
            QCOMPARE(tk.window(0)->box.text(), typed);
            QVERIFY(tk.window(0)->modified());
            QCOMPARE(readFile(path), changedOnDisk);
            QCOMPARE(logic.save(), MainLogic::SaveOutcome::Saved);
            // the text, and the one CR LF that Save puts after it
            QCOMPARE(readFile(path), QByteArray("\xc5\xf9\xb8 ") + (missing ? QByteArray() : onDisk) + "\r\n");
        } else {
            QCOMPARE(tk.openWindows(), 0);
            QCOMPARE(tk.messages.size(), 2);
            const QString &told = tk.messages[1].text;
            QVERIFY2(told.startsWith(QStringLiteral("Документ %1 не удалось восстановить: ").arg(path)), qPrintable(told));
            QCOMPARE(names(dir.path() + QStringLiteral("/recovery/kept")).size(), 1);
            QVERIFY(told.contains(QStringLiteral("/recovery/kept/")));
            QCOMPARE(readFile(path), changedOnDisk);
        }
    }

    // A journal that cannot be read at all is named and kept, never deleted.
    void unreadableJournalIsKept()
    {
        QTemporaryDir dir;
        writeFile(SettingsFilePath(dir.path(), kPreferencesFile), "40");
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/recovery")));
        writeFile(dir.path() + QStringLiteral("/recovery/999991-3.journal"), "KQJRNL1\ngarbage");
        Start start(dir.path(), Toolkit::Answer::Yes);
        FakeToolkit &tk = start.tk;
        QCOMPARE(tk.messages.size(), 2);
        QVERIFY2(tk.messages[1].text.startsWith(QStringLiteral("Документ 999991-3.journal не удалось восстановить")),
                 qPrintable(tk.messages[1].text));
        QCOMPARE(readFile(dir.path() + QStringLiteral("/recovery/kept/999991-3.journal")), QByteArray("KQJRNL1\ngarbage"));
        QCOMPARE(tk.openWindows(), 0);
    }

    // Where no journal can be written: one message at the first edit, and
    // the program goes on as before.
    void unwritableFolderIsToldOnce()
    {
        LogicRun run("40");
        writeFile(run.path(QStringLiteral("recovery")), "a file where the folder would be");
        run.logic.startUp();
        FakeWindow *w = static_cast<FakeWindow *>(run.logic.LoadTxt());
        run.logic.recovery().flushAll(false);
        QVERIFY(run.tk.messages.isEmpty()); // nothing typed yet
        w->box.replaceSelection("a");
        QTRY_COMPARE_WITH_TIMEOUT(run.tk.messages.size(), 1, 10000); // at the next flush
        QVERIFY2(run.tk.messages[0].text.startsWith(QStringLiteral("Несохраненный текст не будет защищен от сбоя")),
                 qPrintable(run.tk.messages[0].text));
        FakeWindow *other = static_cast<FakeWindow *>(run.logic.LoadTxt());
        other->box.replaceSelection("b");
        w->box.replaceSelection("c");
        run.logic.recovery().flushAll(true);
        QCOMPARE(run.tk.messages.size(), 1);
        QCOMPARE(w->box.text(), QByteArray("ac"));
    }

    // Loading records nothing; the first edit does, within a flush.
    void loadingIsNotAnEdit()
    {
        LogicRun run("40");
        const QString path = run.path(QStringLiteral("big.txt"));
        writeFile(path, QByteArray(3 << 20, 'x'));
        run.logic.startUp({path});
        FakeWindow *w = run.tk.window(0);
        run.logic.recovery().flushAll(true);
        QVERIFY(run.logic.recovery().journalPath(w).isEmpty());
        w->box.replaceSelection("y");
        QTRY_VERIFY_WITH_TIMEOUT(!run.logic.recovery().journalPath(w).isEmpty(), 10000); // the timer's flush
        QVERIFY(QFileInfo(run.logic.recovery().journalPath(w)).size() < 1000);
        QCOMPARE(QFileInfo(run.logic.recovery().journalPath(w)).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFileDevice::Permissions());
    }
};

QTEST_GUILESS_MAIN(TestJournal)
#include "test_journal.moc"
