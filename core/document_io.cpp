#include "document_io.h"

#include "codec.h"
#include "document.h"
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

void LineReader::feed(QByteArrayView bytes, QByteArray &out)
{
    // Room for the worst case once: three UTF-8 bytes a byte, and a line end
    // (one byte in, two out) fits in that too.
    const qsizetype start = out.size();
    out.resize(start + bytes.size() * 3 + 1);
    char *dst = out.data() + start;
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    while (p < end) {
        if (*p == '\n') {
            if (!m_afterCr)
                *dst++ = '\r', *dst++ = '\n';
            m_afterCr = false;
            m_lineOpen = false;
            ++p;
        } else if (*p == '\r') {
            *dst++ = '\r', *dst++ = '\n';
            m_afterCr = true;
            m_lineOpen = false;
            ++p;
        } else {
            const char *run = p;
            while (p < end && *p != '\r' && *p != '\n')
                ++p;
            dst = cp1251::writeUtf8(QByteArrayView(run, p - run), dst);
            m_afterCr = false;
            m_lineOpen = true;
        }
    }
    out.resize(dst - out.constData());
}

void LineReader::finish(QByteArray &out)
{
    if (m_lineOpen)
        out.append("\r\n", 2);
    m_lineOpen = false;
    m_afterCr = false;
}

QByteArray ReadDocumentText(QByteArrayView fileBytes)
{
    QByteArray out;
    out.reserve(fileBytes.size() + fileBytes.size() / 2);
    LineReader reader;
    reader.feed(fileBytes, out);
    reader.finish(out);
    return out;
}

namespace {

// The size of the text a file reads as, to give the editor its exact size up
// front: more is memory touched and kept, less makes it grow and copy mid-load.
// Stops as soon as the text would be too large, whatever size the file claims.
qint64 measureText(QFile &file, const FileProgress &progress, bool &cancelled)
{
    // Each byte from 80 up is two UTF-8 bytes, some three: one or two more.
    // CR and LF each count one more, a CR LF pair two less: a lone CR or LF
    // becomes CR LF, a pair stays.
    static const auto extra = [] {
        std::array<unsigned char, 256> e{};
        for (int b = 0x80; b < 0x100; ++b)
            e[b] = cp1251::toUnicode(static_cast<unsigned char>(b)) < 0x800 ? 1 : 2;
        e['\r'] = e['\n'] = 1;
        return e;
    }();
    constexpr quint64 kHigh = 0x8080808080808080ull;
    constexpr quint64 kLow7 = 0x7F7F7F7F7F7F7F7Full;
    // The high bit of every byte of v that is zero, and only of those.
    const auto zeroBytes = [](quint64 v) { return ~(((v & kLow7) + kLow7) | v) & kHigh; };
    // How many bytes have their high bit set, for a mask of high bits only.
    const auto count = [](quint64 highBits) { return qint64(((highBits >> 7) * 0x0101010101010101ull) >> 56); };
    QByteArray raw(kPiece, Qt::Uninitialized);
    qint64 size = 0;
    bool afterCr = false;
    char last = '\n';
    qint64 read = 0;
    for (qint64 n; size <= kMaxDocumentBytes && (n = file.read(raw.data(), raw.size())) > 0;) {
        size += n;
        read += n;
        const auto *p = reinterpret_cast<const unsigned char *>(raw.constData());
        qint64 i = 0;
        for (; i + 8 <= n; i += 8) {
            quint64 w;
            std::memcpy(&w, p + i, 8);
            const quint64 high = w & kHigh;
            size += count(high);
            // 80 to BF: bit 7 set, bit 6 clear; a few of them are three bytes
            for (quint64 mid = high & ~(w << 1); mid; mid &= mid - 1)
                size += extra[p[i + std::countr_zero(mid) / 8]] - 1;
            const quint64 cr = zeroBytes(w ^ 0x0D0D0D0D0D0D0D0Dull);
            const quint64 lf = zeroBytes(w ^ 0x0A0A0A0A0A0A0A0Aull);
            if (cr | lf) {
                size += count(cr) + count(lf) - 2 * count(cr & (lf >> 8));
                if (afterCr && (lf & 0x80))
                    size -= 2;
            }
            afterCr = (cr >> 63) != 0;
        }
        for (; i < n; ++i) {
            const unsigned char b = p[i];
            size += extra[b];
            if (b == '\n' && afterCr)
                size -= 2;
            afterCr = b == '\r';
        }
        last = raw[n - 1];
        if (progress && !progress(read)) {
            cancelled = true;
            break;
        }
    }
    if (last != '\n' && last != '\r')
        size += 2;
    file.seek(0);
    return size;
}

} // namespace

