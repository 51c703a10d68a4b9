/*
 * Measures the longest line of a file while its bytes arrive in pieces, so that a file with a line
 * too long to show can be refused with LongLineMessage. The first call to feed decides, once,
 * whether to count bytes or two-byte UTF-16 units, and it skips a byte-order mark that agrees with
 * that choice. count and countUnits then add to the open line's length in m_run, and lineEnd folds
 * that length into m_longest at each CR or LF. longest may be asked at any time and includes bytes
 * still held back.
 */
#include "line_length.h"

#include <algorithm>
#include <cstring>
#include <utility>

QString LongLineMessage(const QString &path)
{
    // Shifting right by 20 gives whole megabytes, so a limit of 16 << 20 bytes reads as 16 and any
    // part below a megabyte is dropped.
    const qint64 mb = kMaxLineBytes >> 20;
    return QStringLiteral("Файл %1 не открыт:\rв нем есть строка длиннее %2 МБ, "
                          "а редактор показывает строки не длиннее %2 МБ.")
        .arg(path, QString::number(mb));
}

LineLength::LineLength(std::optional<Encoding> encoding) : m_encoding(encoding) {}

void LineLength::feed(QByteArrayView bytes)
{
    QByteArray head; // the first bytes, when they came in pieces too short to tell
    if (!m_decided) {
        // Once bytes are held, every later piece is appended behind them, so the mark is judged on
        // the file's first bytes in order.
        if (!m_head.isEmpty() || bytes.size() < 3) {
            m_head.append(bytes);
            // A mark is at most three bytes: held until they are here.
            if (m_head.size() < 3 && !EncodingByMark(m_head))
                return;
            head = std::exchange(m_head, {});
            bytes = head;
        }
        const std::optional<Encoding> marked = EncodingByMark(bytes);
        // An encoding given to the constructor wins, then the mark's, then Windows-1251, which is
        // counted in bytes.
        const Encoding encoding = m_encoding.value_or(marked.value_or(Encoding::Windows1251));
        m_units = encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be;
        m_bigEndian = encoding == Encoding::Utf16Be;
        m_decided = true;
        const bool unitMark = marked == Encoding::Utf16Le || marked == Encoding::Utf16Be;
        // The mark is skipped only when it matches the way of counting: FF FE in a file counted as
        // UTF-16 drops two bytes, a UTF-8 mark in a byte-counted file drops three, and a
        // mismatched mark is counted as text.
        if (marked && unitMark == m_units)
            bytes = bytes.sliced(unitMark ? 2 : 3);
    }
    m_units ? countUnits(bytes) : count(bytes);
}

qint64 LineLength::longest() const
{
    // Bytes still held while the encoding is undecided, and a lone half unit, belong to the
    // unfinished line, so both are counted.
    return std::max(m_longest, m_run + m_head.size() + (m_halfUnit >= 0 ? 1 : 0));
}

void LineLength::lineEnd(qint64 more)
{
    // more holds the bytes since the last break and excludes the break itself; CR LF ends two
    // lines, the second one of length zero.
    m_longest = std::max(m_longest, m_run + more);
    m_run = 0;
}

void LineLength::count(QByteArrayView bytes)
{
    // From one break to the next by memchr, each kind looked for again only
    // once it is passed: a file without CR is not searched to its end at every LF.
    const char *at = bytes.data();
    const char *const end = at + bytes.size();
    const auto next = [end](const char *from, char byte) {
        const void *found = std::memchr(from, byte, size_t(end - from));
        return found ? static_cast<const char *>(found) : end;
    };
    const char *cr = next(at, '\r');
    const char *lf = next(at, '\n');
    for (;;) {
        const char *const brk = std::min(cr, lf);
        if (brk == end) {
            // What follows the last break carries over in m_run, so a line split across pieces is
            // measured whole.
            m_run += end - at;
            return;
        }
        lineEnd(brk - at);
        at = brk + 1;
        // Only a pointer that was passed is searched again; the other one still points at a later
        // break, or at end.
        if (cr < at)
            cr = next(at, '\r');
        if (lf < at)
            lf = next(at, '\n');
    }
}

void LineLength::countUnits(QByteArrayView bytes)
{
    qsizetype at = 0;
    const auto unit = [this](uchar first, uchar second) {
        // Joins two bytes into one unit in the file's byte order: 0D 00 read little-endian is
        // 0x000D, a CR.
        return m_bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    const auto take = [this](int code) {
        // Any other unit, including each half of a surrogate pair, adds its two bytes to the line.
        if (code == '\r' || code == '\n')
            lineEnd(0);
        else
            m_run += 2;
    };
    // A byte left over from the previous piece pairs with this piece's first byte.
    if (m_halfUnit >= 0 && !bytes.isEmpty()) {
        take(unit(uchar(m_halfUnit), uchar(bytes[0])));
        m_halfUnit = -1;
        at = 1;
    }
    for (; at + 1 < bytes.size(); at += 2)
        take(unit(uchar(bytes[at]), uchar(bytes[at + 1])));
    // An odd byte at the end waits in m_halfUnit for the next piece.
    if (at < bytes.size())
        m_halfUnit = uchar(bytes[at]);
}
