#include "journal_recorder.h"

#include "document.h"
#include "recovery_folder.h"

#include <QFile>

namespace {

// A journal's first bytes: the magic, then its start record. Views into
// parts, which must outlive them.
QList<QByteArrayView> journalBytes(const StartRecordParts &parts)
{
    QList<QByteArrayView> bytes{kJournalMagic, parts.head};
    bytes += parts.text;
    bytes << parts.tail;
    return bytes;
}

} // namespace

JournalRecorder::JournalRecorder(RecoveryFolder &folder, DocumentWindow &window, QString name, JournalStart start,
                                 bool fromCurrentText)
    : m_folder(folder), m_window(window), m_name(std::move(name)), m_start(std::move(start)),
      m_fromCurrentText(fromCurrentText)
{
}

void JournalRecorder::edited(qint64 position, qint64 removed, QByteArrayView inserted)
{
    switch (m_state) {
    case State::Untouched:
        if (m_fromCurrentText && qint64(m_window.textBox().textSize()) <= kCopyAtFirstEdit) {
            // The text with this first edit, copied now: the edits after it
            // are journaled one by one, so that undo after a session walks
            // back through them rather than stop at a copy taken later.
            m_start.source = JournalStart::Source::Text;
            m_start.kind = m_window.kind();
            m_start.caption = m_window.caption();
            m_start.text = m_window.textBox().text();
            m_start.textBytes = -1;
            m_fromCurrentText = false;
            m_state = State::Appending;
            m_startWaiting = true;
            return;
        }
        m_state = m_fromCurrentText ? State::Snapshot : State::Appending;
        if (m_state == State::Snapshot)
            return;
        break;
    case State::Appending:
        break;
    case State::Snapshot:
    case State::Failed:
        // The next fresh journal takes the text as it then is.
        return;
    }
    const qint64 limit = std::max(kPendingMinimum, qint64(m_window.textBox().textSize()) / 16);
    if (m_pending.size() + inserted.size() > limit) {
        m_pending.clear();
        m_pending.squeeze();
        m_state = State::Snapshot;
        return;
    }
    m_pending += JournalEditRecord(position, removed, inserted);
}

void JournalRecorder::adopt(const QString &path, qint64 validBytes)
{
    QString error;
    if (m_file.openExisting(path, validBytes, error))
        m_state = State::Appending;
    else
        fail(error);
}

void JournalRecorder::write(bool retry)
{
    if (m_state == State::Failed && retry)
        m_state = State::Snapshot;
    if (m_state == State::Snapshot) {
        writeSnapshot();
        return;
    }
    if (m_state != State::Appending || (m_pending.isEmpty() && !m_startWaiting))
        return;
    QString error;
    if (!m_file.isOpen()) {
        QString reason;
        if (!m_folder.open(reason)) {
            fail(reason);
            return;
        }
        const StartRecordParts parts = JournalStartRecordParts(m_start, {m_start.text});
        QList<QByteArrayView> bytes = journalBytes(parts);
        bytes << m_pending;
        if (!m_file.create(m_name, bytes, error)) {
            fail(error);
            return;
        }
        // Only edits from here on: the starting text is in the journal.
        m_start.text.clear();
        m_start.text.squeeze();
        m_startWaiting = false;
    } else if (!m_file.append(m_pending, error)) {
        fail(error);
        return;
    }
    m_pending.clear();
    if (m_file.size() > std::max(kCompactMinimum, kCompactRatio * qint64(m_window.textBox().textSize())))
        writeSnapshot();
}

void JournalRecorder::writeSnapshot()
{
    JournalStart start = m_start;
    start.source = JournalStart::Source::Text;
    start.kind = m_window.kind();
    start.caption = m_window.caption();
    start.text.clear();
    start.textBytes = -1;
    const StartRecordParts parts = JournalStartRecordParts(start, m_window.textBox().textPieces());
    const QList<QByteArrayView> bytes = journalBytes(parts);
    QString error;
    QString reason;
    if (!m_folder.open(reason)) {
        fail(reason);
        return;
    }
    const bool written = m_file.isOpen() ? m_file.replace(bytes, error)
                                         : m_file.create(m_name, bytes, error);
    if (!written) {
        fail(error);
        return;
    }
    m_pending.clear();
    m_pending.squeeze();
    m_start.text.clear();
    m_start.text.squeeze();
    m_fromCurrentText = false;
    m_startWaiting = false;
    m_state = State::Appending;
    m_failure.clear();
    if (!m_failedPath.isEmpty()) {
        m_folder.remove(m_failedPath);
        m_failedPath.clear();
    }
}

void JournalRecorder::sync()
{
    QString error;
    if (m_file.isOpen() && !m_file.sync(error))
        fail(error);
}

void JournalRecorder::fail(const QString &reason)
{
    m_state = State::Failed;
    m_failure = reason;
    m_pending.clear();
    m_pending.squeeze();
    // What is on disk may lack edits made since: set apart, so that the next
    // start says it may be incomplete, until a fresh journal stands.
    if (!m_file.path().isEmpty()) {
        const QString old = m_file.path();
        const QString failed = RecoveryFolder::failedName(old);
        const QString setApart = m_file.rename(failed) ? failed : old;
        if (!m_failedPath.isEmpty() && m_failedPath != setApart)
            m_folder.remove(m_failedPath);
        m_failedPath = setApart;
        m_file.release();
        // The fresh journal needs a name of its own when the old one could
        // not be renamed.
        if (setApart == old)
            m_name = m_folder.newJournalPath();
    }
}

void JournalRecorder::discard()
{
    m_file.remove();
    if (!m_failedPath.isEmpty())
        m_folder.remove(m_failedPath);
    m_failedPath.clear();
    m_pending.clear();
}
