#include "sci_accessible.h"

#include "document.h"
#include "sci_editor.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QList>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <cstring>
#include <utility>

using Sci = QsciScintillaBase;

namespace {

// The index counts UTF-16 units per block of about this many bytes: a
// question costs a walk over the blocks and over the bytes of one block.
constexpr qint64 kBlockBytes = 64 * 1024;
// Changes whose text adds up to more than this before the screen reader hears
// of them, and every change made while the editor keeps no undo (loading a
// file), are announced together as one "text changed" that carries no text.
constexpr qint64 kEventBytes = 64 * 1024;
// A line longer than this is answered in pieces of this size (a whole
// document on one line would otherwise be copied for every caret move).
constexpr long kLinePieceBytes = 256 * 1024;
// Words and sentences are looked for in this much text either side of the
// offset (whole lines of it), not in the whole document.
constexpr long kContextBytes = 2 * 1024;

SciAccessible::EventSink g_sink = &QAccessible::updateAccessibility;

void sendEvent(QAccessibleEvent *event)
{
    g_sink(event);
}

// --- UTF-8 as UTF-16 units -------------------------------------------------

// Units of one byte: one for each byte that starts a character, two for one
// that starts a character outside the BMP (F0 and up), none for the
// continuation bytes. Summed over bytes, it adds up over any split of a run,
// so a block may end inside a character.
int unitsOfByte(uchar byte)
{
    return int((byte & 0xC0) != 0x80) + int(byte >= 0xF0);
}

qint64 utf16Units(const char *bytes, qint64 size)
{
    constexpr quint64 kHigh = 0x8080808080808080ull;
    constexpr quint64 kOnes = 0x0101010101010101ull;
    qint64 units = 0;
    qint64 i = 0;
    // Eight bytes at a time: bit 7 of each byte says whether it is a
    // continuation byte (10xxxxxx) or a four-byte lead (1111xxxx).
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, sizeof word);
        const quint64 continuation = word & ~(word << 1) & kHigh;
        const quint64 fourByteLead = word & (word << 1) & (word << 2) & (word << 3) & kHigh;
        units += 8 - qint64(((continuation >> 7) * kOnes) >> 56) + qint64(((fourByteLead >> 7) * kOnes) >> 56);
    }
    for (; i < size; ++i)
        units += unitsOfByte(uchar(bytes[i]));
    return units;
}

// Decodes so that every byte gives the units unitsOfByte says, whatever the
// bytes: a malformed character becomes one replacement character (two for a
// four-byte lead), stray continuation bytes nothing.
QString decodeLeniently(const char *bytes, qint64 size)
{
    QString out;
    out.reserve(size);
    qint64 i = 0;
    while (i < size) {
        const uchar lead = uchar(bytes[i]);
        if (lead < 0x80) {
            out += QChar(char16_t(lead));
            ++i;
            continue;
        }
        if ((lead & 0xC0) == 0x80) {
            ++i;
            continue;
        }
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        char32_t code = lead & (0x7Fu >> length);
        int taken = 1;
        while (taken < length && i + taken < size && (uchar(bytes[i + taken]) & 0xC0) == 0x80) {
            code = (code << 6) | (uchar(bytes[i + taken]) & 0x3Fu);
            ++taken;
        }
        i += taken;
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        const bool whole = taken == length && lead <= 0xF4 && code >= kSmallest[length] && code <= 0x10FFFF
            && !(code >= 0xD800 && code <= 0xDFFF);
        if (length == 4) {
            if (whole) {
                out += QChar(QChar::highSurrogate(code));
                out += QChar(QChar::lowSurrogate(code));
            } else {
                out += QChar(QChar::ReplacementCharacter);
                out += QChar(QChar::ReplacementCharacter);
            }
        } else {
            out += whole ? QChar(char16_t(code)) : QChar(QChar::ReplacementCharacter);
        }
    }
    return out;
}

QString decodeUtf8(const char *bytes, qint64 size)
{
    QString text = QString::fromUtf8(bytes, size);
    // Well-formed text (the editor's always is) decodes the same either way.
    if (text.size() == utf16Units(bytes, size))
        return text;
    return decodeLeniently(bytes, size);
}

