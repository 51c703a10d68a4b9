#include "document_io.h"

#include "codec.h"
#include "document.h"
#include "line_length.h"
#include "regular_file.h"
#include "utf8.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <array>
#include <bit>
#include <cstring>

namespace {
constexpr qsizetype kPiece = 1 << 20;
}

namespace {

// The end of a file's text: in the line-by-line format an open last line
// gets its CR LF.
void finishText(TextDecoder &decoder, Encoding encoding, QByteArray &out)
{
    decoder.finish(out);
    if (decoder.lastLineOpen() && IsLineByLineFormat({encoding, decoder.lineEnds()}))
        out.append("\r\n", 2);
}

} // namespace

QByteArray ReadDocumentText(QByteArrayView fileBytes, Encoding encoding)
{
    QByteArray out;
    out.reserve(fileBytes.size() + fileBytes.size() / 2);
    TextDecoder reader(encoding);
    reader.feed(fileBytes, out);
    finishText(reader, encoding, out);
    return out;
}

bool TextEndsWithLineBreak(const TextPieces &pieces)
{
    if (pieces.isEmpty())
        return false;
    const char last = pieces.at(pieces.size() - 1);
    return last == '\n' || last == '\r';
}

bool SaveAddsLineEnd(const TextFormat &format, const TextPieces &pieces)
{
    if (IsLineByLineFormat(format))
        return true;
    return format.finalLineEnd && !TextEndsWithLineBreak(pieces);
}

namespace {

// Nothing read into the box: why, or that the user stopped it.
LoadResult unread(LoadResult::Status status, const QString &reason = {})
{
    LoadResult result;
    result.status = status;
    result.reason = reason;
    return result;
}

} // namespace

LoadResult LoadDocument(const QString &path, TextBox &box, const FileProgress &progress, std::optional<Encoding> encoding)
{
    // A file that cannot be read at all leaves the box as it was.
    QFile file;
    QString reason;
    if (!OpenRegularFile(file, path, reason))
        return unread(LoadResult::Status::CannotOpen, reason);
    if (file.size() > kMaxDocumentBytes)
        return unread(LoadResult::Status::TooLarge);

    // The file is read twice: once to tell its encoding and the exact size
    // of its text (more would be memory touched and kept, less would make the
    // editor grow and copy mid-load), then into the box. Each pass is half of
    // the progress.
    const qint64 fileSize = file.size();
    QByteArray raw(kPiece, Qt::Uninitialized);
    std::optional<EncodingSniffer> sniffer;
    std::optional<TextMeasure> measure;
    if (encoding)
        measure.emplace(*encoding);
    else
        sniffer.emplace(path);
    qint64 measured = 0;
    bool zeroBytes = false;
    LineLength lines(encoding);
    for (qint64 n; (n = file.read(raw.data(), raw.size())) > 0;) {
        const QByteArrayView piece(raw.constData(), n);
        measure ? measure->feed(piece) : sniffer->feed(piece);
        zeroBytes = zeroBytes || std::memchr(piece.data(), 0, size_t(n));
        // Refused as soon as it is seen, not after reading the rest.
        lines.feed(piece);
        if (lines.longest() > kMaxLineBytes)
            return unread(LoadResult::Status::LineTooLong);
        measured += n;
        if (measured > kMaxDocumentBytes)
            return unread(LoadResult::Status::TooLarge);
        if (progress && !progress(std::min(measured, fileSize) / 2))
            return unread(LoadResult::Status::Cancelled);
    }
    if (measure)
        measure->finish();
    const Encoding read = encoding ? *encoding : sniffer->guess();
    const qint64 expected = measure ? measure->size() : sniffer->textSize();
    if (expected > kMaxDocumentBytes)
        return unread(LoadResult::Status::TooLarge);
    file.seek(0);

    // and room for the CR LF the line-by-line format gives an open last line
    box.beginLoad(qsizetype(expected + 2));
    TextDecoder decoder(read);
    QByteArray decoded;
    decoded.reserve(kPiece * 3 + 16);
    LoadResult result;
    qint64 total = 0;
    for (;;) {
        const qint64 n = file.read(raw.data(), raw.size());
        if (n < 0) {
            result.status = LoadResult::Status::ReadFailed;
            result.reason = file.errorString();
            break;
        }
        // The file may have grown since it was measured.
        total += n;
        if (total > kMaxDocumentBytes) {
            result.status = LoadResult::Status::TooLarge;
            break;
        }
        decoded.resize(0);
        if (n == 0)
            finishText(decoder, read, decoded);
        else
            decoder.feed(QByteArrayView(raw.constData(), n), decoded);
        box.appendLoaded(decoded);
        if (n == 0)
            break;
        if (progress && !progress(fileSize / 2 + std::min(total, fileSize) / 2)) {
            result.status = LoadResult::Status::Cancelled;
            break;
        }
    }
    box.endLoad();
    // An empty text (an empty file, a byte-order mark alone) had no line to end.
    result.format = {read, decoder.lineEnds(), !decoder.lastLineOpen() && box.textSize() > 0,
                     decoder.mixedLineEnds()};
    const bool utf16 = FactsOf(read).family == EncodingFamily::Utf16;
    result.binary = utf16 ? decoder.malformedBytes() > 0 : zeroBytes;
    result.malformedBytes = utf16 ? 0 : decoder.malformedBytes();
    return result;
}

