#pragma once

#include "document.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// The journal of a document's unsaved edits: what the text started from, then
// every edit in order. A file of records, each carrying its length and a
// checksum, so that a journal cut off by a kill or a power cut still gives
// back every record written whole before the cut.
//
//   "KQJRNL1\n", then records: u32 payload length, u32 CRC-32 of the payload,
//   the payload. The first record is the start, every later one an edit.
//   Numbers are little-endian.

// What a journal's text starts from.
struct JournalStart {
    DocumentKind kind = DocumentKind::Text;
    QString caption;
    enum class Source { Text, File } source = Source::Text;
    QByteArray text;      // Source::Text: the starting text itself
    QString path;         // Source::File: the file as it was opened or saved
    qint64 size = -1;     //   its size then, -1 when there was no such file
    qint64 modifiedMs = 0; //  its modification time then, ms since the epoch

    // A file as it is on disk now.
    static JournalStart fromFile(DocumentKind kind, const QString &path);
    static JournalStart fromText(DocumentKind kind, const QString &caption, QByteArray text);
};

struct JournalEdit {
    qint64 position = 0;
    qint64 removed = 0;
    QByteArray inserted;
    bool operator==(const JournalEdit &) const = default;
};

inline constexpr QByteArrayView kJournalMagic = "KQJRNL1\n";

// Record encoders, for the writer and the tests.
QByteArray JournalStartRecord(const JournalStart &start);
QByteArray JournalEditRecord(qint64 position, qint64 removed, QByteArrayView inserted);

struct JournalContents {
    JournalStart start;
    QList<JournalEdit> edits;
    // Where the last whole record ends: what follows is a torn tail.
    qsizetype validBytes = 0;
    bool torn = false;
};

// Reads a journal's bytes. Nothing when they hold no whole start record (the
// journal cannot be read at all); otherwise every whole, intact edit up to
// the first that is cut off or damaged.
std::optional<JournalContents> ReadJournal(QByteArrayView bytes);

// Applies one edit to text; false (text untouched) when it does not fit it.
bool ApplyJournalEdit(QByteArray &text, const JournalEdit &edit);

quint32 Crc32(QByteArrayView bytes, quint32 crc = 0);
