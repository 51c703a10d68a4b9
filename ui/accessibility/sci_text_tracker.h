#pragma once

#include "text_index.h"

#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <vector>

class SciEditor;

// One editor's changes, turned into the few events a screen reader needs,
// and the index that converts between the editor's byte positions and UTF-16
// offsets. A child of the editor.
//
// The index is built the first time an offset is needed while accessibility
// is active, and adjusted by the size of each edit after that, as the editor
// tells them (SciEditor::edited); while accessibility is off nothing is kept,
// and each question is counted afresh.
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
    int offsetAt(qint64 position);
    // The byte position of the character that holds UTF-16 unit `offset`;
    // *inPair is set when the offset falls between the two halves of a
    // surrogate pair. An offset at or past the end gives the length.
    qint64 positionAt(int offset, bool *inPair = nullptr);
    // The text of a byte range that starts and ends on character boundaries.
    QString textOf(qint64 start, qint64 end) const;

    // Flushes the pending events and reports the caret and selection, after
    // the current event.
    void scheduleFlush();

private:
    // The editor's text as the index reads it.
    class EditorText : public TextIndex::Source {
    public:
        explicit EditorText(const SciEditor *editor) : m_editor(editor) {}
        qint64 length() const override;
        TextPieces pieces(qint64 from, qint64 to) const override;

    private:
        const SciEditor *m_editor;
    };

    struct Change {
        bool inserted = false;
        int offset = 0;
        QString text;
    };

    void startTracking();
    void stopTracking();
    void edited(qint64 position, qint64 removed, QByteArrayView bytes, bool load);
    void inserted(qint64 position, QByteArrayView bytes, bool load);
    void deleted(qint64 position, qint64 length, bool load);
    bool quietChange(qint64 length, bool load);
    void flush();
    void reportCaret();
    // The index, with every edit made so far in it.
    TextIndex &index();

    SciEditor *m_editor;
    EditorText m_text;
    TextIndex m_index;
    bool m_active = false;
    bool m_tracking = false;
    bool m_startQueued = false;
    QMetaObject::Connection m_editConnection;
    QMetaObject::Connection m_updateConnection;

    std::vector<Change> m_changes;
    qint64 m_changeBytes = 0;
    bool m_bulk = false;
    bool m_flushQueued = false;

    // What the screen reader last heard of the caret and the selection.
    int m_caretOffset = -1;
    int m_selectionStart = -1;
    int m_selectionEnd = -1;
};
