// Kills a process that journals a scripted editing session (journal_child)
// at 20 moments from its start to its end. Each time, the journal it leaves
// gives back exactly the text as of the last edit it had written out: never
// less, never a text that no prefix of the edits makes.

#include "fake_toolkit.h"
#include "journal.h"
#include "kill_journal_script.h"
#include "recovery.h"
#include "spawn_child.h"
#include "test_helpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The digest of the text after each number of edits, 0 to all of them.
QList<QByteArray> stateDigests()
{
    QList<QByteArray> digests;
    QByteArray text = JournalScript::base();
    digests << digest(text);
    JournalScript script;
    for (int i = 0; i < JournalScript::kEdits; ++i) {
        const ScriptEdit edit = script.next(text);
        text.replace(edit.start, edit.end - edit.start, edit.text);
        digests << digest(text);
    }
    return digests;
}

// journal_child, and the last count of edits it printed whole.
struct Child : ChildProgram {
    bool start(const QString &folder) { return ChildProgram::start(QUILLORA_JOURNAL_CHILD, folder); }
    int reported() const
    {
        const QList<QByteArray> lines = output.split('\n');
        // a last line without its LF may be cut
        for (qsizetype i = lines.size() - 2; i >= 0; --i) {
            bool ok = false;
            const int n = lines[i].toInt(&ok);
            if (ok)
                return n;
        }
        return 0;
    }
};

// The text the journal in the folder gives back, as its digest; the base
// text's when no journal was written yet.
QByteArray recoveredDigest(const QString &folder, QString &problem)
{
    RecoveryFolder store(folder);
    const QStringList journals = store.leftovers();
    if (journals.isEmpty())
        return digest(JournalScript::base());
    if (journals.size() != 1) {
        problem = QStringLiteral("%1 journals").arg(journals.size());
        return {};
    }
    QFile file(journals.first());
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
        return {};
    }
    // Read back as the program reads it at start-up.
    MemoryTextBox box;
    const RecoveredDocument doc = RecoverJournal(file.readAll(), RecoveryFolder::markedFailed(journals.first()),
                                                 [&box](const JournalStart &) -> TextBox & { return box; });
    if (doc.failed() || doc.incomplete) {
        problem = doc.unreadFile         ? QStringLiteral("its file not read again")
            : doc.failure.isEmpty() ? QStringLiteral("said to be incomplete")
                                    : doc.failure;
        return {};
    }
    return digest(box.text());
}

} // namespace

class TestKillJournal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedAtTwentyMoments()
    {
        const QList<QByteArray> states = stateDigests();

        // One whole run first: how long the session takes, and what it leaves.
        QTemporaryDir whole;
        Child full;
        QElapsedTimer timer;
        QVERIFY(full.start(whole.path()));
        timer.start();
        const int status = full.finish();
        const qint64 runMs = timer.elapsed();
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QCOMPARE(full.reported(), JournalScript::kEdits);
        QString problem;
        QCOMPARE(recoveredDigest(whole.path(), problem), states.last());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        QStringList outcomes;
        for (int moment = 0; moment < 20; ++moment) {
            const qint64 delayUs = runMs * 1000 * (moment + 1) / 21;
            QTemporaryDir dir;
            Child child;
            QVERIFY(child.start(dir.path()));
            usleep(useconds_t(delayUs));
            kill(child.pid, SIGKILL);
            child.finish();
            const int reported = child.reported();
            const QByteArray got = recoveredDigest(dir.path(), problem);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            // As of the last edit written out: the one it reported, or the
            // next when the kill came between writing it and saying so.
            const bool asReported = got == states[reported];
            const bool oneMore = reported < JournalScript::kEdits && got == states[reported + 1];
            QVERIFY2(asReported || oneMore,
                     qPrintable(QStringLiteral("killed at %1 ms after %2 edits: the journal gives another text")
                                    .arg(delayUs / 1000)
                                    .arg(reported)));
            outcomes << QStringLiteral("%1 ms: %2%3").arg(delayUs / 1000).arg(reported).arg(oneMore && !asReported ? "+1" : "");
        }
        qInfo("session %lld ms; killed at, edits recovered: %s", runMs, qPrintable(outcomes.join(QStringLiteral(", "))));
    }
};

QTEST_GUILESS_MAIN(TestKillJournal)
#include "test_kill_journal.moc"
