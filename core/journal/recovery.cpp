#include "recovery.h"

#include "document.h"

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

JournalRecorder &RecoveryStore::start(DocumentWindow *window, JournalStart start, bool fromCurrentText, QString name)
{
    if (name.isEmpty())
        name = m_names.value(window);
    forget(window);
    if (name.isEmpty())
        name = m_folder.newJournalPath();
    m_names.insert(window, name);
    // What the document will be saved in is the window's, whatever made the start.
    start.format = window->format();
    auto recorder = std::make_shared<JournalRecorder>(m_folder, *window, name, std::move(start), fromCurrentText);
    m_recorders.insert(window, recorder);
    window->textBox().setEditHook([this, window](qint64 position, qint64 removed, QByteArrayView inserted) {
        edited(window, position, removed, inserted);
    });
    return *recorder;
}

void RecoveryStore::track(DocumentWindow *window, JournalStart start)
{
    this->start(window, std::move(start), false);
}

void RecoveryStore::trackFromCurrentText(DocumentWindow *window, JournalStart start)
{
    this->start(window, std::move(start), true);
}

void RecoveryStore::trackFileOrOwnCopy(DocumentWindow *window, JournalStart start)
{
    if (window->textBox().textSize() <= kOwnCopyBytes)
        trackFromCurrentText(window, std::move(start));
    else
        track(window, std::move(start));
}

void RecoveryStore::adopt(DocumentWindow *window, const QString &journalPath, qint64 validBytes, JournalStart start)
{
    this->start(window, std::move(start), false, journalPath).adopt(journalPath, validBytes);
    updateTrouble();
}

void RecoveryStore::trackRecovered(DocumentWindow *window, JournalStart start)
{
    this->start(window, std::move(start), true);
    // As an edit would: the text differs from anything on disk.
    edited(window, 0, 0, {});
}

void RecoveryStore::forget(DocumentWindow *window)
{
    const auto it = m_recorders.find(window);
    if (it == m_recorders.end())
        return;
    window->textBox().setEditHook({});
    (*it)->discard();
    m_recorders.erase(it);
    m_names.remove(window);
    updateTrouble();
}

void RecoveryStore::edited(DocumentWindow *window, qint64 position, qint64 removed, QByteArrayView inserted)
{
    const auto it = m_recorders.constFind(window);
    if (it == m_recorders.constEnd())
        return;
    (*it)->edited(position, removed, inserted);
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void RecoveryStore::writeAll(bool retry)
{
    // A copy: a recorder's window may go while another is written (it never
    // runs an event loop, but the list must not change under the walk).
    const auto recorders = m_recorders;
    for (const auto &recorder : recorders)
        recorder->write(retry);
    bool unsynced = false;
    for (const auto &recorder : recorders)
        unsynced = unsynced || recorder->unsynced();
    if (unsynced && !m_syncTimer.isActive())
        m_syncTimer.start();
    updateTrouble();
}

void RecoveryStore::syncAll()
{
    m_syncTimer.stop();
    const auto recorders = m_recorders;
    for (const auto &recorder : recorders)
        recorder->sync();
    updateTrouble();
}

int RecoveryStore::flushAll(bool sync)
{
    m_flushTimer.stop();
    writeAll(true);
    if (sync)
        syncAll();
    return m_trouble.documents;
}

void RecoveryStore::releaseAll()
{
    flushAll(true);
    for (auto it = m_recorders.begin(); it != m_recorders.end(); ++it) {
        it.key()->textBox().setEditHook({});
        (*it)->keep();
    }
    m_recorders.clear();
    m_flushTimer.stop();
    m_syncTimer.stop();
    m_retryTimer.stop();
    updateTrouble();
}

void RecoveryStore::updateTrouble()
{
    Trouble now;
    for (const auto &recorder : std::as_const(m_recorders)) {
        if (recorder->state() != JournalRecorder::State::Failed)
            continue;
        if (now.documents++ == 0)
            now.reason = recorder->failure();
    }
    if (now.documents > 0 && !m_retryTimer.isActive())
        m_retryTimer.start();
    if (now.documents == 0)
        m_retryTimer.stop();
    if (now == m_trouble)
        return;
    m_trouble = now;
    if (onTroubleChanged)
        onTroubleChanged();
}

QString RecoveryStore::journalPath(DocumentWindow *window) const
{
    const auto it = m_recorders.constFind(window);
    return it == m_recorders.constEnd() ? QString() : (*it)->path();
}

JournalRecorder::State RecoveryStore::state(DocumentWindow *window) const
{
    const auto it = m_recorders.constFind(window);
    return it == m_recorders.constEnd() ? JournalRecorder::State::Untouched : (*it)->state();
}
