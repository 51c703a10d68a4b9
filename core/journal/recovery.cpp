/*
 * Drives every recorder from three single-shot timers: the flush timer writes pending edits, the
 * sync timer makes written journals durable, and the retry timer writes again with retry set while
 * any journal is Failed. writeAll starts the sync timer when a recorder holds unsynced bytes, and
 * each pass ends in updateTrouble, which counts Failed journals, keeps the retry timer running
 * only while there are some, and calls onTroubleChanged when the count or first reason changes.
 */
#include "recovery.h"

#include "document.h"
#include "document_journal.h"

RecoveryStore::RecoveryStore(QString folder, int flushMs, int syncMs, int retryMs) : m_folder(std::move(folder))
{
    // Started by the first edit not yet written, never restarted by the
    // next: steady typing is still written out within the interval.
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(flushMs);
    m_flushTimer.callOnTimeout([this] { writeAll(false); });
    m_syncTimer.setSingleShot(true);
    m_syncTimer.setInterval(syncMs);
    m_syncTimer.callOnTimeout([this] { syncAll(); });
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(retryMs);
    m_retryTimer.callOnTimeout([this] { writeAll(true); });
}

RecoveryStore::~RecoveryStore()
{
    releaseAll();
}

void RecoveryStore::editWaiting()
{
    // With the 1000 ms default, edits at 0, 400 and 900 ms are all written by the one pass at 1000
    // ms.
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void RecoveryStore::writeAll(bool retry)
{
    // A write never runs an event loop, so no journal goes during the walk.
    for (DocumentJournal *journal : std::as_const(m_journals))
        journal->m_recorder->write(retry);
    bool unsynced = false;
    for (const DocumentJournal *journal : std::as_const(m_journals))
        unsynced = unsynced || journal->m_recorder->unsynced();
    if (unsynced && !m_syncTimer.isActive())
        m_syncTimer.start();
    updateTrouble();
}

void RecoveryStore::syncAll()
{
    // Stopped first so a direct call from flushAll leaves no later sync pending for data already
    // synced.
    m_syncTimer.stop();
    for (DocumentJournal *journal : std::as_const(m_journals))
        journal->m_recorder->sync();
    updateTrouble();
}

int RecoveryStore::flushAll(bool sync)
{
    m_flushTimer.stop();
    // Failed journals are tried again here whether or not sync is asked.
    writeAll(true);
    if (sync)
        syncAll();
    return m_trouble.documents;
}

void RecoveryStore::releaseAll()
{
    flushAll(true);
    // Each stop is expected to take its journal out of m_journals; the loop ends only when the
    // list is empty.
    while (!m_journals.isEmpty())
        m_journals.constLast()->stop(true);
    m_flushTimer.stop();
    m_syncTimer.stop();
    m_retryTimer.stop();
    updateTrouble();
}

void RecoveryStore::updateTrouble()
{
    Trouble now;
    for (const DocumentJournal *journal : std::as_const(m_journals)) {
        if (journal->state() != JournalRecorder::State::Failed)
            continue;
        // The reason comes from the first Failed journal in list order; later ones only add to the
        // count.
        if (now.documents++ == 0)
            now.reason = journal->m_recorder->failure();
    }
    if (now.documents > 0 && !m_retryTimer.isActive())
        m_retryTimer.start();
    if (now.documents == 0)
        m_retryTimer.stop();
    // Unchanged trouble raises no callback, so repeated passes stay silent.
    if (now == m_trouble)
        return;
    m_trouble = now;
    if (onTroubleChanged)
        onTroubleChanged();
}

QString RecoveryStore::journalPath(const DocumentWindow *window) const
{
    for (const DocumentJournal *journal : m_journals)
        if (&journal->window() == window)
            return journal->path();
    return {};
}
