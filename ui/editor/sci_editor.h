#pragma once

#include "document.h"

#include <Qsci/qsciscintilla.h>

#include <QByteArrayView>
#include <QList>

class QColor;
class QAction;
class QMenu;
class QPainter;

// The editor's indicators: marks drawn over runs of text, each number one
// kind of mark. Scintilla keeps 0 to 7 for the lexers (the HTML lexer draws
// its own there), 8 (INDIC_CONTAINER) to 31 for the program, and 32 to 35
// for the input method's composition: ours start at 8, one apiece, and a
// new kind takes the next free number below 32. An indicator drawn over
// another draws on top, so the order also says what shows through what.
enum class Indicator : int {
    // The matches of a search in sight, while the find window is open.
    SearchMatch = 8,
    // An HTML tag at the caret and its partner, or a tag alone; under the text.
    PairedTag = 9,
    UnpairedTag = 10,
    // The contents of <style>, which the HTML lexer leaves as plain text.
    StyleSheet = 11,
    // A misspelt word's wavy underline, over all of the above.
    Spelling = 12,
};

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
    TextPieces textPieces(qint64 from, qint64 to) const;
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
    // The line of the text at the top of the view, and putting one there
    // (with wrapped lines, the first row of that line).
    qint64 firstDocumentLine() const;
    void setFirstDocumentLine(qint64 line);
    // The bytes shown in the view now, from the start of its first line to
    // the end of its last.
    std::pair<qint64, qint64> visibleRange() const;
    // The character at the point of the viewport, or the nearest one on its
    // line; the line past the text gives the end.
    qint64 positionFromPoint(const QPoint &point) const;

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

    // Colouring by one of Scintilla's own lexers (SCLEX_*), and the word
    // lists it is given (set: the list's number, as the lexer names them).
    void setLexerId(int lexer);
    void setKeyWords(int set, const char *words);
    // How far colouring goes while the program is idle (SC_IDLESTYLING_*).
    void setIdleStyling(int mode);
    void setStyleFore(int style, const QColor &colour);
    void setStyleBack(int style, const QColor &colour);
    // The style byte of the text at position (0 where the document keeps none).
    int styleAt(qint64 position) const;

    // How each indicator is drawn: its INDIC_* shape, colour, the opacity of
    // its fill and of its outline (0-255), and under or over the text.
    void setIndicatorStyle(Indicator indicator, int style);
    int indicatorStyle(Indicator indicator) const;
    void setIndicatorFore(Indicator indicator, const QColor &colour);
    // As the widget keeps it: red in the low byte (BGR).
    long indicatorFore(Indicator indicator) const;
    void setIndicatorAlpha(Indicator indicator, int alpha);
    void setIndicatorOutlineAlpha(Indicator indicator, int alpha);
    void setIndicatorUnder(Indicator indicator, bool under);
    // The indicator that indicatorFillRange and indicatorClearRange draw.
    void setIndicatorCurrent(Indicator indicator);
    void indicatorFillRange(qint64 start, qint64 length);
    void indicatorClearRange(qint64 start, qint64 length);
    // Whether the indicator covers the byte at position (0: not), and where
    // the run of it (or of its absence) that holds position starts and ends.
    int indicatorValueAt(Indicator indicator, qint64 position) const;
    qint64 indicatorStart(Indicator indicator, qint64 position) const;
    qint64 indicatorEnd(Indicator indicator, qint64 position) const;

    // The context menu's items for the text at position (-1: none there):
    // first those that listeners of contextMenuOpening() add, then the
    // editing commands.
    void fillContextMenu(QMenu *menu, qint64 position);

    // How the text is shown: the View menu's items, the same in every window.
    // The line numbers in a margin at the left, as wide as the largest
    // number needs: it grows and shrinks with the count of lines, measured
    // again only when that count gains or loses a digit (or the font or the
    // zoom changes).
    void setLineNumbersShown(bool shown);
    bool lineNumbersShown() const { return m_lineNumbers; }
    int lineNumberMarginWidth() const;
    // Long lines broken between words to fit the width of the window.
    void setWordWrap(bool wrap);
    bool wordWrap() const;
    // Points added to the size of every font, within kMinZoom..kMaxZoom.
    void setZoomLevel(int zoom);
    int zoomLevel() const;

    // Printing: a second editor, never shown, lays the text of a window out
    // on pages, so that the window itself never changes for it.
    // Shows and edits the document of the other editor from now on, with it.
    void shareDocumentOf(const SciEditor &other);
    // The other editor's looks, style by style up to lastStyle: face, size,
    // weight, slant, underline and colours.
    void copyStylesOf(const SciEditor &other, int lastStyle);
    // How a printed line too long for the page is broken (SC_WRAP_*), how its
    // colours go on paper (SC_PRINT_*), and points added to its font size.
    void setPrintWrapMode(int mode);
    void setPrintColourMode(int mode);
    void setPrintMagnification(int points);
    // Lays out (and with draw, paints) the text from `from` to `to` in the
    // area of the painter's device, as much of it as fits; the position
    // where the next page starts.
    qint64 formatRange(bool draw, QPainter *painter, const QRect &area, qint64 from, qint64 to);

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
    // The zoom changed, by setZoomLevel() or by the widget itself (Ctrl with
    // the mouse wheel, its own keys).
    void zoomChanged(int zoom);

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
    // Sends a message that may change something; whatever edit is held back
    // is told first, and a change of the text it made before this returns.
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0);
    // Sends a message that only reads, once every edit made so far is told:
    // a listener that reads back hears of them before it learns anything
    // that they changed.
    long query(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;
    // Tells the insertion announced last, if it is not told yet (its bytes
    // are in the buffer by now). Every path that can insert calls this once
    // it is done, and every read first, so that listeners hear of an edit
    // before control returns to the event loop and before anyone reads the
    // text it changed; a call queued when the insertion is announced catches
    // any path missed. Nothing held back (nearly always): one comparison.
    void settle() const
    {
        if (m_insertAt >= 0)
            const_cast<SciEditor *>(this)->settleEdits();
    }
    void settleEdits();
    // A key of a menu of the editor's window.
    bool isMenuKey(const QKeyEvent *event) const;
    // The action of the menus or of the window that has the key; none when
    // no key of theirs is this one.
    QAction *menuActionOf(QKeyCombination key) const;
    // The action whose key is this one without Shift, for a key of a sign
    // (not a letter or a digit) pressed with Shift; none otherwise.
    QAction *shiftlessMenuAction(const QKeyEvent *event) const;
    // A character typed with Alt held: no text, the menus' access keys.
    bool isAltCharacter(const QKeyEvent *event) const;
    void modified(int position, int type, int length);
    // The line-number margin's width for the lines there are now; measured
    // only when their count's digits differ from those it was measured for.
    void fitLineNumbers(bool remeasure);

    // The insertion announced and not yet told: QScintilla announces one
    // before its bytes are in the buffer, and without them.
    qint64 m_insertAt = -1;
    qint64 m_insertLength = 0;
    bool m_insertLoad = false;
    bool m_settleQueued = false;
    bool m_lineNumbers = false;
    int m_lineNumberDigits = 0;
};
