/*
 * Encodes and decodes an edit journal. ReadJournal expects kJournalMagic followed by records, each
 * made of a little-endian 4-byte payload length, a CRC-32 of the payload, and the payload itself.
 * The first payload describes the starting document, either as its text or as a file path with its
 * size and modification time; each later payload is one edit given as a position, a removed count
 * and the inserted bytes. ReadJournal keeps the longest run of whole, checksummed, parseable
 * records, and ApplyJournalEdit replays one edit on a byte array.
 */
#include "journal.h"

#include <QFileInfo>
#include <QDateTime>

#include <array>
#include <cstring>

namespace {

// The payload's first byte, which tells a start record from an edit.
enum RecordType : char { kStart = 'S', kEdit = 'E' };

constexpr qsizetype kHeaderBytes = 8; // length and checksum

struct Crc32Table {
    std::array<quint32, 256> entry{};
    Crc32Table()
    {
        // The reflected CRC-32 table: each entry is its index shifted through eight steps of the
        // polynomial 0xEDB88320.
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entry[n] = c;
        }
    }
};

void putU32(QByteArray &out, quint32 v)
{
    char b[4];
    // Least significant byte first: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    out.append(b, 4);
}

void putI64(QByteArray &out, qint64 v)
{
    char b[8];
    const auto u = static_cast<quint64>(v);
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    out.append(b, 8);
}

void putBytes(QByteArray &out, QByteArrayView bytes)
{
    // A length-prefixed field: an eight-byte size, then the bytes.
    putI64(out, bytes.size());
    out.append(bytes);
}

QByteArray record(const QByteArray &payload)
{
    QByteArray out;
    out.reserve(payload.size() + kHeaderBytes);
    putU32(out, quint32(payload.size()));
    putU32(out, Crc32(payload));
    out += payload;
    return out;
}

// Reads fields of a payload, failing once anything runs past its end.
class Fields {
public:
    explicit Fields(QByteArrayView bytes) : m_bytes(bytes) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at == m_bytes.size(); }

    // Reads width bytes as a little-endian unsigned number. After any failure it returns 0, and
    // the reader stays failed.
    quint64 u(int width)
    {
        if (!take(width))
            return 0;
        quint64 v = 0;
        for (int i = 0; i < width; ++i)
            v |= quint64(static_cast<unsigned char>(m_bytes[m_at - width + i])) << (8 * i);
        return v;
    }
    qint64 i64() { return static_cast<qint64>(u(8)); }
    QByteArrayView bytes()
    {
        const qint64 n = i64();
        // A negative or over-long length fails the reader instead of slicing past the payload.
        if (!m_ok || n < 0 || n > m_bytes.size() - m_at) {
            m_ok = false;
            return {};
        }
        m_at += n;
        return m_bytes.sliced(m_at - n, n);
    }
    QByteArrayView rest()
    {
        // Takes every byte that is left, possibly none, so an edit's inserted text needs no length
        // of its own.
        const QByteArrayView r = m_bytes.sliced(m_at);
        m_at = m_bytes.size();
        return r;
    }

private:
    bool take(qsizetype n)
    {
        if (!m_ok || n > m_bytes.size() - m_at) {
            m_ok = false;
            return false;
        }
        m_at += n;
        return true;
    }

    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    bool m_ok = true;
};

std::optional<JournalStart> parseStart(QByteArrayView payload)
{
    Fields f(payload);
    if (f.u(1) != quint64(kStart))
        return std::nullopt;
    JournalStart start;
    const quint64 kind = f.u(1);
    // Any kind other than 1 reads as Text here, but the check below rejects values above 1.
    start.kind = kind == 1 ? DocumentKind::Html : DocumentKind::Text;
    start.caption = QString::fromUtf8(f.bytes());
    const quint64 source = f.u(1);
    if (source == 0) {
        start.source = JournalStart::Source::Text;
        start.text = f.bytes().toByteArray();
    } else {
        start.source = JournalStart::Source::File;
        start.path = QString::fromUtf8(f.bytes());
        start.size = f.i64();
        start.modifiedMs = f.i64();
    }
    // One check after all the reads: a short payload has already failed the reader, trailing bytes
    // fail atEnd, and a size under -1 is refused.
    if (!f.ok() || !f.atEnd() || kind > 1 || source > 1 || start.size < -1)
        return std::nullopt;
    return start;
}

