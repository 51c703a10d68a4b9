#include "sci_text_box.h"

#include "sci_editor.h"
#include "settings.h"

#include <QColor>
#include <QFont>

using Sci = QsciScintillaBase;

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

long SciTextBox::send(unsigned int message, unsigned long wParam, long lParam) const
{
    return m_editor.send(message, wParam, lParam);
}

QByteArrayView SciTextBox::textView() const
{
    const long length = send(Sci::SCI_GETLENGTH);
    if (length == 0)
        return {};
    const auto *data = reinterpret_cast<const char *>(send(Sci::SCI_GETCHARACTERPOINTER));
    return QByteArrayView(data, length);
}

QList<QByteArrayView> SciTextBox::textPieces() const
{
    // The widget keeps its text in two parts around a gap where the last
    // edit was; the whole-text pointer closes the gap by moving everything
    // after it. Either side of the gap, read in place, moves nothing.
    const long length = send(Sci::SCI_GETLENGTH);
    long split = send(Sci::SCI_GETGAPPOSITION);
    // At a character: back over continuation bytes (only the few bytes of one
    // character then move).
    while (split > 0 && split < length && (send(Sci::SCI_GETCHARAT, static_cast<unsigned long>(split)) & 0xC0) == 0x80)
        --split;
    if (split <= 0 || split >= length)
        return {textView()};
    const auto *before = reinterpret_cast<const char *>(send(Sci::SCI_GETRANGEPOINTER, 0, split));
    const QByteArrayView first(before, split);
    const auto *after = reinterpret_cast<const char *>(
        send(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(split), length - split));
    return {first, QByteArrayView(after, length - split)};
}

void SciTextBox::setText(QByteArrayView utf8)
{
    beginLoad(utf8.size());
    appendLoaded(utf8);
    endLoad();
}

void SciTextBox::clearText()
{
    send(Sci::SCI_CLEARALL);
}

QByteArray SciTextBox::selectedText() const
{
    const long start = send(Sci::SCI_GETSELECTIONSTART);
    const long end = send(Sci::SCI_GETSELECTIONEND);
    if (end <= start)
        return {};
    // The range alone: the whole-text pointer would move the gap of the
    // widget's buffer to the end, copying half the document after an edit.
    const auto *data = reinterpret_cast<const char *>(send(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    return QByteArray(data, end - start);
}

void SciTextBox::replaceSelection(QByteArrayView utf8)
{
    const QByteArray text = NormaliseLineEnds(utf8);
    // The very range that selectedText reads.
    const long start = send(Sci::SCI_GETSELECTIONSTART);
    send(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(start), send(Sci::SCI_GETSELECTIONEND));
    send(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(text.size()), reinterpret_cast<long>(text.constData()));
    send(Sci::SCI_GOTOPOS, static_cast<unsigned long>(start + text.size()));
}

qsizetype SciTextBox::textSize() const
{
    return send(Sci::SCI_GETLENGTH);
}

void SciTextBox::setEditHook(EditHook hook)
{
    // An insertion not yet told belongs to the hook that was set when it was made.
    m_editor.settleEdits();
    m_hook = std::move(hook);
}

bool SciTextBox::replayEdit(qint64 position, qint64 removed, QByteArrayView inserted)
{
    const long length = send(Sci::SCI_GETLENGTH);
    if (position > length || removed > length - position)
        return false;
    // A user's edit not yet told is the hook's, the replay is not.
    m_editor.settleEdits();
    m_loading = true;
    const long collecting = send(Sci::SCI_GETUNDOCOLLECTION);
    send(Sci::SCI_SETUNDOCOLLECTION, 0);
    send(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(position), long(position + removed));
    send(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(inserted.size()), reinterpret_cast<long>(inserted.data()));
    send(Sci::SCI_EMPTYUNDOBUFFER);
    send(Sci::SCI_SETUNDOCOLLECTION, static_cast<unsigned long>(collecting));
    m_loading = false;
    return true;
}

void SciTextBox::beginLoad(qsizetype expectedBytes)
{
    m_editor.settleEdits();
    m_loading = true;
    send(Sci::SCI_SETUNDOCOLLECTION, 0);
    send(Sci::SCI_CLEARALL);
    send(Sci::SCI_ALLOCATE, static_cast<unsigned long>(expectedBytes + expectedBytes / 16 + 1024));
}

void SciTextBox::appendLoaded(QByteArrayView utf8)
{
    if (!utf8.isEmpty())
        send(Sci::SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), reinterpret_cast<long>(utf8.data()));
}

void SciTextBox::endLoad()
{
    send(Sci::SCI_EMPTYUNDOBUFFER);
    send(Sci::SCI_SETSAVEPOINT);
    send(Sci::SCI_SETUNDOCOLLECTION, 1);
    send(Sci::SCI_GOTOPOS, 0);
    m_loading = false;
}

void SciTextBox::applyFont(const DisplayFont &shown)
{
    QFont font(shown.family);
    font.setPointSizeF(shown.pointSize);
    font.setBold(shown.bold);
    font.setItalic(shown.italic);
    font.setUnderline(shown.underline);
    m_editor.setFont(font);
    send(Sci::SCI_STYLESETFONT, Sci::STYLE_DEFAULT, reinterpret_cast<long>(font.family().toUtf8().constData()));
    send(Sci::SCI_STYLESETSIZEFRACTIONAL, Sci::STYLE_DEFAULT, long(shown.pointSize * 100));
    send(Sci::SCI_STYLESETBOLD, Sci::STYLE_DEFAULT, shown.bold);
    send(Sci::SCI_STYLESETITALIC, Sci::STYLE_DEFAULT, shown.italic);
    send(Sci::SCI_STYLESETUNDERLINE, Sci::STYLE_DEFAULT, shown.underline);
    send(Sci::SCI_STYLECLEARALL);
    // after STYLECLEARALL, which resets the colours
    const QColor fore = QColor::fromRgb(shown.foreground);
    const QColor back = QColor::fromRgb(shown.background);
    m_editor.setColor(fore);
    m_editor.setPaper(back);
    m_editor.setCaretForegroundColor(fore);
}