// --- Activity --------------------------------------------------------------

// Whether accessibility is on, and the trackers to tell when that changes.
// Qt's isActive() answers only with a platform bridge; QAccessible::setActive
// (which the bridge calls too) reaches the observers in every case.
class Activity : public QAccessible::ActivationObserver {
public:
    bool active = false;
    QList<SciTextTracker *> trackers;

    void accessibilityActiveChanged(bool on) override
    {
        active = on;
        for (SciTextTracker *tracker : std::as_const(trackers))
            tracker->setActive(on);
    }
};

// Watching from the start, so that no change of state goes unseen; never
// destroyed, as Qt keeps the pointer in its list until exit.
Activity *const g_activity = [] {
    auto *created = new Activity;
    QAccessible::installActivationObserver(created);
    return created;
}();

// Qt's list of observers lives and dies with the application object, and the
// program makes one before its QApplication: each new editor installs the
// observer again (Qt ignores a second installation).
Activity &activity()
{
    QAccessible::installActivationObserver(g_activity);
    return *g_activity;
}

// --- The accessible object -------------------------------------------------

// Qt's own rules for characters, words and sentences, applied to a few lines
// instead of the whole text.
class TextWindow : public QAccessibleTextInterface {
public:
    explicit TextWindow(QString text) : m_text(std::move(text)) {}

    QString text(int startOffset, int endOffset) const override { return m_text.mid(startOffset, endOffset - startOffset); }
    int characterCount() const override { return int(m_text.size()); }

    // Never asked of a window.
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = -1;
        return {};
    }

private:
    QString m_text;
};

class AccessibleEditor : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface {
public:
    explicit AccessibleEditor(SciEditor *editor) : QAccessibleWidget(editor, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.multiLine = true;
        state.selectableText = true;
        if (editor()->isReadOnly())
            state.readOnly = true;
        else
            state.editable = true;
        return state;
    }

    // Named after its document window unless it has a name of its own.
    QString text(QAccessible::Text type) const override
    {
        QString text = QAccessibleWidget::text(type);
        if (type == QAccessible::Name && text.isEmpty() && widget()->parentWidget())
            text = widget()->parentWidget()->accessibleName();
        return text;
    }

