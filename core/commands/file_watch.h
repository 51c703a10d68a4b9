#pragma once

#include <QFileSystemWatcher>
#include <QStringList>
#include <QTimer>

#include <functional>

// Tells when the files of the open documents may have been changed by
// another program. Each file's folder is watched beside it: a file replaced
// by rename (as most editors save) is a new file, which the folder's change
// shows. A burst of the system's notices becomes one call, a moment after the
// first; whether a file really changed is the caller's to judge by its stamp,
// since the editor's own saves are told here too.
class FileWatch {
public:
    // How long after the first notice of a burst the change is told.
    static constexpr int kSettleMs = 200;

    explicit FileWatch(std::function<void()> changed, int settleMs = kSettleMs);

    // From now on these files (absolute paths) are watched, and no others.
    void watch(const QStringList &files);
    // The files watched, as last given.
    const QStringList &files() const { return m_files; }

private:
    // Puts back what the system stopped watching (a file removed or
    // replaced, and one that came back), and lets go of what is no longer wanted.
    void resync();

    std::function<void()> m_changed;
    QStringList m_files;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
};
