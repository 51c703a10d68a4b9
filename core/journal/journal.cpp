#include "journal.h"

#include "document_io.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <nmmintrin.h>
#include <zlib.h>

namespace {

enum RecordType : char { kStart = 'S', kEdit = 'E' };

constexpr qsizetype kHeaderBytes = 8; // length and checksum

void putU32(QByteArray &out, quint32 v)
{
    char b[4];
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
    putI64(out, bytes.size());
    out.append(bytes);
}

QByteArray recordHeader(qint64 payloadBytes, quint32 crc)
{
    QByteArray out;
    putU32(out, quint32(payloadBytes));
    putU32(out, crc);
    return out;
}

QByteArray record(const QByteArray &payload)
{
    return recordHeader(payload.size(), Crc32c(payload)) + payload;
}

struct Crc32cTable {
    std::array<quint32, 256> entry{};
    Crc32cTable()
    {
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0x82F63B78u ^ (c >> 1) : c >> 1;
            entry[n] = c;
        }
    }
};

quint32 crc32cBytes(const uchar *p, qsizetype n, quint32 crc)
{
    static const Crc32cTable table;
    for (; n > 0; --n)
        crc = table.entry[(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return crc;
}

__attribute__((target("sse4.2"))) quint32 crc32cInstruction(const uchar *p, qsizetype n, quint32 crc)
{
    for (; n > 0 && (reinterpret_cast<quintptr>(p) & 7); --n)
        crc = _mm_crc32_u8(crc, *p++);
    quint64 wide = crc;
    for (; n >= 8; n -= 8, p += 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        wide = _mm_crc32_u64(wide, word);
    }
    crc = quint32(wide);
    for (; n > 0; --n)
        crc = _mm_crc32_u8(crc, *p++);
    return crc;
}

// What a start record says after its first fields: written by this version
// on, absent from journals of earlier ones.
void putFileFacts(QByteArray &out, const JournalStart &start)
{
    putI64(out, start.textBytes);
    putBytes(out, start.path.toUtf8());
    putI64(out, start.stamp.size);
    putI64(out, start.stamp.modifiedNs);
    putI64(out, qint64(start.stamp.inode));
    putI64(out, qint64(start.stamp.device));
    out.append(start.unread ? '\1' : '\0');
    // The encoding and line ends the document is saved in; later still.
    out.append(char(start.format.encoding));
    out.append(char(start.format.lineEnds));
    // Whether the file ended with a line end, and whether its lines ended
    // in more than one way; later still.
    out.append(char((start.format.finalLineEnd ? 1 : 0) | (start.format.mixedLineEnds ? 2 : 0)));
}

// Reads fields of a payload, failing once anything runs past its end.
class Fields {
public:
    explicit Fields(QByteArrayView bytes) : m_bytes(bytes) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at == m_bytes.size(); }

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
        if (!m_ok || n < 0 || n > m_bytes.size() - m_at) {
            m_ok = false;
            return {};
        }
        m_at += n;
        return m_bytes.sliced(m_at - n, n);
    }
    QByteArrayView rest()
    {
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
    start.kind = kind == 1 ? DocumentKind::Html : DocumentKind::Text;
    start.caption = QString::fromUtf8(f.bytes());
    const quint64 source = f.u(1);
    if (source == 0) {
        start.source = JournalStart::Source::Text;
        start.text = f.bytes().toByteArray();
    } else {
        start.source = JournalStart::Source::File;
        start.path = QString::fromUtf8(f.bytes());
        start.stamp.size = f.i64();
        // Milliseconds in the journals of earlier versions: a time no clock
        // gives (past what nanoseconds can count) makes the record unreadable.
        if (__builtin_mul_overflow(f.i64(), qint64(1000000), &start.stamp.modifiedNs))
            return std::nullopt;
    }
    if (!f.atEnd()) {
        start.textBytes = f.i64();
        start.path = QString::fromUtf8(f.bytes());
        start.stamp.size = f.i64();
        start.stamp.modifiedNs = f.i64();
        start.stamp.inode = quint64(f.i64());
        start.stamp.device = quint64(f.i64());
        const quint64 flags = f.u(1);
        start.unread = flags & 1;
    }
    quint64 encoding = 0;
    quint64 lineEnds = 0;
    if (!f.atEnd()) {
        encoding = f.u(1);
        lineEnds = f.u(1);
        start.format = {Encoding(encoding), LineEnds(lineEnds)};
    }
    quint64 formatFlags = 1;
    if (!f.atEnd()) {
        formatFlags = f.u(1);
        start.format.finalLineEnd = formatFlags & 1;
        start.format.mixedLineEnds = formatFlags & 2;
    }
    if (!f.ok() || !f.atEnd() || kind > 1 || source > 1 || start.stamp.size < -1 || start.textBytes < -1
        || encoding >= kEncodings.size() || lineEnds > quint64(LineEnds::Cr) || formatFlags > 3)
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

JournalStart JournalStart::fromFile(DocumentKind kind, const QString &path, qint64 textBytes)
{
    JournalStart start;
    start.kind = kind;
    start.caption = path;
    start.source = Source::File;
    start.path = path;
    start.stamp = FileStamp::of(path);
    start.textBytes = textBytes;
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
    // zlib's CRC-32 is the same checksum, several times faster than a table
    // walked a byte at a time: a snapshot of a large text is summed on the
    // interface thread.
    uLong sum = crc;
    const auto *p = reinterpret_cast<const Bytef *>(bytes.data());
    for (qsizetype left = bytes.size(); left > 0;) {
        const uInt n = uInt(std::min<qsizetype>(left, 1 << 30));
        sum = ::crc32(sum, p, n);
        p += n;
        left -= n;
    }
    return quint32(sum);
}

quint32 Crc32c(QByteArrayView bytes, quint32 crc)
{
    static const bool instruction = __builtin_cpu_supports("sse4.2");
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    crc = ~crc;
    crc = instruction ? crc32cInstruction(p, bytes.size(), crc) : crc32cBytes(p, bytes.size(), crc);
    return ~crc;
}

StartRecordParts JournalStartRecordParts(const JournalStart &start, const TextPieces &text)
{
    StartRecordParts parts;
    QByteArray &head = parts.head;
    head.append(kStart);
    head.append(start.kind == DocumentKind::Html ? '\1' : '\0');
    putBytes(head, start.caption.toUtf8());
    if (start.source == JournalStart::Source::Text) {
        head.append('\0');
        putI64(head, text.size());
        parts.text = QList<QByteArrayView>(text.begin(), text.end());
    } else {
        head.append('\1');
        putBytes(head, start.path.toUtf8());
        putI64(head, start.stamp.size);
        putI64(head, start.stamp.modifiedNs / 1000000);
    }
    putFileFacts(parts.tail, start);
    qint64 payload = head.size() + parts.tail.size();
    quint32 crc = Crc32c(head);
    for (const QByteArrayView piece : parts.text) {
        crc = Crc32c(piece, crc);
        payload += piece.size();
    }
    crc = Crc32c(parts.tail, crc);
    head.prepend(recordHeader(payload, crc));
    return parts;
}

QByteArray JournalStartRecord(const JournalStart &start)
{
    const StartRecordParts parts = JournalStartRecordParts(start, {start.text});
    QByteArray out = parts.head;
    for (const QByteArrayView piece : parts.text)
        out += piece;
    return out + parts.tail;
}

QByteArray JournalEditRecord(qint64 position, qint64 removed, QByteArrayView inserted)
{
    QByteArray payload;
    payload.reserve(17 + inserted.size());
    payload.append(kEdit);
    putI64(payload, position);
    putI64(payload, removed);
    payload.append(inserted);
    return record(payload);
}

std::optional<JournalContents> ReadJournal(QByteArrayView bytes)
{
    const bool crc32 = bytes.startsWith(kJournalMagicCrc32);
    if (!bytes.startsWith(kJournalMagic) && !crc32)
        return std::nullopt;
    const auto checksum = crc32 ? &Crc32 : &Crc32c;
    qsizetype at = kJournalMagic.size();
    // The next whole record with a matching checksum, or nothing.
    const auto next = [&]() -> std::optional<QByteArrayView> {
        if (bytes.size() - at < kHeaderBytes)
            return std::nullopt;
        Fields header(bytes.sliced(at, kHeaderBytes));
        const auto length = qint64(header.u(4));
        const auto crc = quint32(header.u(4));
        if (length > bytes.size() - at - kHeaderBytes)
            return std::nullopt;
        const QByteArrayView payload = bytes.sliced(at + kHeaderBytes, length);
        if (checksum(payload, 0) != crc)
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
        contents.validBytes = at;
        const qsizetype before = at;
        const auto payload = next();
        const auto edit = payload ? parseEdit(*payload) : std::nullopt;
        if (!edit) {
            at = before;
            break;
        }
        contents.edits << *edit;
    }
    contents.torn = contents.validBytes != bytes.size();
    if (contents.torn) {
        // A record cut off at the end (a kill or a crash mid-write) claims
        // more bytes than follow; anything else is damage.
        const qsizetype left = bytes.size() - contents.validBytes;
        const bool cutOff = left < kHeaderBytes
            || qint64(Fields(bytes.sliced(contents.validBytes, 4)).u(4)) > left - kHeaderBytes;
        contents.damaged = !cutOff;
    }
    return contents;
}

namespace {

bool replayAsLoad(TextBox &box, const QList<JournalEdit> &edits)
{
    for (const JournalEdit &edit : edits)
        if (!box.replayEdit(edit.position, edit.removed, edit.inserted))
            return false;
    return true;
}

// Whether b goes on with what a did, as typing or deleting goes on: a run of
// them is one step of undo, as the editor keeps typing while it happens. A
// line break ends the run, so that undo goes back a line at a time.
bool goesOn(const JournalEdit &a, const JournalEdit &b)
{
    const bool typing = a.removed == 0 && b.removed == 0 && !a.inserted.endsWith('\n')
        && b.position == a.position + a.inserted.size();
    // Backspace takes what is before the last one taken; Delete, what follows it.
    const bool deleting = a.inserted.isEmpty() && b.inserted.isEmpty()
        && (b.position + b.removed == a.position || b.position == a.position);
    return typing || deleting;
}

bool replayUndoable(TextBox &box, const QList<JournalEdit> &edits)
{
    bool stepOpen = false;
    for (qsizetype i = 0; i < edits.size(); ++i) {
        const JournalEdit &edit = edits[i];
        if (stepOpen && !goesOn(edits[i - 1], edit)) {
            box.endUndoStep();
            stepOpen = false;
        }
        if (!EditFits(box.textSize(), edit.position, edit.removed)) {
            if (stepOpen)
                box.endUndoStep();
            return false;
        }
        if (!stepOpen) {
            box.beginUndoStep();
            stepOpen = true;
        }
        box.replaceRange(edit.position, edit.position + edit.removed, edit.inserted);
    }
    if (stepOpen)
        box.endUndoStep();
    return true;
}

} // namespace

RecoveredDocument RecoverJournal(QByteArrayView journal, bool markedFailed,
                                 const std::function<TextBox &(const JournalStart &)> &open, JournalReplay replay)
{
    RecoveredDocument result;
    const std::optional<JournalContents> contents = ReadJournal(journal);
    if (!contents) {
        result.failure = QStringLiteral("файл восстановления поврежден.");
        return result;
    }
    const JournalStart &start = contents->start;
    result.start = start;
    result.validBytes = contents->validBytes;
    result.incomplete = contents->damaged || markedFailed;
    const FileStamp now = FileStamp::of(start.path);
    if (start.source == JournalStart::Source::File) {
        // The edits apply to the file as it was: it must not have changed since.
        if (!start.stamp.sameAs(now)) {
            result.failure = now.exists() || !start.stamp.exists()
                ? QStringLiteral("файл %1 изменился с тех пор, как его открыли.").arg(start.path)
                : QStringLiteral("файла %1 больше нет.").arg(start.path);
            return result;
        }
    } else if (!start.path.isEmpty()) {
        // The text is the journal's own; the file only tells whether Save
        // would now write over someone else's change.
        result.fileChangedSince = now.exists() && !start.stamp.sameAs(now);
    }

    TextBox &box = open(start);
    result.opened = true;
    if (start.source == JournalStart::Source::Text) {
        box.setText(start.text);
    } else if (!start.stamp.exists()) {
        box.setText({});
    } else {
        // In the encoding the document had, whatever its bytes would suggest now.
        const LoadResult read = LoadDocument(start.path, box, {}, start.format.encoding);
        if (!read.whole())
            result.unreadFile = read;
        // A saved file reads back as the text and the CR LF the save added.
        const qint64 size = box.textSize();
        if (!result.failed() && start.textBytes >= 0 && size != start.textBytes) {
            const bool savedEnd = size == start.textBytes + 2 && box.textView().sliced(start.textBytes) == "\r\n";
            if (!savedEnd || !box.replayEdit(start.textBytes, 2, {}))
                result.failure = QStringLiteral("файл восстановления не подходит к тексту документа.");
        }
    }
    if (result.failed())
        return result;
    const QList<JournalEdit> &edits = contents->edits;
    // An edit that would not go in as it was made (a lone line break, which
    // an ordinary edit makes CR LF) is replayed as a load, as all are then.
    const bool undoable = replay == JournalReplay::Undoable
        && std::none_of(edits.begin(), edits.end(), [](const JournalEdit &e) { return HasLoneLineBreak(e.inserted); });
    if (!(undoable ? replayUndoable(box, edits) : replayAsLoad(box, edits)))
        result.failure = QStringLiteral("файл восстановления не подходит к тексту документа.");
    return result;
}
