#pragma once

#include <QMenu>
#include <QStringList>

// File > Последние файлы: an item for each recent file, latest first, its
// path after "&1 " to "&9 " (the tenth has no key); disabled while empty.
class RecentMenu : public QMenu {
    Q_OBJECT

public:
    explicit RecentMenu(QWidget *parent = nullptr);
    void setPaths(const QStringList &paths);

Q_SIGNALS:
    // The item of the entry at index (from 0) was chosen.
    void chosen(int index);
};
