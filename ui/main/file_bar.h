#pragma once

#include "document.h"

#include <QWidget>

class QLabel;
class QPushButton;

// The bar above a document window's text that tells of another program's
// change to its file, with the user's answers: read the file again (not
// offered for a file that is gone) or keep the window's text. Neither it
// nor its buttons take the focus: it comes from the watch, while the user
// may be typing.
class FileBarWidget : public QWidget {
    Q_OBJECT

public:
    explicit FileBarWidget(QWidget *parent = nullptr);

    // Shown for Changed and Gone, hidden for None.
    void showBar(FileBar bar);
    FileBar bar() const { return m_bar; }

Q_SIGNALS:
    void reloadChosen();
    void keepChosen();

private:
    FileBar m_bar = FileBar::None;
    QLabel *m_text;
    QPushButton *m_reload;
    QPushButton *m_keep;
};
