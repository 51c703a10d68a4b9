#pragma once

#include "document.h"

#include <Qsci/qsciscintilla.h>

#include <QByteArrayView>
#include <QList>

class QMenu;

// The editing widget of a document window, set up so that an edit costs the
// same in a small and in a huge document (no accessibility walk over the
// whole text), with one plain selection only, a Russian context menu, and the
// keys of its window's menus left to the menus.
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

    // A plain-text editor.
    explicit SciEditor(QWidget *parent = nullptr);
    // An editor for a document of that kind: an HTML document keeps a style
    // byte beside each byte of text, for its markup's colours; a text
    // document keeps none.
    explicit SciEditor(DocumentKind kind, QWidget *parent = nullptr);

    // The widget's messages that the program sends, each as a typed call (as
    // Scintilla's own ScintillaCall has them). Positions are byte offsets into
    // the UTF-8 text. A call that can change the text has told the change
    // before it returns.

    qint64 textLength() const;
    // The whole text in place, made contiguous: the gap of the widget's
    // buffer goes to the end, moving everything after it.
    const char *characterPointer() const;
    // The bytes from start on in place; the gap moves only when they span it.
    const char *rangePointer(qint64 start, qint64 length) const;
    qint64 gapPosition() const;
    // The byte at position; 0 at the end.
    char byteAt(qint64 position) const;
    // A copy of the bytes from start to end.
    QByteArray textRange(qint64 start, qint64 end) const;
    // The bytes from `from` to `to` read in place, in one piece, or in two
    // either side of the buffer's gap when it falls between them: split at
    // the start of a character, so that only the few bytes of that one move.
    QList<QByteArrayView> textPieces(qint64 from, qint64 to) const;
    // The start of the character that holds byte position, not before floor.
    qint64 characterStart(qint64 position, qint64 floor = 0) const;
    qint64 positionAfter(qint64 position) const;
    qint64 lineFromPosition(qint64 position) const;
    // The start of the line; -1 past the last line.
    qint64 positionFromLine(qint64 line) const;

    qint64 lineCount() const;
    // The caret at the start of the line (from 0), nothing selected; a line
    // out of sight is brought to the middle of the view.
    void goToLine(qint64 line);
    // The bytes shown in the view now, from the start of its first line to
    // the end of its last.
    std::pair<qint64, qint64> visibleRange() const;
    // The matches of a search drawn over the text from `from` to `to`: those
    // drawn there before are cleared, these ranges drawn.
    void showSearchMatches(qint64 from, qint64 to, const QList<std::pair<qint64, qint64>> &matches);
    void clearSearchMatches();

    qint64 currentPosition() const;
    qint64 anchorPosition() const;
    qint64 selectionStart() const;
    qint64 selectionEnd() const;
    void setSelectionRange(qint64 anchor, qint64 caret);
    void setEmptySelection(qint64 position);
    // The caret there, with nothing selected, scrolled into view.
    void goToPosition(qint64 position);

    // Where the character at position is drawn, in viewport coordinates.
    QPoint pointFromPosition(qint64 position) const;
    // The character nearest the point of the viewport; -1 when none is near.
    qint64 positionFromPointClose(const QPoint &point) const;
    // Scrolls so that primary shows, and secondary too if it can.
    void scrollRange(qint64 secondary, qint64 primary);

    // Replaces the bytes from start to end with text, as one step of undo.
    void replaceRange(qint64 start, qint64 end, QByteArrayView text);
    void appendText(QByteArrayView text);
    void clearAll();
    // Room for the text to grow to this many bytes without moving.
    void allocate(qint64 bytes);
    bool undoCollection() const;
    void setUndoCollection(bool collect);
    void emptyUndoBuffer();
    void setSavePoint();

    // The face, size, weight, slant and underline of every style.
    void setDefaultStyle(const QFont &font);

    // Tells the insertion announced last, if it is not told yet (its bytes
    // are in the buffer by now). Every path that can insert calls this once
    // it is done, so that listeners hear of an edit before control returns to
    // the event loop; a call queued when the insertion is announced catches
    // any path missed.
    void settleEdits();

    // The context menu's items for the text at position (-1: none there):
    // first those that listeners of contextMenuOpening() add, then the
    // editing commands.
    void fillContextMenu(QMenu *menu, qint64 position);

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
    // A key of the menus was pressed here and is about to go to them.
    void menuKeyComing();
    // The context menu is being filled for the text at position (-1: none):
    // connect directly and add items for it to the menu; they come first.
    void contextMenuOpening(QMenu *menu, qint64 position);

protected:
    bool event(QEvent *event) override;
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
    // Sends a message; a change of the text it made is told before this returns.
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0);
    // A key of a menu of the editor's window.
    bool isMenuKey(const QKeyEvent *event) const;
    // A character typed with Alt held: no text, the menus' access keys.
    bool isAltCharacter(const QKeyEvent *event) const;
    void modified(int position, int type, int length);

    // The insertion announced and not yet told: QScintilla announces one
    // before its bytes are in the buffer, and without them.
    qint64 m_insertAt = -1;
    qint64 m_insertLength = 0;
    bool m_insertLoad = false;
    bool m_settleQueued = false;
};
