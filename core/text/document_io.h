#pragma once

#include "encoding.h"
#include "text_pieces.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

class TextBox;

// The text a file of these bytes reads as: UTF-8 with CR LF line breaks; in
// the line-by-line format every line followed by CR LF, the last one too.
QByteArray ReadDocumentText(QByteArrayView fileBytes, Encoding encoding = Encoding::Windows1251);

// Whether the text (in pieces that follow one another) ends with a line break.
bool TextEndsWithLineBreak(const TextPieces &pieces);
// Whether a save writes one line end after the text: always in the
// line-by-line format; otherwise only where the file ended with one (or the
// document is new) and the text does not already.
bool SaveAddsLineEnd(const TextFormat &format, const TextPieces &pieces);

// Told after each piece of a long read or write how many bytes of the file
// are done; false stops it.
using FileProgress = std::function<bool(qint64 done)>;

struct LoadResult {
    // What came of the read; the logic words it for the user. CannotOpen,
    // TooLarge and LineTooLong leave the box untouched; ReadFailed and
    // Cancelled (stopped by the progress) leave what was read in it, and so
    // does TooLarge for a file that grew past the largest size while it was
    // read.
    enum class Status { Read, CannotOpen, TooLarge, LineTooLong, ReadFailed, Cancelled } status = Status::Read;
    QString reason;         // CannotOpen, ReadFailed: the system's words for why
    TextFormat format;      // the encoding it was read in, the line ends most of its lines had
    // Not text: zero bytes in a file that is not UTF-16, or UTF-16 that is
    // not well formed. Saving over it would change it.
    bool binary = false;
    // Bytes of a UTF-8 file that are no UTF-8, kept in the text as they are.
    qint64 malformedBytes = 0;
    bool whole() const { return status == Status::Read; }
};

// Reads a file into a text box in ~1 MiB pieces, in the encoding given, or
// else the one its bytes and name tell (EncodingSniffer). A file that cannot
// be opened, is too large, or has a line longer than the editor shows
// (kMaxLineBytes) leaves the box untouched; a read that fails or is stopped
// midway leaves the text read so far.
LoadResult LoadDocument(const QString &path, TextBox &box, const FileProgress &progress = {},
                        std::optional<Encoding> encoding = std::nullopt);

// The largest file the editor accepts (its positions are 32-bit).
inline constexpr qint64 kMaxDocumentBytes = 0x7FFFFFFF - 0x1000000;

struct WriteResult {
    // Cancelled: stopped by the progress, the old file as it was.
    enum class Status { Written, Unencodable, Failed, Cancelled } status = Status::Written;
    QString message; // for the user; empty when written
    bool ok() const { return status == Status::Written; }
};

// How a document's file is written: its encoding and line ends, and whether
// a character the encoding cannot hold goes in as "&#NNNN;" instead of
// stopping the save.
struct WriteFormat {
    TextFormat format;
    bool references = false;
};

// Replaces the file by the text, followed by one line end where
// SaveAddsLineEnd says, in the format (Windows-1251 with CR LF unless told),
// through a temporary copy: a failed write leaves the old file whole. A
// character the encoding cannot hold writes nothing and is named in the
// message.
WriteResult WriteDocument(const QString &path, QByteArrayView utf8Text, const WriteFormat &how = {});
// The same, for the text in pieces that follow one another (TextBox::textPieces).
WriteResult WriteDocument(const QString &path, const TextPieces &utf8Pieces, const WriteFormat &how = {},
                          const FileProgress &progress = {});
// The same, for text already split into lines (each followed by a line end).
WriteResult WriteLines(const QString &path, const QList<QByteArray> &utf8Lines, const WriteFormat &how = {});
