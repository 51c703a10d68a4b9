#pragma once

#include <QString>
#include <QStringList>

// The folder of journals: whose they are, and what is left behind.
//
// Each run of the program has an id of its own (random: process ids repeat,
// and in a PID namespace every start has the same one). A run holds
// <run>.lock locked while it lives (the kernel lets go when it dies) and
// names its journals <run>-<n>.journal. A journal whose writing failed part
// way is set apart as <run>-<n>.journal.failed; <run>-<n>.journal.new is a
// replacement being written. Every journal whose run's lock can be taken is
// left behind, whatever its name says.
class RecoveryFolder {
public:
    explicit RecoveryFolder(QString path);
    // Lets go of the lock and deletes it.
    ~RecoveryFolder();
    RecoveryFolder(const RecoveryFolder &) = delete;
    RecoveryFolder &operator=(const RecoveryFolder &) = delete;

    const QString &path() const { return m_path; }
    const QString &runId() const { return m_run; }

    // Makes the folder when it is missing and takes this run's lock. False,
    // with the reason, when it cannot be used: it cannot be made or written,
    // or it is a link, another user's, or open to other users (it holds
    // the user's text). Once open, it stays so.
    bool open(QString &reason);
    // A name for a new journal of this run.
    QString newJournalPath();

    // The journals that runs no longer running left, the oldest run first
    // and each run's in the order they were made. None when the folder is
    // not safe to use.
    QStringList leftovers() const;
    // A journal set apart because its writing failed part way.
    static bool markedFailed(const QString &journal);
    static QString failedName(const QString &journal);
    // Takes a leftover over for this run; its new path, or empty when
    // another copy took it first.
    QString claim(const QString &leftover);
    void remove(const QString &journal);
    // Moves a journal into kept/ under that name (never over another);
    // its new path, or the old one when it could not be moved.
    QString keepAside(const QString &journal, const QString &name);
    // Lock files of runs no longer running that have no journal left, and
    // replacements a crash cut short (the journal they were to replace is whole).
    void removeStale();

private:
    bool safe(QString &reason) const;
    bool running(const QString &run) const;

    QString m_path;
    QString m_run;
    int m_serial = 0;
    int m_lockFd = -1;
    QString m_lockPath;
    bool m_opened = false;
    QString m_unusable;
};
