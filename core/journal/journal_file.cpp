/*
 * Keeps one append-only journal on disk with durable writes: create, replace and the truncating
 * open each write and data-sync before the descriptor is kept, and names that change are made
 * durable by syncing their folder. open, write, fdatasync, fsync and rename go through a
 * replaceable JournalSystemCalls object reached by a file-wide pointer, so a test can swap them;
 * close, unlink and ftruncate call the system directly. JournalFile holds the descriptor, path,
 * byte count and an unsynced flag: append sets the flag, sync clears it, and replace writes a
 * sibling ".new" file that is renamed over the path.
 */
#include "journal_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// The default calls; g_calls points here whenever no other set is installed, so it is never null.
JournalSystemCalls g_realCalls;
JournalSystemCalls *g_calls = &g_realCalls;

JournalSystemCalls &calls()
{
    return *g_calls;
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

// Loops because write may store fewer bytes than asked, each call capped at 1 << 30 bytes (3 GiB
// left takes at least three calls); interrupted calls are retried, and a zero-byte write is
// reported as ENOSPC so the caller has an errno to report.
bool writeAll(int fd, QByteArrayView bytes)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = calls().write(fd, p, size_t(std::min<qsizetype>(left, 1 << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Stops at the first piece that fails; the pieces before it stay written.
bool writeAll(int fd, const QList<QByteArrayView> &pieces)
{
    for (const QByteArrayView piece : pieces)
        if (!writeAll(fd, piece))
            return false;
    return true;
}

qint64 total(const QList<QByteArrayView> &pieces)
{
    qint64 n = 0;
    for (const QByteArrayView piece : pieces)
        n += piece.size();
    return n;
}

// Retries while a signal interrupts the call; any other failure leaves errno for SystemError.
bool dataSync(int fd)
{
    int r;
    do
        r = calls().fdatasync(fd);
    while (r != 0 && errno == EINTR);
    return r == 0;
}

// A fresh file with these bytes on disk, or -1 and errno (the file gone again).
int writeFresh(const QString &path, const QList<QByteArrayView> &bytes)
{
    const QByteArray name = encoded(path);
    // O_EXCL fails with EEXIST when the path exists, O_NOFOLLOW refuses a symbolic link there, and
    // 0600 leaves the file to its owner.
    const int fd = calls().open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    if (!writeAll(fd, bytes) || !dataSync(fd)) {
        // Saved because close and unlink may overwrite errno before the caller reads it.
        const int error = errno;
        ::close(fd);
        ::unlink(name.constData());
        errno = error;
        return -1;
    }
    return fd;
}

} // namespace

int JournalSystemCalls::open(const char *path, int flags, mode_t mode)
{
    return ::open(path, flags, mode);
}

ssize_t JournalSystemCalls::write(int fd, const void *bytes, size_t size)
{
    return ::write(fd, bytes, size);
}

int JournalSystemCalls::fdatasync(int fd)
{
    return ::fdatasync(fd);
}

int JournalSystemCalls::fsync(int fd)
{
    return ::fsync(fd);
}

int JournalSystemCalls::rename(const char *from, const char *to)
{
    return ::rename(from, to);
}

JournalSystemCalls *SetJournalSystemCalls(JournalSystemCalls *calls)
{
    // Returns nullptr while the real calls were in use, so handing the returned pointer back and
    // passing nullptr both restore the real ones.
    JournalSystemCalls *const previous = g_calls == &g_realCalls ? nullptr : g_calls;
    g_calls = calls ? calls : &g_realCalls;
    return previous;
}

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool SyncFolder(const QString &folder)
{
    const int fd = calls().open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // errno is saved around close so a failed fsync still reports its own cause.
    const bool synced = calls().fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

JournalFile::~JournalFile()
{
    close();
}

bool JournalFile::create(const QString &path, const QList<QByteArrayView> &bytes, QString &error)
{
    close();
    const int fd = writeFresh(path, bytes);
    // When the folder sync fails the written file is closed and deleted again, and the object
    // stays closed with its old path and size.
    if (fd < 0 || !SyncFolder(folderOf(path))) {
        error = SystemError(errno);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(encoded(path).constData());
        }
        return false;
    }
    m_fd = fd;
    m_path = path;
    // m_size counts bytes written: pieces of 8, 40 and 3 bytes give 51.
    m_size = total(bytes);
    m_unsynced = false;
    return true;
}

bool JournalFile::openExisting(const QString &path, qint64 validBytes, QString &error)
{
    close();
    // No O_CREAT, so a missing journal fails with ENOENT instead of being made empty.
    const int fd = calls().open(encoded(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0);
    // Cut at the last whole record: an edit appended behind a torn tail
    // would never be read back.
    if (fd < 0 || ::ftruncate(fd, validBytes) != 0 || !dataSync(fd)) {
        error = SystemError(errno);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    m_size = validBytes;
    m_unsynced = false;
    return true;
}

bool JournalFile::append(QByteArrayView bytes, QString &error)
{
    if (!writeAll(m_fd, bytes)) {
        error = SystemError(errno);
        return false;
    }
    m_size += bytes.size();
    // An empty append leaves the flag as it was; only real bytes call for a later sync.
    m_unsynced = m_unsynced || !bytes.isEmpty();
    return true;
}

bool JournalFile::sync(QString &error)
{
    // Nothing appended since the last sync: returns true without a system call.
    if (!m_unsynced)
        return true;
    if (!dataSync(m_fd)) {
        error = SystemError(errno);
        return false;
    }
    m_unsynced = false;
    return true;
}

bool JournalFile::replace(const QList<QByteArrayView> &bytes, QString &error)
{
    // The replacement is written and data-synced under "<path>.new" before the rename, so only a
    // complete file ever takes the journal's name.
    const QString fresh = m_path + QStringLiteral(".new");
    const int fd = writeFresh(fresh, bytes);
    if (fd < 0) {
        error = SystemError(errno);
        return false;
    }
    // On failure the old descriptor, size and flag are untouched and the ".new" file is deleted.
    if (calls().rename(encoded(fresh).constData(), encoded(m_path).constData()) != 0) {
        error = SystemError(errno);
        ::close(fd);
        ::unlink(encoded(fresh).constData());
        return false;
    }
    ::close(m_fd);
    m_fd = fd;
    m_size = total(bytes);
    m_unsynced = false;
    // The new journal is in place; until the folder is synced a power cut
    // may still bring the old one back.
    if (!SyncFolder(folderOf(m_path))) {
        // The object already uses the new file here even though false is returned.
        error = SystemError(errno);
        return false;
    }
    return true;
}

bool JournalFile::rename(const QString &path)
{
    // An empty path (never created, or after release or remove) gives false; once the name has
    // changed it returns true whatever the folder sync gives.
    if (m_path.isEmpty() || calls().rename(encoded(m_path).constData(), encoded(path).constData()) != 0)
        return false;
    m_path = path;
    SyncFolder(folderOf(path));
    return true;
}

void JournalFile::close()
{
    // Path and size are kept so rename and remove still find the file; release and remove clear
    // them.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_unsynced = false;
}

void JournalFile::release()
{
    close();
    m_path.clear();
    m_size = 0;
}

void JournalFile::remove()
{
    close();
    if (!m_path.isEmpty())
        ::unlink(encoded(m_path).constData());
    m_path.clear();
    m_size = 0;
}
