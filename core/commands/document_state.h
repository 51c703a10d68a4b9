#pragma once

#include "document.h"
#include "document_journal.h"
#include "file_stamp.h"

#include <QString>

#include <optional>

class FindCommands;
class RecoveryStore;

// All that the program knows of one document window besides its text: the
// file it belongs to, apart from the caption the user sees; what it is read
// and saved in; that file as the text last matched it; whether the file was
// read whole and whether it is text at all; and the journal of its unsaved
// edits, which starts afresh at each read, save and change of format.
// Closing the window erases it, and with it everything kept for the window.
class Document {
public:
    Document(DocumentWindow &window, RecoveryStore &journals, FindCommands &find);
    // The journal is removed, and the find window's range kept for the window forgotten.
    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    DocumentWindow &window() const { return m_window; }
    // The document's file; empty while it has none (an untitled window).
    const QString &path() const { return m_path; }
    // What the document is read and saved in (Windows-1251 with CR LF for a
    // new one); the window shows it.
    const TextFormat &format() const { return m_format; }
    // The file as the text last matched it (read or saved), for Save to ask
    // before writing over a file another program changed since; nothing
    // while the document has known no file.
    const std::optional<FileStamp> &stamp() const { return m_stamp; }
    // The file could not be read whole: saving over it would replace it with
    // what the window holds, so Save asks for a name.
    bool unread() const { return m_unread; }
    // The file is not text (zero bytes, broken UTF-16): read-only, and Save
    // asks for a name, as saving the text would change the file.
    bool binary() const { return m_binary; }
    const DocumentJournal &journal() const { return m_journal; }
    // The file as the window's bar last told of a change to it, until the
    // document reads or saves it again: a change is told once.
    std::optional<FileStamp> &noticedChange() { return m_noticedChange; }

    // A new window: its edits journaled from the text it starts with.
    void started();
    // The file at path was read into the window. stamp: the file before it
    // was read; whole: all of it was read, or there is no such file yet;
    // binary: it is not text. format: what it was read in, or nothing to
    // keep the document's own (a new name).
    void read(const QString &path, const FileStamp &stamp, bool whole, bool binary,
              const std::optional<TextFormat> &format);
    // The text was written to the file at path.
    void saved(const QString &path);
    // What the next Save writes in has changed: a change of the document,
    // journaled with its text.
    void setFormat(const TextFormat &format);
    // A format chosen while saving, before the file is written: the save
    // journals it (the document is not changed by it).
    void useFormat(const TextFormat &format);
    // Brought back from a journal an earlier run left: goes on with it, or,
    // when that journal was set aside, with a fresh one of the text.
    void recovered(const JournalStart &start, const QString &journal, qint64 validBytes, bool journalSetAside);

private:
    DocumentWindow &m_window;
    FindCommands &m_find;
    QString m_path;
    TextFormat m_format;
    std::optional<FileStamp> m_stamp;
    bool m_unread = false;
    bool m_binary = false;
    std::optional<FileStamp> m_noticedChange;
    DocumentJournal m_journal;

    // A fresh journal, which records the format the document has now.
    void restartJournal(JournalStart start, DocumentJournal::From from);
};
