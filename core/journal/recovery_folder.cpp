#include "recovery_folder.h"

#include "journal_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Every name the folder's files take, in one place.
//   <run>.lock                  held locked while the run lives
//   <run>-<n>.journal           a journal
//   <run>-<n>.journal.failed    one whose writing failed part way
//   <run>-<n>.journal.new       its replacement, being written
const QString kRun = QStringLiteral("([0-9a-z]{1,32})");
const QString kFailed = QStringLiteral(".failed");

QString lockName(const QString &run)
{
    return run + QStringLiteral(".lock");
}

QString journalName(const QString &run, int serial)
{
    return QStringLiteral("%1-%2.journal").arg(run).arg(serial);
}

// A journal, failed or not: the run and the serial.
const QRegularExpression &journalPattern()
{
    static const QRegularExpression re(QLatin1Char('^') + kRun + QStringLiteral("-(\\d{1,10})\\.journal(\\.failed)?$"));
    return re;
}

// What a run leaves besides its journals: its lock, and a replacement a
// crash cut short (the journal it was to replace is whole).
const QRegularExpression &leftoverPattern()
{
    static const QRegularExpression re(QLatin1Char('^') + kRun + QStringLiteral("(\\.lock|-\\d{1,10}\\.journal\\.new)$"));
    return re;
}

} // namespace

RecoveryFolder::RecoveryFolder(QString path)
    : m_path(std::move(path)), m_run(QString::number(QRandomGenerator::system()->generate64(), 16))
{
}

RecoveryFolder::~RecoveryFolder()
{
    if (m_lockFd >= 0) {
        ::unlink(encoded(m_lockPath).constData());
        ::close(m_lockFd);
    }
}

bool RecoveryFolder::safe(QString &reason) const
{
    struct stat st {};
    if (::lstat(encoded(m_path).constData(), &st) != 0) {
        reason = SystemError(errno);
        return false;
    }
    if (S_ISLNK(st.st_mode))
        reason = QStringLiteral("папка является ссылкой на другое место.");
    else if (!S_ISDIR(st.st_mode))
        reason = QStringLiteral("это не папка.");
    else if (st.st_uid != ::geteuid())
        reason = QStringLiteral("папка принадлежит другому пользователю.");
    else if (st.st_mode & 077)
        reason = QStringLiteral("папка открыта другим пользователям.");
    else
        return true;
    return false;
}

bool RecoveryFolder::open(QString &reason)
{
    // Asked again while it cannot be used: it may have been put right since.
    if (m_opened)
        return true;
    m_unusable.clear();
    // Made when the first journal is: it holds the user's text, and is theirs alone.
    if (::mkdir(encoded(m_path).constData(), 0700) != 0 && errno != EEXIST) {
        m_unusable = SystemError(errno);
    } else if (safe(m_unusable)) {
        m_lockPath = m_path + QLatin1Char('/') + lockName(m_run);
        m_lockFd = ::open(encoded(m_lockPath).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_lockFd < 0 || ::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
            m_unusable = SystemError(errno);
            if (m_lockFd >= 0) {
                ::unlink(encoded(m_lockPath).constData());
                ::close(m_lockFd);
                m_lockFd = -1;
            }
        } else {
            m_opened = true;
        }
    }
    reason = m_unusable;
    return m_opened;
}

QString RecoveryFolder::newJournalPath()
{
    for (;;) {
        const QString path = m_path + QLatin1Char('/') + journalName(m_run, ++m_serial);
        struct stat st {};
        if (::lstat(encoded(path).constData(), &st) != 0 && ::lstat(encoded(failedName(path)).constData(), &st) != 0)
            return path;
    }
}

bool RecoveryFolder::running(const QString &run) const
{
    if (run == m_run)
        return true;
    // A running copy holds its lock; a dead one's went with it.
    const int fd = ::open(encoded(m_path + QLatin1Char('/') + lockName(run)).constData(),
                          O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

QStringList RecoveryFolder::leftovers() const
{
    QString reason;
    if (!safe(reason))
        return {};
    struct Found {
        QString path;
        QString run;
        qint64 serial;
        qint64 modified;
    };
    QList<Found> found;
    QHash<QString, bool> alive;
    QHash<QString, qint64> runAge;
    const QStringList names = QDir(m_path).entryList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = journalPattern().match(name);
        if (!match.hasMatch())
            continue; // not one of ours
        const QString path = m_path + QLatin1Char('/') + name;
        struct stat st {};
        if (::lstat(encoded(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue; // another user's, or not a plain file
        const QString run = match.captured(1);
        if (!alive.contains(run))
            alive.insert(run, running(run));
        if (alive.value(run))
            continue;
        const qint64 modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        runAge[run] = runAge.contains(run) ? std::min(runAge[run], modified) : modified;
        found << Found{path, run, match.captured(2).toLongLong(), modified};
    }
    std::sort(found.begin(), found.end(), [&](const Found &a, const Found &b) {
        if (a.run != b.run)
            return std::pair(runAge[a.run], a.run) < std::pair(runAge[b.run], b.run);
        return a.serial < b.serial;
    });
    QStringList paths;
    for (const Found &f : found)
        paths << f.path;
    return paths;
}

bool RecoveryFolder::markedFailed(const QString &journal)
{
    return journal.endsWith(kFailed);
}

QString RecoveryFolder::failedName(const QString &journal)
{
    return journal + kFailed;
}

QString RecoveryFolder::claim(const QString &leftover)
{
    QString reason;
    if (!open(reason))
        return {};
    QString ours = newJournalPath();
    if (markedFailed(leftover))
        ours = failedName(ours);
    // rename replaces silently: link, then unlink, so that two copies
    // claiming the same journal cannot both have it.
    if (::link(encoded(leftover).constData(), encoded(ours).constData()) != 0)
        return {};
    if (::unlink(encoded(leftover).constData()) != 0) {
        ::unlink(encoded(ours).constData());
        return {};
    }
    SyncFolder(m_path);
    return ours;
}

void RecoveryFolder::remove(const QString &journal)
{
    ::unlink(encoded(journal).constData());
}

QString RecoveryFolder::keepAside(const QString &journal, const QString &name)
{
    const QString kept = m_path + QStringLiteral("/kept");
    ::mkdir(encoded(kept).constData(), 0700);
    QString target = kept + QLatin1Char('/') + name;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = kept + QStringLiteral("/%1.%2").arg(name).arg(n);
    if (::rename(encoded(journal).constData(), encoded(target).constData()) != 0)
        return journal;
    SyncFolder(kept);
    SyncFolder(m_path);
    return target;
}

void RecoveryFolder::removeStale()
{
    QString reason;
    if (!safe(reason))
        return;
    const QDir dir(m_path);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = leftoverPattern().match(name);
        if (!match.hasMatch())
            continue;
        const QString run = match.captured(1);
        if (running(run))
            continue;
        // A lock only when none of its run's journals is left to offer.
        const bool hasJournals = std::any_of(names.begin(), names.end(), [&](const QString &other) {
            const QRegularExpressionMatch journal = journalPattern().match(other);
            return journal.hasMatch() && journal.captured(1) == run;
        });
        if (name == lockName(run) && hasJournals)
            continue;
        ::unlink(encoded(m_path + QLatin1Char('/') + name).constData());
    }
}
