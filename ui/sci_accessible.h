#pragma once

// What a screen reader reads of a document: the editing widget's text, caret
// and selection, answered on demand from the widget's own UTF-8 buffer, with
// offsets in UTF-16 units as Qt's text interface counts them (CR LF is two,
// a character outside the BMP two).
//
// QScintilla's own accessible object counts characters from the start of the
// document on every edit and every repaint. Here a small index, the UTF-16
// units of each block of about 64 KiB, is built the first time an offset is
// needed while accessibility is active, and adjusted by the size of each edit
// after that. The edit notifications that keep it, and the events a screen
// reader hears, exist only while accessibility is active.

#include <QAccessible>
#include <QObject>
#include <QString>

#include <Qsci/qsciscintillabase.h>

#include <vector>

class SciEditor;

namespace SciAccessible {

// Installs the factory of the editor's accessible object (once) and the
// tracker of this editor's changes.
void attach(SciEditor *editor);

// Where the change events go: QAccessible::updateAccessibility, unless
// replaced. Qt drops every event while no platform bridge is active
// (offscreen, for one), so tests and benchmarks watch them here. Returns the
// sink it replaces.
using EventSink = void (*)(QAccessibleEvent *event);
EventSink setEventSink(EventSink sink);

} // namespace SciAccessible

// One editor's changes, turned into the few events a screen reader needs, and
// the index that converts between byte positions and UTF-16 offsets. A child
// of the editor.
class SciTextTracker : public QObject {
    Q_OBJECT

public:
    explicit SciTextTracker(SciEditor *editor);
    ~SciTextTracker() override;

    // Accessibility turned on or off.
    void setActive(bool active);

    static SciTextTracker *of(const QObject *editor);

    // The modification events this tracker asks the editor for, and only
    // these. With SC_MOD_INSERTTEXT or SC_MOD_DELETETEXT in the mask (or any
    // SC_PERFORMED_* bit, which lets those through as well) QScintilla runs its
    // own accessibility hook on each of them, whatever accessible object is
    // installed: it counts characters from the start of the document, 320 ms
    // an edit in the middle of 100 MB. The BEFORE notifications skip the hook.
    static constexpr long kModEvents = QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE;

    int characterCount();
    // UTF-16 units before the byte position (a character boundary).
    int offsetAt(long position);
    // The byte position of the character that holds UTF-16 unit `offset`;
    // *inPair is set when the offset falls between the two halves of a
    // surrogate pair. An offset at or past the end gives the length.
    long positionAt(int offset, bool *inPair = nullptr);
    // The text of a byte range that starts and ends on character boundaries.
    QString textOf(long start, long end) const;

    // Flushes the pending events and reports the caret and selection, after
    // the current event.
    void scheduleFlush();

private:
    struct Block {
        qint64 bytes = 0;
        qint64 units = 0;
    };
    struct Found {
        std::size_t block = 0;
        qint64 byte = 0;
        qint64 unit = 0;
    };
    struct Change {
        bool inserted = false;
        int offset = 0;
        QString text;
    };

    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;
    qint64 unitsBetween(qint64 start, qint64 end) const;

    void startTracking();
    void stopTracking();
    void modified(int position, int type, int length);
    void beforeInsert(qint64 position, qint64 length);
    void beforeDelete(qint64 position, qint64 length);
    void settle();
    bool quietChange(qint64 length);
    void flush();
    void reportCaret();

    void ensureIndex();
    void buildIndex();
    Found find(qint64 position) const;
    void splitIfLarge(const Found &found);
    void indexInsert(qint64 position, qint64 length, qint64 units);
    void indexRemove(qint64 position, qint64 length);

    SciEditor *m_editor;
    bool m_active = false;
    bool m_tracking = false;
    bool m_startQueued = false;
    QMetaObject::Connection m_modifiedConnection;
    QMetaObject::Connection m_updateConnection;

    std::vector<Block> m_blocks;
    bool m_indexed = false;
    qint64 m_bytes = 0;
    qint64 m_units = 0;
    quint64 m_generation = 0;

    // An insertion announced but not yet in the buffer: its text is read at
    // the next change or question, when it is.
    qint64 m_insertAt = -1;
    qint64 m_insertLength = 0;
    bool m_insertHeard = false;

    std::vector<Change> m_changes;
    qint64 m_changeBytes = 0;
    bool m_bulk = false;
    bool m_flushQueued = false;

    // What the screen reader last heard of the caret and the selection.
    int m_caretOffset = -1;
    int m_selectionStart = -1;
    int m_selectionEnd = -1;
    // The last answer of offsetAt, for the caret asked about again and again.
    quint64 m_cachedGeneration = ~quint64(0);
    long m_cachedPosition = -1;
    int m_cachedOffset = 0;
};