    // QAccessibleTextInterface

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        const long start = send(Sci::SCI_GETSELECTIONSTART);
        const long end = send(Sci::SCI_GETSELECTIONEND);
        if (selectionIndex != 0 || start == end)
            return;
        *startOffset = tracker()->offsetAt(start);
        *endOffset = tracker()->offsetAt(end);
    }

    int selectionCount() const override
    {
        return send(Sci::SCI_GETSELECTIONSTART) != send(Sci::SCI_GETSELECTIONEND) ? 1 : 0;
    }

    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }

    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            send(Sci::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(send(Sci::SCI_GETCURRENTPOS)));
    }

    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        const long anchor = position(startOffset);
        const long caret = position(endOffset);
        send(Sci::SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
        tracker()->scheduleFlush();
    }

    int cursorPosition() const override { return tracker()->offsetAt(send(Sci::SCI_GETCURRENTPOS)); }

    void setCursorPosition(int offset) override
    {
        send(Sci::SCI_GOTOPOS, static_cast<unsigned long>(position(offset)));
        tracker()->scheduleFlush();
    }

    QString text(int startOffset, int endOffset) const override
    {
        SciTextTracker *t = tracker();
        const int count = t->characterCount();
        if (endOffset < 0 || endOffset > count)
            endOffset = count;
        startOffset = std::clamp(startOffset, 0, count);
        if (startOffset >= endOffset)
            return {};
        bool startInPair = false;
        bool endInPair = false;
        const long start = t->positionAt(startOffset, &startInPair);
        long end = t->positionAt(endOffset, &endInPair);
        if (endInPair)
            end = send(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(end));
        QString text = t->textOf(start, end);
        // Half a surrogate pair at either end, as QString::mid would give it.
        if (endInPair)
            text.chop(1);
        if (startInPair)
            text.remove(0, 1);
        return text;
    }

    int characterCount() const override { return tracker()->characterCount(); }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                             int *endOffset) const override
    {
        return boundaryText(-1, offset, type, startOffset, endOffset);
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                         int *endOffset) const override
    {
        return boundaryText(0, offset, type, startOffset, endOffset);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                            int *endOffset) const override
    {
        return boundaryText(1, offset, type, startOffset, endOffset);
    }

    QRect characterRect(int offset) const override
    {
        const long at = position(offset);
        const int x = int(send(Sci::SCI_POINTXFROMPOSITION, 0, at));
        const int y = int(send(Sci::SCI_POINTYFROMPOSITION, 0, at));
        const long line = send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(at));
        const long next = send(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(at));
        int width = QFontMetrics(editor()->font()).averageCharWidth();
        if (next > at && send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(next)) == line)
            width = int(send(Sci::SCI_POINTXFROMPOSITION, 0, next)) - x;
        const int height = int(send(Sci::SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
        QRect rect(x, y, std::max(width, 1), height);
        rect.moveTopLeft(editor()->viewport()->mapToGlobal(rect.topLeft()));
        return rect;
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = editor()->viewport()->mapFromGlobal(point);
        const long at = send(Sci::SCI_CHARPOSITIONFROMPOINTCLOSE, static_cast<unsigned long>(local.x()), local.y());
        return at < 0 ? -1 : tracker()->offsetAt(at);
    }

    void scrollToSubstring(int startIndex, int endIndex) override
    {
        send(Sci::SCI_SCROLLRANGE, static_cast<unsigned long>(position(endIndex)), position(startIndex));
    }

    // One style for the whole text: no attributes, over all of it.
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        const int count = characterCount();
        if (offset < 0 || offset > count) {
            *startOffset = *endOffset = -1;
            return {};
        }
        *startOffset = 0;
        *endOffset = count;
        return {};
    }

    // QAccessibleEditableTextInterface

    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }

    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }

    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        if (editor()->isReadOnly())
            return;
        if (endOffset < startOffset)
            std::swap(startOffset, endOffset);
        const long start = position(startOffset);
        bool endInPair = false;
        long end = tracker()->positionAt(std::max(endOffset, 0), &endInPair);
        if (endInPair)
            end = send(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(end));
        // The editor keeps CR LF, whatever line ends the screen reader sends.
        const QByteArray utf8 = NormaliseLineEnds(text.toUtf8());
        // Through the editor's own send, which tells the edit to whoever
        // follows the text (the document window and its journal among them).
        SciEditor *e = editor();
        e->send(Sci::SCI_BEGINUNDOACTION);
        e->send(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(start), end);
        e->send(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(utf8.size()), reinterpret_cast<long>(utf8.constData()));
        e->send(Sci::SCI_ENDUNDOACTION);
        tracker()->scheduleFlush();
    }

