#pragma once

#include "journal.h"
#include "journal_recorder.h"

#include <QString>

#include <memory>

class DocumentWindow;
class RecoveryStore;

// The journal of one document window's unsaved edits, from each start it is
// given to the next: a load, a save and a change of format start it afresh
// under the name it first got, whose number keeps the order the documents
// were made in. It lives as long as the window's document: going, it takes
// its journal file with it, unless the store let go of it first (the
// program ending without closing the window), which keeps the file for the
// next start.
class DocumentJournal {
public:
    DocumentJournal(RecoveryStore &store, DocumentWindow &window);
    ~DocumentJournal();
    DocumentJournal(const DocumentJournal &) = delete;
    DocumentJournal &operator=(const DocumentJournal &) = delete;

    // What a fresh start takes its text from.
    enum class From {
        // The text the start gives.
        Start,
        // The window's text at the first write; the start gives the facts of
        // the document's file.
        CurrentText,
        // A window that holds a file as it is on disk. Up to kOwnCopyBytes of
        // text the journal keeps its own copy of it, so that the file may
        // change or go and the edits still come back; a larger file is named,
        // by size, time and inode, and only its edits kept.
        FileOrOwnCopy,
        // The window's text, written at the next write, as after an edit:
        // the text differs from anything on disk (a recovered document whose
        // journal was set aside, a new format for the next Save).
        Changed,
    };
    static constexpr qint64 kOwnCopyBytes = 1 << 20;

    // From now on the window's edits are journaled from this start; the
    // journal before it is removed. The file is made at the first write
    // after an edit.
    void restart(JournalStart start, From from);
    // Goes on with a journal read back at start-up, cut to its whole records.
    void adopt(const QString &journalPath, qint64 validBytes, JournalStart start);
    // A format chosen while saving: the save that follows starts afresh with
    // it, and a rewrite before that records it.
    void setFormat(const TextFormat &format);

    DocumentWindow &window() const { return m_window; }
    // Whether edits are being recorded: from the first start until the
    // store lets go.
    bool recording() const { return m_recorder != nullptr; }
    // The journal file, empty until it is made.
    QString path() const;
    // Untouched while no edit was made since the last start.
    JournalRecorder::State state() const;

private:
    friend class RecoveryStore;
    JournalRecorder &begin(JournalStart start, bool fromCurrentText, const QString &name);
    // Edits are no longer recorded; the journal file is kept for the next
    // start, or removed.
    void stop(bool keep);

    RecoveryStore &m_store;
    DocumentWindow &m_window;
    // Given when the recording first began, kept across restarts.
    QString m_name;
    std::unique_ptr<JournalRecorder> m_recorder;
};
