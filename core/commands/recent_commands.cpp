// The File menu's recent files: the part of the main window's logic that
// keeps the list as files are opened, saved and closed, and opens an entry.

#include "main_logic.h"

#include <QDir>
#include <QFileInfo>

void MainLogic::readRecentFiles()
{
    // Missing, unreadable or damaged: an empty list, without a message.
    QByteArray bytes;
    if (ReadSmallFile(SettingsFilePath(m_programDirectory, kRecentFile), bytes))
        m_recent = RecentFiles::parse(bytes);
    m_tk.showRecentFiles(m_recent.paths());
}

void MainLogic::keepRecentFiles(bool quiet)
{
    // A list that cannot be written is not worth a message: no text is at
    // stake, and the next change tries again.
    WriteWholeFile(SettingsFilePath(m_programDirectory, kRecentFile), m_recent.format());
    if (!quiet)
        m_tk.showRecentFiles(m_recent.paths());
}

void MainLogic::recentOpened(DocumentWindow *window)
{
    const Document *doc = document(window);
    // A new name that Open was given holds no file yet: nothing to list.
    if (!doc || doc->path().isEmpty() || !QFileInfo::exists(doc->path()))
        return;
    m_recent.add({doc->path(), window->kind(), doc->format().encoding, window->place()});
    keepRecentFiles();
}

void MainLogic::recentLeaving(const QList<DocumentWindow *> &windows, bool quiet)
{
    // Only files still listed: a window's file that newer ones pushed out
    // of the list does not come back by closing.
    bool changed = false;
    for (DocumentWindow *window : windows)
        if (const Document *doc = document(window); doc && !doc->path().isEmpty())
            changed |= m_recent.update(doc->path(), doc->format().encoding, window->place());
    if (changed)
        keepRecentFiles(quiet);
}

void MainLogic::openRecent(int index)
{
    if (index < 0 || index >= m_recent.entries().size())
        return;
    const RecentFile file = m_recent.entries().at(index);
    if (!QFileInfo::exists(file.path)) {
        m_tk.messageBox(QStringLiteral("Файл не найден:\r") + QDir::toNativeSeparators(file.path),
                        QStringLiteral("Последние файлы"), Toolkit::Icon::Error, Toolkit::Buttons::Ok);
        m_recent.remove(file.path);
        keepRecentFiles();
        return;
    }
    DocumentWindow *window = openPath(file.path, file.kind, file.encoding);
    if (!document(window))
        return;
    window->setPlace(file.place);
    // First again, with the place it was left at until the window closes.
    recentOpened(window);
}
