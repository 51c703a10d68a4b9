#pragma once

#include "journal.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class DocumentWindow;

// Keeps a journal of the unsaved edits of every document window in the
// recovery folder, so that a crash, a power cut or Exit loses none of them,
// and finds the journals that a copy of the program no longer running left.
//
// An edit only joins a buffer in memory (its cost is the size of the edit);
// the buffer is written at most a second later, and synced to disk every few
// seconds. Each running copy holds a lock file named after its process id
// (recovery/<pid>.lock, locked while it runs) and names its journals
// <pid>-<n>.journal, so that a second copy leaves the first one's alone.
class RecoveryStore {
public:
    explicit RecoveryStore(QString folder);
    // Writes and syncs whatever is pending; the journals stay for the next start.
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore &) = delete;
    RecoveryStore &operator=(const RecoveryStore &) = delete;

    // Told once, the first time a journal cannot be written.
    std::function<void(const QString &message)> onFailure;

    const QString &folder() const { return m_folder; }

    // From now on the window's edits are journaled from this start; an
    // earlier journal of the window is removed. The file is made at the
    // first edit's flush.
    void track(DocumentWindow *window, JournalStart start);
    // The same, starting from the window's text as it is at the first flush
    // (for text that no file and no start text describes).
    void trackFromCurrentText(DocumentWindow *window);
    // A window that holds a file as it is on disk. Up to kOwnCopyBytes of
    // text the journal keeps its own copy of it (from the text at the first
    // flush), so that the file may change or go and the edits still come
    // back; a larger file is named, by size and time, and only its edits kept.
    void trackFile(DocumentWindow *window, JournalStart start);
    static constexpr qint64 kOwnCopyBytes = 1 << 20;
    // Goes on with an existing journal (a recovered one), cut to its valid part.
    bool adopt(DocumentWindow *window, const QString &journalPath, qsizetype validBytes);
    // The window's journal is removed and its edits no longer recorded.
    void forget(DocumentWindow *window);
    // Writes every pending edit now, and syncs when asked.
    void flushAll(bool sync);
    // Writes and syncs every journal and lets go of the windows, whose
    // journals stay (the program is ending without closing them).
    void releaseAll();

    // The journals of this user that copies no longer running left behind.
    QStringList leftovers() const;
    // Takes a leftover over for this copy; its new path, or empty when
    // another copy took it first.
    QString claim(const QString &leftover);
    void removeLeftover(const QString &path);
    // Moves a journal out of the way, into recovery/kept/ under that name;
    // its new path.
    QString keepAside(const QString &path, const QString &name);
    // Lock files (and unfinished compactions) of copies no longer running.
    void removeStaleLocks();

    // The window's journal file, empty until its first flush (for tests).
    QString journalPath(DocumentWindow *window) const;

    // Journals are compacted when they pass this many times their text's size...
    static constexpr qint64 kCompactRatio = 4;
    // ... and at least this size.
    static constexpr qint64 kCompactMinimum = 1 << 20;
    static constexpr int kFlushMs = 1000;
    static constexpr int kSyncMs = 3000;

private:
    struct Journal {
        JournalStart start;
        bool fromCurrentText = false;
        bool edited = false; // since tracking began
        QString path;
        int fd = -1;
        QByteArray pending;
        qint64 bytes = 0; // on disk
        bool unsynced = false;
        bool failed = false;
    };

    void edited(DocumentWindow *window, qint64 position, qint64 removed, QByteArrayView inserted);
    void flush(DocumentWindow *window, Journal &journal);
    bool create(DocumentWindow *window, Journal &journal);
    bool compact(DocumentWindow *window, Journal &journal);
    void fail(Journal &journal, const QString &reason);
    void close(Journal &journal, bool remove);
    void syncAll();
    bool ensureFolder();
    QString newJournalPath();
    bool running(qint64 pid) const;

    QString m_folder;
    bool m_usable = false;
    QString m_unusableReason;
    bool m_told = false;
    int m_lockFd = -1;
    QString m_lockPath;
    qint64 m_pid = 0;
    int m_serial = 0;
    QHash<DocumentWindow *, Journal> m_journals;
    QTimer m_flushTimer;
    QTimer m_syncTimer;
    QTimer m_tellTimer;
    QString m_failure;
};