std::optional<JournalEdit> parseEdit(QByteArrayView payload)
{
    Fields f(payload);
    if (f.u(1) != quint64(kEdit))
        return std::nullopt;
    JournalEdit edit;
    edit.position = f.i64();
    edit.removed = f.i64();
    edit.inserted = f.rest().toByteArray();
    if (!f.ok() || edit.position < 0 || edit.removed < 0)
        return std::nullopt;
    return edit;
}

} // namespace

JournalStart JournalStart::fromFile(DocumentKind kind, const QString &path)
{
    JournalStart start;
    start.kind = kind;
    start.caption = path;
    start.source = Source::File;
    start.path = path;
    const QFileInfo info(path);
    // For a missing file, size and modifiedMs keep their defaults.
    if (info.exists()) {
        start.size = info.size();
        start.modifiedMs = info.lastModified().toMSecsSinceEpoch();
    }
    return start;
}

JournalStart JournalStart::fromText(DocumentKind kind, const QString &caption, QByteArray text)
{
    JournalStart start;
    start.kind = kind;
    start.caption = caption;
    start.source = Source::Text;
    start.text = std::move(text);
    return start;
}

quint32 Crc32(QByteArrayView bytes, quint32 crc)
{
    static const Crc32Table table;
    // Inverting before and after lets an earlier result be passed back in as crc to continue over
    // more bytes.
    crc = ~crc;
    for (const char c : bytes)
        crc = table.entry[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

QByteArray JournalStartRecord(const JournalStart &start)
{
    QByteArray payload;
    payload.append(kStart);
    payload.append(start.kind == DocumentKind::Html ? '\1' : '\0');
    putBytes(payload, start.caption.toUtf8());
    if (start.source == JournalStart::Source::Text) {
        payload.append('\0');
        putBytes(payload, start.text);
    } else {
        payload.append('\1');
        putBytes(payload, start.path.toUtf8());
        putI64(payload, start.size);
        putI64(payload, start.modifiedMs);
    }
    return record(payload);
}

QByteArray JournalEditRecord(qint64 position, qint64 removed, QByteArrayView inserted)
{
    QByteArray payload;
    // One type byte plus two 8-byte fields.
    payload.reserve(17 + inserted.size());
    payload.append(kEdit);
    putI64(payload, position);
    putI64(payload, removed);
    payload.append(inserted);
    return record(payload);
}

std::optional<JournalContents> ReadJournal(QByteArrayView bytes)
{
    if (!bytes.startsWith(kJournalMagic))
        return std::nullopt;
    qsizetype at = kJournalMagic.size();
    // The next whole record with a matching checksum, or nothing.
    const auto next = [&]() -> std::optional<QByteArrayView> {
        // Fewer than eight bytes left, a length running past the end, or a checksum mismatch each
        // end the walk without moving at.
        if (bytes.size() - at < kHeaderBytes)
            return std::nullopt;
        Fields header(bytes.sliced(at, kHeaderBytes));
        const auto length = qint64(header.u(4));
        const auto crc = quint32(header.u(4));
        if (length > bytes.size() - at - kHeaderBytes)
            return std::nullopt;
        const QByteArrayView payload = bytes.sliced(at + kHeaderBytes, length);
        if (Crc32(payload) != crc)
            return std::nullopt;
        at += kHeaderBytes + length;
        return payload;
    };
    const auto first = next();
    const auto start = first ? parseStart(*first) : std::nullopt;
    if (!start)
        return std::nullopt;
    JournalContents contents;
    contents.start = *start;
    for (;;) {
        // Set before each attempt, so it ends at the end of the last record that parsed.
        contents.validBytes = at;
        const qsizetype before = at;
        const auto payload = next();
        const auto edit = payload ? parseEdit(*payload) : std::nullopt;
        if (!edit) {
            // A record with a good checksum that is not an edit also stops the read; it and
            // everything after it count as torn.
            at = before;
            break;
        }
        contents.edits << *edit;
    }
    contents.torn = contents.validBytes != bytes.size();
    return contents;
}

bool ApplyJournalEdit(QByteArray &text, const JournalEdit &edit)
{
    // Written so neither comparison can overflow: position 5 with removed 3 on a 7-byte text
    // fails, since 3 > 7 - 5.
    if (edit.position > text.size() || edit.removed > text.size() - edit.position)
        return false;
    text.replace(edit.position, edit.removed, edit.inserted);
    return true;
}
