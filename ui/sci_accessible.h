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
// after that, as the editor tells them (SciEditor::edited). The index, and
// the events a screen reader hears, exist only while accessibility is active.

#include <QAccessible>
#include <QByteArrayView>
#include <QObject>
#include <QString>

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
    void edited(qint64 position, qint64 removed, QByteArrayView bytes, bool load);
    void inserted(qint64 position, QByteArrayView bytes, bool load);
    void deleted(qint64 position, qint64 length, bool load);
    bool quietChange(qint64 length, bool load);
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
    QMetaObject::Connection m_editConnection;
    QMetaObject::Connection m_updateConnection;

    std::vector<Block> m_blocks;
    bool m_indexed = false;
    qint64 m_bytes = 0;
    qint64 m_units = 0;
    quint64 m_generation = 0;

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
