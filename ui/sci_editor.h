#pragma once

#include <Qsci/qsciscintilla.h>

// The editing widget of a document window, set up so that an edit costs the
// same in a small and in a huge document (no per-edit notification, no
// accessibility walk over the whole text), with one plain selection only, a
// Russian context menu, and the menus' keys left to the menus.
class SciEditor : public QsciScintilla {
    Q_OBJECT

public:
    explicit SciEditor(QWidget *parent = nullptr);

    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;

Q_SIGNALS:
    // A key press delivered a character (typing, Enter, Tab, Backspace).
    void typed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Files dragged in are the main window's to open, not text to insert.
    void dragEnterEvent(QDragEnterEvent *event) override;
};