private:
    SciEditor *editor() const { return static_cast<SciEditor *>(widget()); }
    SciTextTracker *tracker() const { return SciTextTracker::of(widget()); }

    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const
    {
        return editor()->SendScintilla(message, wParam, lParam);
    }

    // The byte position of an offset, clamped to the text; an offset between
    // the halves of a surrogate pair goes to the start of the pair.
    long position(int offset) const { return tracker()->positionAt(std::max(offset, 0)); }

    // The start of the character that holds byte position `at`, not before `floor`.
    long characterStart(long at, long floor) const
    {
        while (at > floor && (send(Sci::SCI_GETCHARAT, static_cast<unsigned long>(at)) & 0xC0) == 0x80)
            --at;
        return at;
    }

    // The line that holds byte position `at`, with its line end, or the piece
    // of it about `at` when the line is longer than kLinePieceBytes.
    std::pair<long, long> lineSpan(long at) const
    {
        const long line = send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(at));
        const long start = send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        long end = send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + 1));
        if (end < start)
            end = send(Sci::SCI_GETLENGTH);
        if (end - start <= kLinePieceBytes)
            return {start, end};
        const auto pieceStart = [&](long piece) {
            const long nominal = start + piece * kLinePieceBytes;
            return nominal >= end ? end : characterStart(nominal, start);
        };
        long piece = (at - start) / kLinePieceBytes;
        if (at >= pieceStart(piece + 1))
            ++piece;
        return {pieceStart(piece), pieceStart(piece + 1)};
    }

    // which: -1 the item before the offset's, 0 the offset's, 1 the one after.
    QString boundaryText(int which, int offset, QAccessible::TextBoundaryType type, int *startOffset,
                         int *endOffset) const
    {
        *startOffset = *endOffset = -1;
        SciTextTracker *t = tracker();
        const int count = t->characterCount();
        if (offset < 0 || offset > count)
            return {};
        if (type == QAccessible::NoBoundary) {
            *startOffset = 0;
            *endOffset = count;
            return text(0, count);
        }
        const long length = send(Sci::SCI_GETLENGTH);
        const long at = t->positionAt(offset);
        auto [start, end] = lineSpan(at);
        if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary) {
            // Nothing before the first line or after the last, as Qt answers.
            if (which < 0) {
                if (start == 0)
                    return {};
                std::tie(start, end) = lineSpan(start - 1);
            } else if (which > 0) {
                if (end >= length)
                    return {};
                std::tie(start, end) = lineSpan(end);
            }
            const QString line = t->textOf(start, end);
            *startOffset = t->offsetAt(start);
            *endOffset = *startOffset + int(line.size());
            return line;
        }
        // Characters, words and sentences by Qt's own rules, on the offset's
        // line and whole lines either side of it, some kContextBytes each way.
        long from = start;
        while (from > 0 && at - from < kContextBytes)
            from = lineSpan(from - 1).first;
        long to = end;
        while (to < length && to - at < kContextBytes)
            to = lineSpan(to).second;
        const int base = t->offsetAt(from);
        const QString context = t->textOf(from, to);
        const TextWindow window(context);
        int local = offset - base;
        // Qt's rules never return for the word or sentence at the very end of
        // a text (Qt 6.4): there the last one is answered.
        if (which == 0 && type != QAccessible::CharBoundary && local == context.size() && local > 0) {
            --local;
            if (local > 0 && context.at(local).isLowSurrogate())
                --local;
        }
        int localStart = -1;
        int localEnd = -1;
        QString found;
        if (which < 0)
            found = window.textBeforeOffset(local, type, &localStart, &localEnd);
        else if (which > 0)
            found = window.textAfterOffset(local, type, &localStart, &localEnd);
        else
            found = window.textAtOffset(local, type, &localStart, &localEnd);
        if (localStart >= 0)
            *startOffset = localStart + base;
        if (localEnd >= 0)
            *endOffset = localEnd + base;
        return found;
    }
};

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("SciEditor") && SciTextTracker::of(object))
        return new AccessibleEditor(static_cast<SciEditor *>(object));
    // QScintilla's own accessible object counts characters from the start of
    // the document on every edit: any other editor gets a plain one.
    if (className == QLatin1String("SciEditor") || className == QLatin1String("QsciScintilla")
        || className == QLatin1String("QsciScintillaBase"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::EditableText);
    return nullptr;
}

} // namespace

// --- SciAccessible ---------------------------------------------------------

void SciAccessible::attach(SciEditor *editor)
{
    // After QScintilla's own factory, which its first editor installs: the
    // factory installed last is asked first.
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(accessibleFactory);
        installed = true;
    }
    new SciTextTracker(editor);
}

SciAccessible::EventSink SciAccessible::setEventSink(EventSink sink)
{
    return std::exchange(g_sink, sink ? sink : &QAccessible::updateAccessibility);
}

// --- SciTextTracker --------------------------------------------------------

SciTextTracker::SciTextTracker(SciEditor *editor) : QObject(editor), m_editor(editor)
{
    Activity &a = activity();
    a.trackers.append(this);
    // The editor is still being set up (its modification events among the
    // rest), so tracking starts from the event loop.
    if (a.active || QAccessible::isActive()) {
        m_active = true;
        m_startQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_startQueued = false;
                if (m_active)
                    startTracking();
            },
            Qt::QueuedConnection);
    }
}

// The editor is half destroyed by now: nothing here may talk to it.
SciTextTracker::~SciTextTracker()
{
    g_activity->trackers.removeOne(this);
}

