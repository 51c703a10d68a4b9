#pragma once

// The search for a literal pattern: the pattern's letters in every form the
// options allow (case, е and ё), found by scanning for its two rarest bytes
// (a rank table of byte values in Russian and English text), 32 starts at a
// time where the processor allows, and compared in full only where both fit.
// Kept apart from the regular expressions because it is the hot path of
// Find on hundreds of megabytes, and tuned as such.

#include "text_search.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUILLORA_SEARCH_VECTORS 1
#endif

namespace textsearch {

// A byte of the pattern that the scan looks for: where it lies in the
// pattern and the values it may take in the text (up to 4; unused ones repeat
// the first).
struct Anchor {
    qint64 offset = 0;
    int count = 0;
    std::array<uchar, 4> values{};
    std::array<bool, 256> member{};
};

#if defined(QUILLORA_SEARCH_VECTORS)
// The vector part of the scan: from start i on, 32 starts at a time while
// i + 31 <= last, both anchor bytes compared with each of their values.
// Stops at the first block where both fit somewhere and returns its start
// with those starts as bits of `mask`; else returns where it stopped with an
// empty mask. The widest the processor has.
using CandidateScan = qint64 (*)(const uchar *, qint64, qint64, const Anchor &, const Anchor &, quint32 &);
CandidateScan candidateScan();
#endif

class LiteralMatcher {
public:
    // pattern: UTF-8 with the line breaks the text has (CR LF).
    LiteralMatcher(const QByteArray &pattern, const SearchOptions &options);

    qint64 length() const { return m_bytes.size(); }

    // Whether the pattern matches the length() bytes at p.
    bool matchesAt(const uchar *p) const
    {
        if (m_exact)
            return std::memcmp(p, m_bytes.constData(), size_t(m_bytes.size())) == 0;
        for (const Character &character : m_characters) {
            bool same = false;
            for (const QByteArray &form : character.forms) {
                if (std::memcmp(p + character.offset, form.constData(), size_t(character.length)) == 0) {
                    same = true;
                    break;
                }
            }
            if (!same)
                return false;
        }
        return true;
    }

    // Calls found(i) for every i where the pattern matches p[i..i+length()),
    // in order, until found returns false; returns false when it did.
    template <typename Found>
    bool scan(const uchar *p, qint64 n, Found &&found) const
    {
        const qint64 last = n - length();
        if (last < 0)
            return true;
        qint64 i = 0;
        if (!m_usable) {
            for (; i <= last; ++i)
                if (matchesAt(p + i) && !found(i))
                    return false;
            return true;
        }
        const Anchor &a = m_anchors[0];
        const Anchor &b = m_anchors[1];
#if defined(QUILLORA_SEARCH_VECTORS)
        // Only the starts where both anchor bytes fit are compared in full.
        const CandidateScan candidates = candidateScan();
        while (true) {
            quint32 mask = 0;
            i = candidates(p, i, last, a, b, mask);
            if (mask == 0)
                break;
            while (mask != 0) {
                const int k = __builtin_ctz(mask);
                mask &= mask - 1;
                if (matchesAt(p + i + k) && !found(i + k))
                    return false;
            }
            i += 32;
        }
#endif
        for (; i <= last; ++i)
            if (a.member[p[i + a.offset]] && b.member[p[i + b.offset]] && matchesAt(p + i) && !found(i))
                return false;
        return true;
    }

private:
    struct Character {
        qint64 offset;
        int length;
        QList<QByteArray> forms; // the same length each
    };
    static void setAnchor(Anchor &anchor, qint64 offset, const std::vector<uchar> &values);

    QByteArray m_bytes;
    std::vector<Character> m_characters;
    bool m_exact = true;
    bool m_usable = false;
    Anchor m_anchors[2];
};

// Every start in [from, to - length] where the pattern matches, in order,
// across the pieces of the text (the bytes around each junction are gathered
// in a small buffer); found(start) returns false to stop.
template <typename Found>
void scanRange(const LiteralMatcher &matcher, const SearchText &text, qint64 from, qint64 to, Found &&found)
{
    const qint64 m = matcher.length();
    if (to - from < m)
        return;
    QByteArray carry; // the last m - 1 bytes before the current piece
    qint64 pos = from;
    for (const QByteArrayView piece : text.pieces(from, to)) {
        if (piece.isEmpty())
            continue;
        const auto *bytes = reinterpret_cast<const uchar *>(piece.data());
        if (!carry.isEmpty()) {
            QByteArray junction = carry;
            junction.append(piece.first(std::min<qsizetype>(piece.size(), m - 1)));
            const qint64 base = pos - carry.size();
            const bool going = matcher.scan(reinterpret_cast<const uchar *>(junction.constData()), junction.size(),
                                            [&](qint64 i) { return i >= carry.size() || found(base + i); });
            if (!going)
                return;
        }
        if (!matcher.scan(bytes, piece.size(), [&](qint64 i) { return found(pos + i); }))
            return;
        if (m > 1) {
            if (piece.size() >= m - 1) {
                carry = piece.last(m - 1).toByteArray();
            } else {
                carry.append(piece);
                carry = carry.right(m - 1);
            }
        }
        pos += piece.size();
    }
}

} // namespace textsearch
