#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <sys/types.h>

// One journal on disk: an open descriptor that takes appends and syncs, and
// is replaced whole in one step. Every call that can fail says why, in
// words for the user; none of them shows anything.
class JournalFile {
public:
    JournalFile() = default;
    ~JournalFile();
    JournalFile(const JournalFile &) = delete;
    JournalFile &operator=(const JournalFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    const QString &path() const { return m_path; }
    // Bytes in the file.
    qint64 size() const { return m_size; }
    bool unsynced() const { return m_unsynced; }

    // A new file (never one that exists) holding bytes, synced, and its
    // folder synced so that the name survives a power cut.
    bool create(const QString &path, const QList<QByteArrayView> &bytes, QString &error);
    // An existing journal, cut to its first validBytes and synced.
    bool openExisting(const QString &path, qint64 validBytes, QString &error);
    bool append(QByteArrayView bytes, QString &error);
    // Whatever was appended reaches the disk.
    bool sync(QString &error);
    // Puts a fresh journal of bytes in place of this one in one rename: a
    // crash or a power cut leaves the old one or the new one, whole.
    bool replace(const QList<QByteArrayView> &bytes, QString &error);
    // Gives the file another name in its folder (a journal whose writing
    // failed is set apart so); false when it cannot.
    bool rename(const QString &path);
    void close();
    // Closes it and lets go of its name: the file stays as it is.
    void release();
    // Closes and deletes it.
    void remove();

private:
    int m_fd = -1;
    QString m_path;
    qint64 m_size = 0;
    bool m_unsynced = false;
};

// The system calls that make, write, sync and rename journals, in one place:
// a test puts its own in to watch their order and to fail one as a failing
// disk would. The real calls, unless another is put in.
class JournalSystemCalls {
public:
    virtual ~JournalSystemCalls() = default;
    virtual int open(const char *path, int flags, mode_t mode);
    virtual ssize_t write(int fd, const void *bytes, size_t size);
    virtual int fdatasync(int fd);
    virtual int fsync(int fd);
    virtual int rename(const char *from, const char *to);
};
// Puts calls in place of those in use (nullptr: the real ones again), and
// returns those it replaces.
JournalSystemCalls *SetJournalSystemCalls(JournalSystemCalls *calls);

// Syncs a folder, so that names made or changed in it survive a power cut.
bool SyncFolder(const QString &folder);
// The text of errno for the user.
QString SystemError(int error);
