#pragma once

#include "recovery_folder.h"

#include <QList>
#include <QString>
#include <QTimer>

#include <functional>

class DocumentJournal;
class DocumentWindow;

// Writes the journals of the unsaved edits of the document windows (each
// window's DocumentJournal) in the recovery folder, so that a crash, a power
// cut or Exit loses none of them.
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

    // Writes every pending edit now, tries failed journals again, and syncs
    // when asked. Returns how many windows have edits that no journal holds.
    int flushAll(bool sync);
    // Writes and syncs every journal and lets go of the windows, whose
    // journals stay (the program is ending without closing them).
    void releaseAll();

    // The window's journal file, empty until it is made (for tests).
    QString journalPath(const DocumentWindow *window) const;

private:
    friend class DocumentJournal;
    // An edit joined a journal: it is written within the flush interval.
    void editWaiting();
    void writeAll(bool retry);
    void syncAll();
    void updateTrouble();

    RecoveryFolder m_folder;
    // The journals that record now, each its document's own; they add and
    // take themselves away.
    QList<DocumentJournal *> m_journals;
    QTimer m_flushTimer;
    QTimer m_syncTimer;
    QTimer m_retryTimer;
    Trouble m_trouble;
};
