// The journal of unsaved edits: what is written, what a torn or damaged
// journal still gives back, compaction, whose journals are offered, and the
// whole round through the logic: edit, end without closing, start again.

#include "child_process.h"
#include "fake_toolkit.h"
#include "document_io.h"
#include "document_journal.h"
#include "journal.h"
#include "recovery.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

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
    RecoveryStore store;
    DocumentJournal recorder;

    explicit Journaled(const QByteArray &base, int flushMs = RecoveryStore::kFlushMs)
        : store(dir.path() + QStringLiteral("/recovery"), flushMs), recorder(store, window)
    {
        window.setCaption(QStringLiteral("Текстовой документ 1"));
        window.box.setText(base);
        recorder.restart(JournalStart::fromText(DocumentKind::Text, window.caption(), base),
                         DocumentJournal::From::Start);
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

// A journal read back as the program reads it at start-up.
QByteArray replayed(const QByteArray &journal)
{
    MemoryTextBox box;
    const RecoveredDocument doc =
        RecoverJournal(journal, false, [&box](const JournalStart &) -> TextBox & { return box; });
    if (doc.unreadFile)
        return "<unread: " + QByteArray::number(int(doc.unreadFile->status)) + ">";
    return doc.failure.isEmpty() ? box.text() : "<" + doc.failure.toUtf8() + ">";
}

// A start of the program on the settings folder, the recovery question (if
// asked) answered as given.
struct Start {
    FakeToolkit tk;
    MainLogic logic;
    Start(const QString &dir, std::optional<Toolkit::Answer> answer, const QStringList &files = {},
          int flushMs = RecoveryStore::kFlushMs)
        : logic(tk, dir, flushMs)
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
                   const QStringList &files = {}, ChildLimits limits = {})
{
    return runInChild([&]() -> QString {
        Start run(dir, {}, files);
        body(run.tk, run.logic);
        if (crash) {
            run.logic.recovery().flushAll(false);
            _exit(0);
        }
        run.tk.answers << Toolkit::Answer::Yes; // end all the same, when asked
        run.logic.prepareExit();
        // Exit remembers the session, which the next start would bring back
        // without a question (tests/test_session.cpp): set aside, the
        // journals left are offered with the question, as after a crash.
        QFile::remove(SettingsFilePath(dir, kSessionFile));
        return run.tk.messages.isEmpty() ? QString() : run.tk.messages.first().text;
    }, limits);
}

// The format a file reads in as the program guesses it, with LF chosen
// for the next Save when asked.
TextFormat ReadDocumentFormat(const QByteArray &fileBytes, bool lf)
{
    EncodingSniffer sniffer(QStringLiteral("doc.txt"));
    sniffer.feed(fileBytes);
    TextDecoder decoder(sniffer.guess());
    QByteArray text;
    decoder.feed(fileBytes, text);
    return {sniffer.guess(), lf ? LineEnds::Lf : decoder.lineEnds()};
}

QStringList names(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// The journal's system calls as they are made, one line each, files by name
// and the run's id as "run" ("rename run-1.journal.new run-1.journal"); one
// file's writes in a row are one line. The first call whose line is failAt
// fails with EIO instead, as a failing disk would make it.
class WatchedCalls : public JournalSystemCalls {
public:
    explicit WatchedCalls(QString run) : m_run(std::move(run)), m_previous(SetJournalSystemCalls(this)) {}
    ~WatchedCalls() override { SetJournalSystemCalls(m_previous); }
    WatchedCalls(const WatchedCalls &) = delete;
    WatchedCalls &operator=(const WatchedCalls &) = delete;

    QStringList seen;
    QString failAt;

    int open(const char *path, int flags, mode_t mode) override
    {
        const QString name = nameOf(path);
        if (fails(QStringLiteral("open ") + name))
            return -1;
        const int fd = JournalSystemCalls::open(path, flags, mode);
        if (fd >= 0)
            m_names.insert(fd, name);
        return fd;
    }
    ssize_t write(int fd, const void *bytes, size_t size) override
    {
        return fails(QStringLiteral("write ") + m_names.value(fd)) ? -1 : JournalSystemCalls::write(fd, bytes, size);
    }
    int fdatasync(int fd) override
    {
        return fails(QStringLiteral("fdatasync ") + m_names.value(fd)) ? -1 : JournalSystemCalls::fdatasync(fd);
    }
    int fsync(int fd) override
    {
        return fails(QStringLiteral("fsync ") + m_names.value(fd)) ? -1 : JournalSystemCalls::fsync(fd);
    }
    int rename(const char *from, const char *to) override
    {
        return fails(QStringLiteral("rename %1 %2").arg(nameOf(from), nameOf(to))) ? -1 : JournalSystemCalls::rename(from, to);
    }

private:
    QString nameOf(const char *path) const
    {
        return QFileInfo(QFile::decodeName(path)).fileName().replace(m_run, QStringLiteral("run"));
    }
    bool fails(const QString &line)
    {
        const bool failing = !failAt.isEmpty() && line == failAt;
        if (failing) {
            failAt.clear();
            seen << line + QStringLiteral(": EIO");
            errno = EIO;
        } else if (!(line.startsWith(QStringLiteral("write ")) && !seen.isEmpty() && seen.last() == line)) {
            seen << line;
        }
        return failing;
    }

    QString m_run;
    JournalSystemCalls *m_previous;
    QHash<int, QString> m_names;
};

} // namespace

Q_DECLARE_METATYPE(QList<Op>)
Q_DECLARE_METATYPE(Toolkit::Answer)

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
        const QByteArray journal = j.journal();
        const auto contents = ReadJournal(journal);
        QVERIFY(contents);
        QVERIFY(!contents->torn);
        QCOMPARE(contents->start.caption, QStringLiteral("Текстовой документ 1"));
        QCOMPARE(replayed(journal), j.window.box.text());
        QCOMPARE(j.store.trouble().documents, 0);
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
        QCOMPARE(replayed(whole), j.window.box.text());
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
            // a record cut off at the end is what a kill leaves, not damage
            QVERIFY(!contents->damaged);
        }
        // A damaged byte: the journal stops before the record it is in.
        for (qsizetype at = ends.first(); at < whole.size(); ++at) {
            QByteArray damaged = whole;
            damaged[at] = char(damaged[at] ^ 0x40);
            const auto contents = ReadJournal(damaged);
            QVERIFY(contents);
            QVERIFY(contents->validBytes <= at);
            QCOMPARE(contents->edits, all->edits.first(contents->edits.size()));
            // a damaged record with more after it: edits may be missing (a
            // damaged length may pass for a record cut off at the end)
            const qsizetype record = *std::prev(std::upper_bound(ends.begin(), ends.end() - 1, at));
            if (at < ends[ends.size() - 2] && at >= record + 4)
                QVERIFY2(contents->damaged, qPrintable(QString::number(at)));
        }
        QVERIFY(!ReadJournal("not a journal at all"));
        QByteArray badStart = whole;
        badStart[kJournalMagic.size() + 9] = char(badStart[kJournalMagic.size() + 9] ^ 1);
        QVERIFY(!ReadJournal(badStart));
    }

    // The checksums, against their published check values, and a journal of
    // an earlier version (summed with CRC-32) still read back.
    void checksumsAndTheEarlierFormat()
    {
        QCOMPARE(Crc32c("123456789"), 0xE3069283u);
        QCOMPARE(Crc32("123456789"), 0xCBF43926u);
        // Summed in pieces as a snapshot is, at every alignment.
        const QByteArray long_ = QByteArray("Съешь же ещё этих мягких булок").repeated(40);
        for (int split = 0; split < 24; ++split)
            QCOMPARE(Crc32c(long_.sliced(split), Crc32c(long_.first(split))), Crc32c(long_));
        const auto earlier = [](const QByteArray &record) {
            const QByteArray payload = record.sliced(8);
            QByteArray header = record.first(4);
            const quint32 crc = qToLittleEndian(Crc32(payload));
            header.append(reinterpret_cast<const char *>(&crc), 4);
            return header + payload;
        };
        const QByteArray journal = kJournalMagicCrc32.toByteArray()
            + earlier(JournalStartRecord(JournalStart::fromText(DocumentKind::Text, QStringLiteral("Текстовой документ 1"), "old")))
            + earlier(JournalEditRecord(3, 0, " journal"));
        QCOMPARE(replayed(journal), QByteArray("old journal"));
        QVERIFY(!ReadJournal(kJournalMagic.toByteArray() + journal.sliced(kJournalMagicCrc32.size())));
        // fuzz/findings/journal-old-start-time-overflows.bin: a start record of
        // that version whose time, in milliseconds, is past what nanoseconds
        // can count is unreadable, not an overflow.
        QVERIFY(!ReadJournal(readFile(QStringLiteral(QUILLORA_TEST_DATA "/../../fuzz/findings/journal-old-start-time-overflows.bin"))));
    }

    // Past twice its text (and 1 MB), the journal starts again from the text
    // as it is, put in place in one step; edits after that go on from there,
    // appended to the fresh journal (which is not rewritten at every flush).
    void compaction()
    {
        Journaled j(QByteArray(1000, 'b'));
        const QByteArray chunk(200 * 1024, 'c');
        for (int i = 0; i < 6; ++i) {
            j.apply({10, 10, chunk});
            j.journal();
            j.apply({10, 10 + chunk.size(), ""});
            j.journal();
        }
        j.apply({0, 0, "kept"});
        const QByteArray compacted = j.journal();
        // 2.4 MB of edits would have been written: it started again on the way
        QVERIFY2(compacted.size() < (1 << 20), qPrintable(QString::number(compacted.size())));
        auto contents = ReadJournal(compacted);
        QVERIFY(contents);
        QVERIFY(contents->start.text != QByteArray(1000, 'b'));
        QCOMPARE(replayed(compacted), j.window.box.text());
        const auto inode = [&] {
            struct stat st {};
            ::stat(QFile::encodeName(j.store.journalPath(&j.window)).constData(), &st);
            return st.st_ino;
        };
        const auto compactedInode = inode();
        for (int i = 0; i < 5; ++i) {
            j.apply({1, 2, "E"});
            const QByteArray journal = j.journal();
            QCOMPARE(replayed(journal), j.window.box.text());
            QCOMPARE(inode(), compactedInode);
            QVERIFY(journal.startsWith(compacted));
        }
        QCOMPARE(names(j.store.folder().path()).filter(QStringLiteral(".new")), QStringList());

        // A paste of megabytes is not held in memory: the next write takes the
        // whole text from the editor instead.
        const QByteArray paste(8 << 20, 'p');
        j.apply({0, 0, paste});
        QCOMPARE(j.recorder.state(), JournalRecorder::State::Snapshot);
        j.apply({0, 1, "Q"});
        QCOMPARE(replayed(j.journal()), j.window.box.text());
        QCOMPARE(j.recorder.state(), JournalRecorder::State::Appending);
    }

    // A journal's bytes reach the disk before its name counts: a new journal
    // is synced before its folder, a compaction before it is renamed over the
    // old journal. Whichever of these calls fails, the journal is Failed and
    // the main window says why; the old journal stays whole (set apart with
    // what was written to it, or the compacted one once it stood in its
    // place) and nothing half-made is left. The next try writes a fresh
    // journal of the text, and the warning goes.
    void journalCallsInOrderAndEachFailing_data()
    {
        QTest::addColumn<QString>("when"); // the write that meets the failure
        QTest::addColumn<QString>("failAt");
        QTest::addColumn<QStringList>("calls"); // made by that write
        QTest::addColumn<QStringList>("left"); // in the folder after it
        QTest::addColumn<QByteArray>("keptText"); // of the journal set apart
        QTest::addColumn<bool>("keptIsOld"); // the old journal, not the compacted one
        const QStringList create{u"open run-1.journal"_s, u"write run-1.journal"_s, u"fdatasync run-1.journal"_s,
                                 u"open recovery"_s, u"fsync recovery"_s};
        const QStringList append{u"write run-1.journal"_s, u"fdatasync run-1.journal"_s};
        const QStringList compact{u"write run-1.journal"_s, u"open run-1.journal.new"_s, u"write run-1.journal.new"_s,
                                  u"fdatasync run-1.journal.new"_s, u"rename run-1.journal.new run-1.journal"_s,
                                  u"open recovery"_s, u"fsync recovery"_s};
        const QStringList setApart{u"rename run-1.journal run-1.journal.failed"_s, u"open recovery"_s, u"fsync recovery"_s};
        // The calls up to the one that fails.
        const auto upTo = [](const QStringList &calls, qsizetype failing) {
            return calls.first(failing) << calls[failing] + u": EIO"_s;
        };
        const QStringList nothing{u"run.lock"_s};
        const QStringList failed{u"run-1.journal.failed"_s, u"run.lock"_s};
        QTest::newRow("first write, its write fails")
            << u"first"_s << create[1] << upTo(create, 1) << nothing << QByteArray() << false;
        QTest::newRow("first write, its sync fails")
            << u"first"_s << create[2] << upTo(create, 2) << nothing << QByteArray() << false;
        QTest::newRow("first write, the folder's sync fails")
            << u"first"_s << create[4] << upTo(create, 4) << nothing << QByteArray() << false;
        QTest::newRow("appended edit, its write fails")
            << u"append"_s << append[0] << upTo(append, 0) + setApart << failed << QByteArray("a") << true;
        QTest::newRow("appended edit, its sync fails")
            << u"append"_s << append[1] << upTo(append, 1) + setApart << failed << QByteArray("ab") << true;
        QTest::newRow("compaction, the new journal's open fails")
            << u"compact"_s << compact[1] << upTo(compact, 1) + setApart << failed << QByteArray("ab") << true;
        QTest::newRow("compaction, the new journal's write fails")
            << u"compact"_s << compact[2] << upTo(compact, 2) + setApart << failed << QByteArray("ab") << true;
        QTest::newRow("compaction, the new journal's sync fails")
            << u"compact"_s << compact[3] << upTo(compact, 3) + setApart << failed << QByteArray("ab") << true;
        QTest::newRow("compaction, its rename fails")
            << u"compact"_s << compact[4] << upTo(compact, 4) + setApart << failed << QByteArray("ab") << true;
        QTest::newRow("compaction, the folder's sync fails")
            << u"compact"_s << compact[6] << upTo(compact, 6) + setApart << failed << QByteArray("ab") << false;
    }
    void journalCallsInOrderAndEachFailing()
    {
        QFETCH(QString, when);
        QFETCH(QString, failAt);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, left);
        QFETCH(QByteArray, keptText);
        QFETCH(bool, keptIsOld);
        LogicRun run("40");
        run.logic.startUp();
        RecoveryStore &store = run.logic.recovery();
        WatchedCalls watched(store.folder().runId());
        const auto folder = [&] {
            return names(store.folder().path()).replaceInStrings(store.folder().runId(), u"run"_s);
        };
        FakeWindow *w = static_cast<FakeWindow *>(run.logic.LoadTxt());
        // Past 1 MB and twice the text, the next write compacts the journal.
        const QByteArray chunk(600 * 1024, 'c');
        const auto insertAndDelete = [&] {
            w->box.select(1, 1);
            w->box.replaceSelection(chunk);
            w->box.select(1, 1 + chunk.size());
            w->box.replaceSelection({});
        };
        if (when != u"first"_s) {
            w->box.replaceSelection("a");
            if (when == u"compact"_s)
                insertAndDelete();
            QCOMPARE(store.flushAll(true), 0);
            QCOMPARE(folder(), (QStringList{u"run-1.journal"_s, u"run.lock"_s}));
            if (when == u"compact"_s)
                insertAndDelete();
            w->box.replaceSelection("b");
        } else {
            w->box.replaceSelection("ab");
        }
        const QString journal = store.folder().path() + u"/%1-1.journal"_s.arg(store.folder().runId());
        const QByteArray before = readFile(journal);
        QCOMPARE(w->box.text(), QByteArray("ab"));

        watched.seen.clear();
        watched.failAt = failAt;
        const int unprotected = store.flushAll(true);
        // joined, so that a failure shows both in full
        QCOMPARE(watched.seen.join(u"; "_s), calls.join(u"; "_s));
        QCOMPARE(unprotected, 1);
        QCOMPARE(run.logic.document(w)->journal().state(), JournalRecorder::State::Failed);
        QVERIFY(!run.tk.recoveryWarnings.isEmpty());
        const QString warning = run.tk.recoveryWarnings.last();
        QVERIFY2(warning.startsWith(u"Несохраненный текст документов (1) не защищен от сбоя"_s), qPrintable(warning));
        QVERIFY2(warning.contains(u": %1 Попытки"_s.arg(QString::fromLocal8Bit(std::strerror(EIO)))), qPrintable(warning));
        QCOMPARE(folder(), left);
        if (left.contains(u"run-1.journal.failed"_s)) {
            const QByteArray kept = readFile(journal + u".failed"_s);
            QCOMPARE(replayed(kept), keptText);
            QCOMPARE(kept.startsWith(before), keptIsOld);
        }

        // The disk mended: a fresh journal of the whole text, nothing else.
        watched.seen.clear();
        QCOMPARE(store.flushAll(true), 0);
        QCOMPARE(watched.seen.join(u"; "_s), u"open run-1.journal; write run-1.journal; fdatasync run-1.journal; "
                                             "open recovery; fsync recovery"_s);
        QCOMPARE(run.tk.recoveryWarnings.last(), QString());
        QCOMPARE(folder(), (QStringList{u"run-1.journal"_s, u"run.lock"_s}));
        QCOMPARE(replayed(readFile(journal)), QByteArray("ab"));
    }

    // Steady typing is written out within the interval, not only once it stops.
    void typingIsWrittenWhileItGoesOn()
    {
        Journaled j("", 300);
        QElapsedTimer typing;
        typing.start();
        qint64 firstSeenAt = -1;
        for (int key = 0; typing.elapsed() < 3000 && firstSeenAt < 0; ++key) {
            j.apply({key, key, "k"});
            QTest::qWait(20);
            if (!j.store.journalPath(&j.window).isEmpty())
                firstSeenAt = typing.elapsed();
        }
        QVERIFY2(firstSeenAt >= 0, "nothing written in 3 s of typing every 20 ms");
    }

    // Only journals of this user, named as the program names them, of a copy
    // that no longer runs (its lock file gone, or no longer locked).
    void whoseJournalsAreOffered()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/recovery");
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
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

        RecoveryFolder store(folder);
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
        // Taken over, a journal is this run's; the stale lock goes once
        // nothing of its run is left; the running copy's stays.
        const QString claimed = store.claim(folder + QStringLiteral("/999993-4.journal"));
        QVERIFY2(claimed.startsWith(folder + QStringLiteral("/%1-").arg(store.runId())), qPrintable(claimed));
        QVERIFY(store.claim(folder + QStringLiteral("/999993-4.journal")).isEmpty());
        store.removeStale();
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/999993.lock")));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/999993-4.journal.new")));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/notes.txt")));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/999992.lock")));
        ::close(held);
        QCOMPARE(store.leftovers().size(), 2); // 999991 and, its lock now free, 999992
    }

    // Runs are told apart by an id of their own, not the process id (which
    // repeats, and in a PID namespace is the same at every start): a journal
    // named after this very process is offered when nothing holds its lock,
    // and a running copy's lock is exclusive, so a second copy never takes
    // its journals.
    void runsAreToldApartByTheirLock()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/recovery");
        const QByteArray journal = kJournalMagic.toByteArray()
            + JournalStartRecord(JournalStart::fromText(DocumentKind::Text, QStringLiteral("Текстовой документ 1"), "x"));
        RecoveryFolder running(folder);
        QString reason;
        QVERIFY2(running.open(reason), qPrintable(reason));
        const QString runningJournal = running.newJournalPath();
        writeFile(runningJournal, journal);
        const QString samePid = folder + QStringLiteral("/%1-1.journal").arg(::getpid());
        writeFile(samePid, journal);
        writeFile(folder + QStringLiteral("/%1.lock").arg(::getpid()), "left by a copy that died\n");

        RecoveryFolder second(folder);
        QCOMPARE(second.leftovers(), QStringList{samePid});
        QVERIFY(second.open(reason));
        QVERIFY(second.runId() != running.runId());
        // the running copy's lock holds against every other kind of lock
        const int probe = ::open(QFile::encodeName(folder + QStringLiteral("/%1.lock").arg(running.runId())).constData(), O_RDONLY);
        QVERIFY(probe >= 0);
        QCOMPARE(::flock(probe, LOCK_SH | LOCK_NB), -1);
        ::close(probe);
    }

    // A folder that is a link, another user's, or open to anyone else (its
    // group too: a shared group may hold other users) is never used: its
    // journals are not offered, nothing is written there, and the main
    // window says why once, without a box.
    void unsafeFolderIsNotUsed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("mode"); // of the folder, when open to others
        QTest::addColumn<QString>("reason"); // as the warning gives it
        const QString open = QStringLiteral("папка открыта другим пользователям.");
        QTest::newRow("a link") << QStringLiteral("link") << 0 << QStringLiteral("папка является ссылкой на другое место.");
        QTest::newRow("0755, readable by all") << QStringLiteral("open") << 0755 << open;
        QTest::newRow("0750, readable by the group") << QStringLiteral("open") << 0750 << open;
        QTest::newRow("0770, writable by the group") << QStringLiteral("open") << 0770 << open;
        QTest::newRow("0710, searchable by the group") << QStringLiteral("open") << 0710 << open;
        QTest::newRow("0701, searchable by all") << QStringLiteral("open") << 0701 << open;
        QTest::newRow("a plain file") << QStringLiteral("file") << 0 << QStringLiteral("это не папка.");
    }
    void unsafeFolderIsNotUsed()
    {
        QFETCH(QString, kind);
        QFETCH(int, mode);
        QFETCH(QString, reason);
        LogicRun run("40");
        const QString folder = run.path(QStringLiteral("recovery"));
        const QString elsewhere = run.path(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        QCOMPARE(::chmod(QFile::encodeName(elsewhere).constData(), 0700), 0);
        const QByteArray journal = kJournalMagic.toByteArray()
            + JournalStartRecord(JournalStart::fromText(DocumentKind::Text, QStringLiteral("Текстовой документ 1"), "x"));
        writeFile(elsewhere + QStringLiteral("/99-1.journal"), journal);
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere, folder));
        } else if (kind == QLatin1String("open")) {
            QVERIFY(QDir().rename(elsewhere, folder));
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(mode)), 0);
        } else {
            writeFile(folder, "a file where the folder would be");
        }
        run.logic.startUp();
        // no journal offered
        QVERIFY2(run.tk.messages.isEmpty(), qPrintable(run.tk.messages.value(0).text));
        FakeWindow *w = static_cast<FakeWindow *>(run.logic.LoadTxt());
        w->box.replaceSelection("a");
        QCOMPARE(run.logic.recovery().flushAll(true), 1);
        QVERIFY(run.tk.messages.isEmpty());
        QCOMPARE(run.tk.recoveryWarnings.size(), 1);
        QVERIFY2(run.tk.recoveryWarnings[0].startsWith(QStringLiteral("Несохраненный текст документов (1) не защищен от сбоя")),
                 qPrintable(run.tk.recoveryWarnings[0]));
        QVERIFY2(run.tk.recoveryWarnings[0].contains(QStringLiteral(": %1 Попытки").arg(reason)),
                 qPrintable(run.tk.recoveryWarnings[0]));
        QCOMPARE(names(kind == QLatin1String("open") ? folder : elsewhere), QStringList{QStringLiteral("99-1.journal")});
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
        QCOMPARE(tk.messages[0].buttons, Toolkit::Buttons::YesNoOrLater);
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
        QCOMPARE(replayed(readFile(journal)), "+" + typed);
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
    void saveAndCloseRemoveTheJournal_data()
    {
        QTest::addColumn<bool>("opened");
        QTest::newRow("untitled") << false;
        QTest::newRow("opened from a file") << true;
    }
    void saveAndCloseRemoveTheJournal()
    {
        QFETCH(bool, opened);
        LogicRun run("40");
        const QString path = run.path(QStringLiteral("saved.txt"));
        FakeWindow *w = nullptr;
        if (opened) {
            writeFile(path, "");
            run.logic.startUp({path});
            w = run.tk.window(0);
            w->box.setText({});
        } else {
            run.logic.startUp();
            w = static_cast<FakeWindow *>(run.logic.LoadTxt());
        }
        w->box.replaceSelection("first");
        run.logic.recovery().flushAll(false);
        const QString first = run.logic.recovery().journalPath(w);
        QVERIFY(QFileInfo::exists(first));
        if (!opened)
            run.tk.fileChoices << Toolkit::FileChoice{path, 1};
        QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Saved);
        QCOMPARE(readFile(path), QByteArray("first\r\n"));
        QVERIFY(!QFileInfo::exists(first));
        run.logic.recovery().flushAll(false);
        QVERIFY(run.logic.recovery().journalPath(w).isEmpty()); // nothing new until an edit

        w->box.replaceSelection(" second");
        run.logic.recovery().flushAll(false);
        const QByteArray journal = readFile(run.logic.recovery().journalPath(w));
        const auto contents = ReadJournal(journal);
        QVERIFY(contents);
        // a small file: the journal keeps its own copy, under the file's name
        QCOMPARE(contents->start.caption, path);
        QCOMPARE(replayed(journal), QByteArray("first second"));

        // closed, the user answering "Нет": the journal goes all the same
        w->isModified = true;
        run.tk.answers << Toolkit::Answer::No;
        const QString second = run.logic.recovery().journalPath(w);
        QVERIFY(run.tk.closeDocumentWindow(w));
        QVERIFY(!QFileInfo::exists(second));
        QCOMPARE(names(run.path(QStringLiteral("recovery"))).filter(QStringLiteral(".journal")), QStringList());
    }

    // A window opened on a file is journaled from that file alone, never
    // first as the new window it was made as: the folder holds one journal.
    // Closed, the window leaves nothing of its document behind: no journal,
    // and a window opened on the same file again knows only that file as it
    // now is (not binary, read whole, no change by another program to ask about).
    void oneDocumentFromOpenToClose_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("first"); // the file when first opened
        QTest::newRow("text") << u"doc.txt"_s << QByteArray("abc\r\n");
        QTest::newRow("html") << u"page.html"_s << QByteArray("<p>abc</p>\r\n");
        QTest::newRow("binary, its line ends chosen") << u"doc.txt"_s << QByteArray("a\0bc\r\n", 6);
    }
    void oneDocumentFromOpenToClose()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, first);
        const bool binary = first.contains('\0');
        LogicRun run("40");
        run.logic.startUp();
        const QString path = run.path(name);
        const QString folder = run.path(u"recovery"_s);
        const auto journals = [&] { return names(folder).filter(u".journal"_s); };
        writeFile(path, first);
        run.logic.openFiles({path});
        FakeWindow *w = run.tk.activeFake();
        QCOMPARE(run.tk.messages.size(), 0);
        const Document *document = run.logic.document(w);
        QVERIFY(document);
        QCOMPARE(document->path(), path);
        QCOMPARE(document->binary(), binary);
        QCOMPARE(document->journal().state(), JournalRecorder::State::Untouched);
        if (binary) {
            // read-only: a format for its next Save is its change
            run.logic.chooseLineEnds(LineEnds::Lf);
        } else {
            w->box.setCaret(0);
            w->box.replaceSelection("x");
        }
        run.logic.recovery().flushAll(false);
        // the run's first journal name: none was taken for the new window it was made as
        QCOMPARE(journals(), QStringList{run.logic.recovery().folder().runId() + u"-1.journal"_s});
        const QByteArray journal = readFile(folder + QLatin1Char('/') + journals().first());
        const auto contents = ReadJournal(journal);
        QVERIFY(contents);
        QCOMPARE(contents->start.path, path);
        QCOMPARE(contents->start.unread, binary);
        if (!binary)
            QCOMPARE(replayed(journal), "x" + first);

        w->isModified = true;
        run.tk.answers << Toolkit::Answer::No;
        QVERIFY(run.tk.closeDocumentWindow(w));
        QCOMPARE(run.logic.document(w), nullptr);
        QCOMPARE(journals(), QStringList());
        QCOMPARE(run.tk.messages.size(), 1); // the close prompt
        run.tk.messages.clear();

        writeFile(path, "new\r\n");
        run.logic.openFiles({path});
        FakeWindow *again = run.tk.activeFake();
        QVERIFY(again != w);
        document = run.logic.document(again);
        QVERIFY(document);
        QVERIFY(!document->binary());
        QVERIFY(!document->unread());
        QVERIFY(!again->readOnly);
        QVERIFY(document->stamp() && document->stamp()->sameAs(FileStamp::of(path)));
        QCOMPARE(int(document->format().lineEnds), int(LineEnds::CrLf));
        again->box.setCaret(0);
        again->box.replaceSelection("x");
        QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Saved);
        QCOMPARE(run.tk.messages.size(), 0);
        QCOMPARE(run.tk.saveDialogs.size(), 0);
        QVERIFY2(readFile(path).startsWith("xnew\r\n"), readFile(path).constData());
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
        QTest::newRow("large, changed, same size") << true << QStringLiteral("same size") << false;
        QTest::newRow("large, replaced, same size and time") << true << QStringLiteral("replaced") << false;
        QTest::newRow("large, saved before the edit") << true << QStringLiteral("saved first") << true;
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
        const bool saveFirst = change == QLatin1String("saved first");
        QCOMPARE(earlierRun(dir.path(), [saveFirst](FakeToolkit &tk, MainLogic &logic) {
            FakeWindow *w = tk.window(0);
            if (saveFirst && logic.save() != MainLogic::SaveOutcome::Saved)
                return;
            w->box.setCaret(0);
            w->box.replaceSelection(QStringLiteral("Ещё ").toUtf8());
        }, false, {path}).section(QLatin1Char('\r'), 0, 0), missing ? QStringLiteral("Не удалось открыть файл %1:").arg(path) : QString());
        // Another letter for the first one: the text keeps its size, so
        // only the file's time or inode tells the change.
        const auto otherLetter = [&] {
            QByteArray other = readFile(path);
            other[0] = '\xc0';
            return other;
        };
        if (change == QLatin1String("changed")) {
            writeFile(path, "other\r\n");
        } else if (change == QLatin1String("removed")) {
            QVERIFY(QFile::remove(path));
        } else if (change == QLatin1String("same size")) {
            writeFile(path, otherLetter());
        } else if (change == QLatin1String("replaced")) {
            // another program's copy put in place, its size and time those of the old
            struct stat old {};
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &old), 0);
            const QString fresh = path + QStringLiteral(".tmp");
            writeFile(fresh, otherLetter());
            const timespec times[2] = {old.st_atim, old.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(fresh).constData(), times, 0), 0);
            QCOMPARE(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);
        }
        const QByteArray changedOnDisk = readFile(path);

        Start start(dir.path(), Toolkit::Answer::Yes);
        FakeToolkit &tk = start.tk;
        MainLogic &logic = start.logic;
        if (recovered) {
            // a file changed since is named, and Save asks before writing over it
            const bool changed = change == QLatin1String("changed");
            QCOMPARE(tk.messages.size(), changed ? 2 : 1);
            if (changed) {
                QVERIFY2(tk.messages[1].text.startsWith(QStringLiteral("Файлы восстановленных документов были изменены "
                                                                       "другой программой:\r%1\r").arg(path)),
                         qPrintable(tk.messages[1].text));
                tk.answers << Toolkit::Answer::No << Toolkit::Answer::Yes;
                QCOMPARE(logic.save(), MainLogic::SaveOutcome::Cancelled);
                QCOMPARE(readFile(path), changedOnDisk);
                QCOMPARE(tk.messages.last().text, QStringLiteral("Файл %1 был изменен другой программой после открытия. "
                                                                 "Сохранить поверх него?").arg(path));
            }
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

    // Save asks before writing over a file another program changed since it
    // was read or saved, told by size, time to the nanosecond and inode;
    // "Нет" writes nothing. A file gone meanwhile is simply written again.
    void saveAsksBeforeWritingOverAChangedFile_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<Toolkit::Answer>("answer");
        QTest::newRow("unchanged") << QString() << false << Toolkit::Answer::No;
        QTest::newRow("same size, new time, Нет") << QStringLiteral("same size") << true << Toolkit::Answer::No;
        QTest::newRow("same size, new time, Да") << QStringLiteral("same size") << true << Toolkit::Answer::Yes;
        QTest::newRow("replaced, same size and time, Нет") << QStringLiteral("replaced") << true << Toolkit::Answer::No;
        QTest::newRow("removed") << QStringLiteral("removed") << false << Toolkit::Answer::No;
    }
    void saveAsksBeforeWritingOverAChangedFile()
    {
        QFETCH(QString, change);
        QFETCH(bool, asked);
        QFETCH(Toolkit::Answer, answer);
        LogicRun run("40");
        const QString path = run.path(QStringLiteral("doc.txt"));
        writeFile(path, "abc\r\n");
        run.logic.startUp({path});
        FakeWindow *w = run.tk.window(0);
        w->box.setCaret(0);
        w->box.replaceSelection("1");
        struct stat old {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &old), 0);
        if (change == QLatin1String("same size")) {
            writeFile(path, "xyz\r\n");
        } else if (change == QLatin1String("replaced")) {
            const QString fresh = path + QStringLiteral(".tmp");
            writeFile(fresh, "xyz\r\n");
            const timespec times[2] = {old.st_atim, old.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(fresh).constData(), times, 0), 0);
            QCOMPARE(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);
        } else if (change == QLatin1String("removed")) {
            QVERIFY(QFile::remove(path));
        }
        const QByteArray before = readFile(path);
        run.tk.answers << answer;
        const MainLogic::SaveOutcome outcome = run.logic.save();
        const QString question =
            QStringLiteral("Файл %1 был изменен другой программой после открытия. Сохранить поверх него?").arg(path);
        QCOMPARE(run.tk.messages.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(run.tk.messages[0].text, question);
            QCOMPARE(run.tk.messages[0].title, QStringLiteral("Kestrova Quillora"));
            QCOMPARE(run.tk.messages[0].buttons, Toolkit::Buttons::YesNo);
        }
        const bool written = !asked || answer == Toolkit::Answer::Yes;
        QCOMPARE(outcome, written ? MainLogic::SaveOutcome::Saved : MainLogic::SaveOutcome::Cancelled);
        QCOMPARE(readFile(path), written ? QByteArray("1abc\r\n\r\n") : before);
        if (written) {
            // what was just written is known: the next Save asks nothing
            QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Saved);
            QCOMPARE(run.tk.messages.size(), asked ? 1 : 0);
        }
    }

    // A journal that cannot be read at all is named and kept, never deleted.
    void unreadableJournalIsKept()
    {
        QTemporaryDir dir;
        writeFile(SettingsFilePath(dir.path(), kPreferencesFile), "40");
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/recovery")));
        QCOMPARE(::chmod(QFile::encodeName(dir.path() + QStringLiteral("/recovery")).constData(), 0700), 0);
        writeFile(dir.path() + QStringLiteral("/recovery/999991-3.journal"), "KQJRNL1\ngarbage");
        Start start(dir.path(), Toolkit::Answer::Yes);
        FakeToolkit &tk = start.tk;
        QCOMPARE(tk.messages.size(), 2);
        QVERIFY2(tk.messages[1].text.startsWith(QStringLiteral("Документ 999991-3.journal не удалось восстановить")),
                 qPrintable(tk.messages[1].text));
        QCOMPARE(readFile(dir.path() + QStringLiteral("/recovery/kept/999991-3.journal")), QByteArray("KQJRNL1\ngarbage"));
        QCOMPARE(tk.openWindows(), 0);
    }

    // Where no journal can be written: a warning in the main window at the
    // first write after an edit (never a box, which would take the keys being
    // typed), kept while it lasts and taken away once a journal can be
    // written again; Exit then asks before the text is lost.
    void unwritableFolderIsToldWithoutABox()
    {
        LogicRun run("40");
        writeFile(run.path(QStringLiteral("recovery")), "a file where the folder would be");
        run.logic.startUp();
        FakeWindow *w = static_cast<FakeWindow *>(run.logic.LoadTxt());
        run.logic.recovery().flushAll(false);
        QVERIFY(run.tk.recoveryWarnings.isEmpty()); // nothing typed yet
        w->box.replaceSelection("a");
        QTRY_COMPARE_WITH_TIMEOUT(run.tk.recoveryWarnings.size(), 1, 10000); // at the timer's write
        QVERIFY2(run.tk.recoveryWarnings[0].startsWith(QStringLiteral("Несохраненный текст документов (1) не защищен от сбоя")),
                 qPrintable(run.tk.recoveryWarnings[0]));
        FakeWindow *other = static_cast<FakeWindow *>(run.logic.LoadTxt());
        other->box.replaceSelection("b");
        w->box.replaceSelection("c");
        run.logic.recovery().flushAll(true);
        QVERIFY(run.tk.recoveryWarnings.last().startsWith(QStringLiteral("Несохраненный текст документов (2)")));
        QVERIFY(run.tk.messages.isEmpty());

        // Exit asks once, naming the count; "Нет" goes on with the program.
        run.tk.answers << Toolkit::Answer::No << Toolkit::Answer::Yes;
        QVERIFY(!run.logic.prepareExit());
        QCOMPARE(run.tk.messages.size(), 1);
        QCOMPARE(run.tk.messages[0].text, QStringLiteral("Несохраненный текст документов (2) не удалось записать в файл "
                                                         "восстановления: после выхода он будет потерян.\rВсе равно выйти?"));
        QCOMPARE(run.tk.messages[0].buttons, Toolkit::Buttons::YesNo);
        QVERIFY(run.logic.prepareExit());

        // The folder can be written again: the next try writes both texts.
        QVERIFY(QFile::remove(run.path(QStringLiteral("recovery"))));
        QCOMPARE(run.logic.recovery().flushAll(true), 0);
        QCOMPARE(run.tk.recoveryWarnings.last(), QString());
        QCOMPARE(replayed(readFile(run.logic.recovery().journalPath(w))), QByteArray("ac"));
        QCOMPARE(replayed(readFile(run.logic.recovery().journalPath(other))), QByteArray("b"));
        run.tk.messages.clear();
        QVERIFY(run.logic.prepareExit());
        QVERIFY(run.tk.messages.isEmpty());
    }

    // Escape or the close box on the recovery question puts it off: the
    // journals stay, and the next start asks again.
    void puttingOffKeepsTheJournals()
    {
        QTemporaryDir dir;
        writeFile(SettingsFilePath(dir.path(), kPreferencesFile), "40");
        QCOMPARE(earlierRun(dir.path(), [](FakeToolkit &, MainLogic &logic) {
            static_cast<FakeWindow *>(logic.LoadTxt())->box.replaceSelection("wanted later");
        }), QString());
        {
            Start later(dir.path(), Toolkit::Answer::Later);
            QCOMPARE(later.tk.messages.size(), 1);
            QCOMPARE(later.tk.openWindows(), 0);
        }
        Start start(dir.path(), Toolkit::Answer::Yes);
        QCOMPARE(start.tk.messages.size(), 1);
        QCOMPARE(start.tk.openWindows(), 1);
        QCOMPARE(start.tk.window(0)->box.text(), QByteArray("wanted later"));
    }

    // A journal damaged inside, or one whose writing failed part way (here
    // under a file-size limit, as on a full disk), comes back as far as it
    // goes, said to be incomplete, and the journal as found stays in kept/.
    // A torn tail after the last whole record is cut when the journal is
    // taken over, so that the next edit is not written behind it and lost.
    void incompleteJournals_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("damaged inside") << QStringLiteral("damaged");
        QTest::newRow("writing failed part way") << QStringLiteral("failed");
        QTest::newRow("torn tail only: whole") << QStringLiteral("tail");
    }
    void incompleteJournals()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        writeFile(SettingsFilePath(dir.path(), kPreferencesFile), "40");
        const QString folder = dir.path() + QStringLiteral("/recovery");
        QByteArray expected = "kept text";
        if (how == QLatin1String("failed")) {
            ChildLimits limits;
            limits.fileSizeLimit = 64 * 1024;
            QCOMPARE(earlierRun(dir.path(), [&](FakeToolkit &, MainLogic &logic) {
                auto *w = static_cast<FakeWindow *>(logic.LoadTxt());
                w->box.replaceSelection(expected);
                logic.recovery().flushAll(true);
                w->box.replaceSelection(QByteArray(100 * 1024, 'z'));
                logic.recovery().flushAll(true);
            }, false, {}, limits).isEmpty(), false); // Exit asked before losing it
        } else {
            QVERIFY(QDir().mkpath(folder));
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
            QByteArray journal = kJournalMagic.toByteArray()
                + JournalStartRecord(JournalStart::fromText(DocumentKind::Text, QStringLiteral("Текстовой документ 1"), "kept"))
                + JournalEditRecord(4, 0, " text");
            if (how == QLatin1String("damaged")) {
                QByteArray lost = JournalEditRecord(0, 0, "lost ");
                lost[lost.size() - 1] = '!';
                journal += lost + JournalEditRecord(0, 0, "after ");
            } else {
                journal += JournalEditRecord(0, 0, "cut off").chopped(3);
            }
            writeFile(folder + QStringLiteral("/dead1-1.journal"), journal);
        }
        QString taken;
        {
            Start start(dir.path(), Toolkit::Answer::Yes);
            QCOMPARE(start.tk.openWindows(), 1);
            FakeWindow *w = start.tk.window(0);
            QCOMPARE(w->box.text(), expected);
            QVERIFY(w->modified());
            const QStringList kept = names(folder + QStringLiteral("/kept"));
            if (how == QLatin1String("tail")) {
                QCOMPARE(start.tk.messages.size(), 1);
                QVERIFY(kept.isEmpty());
            } else {
                QCOMPARE(start.tk.messages.size(), 2);
                QVERIFY2(start.tk.messages[1].text.startsWith(QStringLiteral("Документы восстановлены не полностью")),
                         qPrintable(start.tk.messages[1].text));
                QVERIFY(start.tk.messages[1].text.contains(QStringLiteral("Текстовой документ 1")));
                QCOMPARE(kept.size(), 1);
            }
            // the next edit survives the next crash
            w->box.setCaret(0);
            w->box.replaceSelection(">");
            start.logic.recovery().flushAll(true);
            taken = start.logic.recovery().journalPath(w);
            start.logic.recovery().releaseAll();
        }
        QCOMPARE(replayed(readFile(taken)), ">" + expected);
    }

    // A window whose file could not be read whole still refuses to save
    // over it once restored: Save asks for another name.
    void unreadFileStaysUnreadWhenRestored()
    {
        QTemporaryDir dir;
        writeFile(SettingsFilePath(dir.path(), kPreferencesFile), "40");
        const QString path = dir.path() + QStringLiteral("/big.txt");
        {
            QFile big(path);
            QVERIFY(big.open(QIODevice::WriteOnly));
            QVERIFY(big.resize(qint64(3) << 30)); // sparse: too large to open
        }
        QCOMPARE(earlierRun(dir.path(), [](FakeToolkit &tk, MainLogic &) { tk.window(0)->box.replaceSelection("x"); },
                            true, {path}),
                 QString());
        Start start(dir.path(), Toolkit::Answer::Yes);
        QCOMPARE(start.tk.openWindows(), 1);
        QCOMPARE(start.tk.window(0)->caption(), path);
        QCOMPARE(start.tk.window(0)->box.text(), QByteArray("x"));
        QCOMPARE(start.logic.save(), MainLogic::SaveOutcome::Cancelled); // the dialog, cancelled
        QCOMPARE(start.tk.saveDialogs.size(), 1);
        QVERIFY(start.tk.messages.last().text.startsWith(QStringLiteral("Файл %1 не был прочитан полностью").arg(path)));
        QCOMPARE(QFileInfo(path).size(), qint64(3) << 30);
    }

    // A restored document is saved in the encoding and line ends it had: a
    // large file (named by the journal, read again) and a small one (its
    // own copy in the journal), and one whose next Save was set to LF.
    void restoredDocumentKeepsItsFormat_data()
    {
        QTest::addColumn<QByteArray>("fileBytes");
        QTest::addColumn<bool>("chooseLf");
        QTest::addColumn<QByteArray>("saved");
        const QByteArray line = QStringLiteral("Привет, мир\n").toUtf8();
        // Save writes the text as it was read, its last line ended or not as in the file.
        QTest::newRow("UTF-8 with LF, small") << line << false << QStringLiteral("xПривет, мир\n").toUtf8();
        QTest::newRow("UTF-8 with LF, large") << line.repeated(120000) << false
                                              << QByteArray("x") + line.repeated(120000);
        QTest::newRow("UTF-8, last line open, small") << line.chopped(1) << false
                                                      << QStringLiteral("xПривет, мир").toUtf8();
        QTest::newRow("UTF-8, last line open, large") << line.repeated(120000).chopped(1) << false
                                                      << QByteArray("x") + line.repeated(120000).chopped(1);
        QByteArray koi8;
        TextEncoder({Encoding::Koi8R, LineEnds::CrLf}).feed(QStringLiteral("Ёлка и ещё ёлка\r\n").toUtf8(), koi8);
        QByteArray koi8Lf;
        TextEncoder({Encoding::Koi8R, LineEnds::Lf}).feed(QStringLiteral("xЁлка и ещё ёлка\r\n").toUtf8(), koi8Lf);
        QTest::newRow("KOI8-R, next Save with LF") << koi8 << true << koi8Lf;
    }
    void restoredDocumentKeepsItsFormat()
    {
        QFETCH(QByteArray, fileBytes);
        QFETCH(bool, chooseLf);
        QFETCH(QByteArray, saved);
        QTemporaryDir dir;
        writeFile(SettingsFilePath(dir.path(), kPreferencesFile), "40");
        const QString path = dir.path() + QStringLiteral("/doc.txt");
        writeFile(path, fileBytes);
        QCOMPARE(earlierRun(dir.path(), [&](FakeToolkit &tk, MainLogic &logic) {
            tk.window(0)->box.replaceSelection("x");
            if (chooseLf)
                logic.chooseLineEnds(LineEnds::Lf);
        }, true, {path}), QString());
        Start start(dir.path(), Toolkit::Answer::Yes);
        QCOMPARE(start.tk.openWindows(), 1);
        FakeWindow *w = start.tk.window(0);
        const TextFormat expected = ReadDocumentFormat(fileBytes, chooseLf);
        QCOMPARE(int(start.logic.document(w)->format().encoding), int(expected.encoding));
        QCOMPARE(int(start.logic.document(w)->format().lineEnds), int(expected.lineEnds));
        QCOMPARE(start.logic.document(w)->format().finalLineEnd, fileBytes.endsWith('\n'));
        QCOMPARE(start.logic.save(), MainLogic::SaveOutcome::Saved);
        QVERIFY(readFile(path) == saved);
    }

    // What the start-up does with restored windows: they come in front of the
    // start-up action's window, the last one active, numbered in the order
    // they were made (10 after 9); a file named on the command line that is
    // also restored opens once.
    void restoredWindowsAtStartUp()
    {
        QTemporaryDir dir;
        writeFile(SettingsFilePath(dir.path(), kPreferencesFile), "10"); // a new window at start
        const QString named = dir.path() + QStringLiteral("/named.txt");
        writeFile(named, "file\r\n");
        QCOMPARE(earlierRun(dir.path(), [&](FakeToolkit &tk, MainLogic &logic) {
            tk.window(0)->box.replaceSelection("0"); // the start-up window
            for (int i = 1; i <= 10; ++i)
                static_cast<FakeWindow *>(logic.LoadTxt())->box.replaceSelection(QByteArray::number(i));
            logic.openFiles({named});
            tk.activeFake()->box.replaceSelection("edited ");
        }), QString());
        Start start(dir.path(), Toolkit::Answer::Yes, {named});
        FakeToolkit &tk = start.tk;
        QCOMPARE(tk.openWindows(), 12);
        for (int i = 0; i <= 10; ++i) {
            QCOMPARE(tk.window(i)->caption(), QStringLiteral("Текстовой документ %1").arg(i + 1));
            QCOMPARE(tk.window(i)->box.text(), QByteArray::number(i));
        }
        QCOMPARE(tk.window(11)->caption(), named);
        QCOMPARE(tk.window(11)->box.text(), QByteArray("edited file\r\n"));
        QCOMPARE(tk.activeFake(), tk.window(11));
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
