#pragma once

#include <Qsci/qsciscintilla.h>

#include <QByteArrayView>

// The editing widget of a document window, set up so that an edit costs the
// same in a small and in a huge document (no accessibility walk over the
// whole text), with one plain selection only, a Russian context menu, and the
// menus' keys left to the menus.
//
// It is the one reader of the widget's change notifications: whoever needs to
// follow the text (the journal of unsaved edits, the document window's
// Modified, a screen reader's index) listens to edited(), never to the widget.
class SciEditor : public QsciScintilla {
    Q_OBJECT

public:
    // The change notifications asked of the widget, and only these: those
    // sent before an insertion or a deletion. With SC_MOD_INSERTTEXT or
    // SC_MOD_DELETETEXT in the mask (or any SC_PERFORMED_* bit, which lets
    // those through as well) QScintilla runs its own accessibility hook on
    // each of them, whatever accessible object is installed: it counts
    // characters from the start of the document, 320 ms an edit in the
    // middle of 100 MB.
    static constexpr long kChangeEvents = SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE;

    explicit SciEditor(QWidget *parent = nullptr);

    // Sends a message to the widget; an insertion it made is told before this returns.
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0);

    // Tells the insertion announced last, if it is not told yet (its bytes
    // are in the buffer by now). Every path that can insert calls this once
    // it is done, so that listeners hear of an edit before control returns to
    // the event loop; a call queued when the insertion is announced catches
    // any path missed.
    void settleEdits();

public Q_SLOTS:
    // Each told of its edits as soon as they are made (the context menu's
    // actions among their callers).
    void undo() override;
    void redo() override;
    void cut() override;
    void paste() override;
    void clear() override;
    void removeSelectedText() override;

Q_SIGNALS:
    // One change of the text, told once, in the order the changes are made;
    // connect directly, as the bytes are only valid during the call. A
    // deletion (removed > 0, nothing inserted) is told before it is made,
    // while its bytes are still in the buffer; an insertion (removed 0) once
    // its bytes are in place, read there. load: made while the widget keeps
    // no undo history (a file being loaded, a journal being replayed), not by
    // the user.
    void edited(qint64 position, qint64 removed, QByteArrayView inserted, bool load);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Files dragged in are the main window's to open, not text to insert.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void modified(int position, int type, int length);

    // The insertion announced and not yet told: QScintilla announces one
    // before its bytes are in the buffer, and without them.
    qint64 m_insertAt = -1;
    qint64 m_insertLength = 0;
    bool m_insertLoad = false;
    bool m_settleQueued = false;
};