SciTextTracker *SciTextTracker::of(const QObject *editor)
{
    return editor ? editor->findChild<SciTextTracker *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void SciTextTracker::setActive(bool active)
{
    m_active = active;
    if (active && !m_startQueued)
        startTracking();
    else if (!active)
        stopTracking();
}

long SciTextTracker::send(unsigned int message, unsigned long wParam, long lParam) const
{
    return m_editor->SendScintilla(message, wParam, lParam);
}

qint64 SciTextTracker::unitsBetween(qint64 start, qint64 end) const
{
    if (end <= start)
        return 0;
    // Read in place, on either side of the buffer's gap so as not to move it.
    const qint64 gap = send(Sci::SCI_GETGAPPOSITION);
    const auto piece = [this](qint64 from, qint64 to) {
        const auto *bytes = reinterpret_cast<const char *>(
            send(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), long(to - from)));
        return bytes ? utf16Units(bytes, to - from) : 0;
    };
    if (start < gap && gap < end)
        return piece(start, gap) + piece(gap, end);
    return piece(start, end);
}

void SciTextTracker::startTracking()
{
    if (m_tracking)
        return;
    // What the editor still holds back happened before: the index, built
    // from the text when first needed, has it.
    m_editor->settleEdits();
    m_tracking = true;
    m_editConnection = connect(m_editor, &SciEditor::edited, this, &SciTextTracker::edited);
    m_updateConnection = connect(m_editor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { scheduleFlush(); });
    m_indexed = false;
    m_caretOffset = m_selectionStart = m_selectionEnd = -1;
}

void SciTextTracker::stopTracking()
{
    if (!m_tracking)
        return;
    m_tracking = false;
    disconnect(m_editConnection);
    disconnect(m_updateConnection);
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_indexed = false;
    m_changes.clear();
    m_changeBytes = 0;
    m_bulk = false;
}

void SciTextTracker::edited(qint64 position, qint64 removed, QByteArrayView bytes, bool load)
{
    if (removed > 0)
        deleted(position, removed, load);
    else
        inserted(position, bytes, load);
}

bool SciTextTracker::quietChange(qint64 length, bool load)
{
    if (m_bulk)
        return true;
    if (load || m_changeBytes + length > kEventBytes) {
        m_bulk = true;
        m_changes.clear();
        m_changeBytes = 0;
        return true;
    }
    return false;
}

// Told once the bytes are in the buffer, with the bytes.
void SciTextTracker::inserted(qint64 position, QByteArrayView bytes, bool load)
{
    const qint64 length = bytes.size();
    const bool quiet = quietChange(length, load);
    if (m_indexed && m_bytes + length == send(Sci::SCI_GETLENGTH)) {
        // The index holds the text as it was before: the offset is counted
        // there, then the bytes are added.
        if (!quiet) {
            const Found found = find(position);
            const int offset = int(found.unit + unitsBetween(found.byte, position));
            m_changes.push_back({true, offset, decodeUtf8(bytes.data(), length)});
            m_changeBytes += length;
        }
        indexInsert(position, length, utf16Units(bytes.data(), length));
    } else if (!quiet) {
        // No index yet (or one that missed changes): counted afresh, with
        // the insertion in it.
        buildIndex();
        m_changes.push_back({true, offsetAt(long(position)), decodeUtf8(bytes.data(), length)});
        m_changeBytes += length;
    } else {
        m_indexed = false;
    }
    ++m_generation;
    scheduleFlush();
}

// Told before the bytes leave the buffer.
void SciTextTracker::deleted(qint64 position, qint64 length, bool load)
{
    const bool quiet = quietChange(length, load);
    if (!quiet)
        ensureIndex();
    if (m_indexed) {
        if (!quiet) {
            m_changes.push_back({false, offsetAt(long(position)), textOf(long(position), long(position + length))});
            m_changeBytes += length;
        }
        indexRemove(position, length);
    }
    ++m_generation;
    scheduleFlush();
}

void SciTextTracker::scheduleFlush()
{
    if (!m_tracking || m_flushQueued)
        return;
    m_flushQueued = true;
    QMetaObject::invokeMethod(this, &SciTextTracker::flush, Qt::QueuedConnection);
}