namespace {

WriteResult failed(const QString &path, const QString &reason)
{
    return {WriteResult::Status::Failed, QStringLiteral("Не удалось сохранить файл %1:\r%2").arg(path, reason)};
}

WriteResult writePieces(const QString &path, const QList<QByteArrayView> &pieces, const WriteFormat &how,
                        const FileProgress &progress = {})
{
    if (QFileInfo(path).isDir())
        return failed(path, QStringLiteral("это папка, а не файл."));
    QSaveFile file(path);
    // Where the folder cannot take a temporary file but the file itself may
    // be written, write it in place: what the user may edit they may save.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return failed(path, file.errorString());
    TextEncoder encoder(how.format, how.references);
    QByteArray encoded = encoder.start();
    encoded.reserve(kPiece * 4 + 16);
    qint64 written = 0;
    for (qsizetype index = 0; index < pieces.size(); ++index) {
        const QByteArrayView whole = pieces[index];
        for (qsizetype at = 0; at < whole.size();) {
            // Cut where a character starts, never inside one; a piece that is
            // all one malformed run is cut where it is (the encoder stops in
            // it either way).
            qsizetype end = std::min(at + kPiece, whole.size());
            if (const qsizetype start = utf8::characterStart(whole, end, at); start > at)
                end = start;
            const qsizetype len = end - at;
            const QByteArrayView piece = whole.sliced(at, len);
            if (const auto bad = encoder.feed(piece, encoded)) {
                file.cancelWriting();
                // Line and column count from the start of the text: the
                // text before the character, gathered only on this path.
                QByteArray before;
                for (qsizetype earlier = 0; earlier < index; ++earlier)
                    before += pieces[earlier];
                before += whole.first(at + bad->utf8Offset);
                const cp1251::Unencodable where{before.size(), bad->codePoint};
                return {WriteResult::Status::Unencodable,
                        UnencodableFileMessage(path, cp1251::describeUnencodable(before, where), how.format.encoding)};
            }
            if (file.write(encoded) != encoded.size())
                return failed(path, file.errorString());
            at += len;
            written += encoded.size();
            encoded.resize(0);
            // Stopped: the old file stays as it was.
            if (progress && !progress(written)) {
                file.cancelWriting();
                return {WriteResult::Status::Cancelled, {}};
            }
        }
    }
    encoder.finish(encoded);
    if (file.write(encoded) != encoded.size())
        return failed(path, file.errorString());
    // commit() writes the last buffered piece without reporting a failure
    // (a full disk): flush and check first, or a cut file would pass as saved.
    if (!file.flush() || !file.commit())
        return failed(path, file.errorString());
    return {};
}

} // namespace

WriteResult WriteDocument(const QString &path, QByteArrayView utf8Text, const WriteFormat &how)
{
    return WriteDocument(path, TextPieces(utf8Text), how);
}

WriteResult WriteDocument(const QString &path, const TextPieces &utf8Pieces, const WriteFormat &how,
                          const FileProgress &progress)
{
    QList<QByteArrayView> pieces(utf8Pieces.begin(), utf8Pieces.end());
    if (SaveAddsLineEnd(how.format, utf8Pieces))
        pieces << QByteArrayView("\r\n", 2);
    return writePieces(path, pieces, how, progress);
}

WriteResult WriteLines(const QString &path, const QList<QByteArray> &utf8Lines, const WriteFormat &how)
{
    QList<QByteArrayView> pieces;
    for (const QByteArray &line : utf8Lines)
        pieces << QByteArrayView(line) << QByteArrayView("\r\n", 2);
    return writePieces(path, pieces, how);
}
