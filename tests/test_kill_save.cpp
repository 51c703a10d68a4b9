// Kills a save of a 4 MB document at 20 moments from its start to past its
// end. After each kill the file holds the whole old document or the whole new
// one, never a mix or a cut file, and nothing is left beside it that the user
// would take for a document.

#include "kill_save_data.h"
#include "spawn_child.h"
#include "test_helpers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "missing";
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// save_child saving over target; waits until it is about to save.
struct Child : ChildProgram {
    bool start(const QString &target) { return ChildProgram::start(QUILLORA_SAVE_CHILD, target); }
    // The exit status, or -signal when killed.
    int wait()
    {
        const int status = finish();
        return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
    }
};

} // namespace

class TestKillSave : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedSaveLeavesOldOrNew()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("document.txt"));
        const QByteArray oldFile = KillSaveOldFile();
        QByteArray newFile;
        QVERIFY(!cp1251::fromUtf8(KillSaveNewText(), newFile));
        newFile += "\r\n";
        const QByteArray oldDigest = digest(oldFile);
        const QByteArray newDigest = digest(newFile);
        // Synced, so that the save's own sync does not wait for these bytes too.
        const auto writeOld = [&] {
            QFile file(target);
            return file.open(QIODevice::WriteOnly) && file.write(oldFile) == oldFile.size() && file.flush()
                && fsync(file.handle()) == 0;
        };

        // How long one whole save takes here.
        QVERIFY(writeOld());
        Child whole;
        QVERIFY(whole.start(target));
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(whole.wait(), 0);
        const qint64 saveNs = timer.nsecsElapsed();
        QCOMPARE(fileDigest(target), newDigest);

        QStringList outcomes;
        int olds = 0, news = 0;
        for (int i = 0; i < 20; ++i) {
            QVERIFY(writeOld());
            // from the very start of the save to well past its end
            const qint64 delayNs = saveNs * i / 16;
            Child child;
            QVERIFY(child.start(target));
            const timespec delay{time_t(delayNs / 1000000000), long(delayNs % 1000000000)};
            nanosleep(&delay, nullptr);
            kill(child.pid, SIGKILL);
            const int status = child.wait();
            const QByteArray now = fileDigest(target);
            const bool isOld = now == oldDigest;
            QVERIFY2(isOld || now == newDigest,
                     qPrintable(QStringLiteral("kill %1 after %2 ms: the file is neither the old nor the new document (%3 bytes)")
                                    .arg(i).arg(delayNs / 1e6).arg(QFileInfo(target).size())));
            isOld ? ++olds : ++news;
            outcomes << QStringLiteral("%1 ms: %2%3").arg(delayNs / 1e6, 0, 'f', 1)
                            .arg(isOld ? QStringLiteral("old") : QStringLiteral("new"))
                            .arg(status == -SIGKILL ? QString() : QStringLiteral(" (save had finished)"));
            const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            QCOMPARE(left, QStringList{QStringLiteral("document.txt")});
        }
        qInfo("one save: %.1f ms; outcomes: %s", saveNs / 1e6, qPrintable(outcomes.join(QStringLiteral(", "))));
        qInfo("%d old, %d new", olds, news);
    }
};

QTEST_GUILESS_MAIN(TestKillSave)
#include "test_kill_save.moc"
