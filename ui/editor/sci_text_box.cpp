#include "sci_text_box.h"

#include "sci_editor.h"
#include "settings.h"
#include "shown_font.h"

#include <QColor>

SciTextBox::SciTextBox(SciEditor &editor) : m_editor(editor)
{
    // The editor's one feed of changes, as they are made; the text box's own
    // loads and replays are nothing to tell.
    m_edits = QObject::connect(&m_editor, &SciEditor::edited, &m_editor,
                               [this](qint64 position, qint64 removed, QByteArrayView inserted, bool) {
                                   if (!m_loading && m_hook)
                                       m_hook(position, removed, inserted);
                               });
}

SciTextBox::~SciTextBox()
{
    QObject::disconnect(m_edits);
}

QByteArrayView SciTextBox::textView() const
{
    const qint64 length = m_editor.textLength();
    if (length == 0)
        return {};
    return QByteArrayView(m_editor.characterPointer(), length);
}

TextPieces SciTextBox::textPieces() const
{
    // The widget keeps its text in two parts around a gap where the last
    // edit was; the whole-text pointer closes the gap by moving everything
    // after it. Either side of the gap, read in place, moves nothing.
    return m_editor.textPieces(0, m_editor.textLength());
}

void SciTextBox::setText(QByteArrayView utf8)
{
    beginLoad(utf8.size());
    appendLoaded(utf8);
    endLoad();
}

void SciTextBox::clearText()
{
    UndoStep step(*this);
    m_editor.clearAll();
}

QByteArray SciTextBox::selectedText() const
{
    const qint64 start = m_editor.selectionStart();
    const qint64 end = m_editor.selectionEnd();
    if (end <= start)
        return {};
    // The range alone: the whole-text pointer would move the gap of the
    // widget's buffer to the end, copying half the document after an edit.
    return QByteArray(m_editor.rangePointer(start, end - start), end - start);
}

void SciTextBox::replaceSelection(QByteArrayView utf8)
{
    const QByteArray text = NormaliseLineEnds(utf8);
    // A command's replacement is undone in one step, never merged with the
    // typing before or after it.
    UndoStep step(*this);
    // The very range that selectedText reads.
    const qint64 start = m_editor.selectionStart();
    m_editor.replaceRange(start, m_editor.selectionEnd(), text);
    m_editor.goToPosition(start + text.size());
}

TextPieces SciTextBox::textPieces(qint64 from, qint64 to) const
{
    if (to <= from)
        return {};
    return m_editor.textPieces(from, to);
}

QByteArrayView SciTextBox::textRange(qint64 from, qint64 to) const
{
    if (to <= from)
        return {};
    return QByteArrayView(m_editor.rangePointer(from, to - from), to - from);
}

qint64 SciTextBox::selectionStart() const
{
    return m_editor.selectionStart();
}

qint64 SciTextBox::selectionEnd() const
{
    return m_editor.selectionEnd();
}

void SciTextBox::select(qint64 start, qint64 end, bool caretAtStart)
{
    const qint64 anchor = caretAtStart ? end : start;
    const qint64 caret = caretAtStart ? start : end;
    m_editor.setSelectionRange(anchor, caret);
    m_editor.scrollRange(anchor, caret);
}

void SciTextBox::replaceRange(qint64 start, qint64 end, QByteArrayView utf8)
{
    // A block of replaced text is mostly the document's own, CR LF already:
    // it goes in as it is, without a copy.
    if (HasLoneLineBreak(utf8))
        m_editor.replaceRange(start, end, NormaliseLineEnds(utf8));
    else
        m_editor.replaceRange(start, end, utf8);
}

void SciTextBox::beginUndoStep()
{
    m_editor.beginUndoAction();
}

void SciTextBox::endUndoStep()
{
    m_editor.endUndoAction();
}

bool SciTextBox::canUndo() const
{
    return m_editor.isUndoAvailable();
}

bool SciTextBox::canRedo() const
{
    return m_editor.isRedoAvailable();
}

void SciTextBox::undo()
{
    m_editor.undo();
}

void SciTextBox::redo()
{
    m_editor.redo();
}

qint64 SciTextBox::lineCount() const
{
    return m_editor.lineCount();
}

void SciTextBox::goToLine(qint64 line)
{
    m_editor.goToLine(line);
}

qsizetype SciTextBox::textSize() const
{
    return m_editor.textLength();
}

void SciTextBox::setEditHook(EditHook hook)
{
    // The editor has told every edit by the time its calls return: what was
    // made before belongs to the hook that was set then.
    m_hook = std::move(hook);
}

bool SciTextBox::replayEdit(qint64 position, qint64 removed, QByteArrayView inserted)
{
    // Read before the replay is kept from the hook: a user's edit not yet
    // told is told first, and is the hook's.
    const qint64 length = m_editor.textLength();
    if (!EditFits(length, position, removed))
        return false;
    m_loading = true;
    const bool collecting = m_editor.undoCollection();
    m_editor.setUndoCollection(false);
    m_editor.replaceRange(position, position + removed, inserted);
    m_editor.emptyUndoBuffer();
    m_editor.setUndoCollection(collecting);
    m_loading = false;
    return true;
}

void SciTextBox::beginLoad(qsizetype expectedBytes)
{
    // Before the load is kept from the hook: a user's edit not yet told is
    // told by the editor's first call, and is the hook's.
    m_editor.setUndoCollection(false);
    m_loading = true;
    // A long load lets the window draw its progress: not the half-read text,
    // which would be laid out again at every piece.
    m_editor.setUpdatesEnabled(false);
    m_editor.clearAll();
    m_editor.allocate(expectedBytes + expectedBytes / 16 + 1024);
}

void SciTextBox::appendLoaded(QByteArrayView utf8)
{
    if (!utf8.isEmpty())
        m_editor.appendText(utf8);
}

void SciTextBox::endLoad()
{
    m_editor.emptyUndoBuffer();
    m_editor.setSavePoint();
    m_editor.setUndoCollection(true);
    m_editor.goToPosition(0);
    m_editor.setUpdatesEnabled(true);
    m_loading = false;
}

void SciTextBox::applyFont(const DisplayFont &shown)
{
    const QFont font = ToQFont(shown);
    m_editor.setFont(font);
    m_editor.setDefaultStyle(font);
    // after the default style is spread to all, which resets the colours
    const QColor fore = QColor::fromRgb(shown.foreground);
    const QColor back = QColor::fromRgb(shown.background);
    m_editor.setColor(fore);
    m_editor.setPaper(back);
    m_editor.setCaretForegroundColor(fore);
}
