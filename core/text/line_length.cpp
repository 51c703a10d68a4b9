/*
 * Finds the longest line in a file fed in pieces. The first feed decides once whether to count
 * single bytes or two-byte units. It holds the first bytes in m_head until a byte-order mark can
 * be seen, then takes the given encoding, else the marked one, else Windows-1251. count and
 * countUnits add each line's bytes to m_run and call lineEnd at a break, which folds the run into
 * m_longest. longest also counts the open run and any held bytes.
 */
#include "line_length.h"

#include "utf8_scan.h"

#include <algorithm>
#include <utility>

LineLength::LineLength(std::optional<Encoding> encoding) : m_encoding(encoding) {}

void LineLength::feed(QByteArrayView bytes)
{
    QByteArray head; // the first bytes, when they came in pieces too short to tell
    if (!m_decided) {
        if (!m_head.isEmpty() || bytes.size() < 3) {
            m_head.append(bytes);
            // A mark is at most three bytes: held until they are here.
            if (m_head.size() < 3 && !EncodingByMark(m_head))
                return;
            head = std::exchange(m_head, {});
            bytes = head;
        }
        const std::optional<Encoding> marked = EncodingByMark(bytes);
        const Encoding encoding = m_encoding.value_or(marked.value_or(Encoding::Windows1251));
        m_units = FactsOf(encoding).unitBytes == 2;
        m_bigEndian = FactsOf(encoding).bigEndian;
        m_decided = true;
        const bool unitMark = marked && FactsOf(*marked).unitBytes == 2;
        // A mark is skipped only when its unit size matches the counting mode; a UTF-16 mark in a
        // file given as single-byte stays in the first line.
        if (marked && unitMark == m_units)
            bytes = bytes.sliced(FactsOf(*marked).byteOrderMark.size());
    }
    m_units ? countUnits(bytes) : count(bytes);
}

qint64 LineLength::longest() const
{
    return std::max(m_longest, m_run + m_head.size() + (m_halfUnit >= 0 ? 1 : 0));
}

void LineLength::lineEnd(qint64 more)
{
    m_longest = std::max(m_longest, m_run + more);
    m_run = 0;
}

void LineLength::count(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype at = 0;;) {
        const qsizetype brk = at + utf8scan::findEither(p + at, n - at, '\r', '\n');
        if (brk == n) {
            m_run += n - at;
            return;
        }
        // A CR LF cut between pieces makes the LF end an empty line, which leaves the maximum as
        // it was.
        lineEnd(brk - at);
        // The LF of a CR LF ends no line of its own: one look fewer.
        at = brk + (p[brk] == '\r' && brk + 1 < n && p[brk + 1] == '\n' ? 2 : 1);
    }
}

void LineLength::countUnits(QByteArrayView bytes)
{
    qsizetype at = 0;
    const auto unit = [this](uchar first, uchar second) {
        // Bytes 0x0D 0x00 give unit 0x000D little-endian and 0x0D00 big-endian.
        return m_bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    const auto take = [this](int code) {
        if (code == '\r' || code == '\n')
            lineEnd(0);
        else
            m_run += 2;
    };
    if (m_halfUnit >= 0 && !bytes.isEmpty()) {
        take(unit(uchar(m_halfUnit), uchar(bytes[0])));
        m_halfUnit = -1;
        at = 1;
    }
    for (; at + 1 < bytes.size(); at += 2)
        take(unit(uchar(bytes[at]), uchar(bytes[at + 1])));
    if (at < bytes.size())
        m_halfUnit = uchar(bytes[at]);
}
