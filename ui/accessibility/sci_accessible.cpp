#include "sci_accessible.h"

#include "document.h"
#include "sci_editor.h"
#include "sci_text_tracker.h"
#include "string_text_interface.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <utility>

namespace {

// A line longer than this is answered in pieces of this size (a whole
// document on one line would otherwise be copied for every caret move).
constexpr qint64 kLinePieceBytes = 256 * 1024;
// Words and sentences are looked for in this much text either side of the
// offset (whole lines of it), not in the whole document.
constexpr qint64 kContextBytes = 2 * 1024;

SciAccessible::EventSink g_sink = &QAccessible::updateAccessibility;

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
        const qint64 start = editor()->selectionStart();
        const qint64 end = editor()->selectionEnd();
        if (selectionIndex != 0 || start == end)
            return;
        *startOffset = tracker()->offsetAt(start);
        *endOffset = tracker()->offsetAt(end);
    }

    int selectionCount() const override
    {
        return editor()->selectionStart() != editor()->selectionEnd() ? 1 : 0;
    }

    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }

    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            editor()->setEmptySelection(editor()->currentPosition());
    }

    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        editor()->setSelectionRange(position(startOffset), position(endOffset));
        tracker()->scheduleFlush();
    }

    int cursorPosition() const override { return tracker()->offsetAt(editor()->currentPosition()); }

    void setCursorPosition(int offset) override
    {
        editor()->goToPosition(position(offset));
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
        const qint64 start = t->positionAt(startOffset, &startInPair);
        qint64 end = t->positionAt(endOffset, &endInPair);
        if (endInPair)
            end = editor()->positionAfter(end);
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
        const SciEditor *e = editor();
        const qint64 at = position(offset);
        const QPoint topLeft = e->pointFromPosition(at);
        const qint64 line = e->lineFromPosition(at);
        const qint64 next = e->positionAfter(at);
        int width = QFontMetrics(e->font()).averageCharWidth();
        if (next > at && e->lineFromPosition(next) == line)
            width = e->pointFromPosition(next).x() - topLeft.x();
        QRect rect(topLeft, QSize(std::max(width, 1), e->textHeight(int(line))));
        rect.moveTopLeft(editor()->viewport()->mapToGlobal(rect.topLeft()));
        return rect;
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = editor()->viewport()->mapFromGlobal(point);
        const qint64 at = editor()->positionFromPointClose(local);
        return at < 0 ? -1 : tracker()->offsetAt(at);
    }

    void scrollToSubstring(int startIndex, int endIndex) override
    {
        editor()->scrollRange(position(endIndex), position(startIndex));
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
        const qint64 start = position(startOffset);
        bool endInPair = false;
        qint64 end = tracker()->positionAt(std::max(endOffset, 0), &endInPair);
        if (endInPair)
            end = editor()->positionAfter(end);
        // The editor keeps CR LF, whatever line ends the screen reader sends.
        const QByteArray utf8 = NormaliseLineEnds(text.toUtf8());
        // The editor tells the edit to whoever follows the text (the
        // document window and its journal among them).
        SciEditor *e = editor();
        e->beginUndoAction();
        e->replaceRange(start, end, utf8);
        e->endUndoAction();
        tracker()->scheduleFlush();
    }

private:
    SciEditor *editor() const { return static_cast<SciEditor *>(widget()); }
    SciTextTracker *tracker() const { return SciTextTracker::of(widget()); }

    // The byte position of an offset, clamped to the text; an offset between
    // the halves of a surrogate pair goes to the start of the pair.
    qint64 position(int offset) const { return tracker()->positionAt(std::max(offset, 0)); }

    // The line that holds byte position `at`, with its line end, or the piece
    // of it about `at` when the line is longer than kLinePieceBytes.
    std::pair<qint64, qint64> lineSpan(qint64 at) const
    {
        const SciEditor *e = editor();
        const qint64 line = e->lineFromPosition(at);
        const qint64 start = e->positionFromLine(line);
        qint64 end = e->positionFromLine(line + 1);
        if (end < start)
            end = e->textLength();
        if (end - start <= kLinePieceBytes)
            return {start, end};
        const auto pieceStart = [&](qint64 piece) {
            const qint64 nominal = start + piece * kLinePieceBytes;
            return nominal >= end ? end : e->characterStart(nominal, start);
        };
        qint64 piece = (at - start) / kLinePieceBytes;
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
        const qint64 length = editor()->textLength();
        const qint64 at = t->positionAt(offset);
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
        qint64 from = start;
        while (from > 0 && at - from < kContextBytes)
            from = lineSpan(from - 1).first;
        qint64 to = end;
        while (to < length && to - at < kContextBytes)
            to = lineSpan(to).second;
        const int base = t->offsetAt(from);
        const QString context = t->textOf(from, to);
        const StringTextInterface window(context);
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

void SciAccessible::sendEvent(QAccessibleEvent *event)
{
    g_sink(event);
}