void SciTextTracker::flush()
{
    m_flushQueued = false;
    if (!m_tracking)
        return;
    m_editor->settleEdits();
    if (m_bulk) {
        QAccessibleTextUpdateEvent event(m_editor, 0, QString(), QString());
        sendEvent(&event);
        // The caret is reported even where it was: the reader reads the new
        // text from there.
        m_caretOffset = -1;
    } else {
        for (const Change &change : m_changes) {
            if (change.inserted) {
                QAccessibleTextInsertEvent event(m_editor, change.offset, change.text);
                sendEvent(&event);
            } else {
                QAccessibleTextRemoveEvent event(m_editor, change.offset, change.text);
                sendEvent(&event);
            }
        }
    }
    m_changes.clear();
    m_changeBytes = 0;
    m_bulk = false;
    reportCaret();
}

void SciTextTracker::reportCaret()
{
    const long caret = send(Sci::SCI_GETCURRENTPOS);
    const long anchor = send(Sci::SCI_GETANCHOR);
    const int caretOffset = offsetAt(caret);
    if (caretOffset != m_caretOffset) {
        m_caretOffset = caretOffset;
        QAccessibleTextCursorEvent event(m_editor, caretOffset);
        sendEvent(&event);
    }
    int start = caretOffset;
    int end = caretOffset;
    if (anchor != caret) {
        const int anchorOffset = offsetAt(anchor);
        start = std::min(caretOffset, anchorOffset);
        end = std::max(caretOffset, anchorOffset);
    }
    if (start != m_selectionStart || end != m_selectionEnd) {
        const bool hadSelection = m_selectionStart != m_selectionEnd;
        m_selectionStart = start;
        m_selectionEnd = end;
        if (start != end || hadSelection) {
            QAccessibleTextSelectionEvent event(m_editor, start, end);
            sendEvent(&event);
        }
    }
}

// --- The index -------------------------------------------------------------

void SciTextTracker::ensureIndex()
{
    // Every edit made so far, heard before the index answers.
    m_editor->settleEdits();
    if (m_tracking && m_indexed && m_bytes == send(Sci::SCI_GETLENGTH))
        return;
    // Without tracking nothing keeps an index up to date: it is counted for
    // each question.
    buildIndex();
}

void SciTextTracker::buildIndex()
{
    m_blocks.clear();
    const qint64 length = send(Sci::SCI_GETLENGTH);
    m_units = 0;
    for (qint64 at = 0; at < length; at += kBlockBytes) {
        const qint64 end = std::min(length, at + kBlockBytes);
        const qint64 units = unitsBetween(at, end);
        m_blocks.push_back({end - at, units});
        m_units += units;
    }
    m_bytes = length;
    m_indexed = true;
    ++m_generation;
}

// The block that holds byte `position`; the last block for the end of the text.
SciTextTracker::Found SciTextTracker::find(qint64 position) const
{
    Found found;
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        if (position < found.byte + m_blocks[i].bytes || i + 1 == m_blocks.size()) {
            found.block = i;
            return found;
        }
        found.byte += m_blocks[i].bytes;
        found.unit += m_blocks[i].units;
    }
    return found;
}

// A block that insertions grew past twice the usual size is counted again in
// blocks of the usual size, so that no question walks a long way in one.
void SciTextTracker::splitIfLarge(const Found &found)
{
    if (found.block >= m_blocks.size() || m_blocks[found.block].bytes <= 2 * kBlockBytes)
        return;
    const qint64 end = found.byte + m_blocks[found.block].bytes;
    std::vector<Block> pieces;
    for (qint64 at = found.byte; at < end; at += kBlockBytes) {
        const qint64 pieceEnd = std::min(end, at + kBlockBytes);
        pieces.push_back({pieceEnd - at, unitsBetween(at, pieceEnd)});
    }
    m_blocks.erase(m_blocks.begin() + qsizetype(found.block));
    m_blocks.insert(m_blocks.begin() + qsizetype(found.block), pieces.begin(), pieces.end());
}

void SciTextTracker::indexInsert(qint64 position, qint64 length, qint64 units)
{
    if (m_blocks.empty()) {
        m_blocks.push_back({length, units});
    } else {
        Block &block = m_blocks[find(position).block];
        block.bytes += length;
        block.units += units;
    }
    m_bytes += length;
    m_units += units;
}

