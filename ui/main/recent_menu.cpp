#include "recent_menu.h"

#include "recent_files.h"

RecentMenu::RecentMenu(QWidget *parent) : QMenu(QStringLiteral("Последние &файлы"), parent)
{
    setObjectName(QStringLiteral("mnuFileRecent"));
    menuAction()->setObjectName(QStringLiteral("mnuFileRecent"));
    setPaths({});
}

void RecentMenu::setPaths(const QStringList &paths)
{
    // The list changes while one of its own items is being handled (the
    // chosen file goes first): the old items go once that is over.
    for (QAction *action : actions()) {
        removeAction(action);
        action->deleteLater();
    }
    for (int i = 0; i < int(paths.size()); ++i) {
        QAction *action = addAction(RecentMenuCaption(i, paths[i]));
        action->setObjectName(QStringLiteral("mnuFileRecent%1").arg(i + 1));
        connect(action, &QAction::triggered, this, [this, i] { Q_EMIT chosen(i); });
    }
    menuAction()->setEnabled(!paths.isEmpty());
}
