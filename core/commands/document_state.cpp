/*
 * Keeps a Document's file state in step with its journal. Each start, read, save, change of format
 * or recovery sets the path, stamp and read flags, and then restarts or adopts the journal.
 * restartJournal writes the current format into the start, so a new format is stored through
 * useFormat first.
 */
#include "document_state.h"

#include "find_commands.h"

Document::Document(DocumentWindow &window, RecoveryStore &journals, FindCommands &find)
    : m_window(window), m_find(find), m_journal(journals, window)
{
}

Document::~Document()
{
    m_find.forget(&m_window);
}

void Document::useFormat(const TextFormat &format)
{
    m_format = format;
    m_window.showFormat(format);
    m_journal.setFormat(format);
}

void Document::restartJournal(JournalStart start, DocumentJournal::From from)
{
    start.format = m_format;
    m_journal.restart(std::move(start), from);
}

void Document::started()
{
    m_window.showFormat(m_format);
    restartJournal(JournalStart::fromText(m_window.kind(), m_window.caption(), m_window.textBox().text()),
                   DocumentJournal::From::Start);
}

void Document::read(const QString &path, const FileStamp &stamp, bool whole, bool binary,
                    const std::optional<TextFormat> &format)
{
    // With no format given, the document's own format goes into the journal.
    if (format)
        useFormat(*format);
    m_path = path;
    m_stamp = stamp;
    m_binary = binary;
    m_unread = !whole;
    JournalStart start = JournalStart::fromFile(m_window.kind(), path, m_window.textBox().textSize());
    start.stamp = stamp;
    // A binary file is journaled as unread even when it was read whole.
    start.unread = m_unread || m_binary;
    // A file not read whole is journaled over what of it was read: the edits
    // would not fit the file.
    restartJournal(std::move(start), whole ? DocumentJournal::From::FileOrOwnCopy : DocumentJournal::From::CurrentText);
}

void Document::saved(const QString &path)
{
    m_path = path;
    m_unread = false;
    // Taken after the write, so the editor's own save does not look like another program's change.
    m_stamp = FileStamp::of(path);
    // The file holds the text and the CR LF the save added.
    restartJournal(JournalStart::fromFile(m_window.kind(), path, m_window.textBox().textSize()),
                   DocumentJournal::From::FileOrOwnCopy);
}

void Document::setFormat(const TextFormat &format)
{
    useFormat(format);
    m_window.markModified();
    // A fresh journal with the text and the new format, as after an edit.
    JournalStart start = m_path.isEmpty()
                             ? JournalStart::fromText(m_window.kind(), m_window.caption(), {})
                             : JournalStart::fromFile(m_window.kind(), m_path, m_window.textBox().textSize());
    if (m_stamp)
        start.stamp = *m_stamp;
    start.unread = m_unread || m_binary;
    restartJournal(std::move(start), DocumentJournal::From::Changed);
}

void Document::recovered(const JournalStart &start, const QString &journal, qint64 validBytes, bool journalSetAside)
{
    if (!start.path.isEmpty()) {
        m_path = start.path;
        m_stamp = start.stamp;
    } else if (!IsUntitledCaption(start.caption)) {
        m_path = start.caption;
    }
    m_unread = start.unread;
    if (journalSetAside)
        m_journal.restart(start, DocumentJournal::From::Changed);
    else
        m_journal.adopt(journal, validBytes, start);
}