// Before the bytes leave the buffer: their units are counted there.
void SciTextTracker::indexRemove(qint64 position, qint64 length)
{
    const qint64 end = position + length;
    qint64 blockStart = 0;
    for (std::size_t i = 0; i < m_blocks.size() && blockStart < end; ++i) {
        const qint64 blockEnd = blockStart + m_blocks[i].bytes;
        const qint64 from = std::max(position, blockStart);
        const qint64 to = std::min(end, blockEnd);
        if (from < to) {
            const qint64 units = unitsBetween(from, to);
            m_blocks[i].bytes -= to - from;
            m_blocks[i].units -= units;
            m_bytes -= to - from;
            m_units -= units;
        }
        blockStart = blockEnd;
    }
    // Emptied blocks go; a small one joins its neighbour.
    std::erase_if(m_blocks, [](const Block &block) { return block.bytes == 0; });
    for (std::size_t i = 0; i + 1 < m_blocks.size();) {
        Block &here = m_blocks[i];
        const Block &next = m_blocks[i + 1];
        if ((here.bytes < kBlockBytes / 4 || next.bytes < kBlockBytes / 4) && here.bytes + next.bytes <= kBlockBytes) {
            here.bytes += next.bytes;
            here.units += next.units;
            m_blocks.erase(m_blocks.begin() + qsizetype(i + 1));
        } else {
            ++i;
        }
    }
}

int SciTextTracker::characterCount()
{
    ensureIndex();
    return int(m_units);
}

int SciTextTracker::offsetAt(long position)
{
    ensureIndex();
    const qint64 at = std::clamp<qint64>(position, 0, m_bytes);
    if (m_cachedGeneration == m_generation && m_cachedPosition == at)
        return m_cachedOffset;
    Found found = find(at);
    if (found.block < m_blocks.size() && m_blocks[found.block].bytes > 2 * kBlockBytes) {
        splitIfLarge(found);
        found = find(at);
    }
    m_cachedGeneration = m_generation;
    m_cachedPosition = long(at);
    m_cachedOffset = int(found.unit + unitsBetween(found.byte, at));
    return m_cachedOffset;
}

long SciTextTracker::positionAt(int offset, bool *inPair)
{
    ensureIndex();
    if (inPair)
        *inPair = false;
    if (offset <= 0)
        return 0;
    if (offset >= m_units)
        return long(m_bytes);
    std::size_t i = 0;
    qint64 byte = 0;
    qint64 unit = 0;
    for (bool split = false;;) {
        i = 0;
        byte = 0;
        unit = 0;
        while (i + 1 < m_blocks.size() && offset >= unit + m_blocks[i].units) {
            byte += m_blocks[i].bytes;
            unit += m_blocks[i].units;
            ++i;
        }
        if (split || m_blocks[i].bytes <= 2 * kBlockBytes)
            break;
        splitIfLarge(Found{i, byte, unit});
        split = true;
    }
    // Walk the block to the byte that starts the character holding the unit.
    const qint64 end = byte + m_blocks[i].bytes;
    const qint64 gap = send(Sci::SCI_GETGAPPOSITION);
    qint64 units = unit;
    for (qint64 from = byte; from < end;) {
        const qint64 to = (from < gap && gap < end) ? gap : end;
        const auto *bytes = reinterpret_cast<const char *>(
            send(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), long(to - from)));
        if (!bytes)
            break;
        qint64 k = 0;
        const qint64 size = to - from;
        while (k + 8 <= size) {
            const qint64 eight = utf16Units(bytes + k, 8);
            if (units + eight > offset)
                break;
            units += eight;
            k += 8;
        }
        for (; k < size; ++k) {
            const int u = unitsOfByte(uchar(bytes[k]));
            if (u == 0)
                continue;
            if (units + u > offset) {
                if (inPair)
                    *inPair = offset > units;
                return long(from + k);
            }
            units += u;
        }
        from = to;
    }
    return long(end);
}

QString SciTextTracker::textOf(long start, long end) const
{
    if (end <= start)
        return {};
    QByteArray bytes(end - start + 1, Qt::Uninitialized);
    m_editor->SendScintilla(Sci::SCI_GETTEXTRANGE, start, end, bytes.data());
    return decodeUtf8(bytes.constData(), end - start);
}
