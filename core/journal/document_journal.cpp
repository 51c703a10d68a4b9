/*
 * Ties one window's edits to a JournalRecorder and registers it with the RecoveryStore. begin
 * replaces any running recorder, discarding its journal, then installs the text box's edit hook,
 * which forwards each edit to the recorder and tells the store a write is waiting. stop removes
 * that hook before dropping the recorder.
 */
#include "document_journal.h"

#include "document.h"
#include "recovery.h"

DocumentJournal::DocumentJournal(RecoveryStore &store, DocumentWindow &window) : m_store(store), m_window(window)
{
}

DocumentJournal::~DocumentJournal()
{
    // The document is gone, saved or let go: nothing of it is left to recover.
    stop(false);
}

JournalRecorder &DocumentJournal::begin(JournalStart start, bool fromCurrentText, const QString &name)
{
    // A given name (an adopted journal's path) replaces the kept one; otherwise the first name
    // stays across restarts.
    if (!name.isEmpty())
        m_name = name;
    stop(false);
    if (m_name.isEmpty())
        m_name = m_store.folder().newJournalPath();
    m_recorder = std::make_unique<JournalRecorder>(m_store.folder(), m_window, m_name, std::move(start),
                                                   fromCurrentText);
    m_store.m_journals.append(this);
    m_window.textBox().setEditHook([this](qint64 position, qint64 removed, QByteArrayView inserted) {
        m_recorder->edited(position, removed, inserted);
        m_store.editWaiting();
    });
    return *m_recorder;
}

void DocumentJournal::restart(JournalStart start, From from)
{
    switch (from) {
    case From::Start:
        begin(std::move(start), false, {});
        break;
    case From::CurrentText:
        begin(std::move(start), true, {});
        break;
    case From::FileOrOwnCopy:
        // Up to 1048576 bytes the journal copies the window's text itself; a larger file is
        // recorded only by its facts.
        begin(std::move(start), m_window.textBox().textSize() <= kOwnCopyBytes, {});
        break;
    case From::Changed:
        begin(std::move(start), true, {});
        // An empty edit at 0 marks the text as changed, so the next write records it although
        // nothing was typed.
        m_recorder->edited(0, 0, {});
        m_store.editWaiting();
        break;
    }
}

void DocumentJournal::setFormat(const TextFormat &format)
{
    if (m_recorder)
        m_recorder->setFormat(format);
}

void DocumentJournal::adopt(const QString &journalPath, qint64 validBytes, JournalStart start)
{
    begin(std::move(start), false, journalPath).adopt(journalPath, validBytes);
    m_store.updateTrouble();
}

void DocumentJournal::stop(bool keep)
{
    if (!m_recorder)
        return;
    // Unhooked first: the hook dereferences m_recorder, which is reset below.
    m_window.textBox().setEditHook({});
    if (keep)
        m_recorder->keep();
    else
        m_recorder->discard();
    m_recorder.reset();
    m_store.m_journals.removeOne(this);
    if (!keep)
        m_store.updateTrouble();
}

QString DocumentJournal::path() const
{
    return m_recorder ? m_recorder->path() : QString();
}

JournalRecorder::State DocumentJournal::state() const
{
    return m_recorder ? m_recorder->state() : JournalRecorder::State::Untouched;
}
