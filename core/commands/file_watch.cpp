#include "file_watch.h"

#include <QFileInfo>
#include <QSet>

FileWatch::FileWatch(std::function<void()> changed, int settleMs) : m_changed(std::move(changed))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    // Started by the first notice of a burst, not restarted by the rest: a
    // program that keeps writing is still followed within a moment.
    const auto notice = [this] {
        if (!m_settle.isActive())
            m_settle.start();
    };
    QObject::connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_settle, notice);
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle, notice);
    QObject::connect(&m_settle, &QTimer::timeout, &m_settle, [this] {
        // A replaced file is a new one to the system: watched again before
        // it is judged, so that a change made while it is judged is told too.
        resync();
        m_changed();
    });
}

void FileWatch::watch(const QStringList &files)
{
    m_files = files;
    m_files.removeDuplicates();
    resync();
}

void FileWatch::resync()
{
    QSet<QString> wanted;
    for (const QString &file : std::as_const(m_files)) {
        wanted.insert(file);
        wanted.insert(QFileInfo(file).absolutePath());
    }
    QStringList gone;
    for (const QString &path : m_watcher.files() + m_watcher.directories())
        if (!wanted.contains(path))
            gone << path;
    if (!gone.isEmpty())
        m_watcher.removePaths(gone);
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    QStringList added;
    for (const QString &path : std::as_const(wanted))
        // A path that is not there now is looked for again at the next
        // change of its folder.
        if (!watched.contains(path) && QFileInfo::exists(path))
            added << path;
    if (!added.isEmpty())
        m_watcher.addPaths(added);
}
