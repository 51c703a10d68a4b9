#pragma once

#include "journal.h"
#include "journal_recorder.h"
#include "recovery_folder.h"

#include <QHash>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class DocumentWindow;

// Keeps a journal of the unsaved edits of every document window in the
// recovery folder, so that a crash, a power cut or Exit loses none of them.
//
// An edit only joins its window's recorder (its cost is the size of the
// edit); what waits is written at most a second after the first edit that
// is not yet written, however the typing goes on, and synced to disk every
// few seconds. A journal that cannot be written is tried again every few
// seconds; until then trouble() says why, for the logic to tell.
class RecoveryStore {
public:
    static constexpr int kFlushMs = 1000;
    static constexpr int kSyncMs = 3000;
    static constexpr int kRetryMs = 5000;

    explicit RecoveryStore(QString folder, int flushMs = kFlushMs, int syncMs = kSyncMs, int retryMs = kRetryMs);
    // Writes and syncs whatever is pending; the journals stay for the next start.
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore &) = delete;
    RecoveryStore &operator=(const RecoveryStore &) = delete;

    RecoveryFolder &folder() { return m_folder; }

    // Journals that cannot be written now: why (the first reason), and for
    // how many documents. documents is 0 while all is well.
    struct Trouble {
        QString reason;
        int documents = 0;
        bool operator==(const Trouble &) const = default;
    };
    Trouble trouble() const { return m_trouble; }
    // Told each time trouble() changes.
    std::function<void()> onTroubleChanged;

    // From now on the window's edits are journaled from this start; an
    // earlier journal of the window is removed. The file is made at the
    // first write after an edit.
    void track(DocumentWindow *window, JournalStart start);
    // The same, the starting text being the window's text at the first
    // write; start gives the facts of the document's file.
    void trackFromCurrentText(DocumentWindow *window, JournalStart start);
    // A window that holds a file as it is on disk. Up to kOwnCopyBytes of
    // text the journal keeps its own copy of it, so that the file may change
    // or go and the edits still come back; a larger file is named, by size,
    // time and inode, and only its edits kept.
    void trackFileOrOwnCopy(DocumentWindow *window, JournalStart start);
    static constexpr qint64 kOwnCopyBytes = 1 << 20;
    // Goes on with a journal read back at start-up, cut to its whole records.
    void adopt(DocumentWindow *window, const QString &journalPath, qint64 validBytes, JournalStart start);
    // A recovered window whose journal was set aside: a fresh journal of its
    // text is written at the next write.
    void trackRecovered(DocumentWindow *window, JournalStart start);
    // The window's journal is removed and its edits no longer recorded.
    void forget(DocumentWindow *window);
    // Writes every pending edit now, tries failed journals again, and syncs
    // when asked. Returns how many windows have edits that no journal holds.
    int flushAll(bool sync);
    // Writes and syncs every journal and lets go of the windows, whose
    // journals stay (the program is ending without closing them).
    void releaseAll();

    // The window's journal file, empty until it is made (for tests).
    QString journalPath(DocumentWindow *window) const;
    JournalRecorder::State state(DocumentWindow *window) const;

private:
    JournalRecorder &start(DocumentWindow *window, JournalStart start, bool fromCurrentText, QString name = {});
    void edited(DocumentWindow *window, qint64 position, qint64 removed, QByteArrayView inserted);
    void writeAll(bool retry);
    void syncAll();
    void updateTrouble();

    RecoveryFolder m_folder;
    QHash<DocumentWindow *, std::shared_ptr<JournalRecorder>> m_recorders;
    // Each window's journal name, given when its recording first began:
    // the names' numbers keep the order the documents were made in.
    QHash<DocumentWindow *, QString> m_names;
    QTimer m_flushTimer;
    QTimer m_syncTimer;
    QTimer m_retryTimer;
    Trouble m_trouble;
};
