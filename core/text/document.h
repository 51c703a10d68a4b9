#pragma once

#include "encoding.h"
#include "text_pieces.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>
#include <QString>

struct EditorFont;

enum class DocumentKind { Text, Html };

// The text of a document window: UTF-8 with CR LF line breaks, held by the
// editing widget itself (no second copy lives anywhere else).
class TextBox {
public:
    virtual ~TextBox() = default;

    // The whole text in place; valid until the next change of the text.
    virtual QByteArrayView textView() const = 0;
    QByteArray text() const { return textView().toByteArray(); }
    // The same text in pieces that follow one another, each starting at a
    // character; for reading it through without gathering it in one place.
    virtual TextPieces textPieces() const { return textView(); }
    // The text's size in bytes, without reading it.
    virtual qsizetype textSize() const { return textView().size(); }
    virtual void setText(QByteArrayView utf8) = 0;
    // Removes the whole text as an ordinary edit, which undo brings back.
    virtual void clearText() = 0;

    // Empty when nothing is selected.
    virtual QByteArray selectedText() const = 0;
    // Replaces the selection, or inserts at the caret when nothing is
    // selected. Lone CR or LF in the inserted text become CR LF.
    virtual void replaceSelection(QByteArrayView utf8) = 0;

    // Loading a file: the text is cleared, then filled piece by piece,
    // without keeping any of it in the undo history.
    virtual void beginLoad(qsizetype expectedBytes) = 0;
    virtual void appendLoaded(QByteArrayView utf8) = 0;
    virtual void endLoad() = 0;

    // Told of every edit of the text, in order, before control goes back
    // to the event loop (position and removed length in bytes, inserted
    // text as UTF-8), whether typed, a command's, an undo or a redo; never
    // of a load. Empty to stop.
    using EditHook = std::function<void(qint64 position, qint64 removed, QByteArrayView inserted)>;
    virtual void setEditHook(EditHook hook) = 0;
    // An edit made as a load is: no hook, no undo history. False, and the text
    // untouched, when it does not fit the text.
    virtual bool replayEdit(qint64 position, qint64 removed, QByteArrayView inserted) = 0;

    // The bytes from `from` to `to` in place, in one piece or two that follow
    // one another, each starting at a character; nothing is copied.
    virtual TextPieces textPieces(qint64 from, qint64 to) const { return textView().sliced(from, to - from); }
    // The same bytes as one piece, in place (the editor may move its buffer's
    // gap out of the way to give them).
    virtual QByteArrayView textRange(qint64 from, qint64 to) const { return textView().sliced(from, to - from); }

    // The selection as byte offsets, start <= end; both at the caret when
    // nothing is selected.
    virtual qint64 selectionStart() const = 0;
    virtual qint64 selectionEnd() const = 0;
    // Selects the bytes from start to end, the caret at end (at start with
    // caretAtStart), and scrolls them into view.
    virtual void select(qint64 start, qint64 end, bool caretAtStart = false) = 0;
    // Replaces the bytes from start to end as an ordinary edit, told to the
    // hook; lone CR or LF in the text become CR LF.
    virtual void replaceRange(qint64 start, qint64 end, QByteArrayView utf8) = 0;

    // Every edit between the two is one step of undo; they nest.
    virtual void beginUndoStep() = 0;
    virtual void endUndoStep() = 0;
    virtual bool canUndo() const = 0;
    virtual bool canRedo() const = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;

    // Lines as a reader counts them: one more than the line breaks.
    virtual qint64 lineCount() const = 0;
    // The caret at the start of the line (from 0), nothing selected, the line
    // scrolled into view.
    virtual void goToLine(qint64 line) = 0;
};

// The edits made while it lives are one step of undo.
class UndoStep {
public:
    explicit UndoStep(TextBox &box) : m_box(box) { m_box.beginUndoStep(); }
    ~UndoStep() { m_box.endUndoStep(); }
    UndoStep(const UndoStep &) = delete;
    UndoStep &operator=(const UndoStep &) = delete;

private:
    TextBox &m_box;
};

// Where the user was in a window's text: the selection's two ends, the
// caret last (byte offsets, equal when nothing is selected), and the first
// line of the text in sight (from 0).
struct ViewPlace {
    qint64 anchor = 0;
    qint64 caret = 0;
    qint64 firstLine = 0;
    bool operator==(const ViewPlace &) const = default;
};

// The bar above a window's text about its file, changed or gone since the
// window last read or saved it; None takes it away.
enum class FileBar { None, Changed, Gone };

// One open document.
class DocumentWindow {
public:
    virtual ~DocumentWindow() = default;

    virtual DocumentKind kind() const = 0;
    virtual QString caption() const = 0;
    virtual void setCaption(const QString &caption) = 0;
    // Set by any change to the text (never by creating or loading it), and
    // never cleared: a saved window is still asked about when it closes.
    virtual bool modified() const = 0;
    // Counts the window as changed (a recovered document).
    virtual void markModified() = 0;
    virtual TextBox &textBox() = 0;
    virtual void applyFont(const EditorFont &font) = 0;
    // Shows the encoding and the line ends its file is read in and saved in;
    // the document keeps them.
    virtual void showFormat(const TextFormat &format) = 0;
    // A standing note above the text about its file (not text, bytes that
    // are no UTF-8), which takes no focus; an empty one takes it away.
    virtual void setNotice(const QString &text) = 0;
    // A read-only text takes no edit from the user, nor from a command.
    virtual void setReadOnly(bool readOnly) = 0;
    virtual ViewPlace place() const = 0;
    // Puts the selection back, each end moved into the text and to the start
    // of its character, and that line at the top of the view (or as near as
    // the text allows).
    virtual void setPlace(const ViewPlace &place) = 0;

    // The bar that tells of another program's change to the file above the
    // text, with its answers (read the file again, keep this text) that go
    // back to the logic; it takes no focus.
    virtual void showFileBar(FileBar bar) = 0;
};

// An edit of position and removed length (bytes) that a text of that size
// can take: one rule for every text box that replays a journal.
constexpr bool EditFits(qint64 textSize, qint64 position, qint64 removed)
{
    return position >= 0 && removed >= 0 && position <= textSize && removed <= textSize - position;
}

// Lone CR and lone LF become CR LF; CR LF stays.
QByteArray NormaliseLineEnds(QByteArrayView utf8);
// Whether the text holds a CR or an LF that is not part of a CR LF.
bool HasLoneLineBreak(QByteArrayView utf8);

// The first four characters of the untitled captions of a kind of window.
QString UntitledPrefix(DocumentKind kind);
// A caption that begins with the untitled prefix of either kind: a
// document without a file yet.
bool IsUntitledCaption(const QString &caption);
// A caption that begins with the untitled prefix of that kind.
bool IsUntitledCaption(const QString &caption, DocumentKind kind);

inline const QString kTextCaptionPrefix = QStringLiteral("Текстовой документ ");
inline const QString kHtmlCaptionPrefix = QStringLiteral("HTML документ ");

// The starting text of a new HTML window.
QByteArray HtmlTemplate();
