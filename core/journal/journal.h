#pragma once

#include "document.h"
#include "document_io.h"
#include "file_stamp.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The journal of a document's unsaved edits: what the text started from, then
// every edit in order. A file of records, each carrying its length and a
// checksum, so that a journal cut off by a kill or a power cut still gives
// back every record written whole before the cut.
//
//   "KQJRNL2\n", then records: u32 payload length, u32 CRC-32C (Castagnoli)
//   of the payload, the payload. The first record is the start, every later
//   one an edit. Numbers are little-endian. Journals that begin "KQJRNL1\n"
//   (written by earlier versions) sum with CRC-32 instead, and are read too.

// What a journal's text starts from, and what the document knew of its file.
struct JournalStart {
    DocumentKind kind = DocumentKind::Text;
    QString caption;
    enum class Source { Text, File } source = Source::Text;
    QByteArray text; // Source::Text: the starting text itself
    // The file the document belongs to (empty for an untitled one); with
    // Source::File the text starts from that file as it is on disk.
    QString path;
    // That file when the text last matched it (read or saved); size -1 when
    // there was no such file.
    FileStamp stamp;
    // Source::File: the size of the starting text. A saved file holds the
    // text and the CR LF a save adds, which the text read back then ends with.
    qint64 textBytes = -1;
    // The file could not be read whole: saving over it would cut it short.
    bool unread = false;
    // What the document is read and saved in (recorded as the enums' values).
    TextFormat format;

    // A file as it is on disk now, its text being the whole file read.
    static JournalStart fromFile(DocumentKind kind, const QString &path, qint64 textBytes = -1);
    static JournalStart fromText(DocumentKind kind, const QString &caption, QByteArray text);
};

struct JournalEdit {
    qint64 position = 0;
    qint64 removed = 0;
    QByteArray inserted;
    bool operator==(const JournalEdit &) const = default;
};

inline constexpr QByteArrayView kJournalMagic = "KQJRNL2\n";
inline constexpr QByteArrayView kJournalMagicCrc32 = "KQJRNL1\n";

// A start record whose text is given in pieces (the editor's two sides of
// its gap), so that a large text is written without being gathered first:
// the record is head, then the pieces, then tail.
struct StartRecordParts {
    QByteArray head;
    QList<QByteArrayView> text;
    QByteArray tail;
};
StartRecordParts JournalStartRecordParts(const JournalStart &start, const TextPieces &text);
// Record encoders, for the writer and the tests (start.text is the text).
QByteArray JournalStartRecord(const JournalStart &start);
QByteArray JournalEditRecord(qint64 position, qint64 removed, QByteArrayView inserted);

struct JournalContents {
    JournalStart start;
    QList<JournalEdit> edits;
    // Where the last whole record ends: what follows is a torn tail.
    qsizetype validBytes = 0;
    bool torn = false;
    // Torn by more than a record cut off at the end, as a kill or a crash
    // leaves it: a damaged record with more after it, so edits may be lost.
    bool damaged = false;
};

// Reads a journal's bytes. Nothing when they hold no whole start record (the
// journal cannot be read at all); otherwise every whole, intact edit up to
// the first that is cut off or damaged.
std::optional<JournalContents> ReadJournal(QByteArrayView bytes);

// A journal read back into a document: the one way a journal becomes text,
// for the program and its tests alike.
struct RecoveredDocument {
    // Empty when the document was rebuilt; otherwise why not, in words for the user.
    QString failure;
    // The file it starts from could not be read again (failure is then
    // empty): the read's result, for the logic to word.
    std::optional<LoadResult> unreadFile;
    bool failed() const { return !failure.isEmpty() || unreadFile; }
    // open was called: a window exists, to be closed again on failure.
    bool opened = false;
    JournalStart start;
    qsizetype validBytes = 0; // the journal's whole records end here
    // Edits may be missing: the journal was damaged inside, or its writing
    // failed part way (markedFailed).
    bool incomplete = false;
    // A document of a file that has changed since its text last matched it.
    bool fileChangedSince = false;
};
// How the edits of a journal are made again: as a load is (no undo history,
// nothing told), or as the user made them, so that undo takes them back (a
// session brought back after Exit); the text box must have no edit hook then.
enum class JournalReplay { AsLoad, Undoable };
// Checks that what the journal starts from still stands (a file it names
// has not changed since), asks open for the text box of a new window, puts
// the starting text in it and replays every edit.
RecoveredDocument RecoverJournal(QByteArrayView journal, bool markedFailed,
                                 const std::function<TextBox &(const JournalStart &)> &open,
                                 JournalReplay replay = JournalReplay::AsLoad);

// The journal's checksum, CRC-32C: the processor's own instruction sums a
// snapshot of a large text in a fraction of the time its write takes.
quint32 Crc32c(QByteArrayView bytes, quint32 crc = 0);
// The checksum of the journals of earlier versions (zlib's CRC-32).
quint32 Crc32(QByteArrayView bytes, quint32 crc = 0);
