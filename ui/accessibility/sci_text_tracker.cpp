#include "sci_text_tracker.h"

#include "accessibility_activity.h"
#include "sci_accessible.h"
#include "sci_editor.h"
#include "utf16_units.h"

#include <QAccessible>

#include <algorithm>

namespace {

// Changes whose text adds up to more than this before the screen reader hears
// of them, and every change made while the editor keeps no undo (loading a
// file), are announced together as one "text changed" that carries no text.
constexpr qint64 kEventBytes = 64 * 1024;

} // namespace

qint64 SciTextTracker::EditorText::length() const
{
    return m_editor->textLength();
}

TextPieces SciTextTracker::EditorText::pieces(qint64 from, qint64 to) const
{
    return m_editor->textPieces(from, to);
}

SciTextTracker::SciTextTracker(SciEditor *editor) : QObject(editor), m_editor(editor), m_text(editor), m_index(m_text)
{
    AccessibilityActivity::follow(this);
    // The editor is still being set up (its modification events among the
    // rest), so tracking starts from the event loop.
    if (AccessibilityActivity::isActive()) {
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
    AccessibilityActivity::forget(this);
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

void SciTextTracker::startTracking()
{
    if (m_tracking)
        return;
    // The editor has told every edit by the time its calls return: what
    // came before is in the text that the index is built from when first
    // needed, and is not heard again.
    m_tracking = true;
    m_editConnection = connect(m_editor, &SciEditor::edited, this, &SciTextTracker::edited);
    m_updateConnection = connect(m_editor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { scheduleFlush(); });
    m_index.drop();
    m_caretOffset = m_selectionStart = m_selectionEnd = -1;
}

void SciTextTracker::stopTracking()
{
    if (!m_tracking)
        return;
    m_tracking = false;
    disconnect(m_editConnection);
    disconnect(m_updateConnection);
    m_index.drop();
    m_changes.clear();
    m_changeBytes = 0;
    m_bulk = false;
}

TextIndex &SciTextTracker::index()
{
    // Every edit made so far is heard before the index answers: the editor
    // tells each before its calls return, and before anything is read.
    // Without tracking nothing keeps the index up to date: it is counted for
    // each question.
    if (!m_tracking)
        m_index.drop();
    return m_index;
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
    const bool quiet = quietChange(bytes.size(), load);
    qint64 offset = 0;
    const bool followed = m_index.inserted(position, bytes, quiet ? nullptr : &offset);
    if (!quiet) {
        // Without an index (or with one that missed changes) the offset is
        // counted afresh, with the insertion in it.
        m_changes.push_back({true, followed ? int(offset) : offsetAt(position), utf16::decode(bytes)});
        m_changeBytes += bytes.size();
    }
    scheduleFlush();
}

// Told before the bytes leave the buffer.
void SciTextTracker::deleted(qint64 position, qint64 length, bool load)
{
    if (!quietChange(length, load)) {
        m_changes.push_back({false, offsetAt(position), textOf(position, position + length)});
        m_changeBytes += length;
    }
    m_index.removing(position, length);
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
    if (m_bulk) {
        QAccessibleTextUpdateEvent event(m_editor, 0, QString(), QString());
        SciAccessible::sendEvent(&event);
        // The caret is reported even where it was: the reader reads the new
        // text from there.
        m_caretOffset = -1;
    } else {
        for (const Change &change : m_changes) {
            if (change.inserted) {
                QAccessibleTextInsertEvent event(m_editor, change.offset, change.text);
                SciAccessible::sendEvent(&event);
            } else {
                QAccessibleTextRemoveEvent event(m_editor, change.offset, change.text);
                SciAccessible::sendEvent(&event);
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
    const qint64 caret = m_editor->currentPosition();
    const qint64 anchor = m_editor->anchorPosition();
    const int caretOffset = offsetAt(caret);
    if (caretOffset != m_caretOffset) {
        m_caretOffset = caretOffset;
        QAccessibleTextCursorEvent event(m_editor, caretOffset);
        SciAccessible::sendEvent(&event);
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
            SciAccessible::sendEvent(&event);
        }
    }
}

int SciTextTracker::characterCount()
{
    return int(index().characterCount());
}

int SciTextTracker::offsetAt(qint64 position)
{
    return int(index().offsetAt(position));
}

qint64 SciTextTracker::positionAt(int offset, bool *inPair)
{
    return index().positionAt(offset, inPair);
}

QString SciTextTracker::textOf(qint64 start, qint64 end) const
{
    return utf16::decode(m_editor->textRange(start, end));
}
