#pragma once

#include "journal.h"
#include "journal_file.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

class DocumentWindow;
class RecoveryFolder;

// The journal of one document window: takes its edits, and writes them when
// asked. An edit costs the size of the edit; a large one (a paste of
// megabytes) is not copied at all: the next write takes the whole text from
// the editor in place instead.
class JournalRecorder {
public:
    enum class State {
        Untouched, // no edit since recording began: nothing to write
        Appending, // edits wait in memory for the next write; the journal is made at the first
        Snapshot,  // the next write puts the whole text in a fresh journal
        Failed,    // the journal cannot be written; a later write tries a fresh one
    };

    // start: what the journal starts from. With fromCurrentText its text is
    // the window's text at the first write (which then holds every edit
    // before it); only its facts of the file are taken. name: the path the
    // journal is made under.
    JournalRecorder(RecoveryFolder &folder, DocumentWindow &window, QString name, JournalStart start,
                    bool fromCurrentText);

    State state() const { return m_state; }
    // Why the journal cannot be written, while Failed.
    const QString &failure() const { return m_failure; }
    // The journal's path; empty until it is made.
    QString path() const { return m_file.path(); }
    bool unsynced() const { return m_file.isOpen() && m_file.unsynced(); }

    void edited(qint64 position, qint64 removed, QByteArrayView inserted);
    // What the document is saved in now, for the next rewrite from the text.
    void setFormat(const TextFormat &format) { m_start.format = format; }
    // Goes on with a journal read back at start-up, cut to its whole records.
    void adopt(const QString &path, qint64 validBytes);
    // Writes what is due. A failed journal is tried again when retry is set.
    void write(bool retry);
    void sync();
    // The journal closed and kept, for the next start.
    void keep() { m_file.close(); }
    // The journal deleted, a failed one too.
    void discard();

    // A journal is rewritten from the text once it passes this many times
    // the text's size...
    static constexpr qint64 kCompactRatio = 2;
    // ... and this size.
    static constexpr qint64 kCompactMinimum = 1 << 20;
    // Edits held in memory beyond this (or beyond a sixteenth of the text)
    // are dropped for a fresh journal of the whole text.
    static constexpr qint64 kPendingMinimum = 1 << 20;
    // A journal that takes its own copy of the text takes it at the first
    // edit up to this size (a copy then costs a fraction of a millisecond),
    // and at its first write beyond it.
    static constexpr qint64 kCopyAtFirstEdit = 1 << 20;

private:
    void fail(const QString &reason);
    void writeSnapshot();

    RecoveryFolder &m_folder;
    DocumentWindow &m_window;
    QString m_name;
    JournalStart m_start;
    bool m_fromCurrentText;
    State m_state = State::Untouched;
    // The start copied at the first edit, not written yet.
    bool m_startWaiting = false;
    QByteArray m_pending;
    JournalFile m_file;
    // A journal whose writing failed, set apart until a fresh one stands.
    QString m_failedPath;
    QString m_failure;
};
