/*
 * Keeps a crash journal for each tracked document window so that unsaved text can be recovered.
 * track hooks the window's edits, and edited adds records to a pending buffer and starts a flush
 * timer. flush makes the journal when first needed (ensureFolder, then create), appends the
 * pending records and compacts the journal when it outgrows the text; a second timer later runs
 * fdatasync on what was written. Each process holds <pid>.lock under flock while it lives, and
 * leftovers, running and removeStaleLocks use that lock to tell the journals of dead processes
 * from live ones. A write failure stops only that journal, and the user is told once, from the
 * event loop.
 */
#include "recovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QRegularExpression &journalName()
{
    // The name is <pid>-<serial>.journal, each part up to ten digits; capture 1 is the pid.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,10})-(\\d{1,10})\\.journal$"));
    return re;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool writeAll(int fd, QByteArrayView bytes)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        // A write interrupted by a signal is retried; a write of zero bytes counts as failure, so
        // the loop cannot spin.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

QByteArray encodedPath(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

RecoveryStore::RecoveryStore(QString folder) : m_folder(std::move(folder)), m_pid(qint64(::getpid()))
{
    // Three single-shot timers: flushing runs kFlushMs after the first edit, syncing kSyncMs after
    // a flush, and the failure message runs on the next pass of the event loop.
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(kFlushMs);
    m_flushTimer.callOnTimeout([this] { flushAll(false); });
    m_syncTimer.setSingleShot(true);
    m_syncTimer.setInterval(kSyncMs);
    m_syncTimer.callOnTimeout([this] { syncAll(); });
    m_tellTimer.setSingleShot(true);
    m_tellTimer.setInterval(0);
    m_tellTimer.callOnTimeout([this] {
        if (onFailure)
            onFailure(m_failure);
    });
}

bool RecoveryStore::ensureFolder()
{
    // Decided once: after success, or after a reason is recorded, the same answer comes back
    // without touching the disk.
    if (m_usable || !m_unusableReason.isEmpty())
        return m_usable;
    // Made when the first journal is: the folder holds the user's text, and
    // is theirs alone.
    const QByteArray dir = encodedPath(m_folder);
    // EEXIST is accepted, so a folder that already exists is used as it is.
    if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST) {
        m_unusableReason = systemError(errno);
        return false;
    }
    m_lockPath = m_folder + QStringLiteral("/%1.lock").arg(m_pid);
    // O_NOFOLLOW makes open fail when a symbolic link stands in the lock's place.
    m_lockFd = ::open(encodedPath(m_lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lockFd < 0) {
        m_unusableReason = systemError(errno);
        return false;
    }
    const QByteArray pid = QByteArray::number(m_pid) + '\n';
    // Non-blocking, so a lock held by another process fails at once instead of waiting; the file
    // then holds just this pid and a newline.
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(m_lockFd, 0) != 0 || !writeAll(m_lockFd, pid)) {
        m_unusableReason = systemError(errno);
        ::close(m_lockFd);
        m_lockFd = -1;
        return false;
    }
    m_usable = true;
    return true;
}

RecoveryStore::~RecoveryStore()
{
    releaseAll();
    // Unlinked while still locked; closing the descriptor releases the lock.
    if (m_lockFd >= 0) {
        ::unlink(encodedPath(m_lockPath).constData());
        ::close(m_lockFd);
    }
}

void RecoveryStore::track(DocumentWindow *window, JournalStart start)
{
    // Any earlier journal of this window is dropped and its file deleted, so a window never has
    // two.
    forget(window);
    Journal &journal = m_journals[window];
    journal.start = std::move(start);
    window->textBox().setEditHook(
        [this, window](qint64 position, qint64 removed, QByteArrayView inserted) { edited(window, position, removed, inserted); });
}

void RecoveryStore::trackFromCurrentText(DocumentWindow *window)
{
    // No text is copied yet; create takes the text as it stands at the first flush.
    track(window, JournalStart::fromText(window->kind(), window->caption(), {}));
    m_journals[window].fromCurrentText = true;
}

void RecoveryStore::trackFile(DocumentWindow *window, JournalStart start)
{
    // Small texts are journalled as a copy of the window's text; larger ones keep the given start,
    // so their text is not copied now.
    if (window->textBox().textSize() <= kOwnCopyBytes)
        trackFromCurrentText(window);
    else
        track(window, std::move(start));
}

bool RecoveryStore::adopt(DocumentWindow *window, const QString &journalPath, qsizetype validBytes)
{
    track(window, {});
    Journal &journal = m_journals[window];
    if (!ensureFolder()) {
        fail(journal, m_unusableReason);
        return false;
    }
    journal.path = journalPath;
    journal.fd = ::open(encodedPath(journalPath).constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    // Truncated to validBytes, so a torn last record is dropped; O_APPEND puts new records right
    // after the last whole one.
    if (journal.fd < 0 || ::ftruncate(journal.fd, validBytes) != 0) {
        fail(journal, systemError(errno));
        return false;
    }
    journal.bytes = validBytes;
    return true;
}

void RecoveryStore::forget(DocumentWindow *window)
{
    const auto it = m_journals.find(window);
    if (it == m_journals.end())
        return;
    window->textBox().setEditHook({});
    close(*it, true);
    m_journals.erase(it);
}

void RecoveryStore::edited(DocumentWindow *window, qint64 position, qint64 removed, QByteArrayView inserted)
{
    const auto it = m_journals.find(window);
    if (it == m_journals.end() || it->failed)
        return;
    it->edited = true;
    // A snapshot taken at the first flush holds every edit before it.
    if (!(it->fromCurrentText && it->fd < 0))
        it->pending += JournalEditRecord(position, removed, inserted);
    // One timer serves every window: the first edit after a flush starts it, and later edits wait
    // on the same timeout.
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void RecoveryStore::flushAll(bool sync)
{
    for (auto it = m_journals.begin(); it != m_journals.end(); ++it)
        flush(it.key(), it.value());
    if (sync)
        syncAll();
}

void RecoveryStore::releaseAll()
{
    flushAll(true);
    for (auto it = m_journals.begin(); it != m_journals.end(); ++it) {
        it.key()->textBox().setEditHook({});
        close(it.value(), false);
    }
    m_journals.clear();
    m_flushTimer.stop();
    m_syncTimer.stop();
}

void RecoveryStore::flush(DocumentWindow *window, Journal &journal)
{
    window->textBox().settleEdits();
    if (journal.failed)
        return;
    // A window tracked from its current text is due on its first edit with nothing pending,
    // because create will snapshot the text.
    const bool due = !journal.pending.isEmpty() || (journal.fromCurrentText && journal.fd < 0 && journal.edited);
    if (!due)
        return;
    if (journal.fd < 0 && !create(window, journal))
        return;
    if (!journal.pending.isEmpty()) {
        if (!writeAll(journal.fd, journal.pending)) {
            fail(journal, systemError(errno));
            return;
        }
        journal.bytes += journal.pending.size();
        journal.pending.clear();
        journal.unsynced = true;
    }
    // Compacts once the journal is larger than both kCompactMinimum and kCompactRatio times the
    // text; with a ratio of 4, a 1 MB text compacts past 4 MB. A failed compaction keeps the old
    // journal in use.
    if (journal.bytes > std::max(kCompactMinimum, kCompactRatio * qint64(window->textBox().textSize())))
        compact(window, journal);
    if (journal.unsynced && !m_syncTimer.isActive())
        m_syncTimer.start();
}

bool RecoveryStore::create(DocumentWindow *window, Journal &journal)
{
    if (!ensureFolder()) {
        fail(journal, m_unusableReason);
        return false;
    }
    journal.path = newJournalPath();
    // O_EXCL never reuses an existing file; newJournalPath has already chosen a free name.
    journal.fd = ::open(encodedPath(journal.path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
    if (journal.fd < 0) {
        fail(journal, systemError(errno));
        return false;
    }
    QByteArray head = kJournalMagic.toByteArray();
    if (journal.fromCurrentText) {
        // The text as it is now holds the edits so far.
        journal.start.caption = window->caption();
        journal.start.text = window->textBox().text();
        journal.pending.clear();
        journal.fromCurrentText = false;
    }
    head += JournalStartRecord(journal.start);
    // The start text is written once and then freed, so it does not stay in memory.
    journal.start.text.clear();
    if (!writeAll(journal.fd, head)) {
        fail(journal, systemError(errno));
        return false;
    }
    journal.bytes = head.size();
    journal.unsynced = true;
    return true;
}

bool RecoveryStore::compact(DocumentWindow *window, Journal &journal)
{
    // A fresh journal that starts from the text as it is, put in place of
    // the old one in one step: a crash leaves one or the other, whole.
    const QString fresh = journal.path + QStringLiteral(".new");
    // O_TRUNC writes over a .new file left by an earlier attempt that was cut short.
    const int fd = ::open(encodedPath(fresh).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    QByteArray text;
    text.reserve(window->textBox().textSize());
    for (const QByteArrayView piece : window->textBox().textPieces())
        text += piece;
    const QByteArray head = kJournalMagic.toByteArray()
        + JournalStartRecord(JournalStart::fromText(window->kind(), window->caption(), std::move(text)));
    // The data is synced before the rename, so the file that takes the old name is already whole
    // on disk.
    if (!writeAll(fd, head) || ::fdatasync(fd) != 0
        || ::rename(encodedPath(fresh).constData(), encodedPath(journal.path).constData()) != 0) {
        ::close(fd);
        ::unlink(encodedPath(fresh).constData());
        return false;
    }
    ::close(journal.fd);
    journal.fd = fd;
    journal.bytes = head.size();
    journal.unsynced = false;
    return true;
}

void RecoveryStore::fail(Journal &journal, const QString &reason)
{
    journal.failed = true;
    journal.pending.clear();
    // squeeze also frees the buffer's memory, since nothing more is collected for a failed
    // journal.
    journal.pending.squeeze();
    if (journal.fd >= 0) {
        ::close(journal.fd);
        journal.fd = -1;
    }
    // Only the store's first failure is reported; later failures stop their journals without a
    // message.
    if (!m_told) {
        m_told = true;
        m_failure = QStringLiteral("Несохраненный текст не будет защищен от сбоя: не удалось записать файл "
                                   "восстановления в папку %1:\r%2")
                        .arg(QDir::toNativeSeparators(m_folder), reason);
        // Told from the event loop: a message box runs one of its own, in
        // which windows may close while the journals are being walked here.
        m_tellTimer.start();
    }
}

void RecoveryStore::close(Journal &journal, bool remove)
{
    if (journal.fd >= 0) {
        ::close(journal.fd);
        journal.fd = -1;
    }
    if (remove && !journal.path.isEmpty())
        ::unlink(encodedPath(journal.path).constData());
}

void RecoveryStore::syncAll()
{
    // Stopped here too, because flushAll(true) calls this directly while the timer may still be
    // pending.
    m_syncTimer.stop();
    for (Journal &journal : m_journals) {
        if (journal.fd >= 0 && journal.unsynced) {
            ::fdatasync(journal.fd);
            journal.unsynced = false;
        }
    }
}

QString RecoveryStore::newJournalPath()
{
    for (;;) {
        const QString path = m_folder + QStringLiteral("/%1-%2.journal").arg(m_pid).arg(++m_serial);
        // lstat counts any existing entry as taken, a dangling link too; the serial only grows, so
        // the names tried are n+1, n+2 and so on.
        struct stat st {};
        if (::lstat(encodedPath(path).constData(), &st) != 0)
            return path;
    }
}

QString RecoveryStore::journalPath(DocumentWindow *window) const
{
    const auto it = m_journals.constFind(window);
    return it == m_journals.constEnd() ? QString() : it->path;
}

bool RecoveryStore::running(qint64 pid) const
{
    // This process counts as running, so its own journals are never offered as leftovers.
    if (pid == m_pid)
        return true;
    // A running copy holds its lock file locked; a dead one's lock went with it.
    const int fd = ::open(encodedPath(m_folder + QStringLiteral("/%1.lock").arg(pid)).constData(),
                          O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // Only EWOULDBLOCK means another process holds the lock; a missing file or any other error
    // counts as not running. The shared lock, if taken, is released by close.
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

QStringList RecoveryStore::leftovers() const
{
    QStringList found;
    // Caches one answer per pid, so each lock file is probed once per scan.
    QHash<qint64, bool> alive;
    const QStringList names = QDir(m_folder).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = journalName().match(name);
        if (!match.hasMatch())
            continue; // not one of ours
        const QString path = m_folder + QLatin1Char('/') + name;
        struct stat st {};
        // lstat so that a link is judged as itself; links, folders and other users' files are
        // passed over.
        if (::lstat(encodedPath(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue; // another user's, or not a plain file
        const qint64 pid = match.captured(1).toLongLong();
        if (!alive.contains(pid))
            alive.insert(pid, running(pid));
        if (!alive.value(pid))
            found << path;
    }
    return found;
}

QString RecoveryStore::claim(const QString &leftover)
{
    if (!ensureFolder())
        return {};
    const QString ours = newJournalPath();
    // rename moves the leftover in one step; if another copy took it first, the source is gone and
    // empty is returned.
    if (::rename(encodedPath(leftover).constData(), encodedPath(ours).constData()) != 0)
        return {};
    return ours;
}

void RecoveryStore::removeLeftover(const QString &path)
{
    ::unlink(encodedPath(path).constData());
}

QString RecoveryStore::keepAside(const QString &path, const QString &name)
{
    const QString kept = m_folder + QStringLiteral("/kept");
    ::mkdir(encodedPath(kept).constData(), 0700);
    QString target = kept + QLatin1Char('/') + name;
    // Tries name, then name.2, name.3 and so on until one is free.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = kept + QStringLiteral("/%1.%2").arg(name).arg(n);
    // On failure the journal stays where it was, and its old path is returned.
    if (::rename(encodedPath(path).constData(), encodedPath(target).constData()) != 0)
        return path;
    return target;
}

void RecoveryStore::removeStaleLocks()
{
    // Lock files, and fresh journals that a compaction cut short never put
    // in place (the journal they were to replace is still whole).
    static const QRegularExpression leftName(QStringLiteral("^(\\d{1,10})(\\.lock|-\\d{1,10}\\.journal\\.new)$"));
    for (const QString &name : QDir(m_folder).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QRegularExpressionMatch match = leftName.match(name);
        if (!match.hasMatch())
            continue;
        const qint64 pid = match.captured(1).toLongLong();
        // Files of live processes, this one included, are left alone.
        if (running(pid))
            continue;
        if (match.captured(2) != QLatin1String(".lock")) {
            ::unlink(encodedPath(m_folder + QLatin1Char('/') + name).constData());
            continue;
        }
        // Only when none of its journals is left to offer.
        if (QDir(m_folder).entryList({QStringLiteral("%1-*.journal").arg(pid)}, QDir::Files).isEmpty())
            ::unlink(encodedPath(m_folder + QLatin1Char('/') + name).constData());
    }
}
