#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

class TextBox;

// Turns Windows-1251 file bytes, fed in pieces, into the program's text:
// UTF-8 with every line followed by CR LF. A line ends at CR LF, at a lone LF
// and at a lone CR; the last line gets its CR LF whether or not it had one.
class LineReader {
public:
    void feed(QByteArrayView bytes, QByteArray &out);
    void finish(QByteArray &out);

private:
    bool m_afterCr = false;
    bool m_lineOpen = false; // characters written since the last line end
};

// The text a file of these bytes reads as.
QByteArray ReadDocumentText(QByteArrayView fileBytes);

// Told after each piece of a long read or write how many bytes of the file
// are done; false stops it.
using FileProgress = std::function<bool(qint64 done)>;

struct LoadResult {
    QString error;          // names the file and the reason; empty when read whole
    bool cancelled = false; // stopped by the progress: what was read is in the box
    bool whole() const { return error.isEmpty() && !cancelled; }
};

// Reads a file into a text box in ~1 MiB pieces. A file that cannot be
// opened, or is too large, leaves the box untouched; a read that fails or is
// stopped midway leaves the text read so far.
LoadResult LoadDocument(const QString &path, TextBox &box, const FileProgress &progress = {});

// The largest file the editor accepts (its positions are 32-bit).
inline constexpr qint64 kMaxDocumentBytes = 0x7FFFFFFF - 0x1000000;

struct WriteResult {
    // Cancelled: stopped by the progress, the old file as it was.
    enum class Status { Written, Unencodable, Failed, Cancelled } status = Status::Written;
    QString message; // for the user; empty when written
    bool ok() const { return status == Status::Written; }
};

// Replaces the file by the text followed by CR LF, in Windows-1251, through a
// temporary copy: a failed write leaves the old file whole. A character the
// code page cannot hold writes nothing and is named in the message.
WriteResult WriteDocument(const QString &path, QByteArrayView utf8Text);
// The same, for the text in pieces that follow one another (TextBox::textPieces).
WriteResult WriteDocument(const QString &path, const QList<QByteArrayView> &utf8Pieces,
                          const FileProgress &progress = {});
// The same, for text already split into lines (each written with CR LF).
WriteResult WriteLines(const QString &path, const QList<QByteArray> &utf8Lines);
