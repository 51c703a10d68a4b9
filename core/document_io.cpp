#include "document_io.h"

#include "codec.h"
#include "document.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>

namespace {
constexpr qsizetype kPiece = 1 << 20;
}

void LineReader::feed(QByteArrayView bytes, QByteArray &out)
{
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    while (p < end) {
        if (*p == '\n') {
            if (!m_afterCr)
                out.append("\r\n", 2);
            m_afterCr = false;
            m_lineOpen = false;
            ++p;
        } else if (*p == '\r') {
            out.append("\r\n", 2);
            m_afterCr = true;
            m_lineOpen = false;
            ++p;
        } else {
            const char *run = p;
            while (p < end && *p != '\r' && *p != '\n')
                ++p;
            cp1251::appendUtf8(QByteArrayView(run, p - run), out);
            m_afterCr = false;
            m_lineOpen = true;
        }
    }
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

QString LoadDocument(const QString &path, TextBox &box)
{
    QFile file(path);
    const QFileInfo info(path);
    if (info.isDir()) {
        box.beginLoad(0);
        box.endLoad();
        return QStringLiteral("Не удалось открыть файл %1:\rэто папка, а не файл.").arg(path);
    }
    if (!file.open(QIODevice::ReadOnly)) {
        box.beginLoad(0);
        box.endLoad();
        return QStringLiteral("Не удалось открыть файл %1:\r%2").arg(path, file.errorString());
    }
    const qint64 size = file.size();
    // Cyrillic letters take two UTF-8 bytes; leave room so the widget does not reallocate.
    box.beginLoad(qsizetype(std::min<qint64>(size * 2 + 4096, kMaxDocumentBytes)));
    LineReader reader;
    QByteArray raw(kPiece, Qt::Uninitialized);
    QByteArray decoded;
    decoded.reserve(kPiece * 2 + 16);
    qint64 total = 0;
    QString error;
    for (;;) {
        const qint64 n = file.read(raw.data(), raw.size());
        if (n < 0) {
            error = QStringLiteral("Не удалось прочитать файл %1:\r%2").arg(path, file.errorString());
            break;
        }
        decoded.resize(0);
        if (n == 0)
            reader.finish(decoded);
        else
            reader.feed(QByteArrayView(raw.constData(), n), decoded);
        if (total + decoded.size() > kMaxDocumentBytes) {
            error = QStringLiteral("Файл %1 слишком большой: редактор открывает файлы меньше 2 ГБ.\r"
                                   "Загружена только его часть.")
                        .arg(path);
            break;
        }
        box.appendLoaded(decoded);
        total += decoded.size();
        if (n == 0)
            break;
    }
    box.endLoad();
    return error;
}

namespace {

WriteResult failed(const QString &path, const QString &reason)
{
    return {WriteResult::Status::Failed, QStringLiteral("Не удалось сохранить файл %1:\r%2").arg(path, reason)};
}

WriteResult writePieces(const QString &path, const QList<QByteArrayView> &pieces)
{
    if (QFileInfo(path).isDir())
        return failed(path, QStringLiteral("это папка, а не файл."));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(path, file.errorString());
    QByteArray encoded;
    encoded.reserve(kPiece + 16);
    for (const QByteArrayView whole : pieces) {
        for (qsizetype at = 0; at < whole.size();) {
            // Cut at a character boundary: never inside a UTF-8 sequence.
            qsizetype len = std::min(kPiece, whole.size() - at);
            while (at + len < whole.size() && (static_cast<unsigned char>(whole[at + len]) & 0xC0) == 0x80)
                ++len;
            encoded.resize(0);
            const QByteArrayView piece = whole.sliced(at, len);
            if (const auto bad = cp1251::appendFromUtf8(piece, encoded)) {
                file.cancelWriting();
                cp1251::Unencodable where = *bad;
                where.utf8Offset += at;
                return {WriteResult::Status::Unencodable,
                        QStringLiteral("Файл %1 не сохранен: %2 нельзя записать в кодировке Windows-1251.")
                            .arg(path, cp1251::describeUnencodable(whole, where))};
            }
            if (file.write(encoded) != encoded.size())
                return failed(path, file.errorString());
            at += len;
        }
    }
    if (!file.commit())
        return failed(path, file.errorString());
    return {};
}

} // namespace

WriteResult WriteDocument(const QString &path, QByteArrayView utf8Text)
{
    return writePieces(path, {utf8Text, QByteArrayView("\r\n", 2)});
}

WriteResult WriteLines(const QString &path, const QList<QByteArray> &utf8Lines)
{
    QList<QByteArrayView> pieces;
    for (const QByteArray &line : utf8Lines)
        pieces << QByteArrayView(line) << QByteArrayView("\r\n", 2);
    return writePieces(path, pieces);
}