LoadResult LoadDocument(const QString &path, TextBox &box, const FileProgress &progress)
{
    // A file that cannot be read at all leaves the box as it was.
    QFile file;
    QString reason;
    if (!OpenRegularFile(file, path, reason))
        return {QStringLiteral("Не удалось открыть файл %1:\r%2").arg(path, reason)};
    const QString tooLarge = QStringLiteral("Файл %1 слишком большой:\rредактор открывает только файлы меньше 2 ГБ.").arg(path);
    if (file.size() > kMaxDocumentBytes)
        return {tooLarge};
    // The file is read twice, to measure it, then into the box: each pass
    // is half of the progress.
    const qint64 fileSize = file.size();
    const FileProgress firstHalf = progress ? FileProgress([&](qint64 done) { return progress(std::min(done, fileSize) / 2); })
                                            : FileProgress();
    bool measuringCancelled = false;
    const qint64 expected = measureText(file, firstHalf, measuringCancelled);
    if (measuringCancelled)
        return {QString(), true};
    if (expected > kMaxDocumentBytes)
        return {tooLarge};

    box.beginLoad(qsizetype(expected));
    LineReader reader;
    QByteArray raw(kPiece, Qt::Uninitialized);
    QByteArray decoded;
    decoded.reserve(kPiece * 3 + 16);
    LoadResult result;
    QString &error = result.error;
    qint64 total = 0;
    for (;;) {
        const qint64 n = file.read(raw.data(), raw.size());
        if (n < 0) {
            error = QStringLiteral("Не удалось прочитать файл %1:\r%2").arg(path, file.errorString());
            break;
        }
        // The file may have grown since it was measured.
        total += n;
        if (total > kMaxDocumentBytes) {
            error = tooLarge;
            break;
        }
        decoded.resize(0);
        if (n == 0)
            reader.finish(decoded);
        else
            reader.feed(QByteArrayView(raw.constData(), n), decoded);
        box.appendLoaded(decoded);
        if (n == 0)
            break;
        if (progress && !progress(fileSize / 2 + std::min(total, fileSize) / 2)) {
            result.cancelled = true;
            break;
        }
    }
    box.endLoad();
    return result;
}

namespace {

WriteResult failed(const QString &path, const QString &reason)
{
    return {WriteResult::Status::Failed, QStringLiteral("Не удалось сохранить файл %1:\r%2").arg(path, reason)};
}

WriteResult writePieces(const QString &path, const QList<QByteArrayView> &pieces, const FileProgress &progress = {})
{
    if (QFileInfo(path).isDir())
        return failed(path, QStringLiteral("это папка, а не файл."));
    QSaveFile file(path);
    // Where the folder cannot take a temporary file but the file itself may
    // be written, write it in place: what the user may edit they may save.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return failed(path, file.errorString());
    QByteArray encoded;
    encoded.reserve(kPiece + 16);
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
            encoded.resize(0);
            const QByteArrayView piece = whole.sliced(at, len);
            if (const auto bad = cp1251::appendFromUtf8(piece, encoded)) {
                file.cancelWriting();
                // Line and column count from the start of the text: the
                // text before the character, gathered only on this path.
                QByteArray before;
                for (qsizetype earlier = 0; earlier < index; ++earlier)
                    before += pieces[earlier];
                before += whole.first(at + bad->utf8Offset);
                const cp1251::Unencodable where{before.size(), bad->codePoint};
                return {WriteResult::Status::Unencodable,
                        cp1251::unencodableFileMessage(path, cp1251::describeUnencodable(before, where))};
            }
            if (file.write(encoded) != encoded.size())
                return failed(path, file.errorString());
            at += len;
            written += encoded.size();
            // Stopped: the old file stays as it was.
            if (progress && !progress(written)) {
                file.cancelWriting();
                return {WriteResult::Status::Cancelled, {}};
            }
        }
    }
    // commit() writes the last buffered piece without reporting a failure
    // (a full disk): flush and check first, or a cut file would pass as saved.
    if (!file.flush() || !file.commit())
        return failed(path, file.errorString());
    return {};
}

} // namespace

WriteResult WriteDocument(const QString &path, QByteArrayView utf8Text)
{
    return writePieces(path, {utf8Text, QByteArrayView("\r\n", 2)});
}

WriteResult WriteDocument(const QString &path, const QList<QByteArrayView> &utf8Pieces, const FileProgress &progress)
{
    QList<QByteArrayView> pieces = utf8Pieces;
    pieces << QByteArrayView("\r\n", 2);
    return writePieces(path, pieces, progress);
}

WriteResult WriteLines(const QString &path, const QList<QByteArray> &utf8Lines)
{
    QList<QByteArrayView> pieces;
    for (const QByteArray &line : utf8Lines)
        pieces << QByteArrayView(line) << QByteArrayView("\r\n", 2);
    return writePieces(path, pieces);
}
