/*
 * Rewrites a regular expression so that е and ё (and Е and Ё) match each other, in one pass over
 * the pattern bytes. rewrite copies verbatim stretches and backslash escapes unchanged. It turns
 * each lone letter of a pair into a two-letter class and hands each class to rewriteClass.
 * rewriteClass scans the class's members with classItem to learn which of the four letters it
 * already holds, then adds the missing partners. Every output byte goes through copy or put, and
 * finish turns what they gathered into the result and its origin table.
 */
#include "yo_rewriter.h"

#include "pattern_rewriter.h"
#include "search_utf8.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace textsearch {

namespace {

// The other letter of the pair, or 0 for any character outside the four; rewrite takes 0 as no
// partner.
char32_t yoPartner(char32_t c)
{
    switch (c) {
    case kYe:
        return kYo;
    case kYo:
        return kYe;
    case kCapYe:
        return kCapYo;
    case kCapYo:
        return kCapYe;
    default:
        return 0;
    }
}

class YoRewriter : private PatternRewriter {
public:
    using PatternRewriter::PatternRewriter;

    QByteArray rewrite(std::vector<qsizetype> &origin)
    {
        const qsizetype n = m_p.size();
        qsizetype i = 0;
        while (i < n) {
            const char c = m_p[i];
            // A stretch that verbatimEnd reports is copied whole, so no letter inside it is
            // doubled or classed.
            if (const qsizetype end = verbatimEnd(i); end >= 0) {
                copy(i, end);
                i = end;
            } else if (c == '\\') {
                // An escape is copied together with the whole UTF-8 character after the backslash,
                // so an escaped letter such as \ё stays as written; a backslash at the very end
                // copies just itself.
                const qsizetype end = std::min(n, i + 1 + characterLength(i + 1));
                copy(i, end);
                i = end;
            } else if (c == '[') {
                i = rewriteClass(i);
            } else {
                const int length = characterLength(i);
                const char32_t letter = codePoint(i);
                const char32_t partner = yoPartner(letter);
                // For example ё becomes [ёе] and Е becomes [ЕЁ]; all four added pieces are tied to
                // the letter at i.
                if (partner != 0) {
                    put("[", i);
                    put(m_p.mid(i, length), i);
                    put(encodeUtf8(partner), i);
                    put("]", i);
                } else {
                    copy(i, i + length);
                }
                i += length;
            }
        }
        return finish(origin);
    }

private:
    // Length in bytes of the UTF-8 character at `at`, as decodeUtf8 reports it, or 0 past the end
    // of the pattern.
    int characterLength(qsizetype at) const
    {
        if (at >= m_p.size())
            return 0;
        char32_t c = 0;
        return decodeUtf8(reinterpret_cast<const uchar *>(m_p.constData()) + at, m_p.size() - at, c);
    }
    // The code point at `at`, or kBadCharacter when `at` is past the end.
    char32_t codePoint(qsizetype at) const
    {
        char32_t c = kBadCharacter;
        if (at < m_p.size())
            decodeUtf8(reinterpret_cast<const uchar *>(m_p.constData()) + at, m_p.size() - at, c);
        return c;
    }

    // One member of a class at `at`: its character when it stands for one
    // (a letter, an escaped sign, \x{…}), none for a class escape or a POSIX
    // class; moves `at` past it.
    std::optional<char32_t> classItem(qsizetype &at) const
    {
        const qsizetype n = m_p.size();
        // A POSIX item such as [:alpha:], [.x.] or [=x=] runs to its matching closing pair; an
        // unclosed one takes the rest of the pattern.
        if (m_p[at] == '[' && at + 1 < n && (m_p[at + 1] == ':' || m_p[at + 1] == '.' || m_p[at + 1] == '=')) {
            const char kind = m_p[at + 1];
            const qsizetype end = m_p.indexOf(QByteArray() + kind + ']', at + 2);
            at = end < 0 ? n : end + 2;
            return std::nullopt;
        }
        if (m_p[at] != '\\') {
            const char32_t c = codePoint(at);
            at += std::max(1, characterLength(at));
            return c;
        }
        if (at + 1 >= n) {
            at = n;
            return std::nullopt;
        }
        const char e = m_p[at + 1];
        if (e == 'Q') {
            at = quoteEnd(at + 2);
            return std::nullopt;
        }
        // \xHH reads at most two hex digits and \x{…} reads everything up to the brace. \x with no
        // digits gives 0, and digits that do not parse as hex give no character.
        if (e == 'x') {
            qsizetype k = at + 2;
            QByteArray digits;
            if (k < n && m_p[k] == '{') {
                const qsizetype close = m_p.indexOf('}', k);
                if (close < 0) {
                    at = n;
                    return std::nullopt;
                }
                digits = m_p.mid(k + 1, close - k - 1);
                k = close + 1;
            } else {
                while (k < n && digits.size() < 2 && std::isxdigit(static_cast<uchar>(m_p[k])))
                    digits.append(m_p[k++]);
            }
            at = k;
            bool ok = false;
            const uint value = digits.isEmpty() ? 0 : digits.toUInt(&ok, 16);
            return ok || digits.isEmpty() ? std::optional<char32_t>(value) : std::nullopt;
        }
        if (isAsciiAlnum(e)) {
            // \d, \w, \p{…} and the like: a set, not one character.
            at += 2;
            if (at < n && m_p[at] == '{') {
                const qsizetype close = m_p.indexOf('}', at);
                at = close < 0 ? n : close + 1;
            }
            return std::nullopt;
        }
        // Any other escaped sign, such as \- or \], stands for the character after the backslash.
        const char32_t c = codePoint(at + 1);
        at += 1 + std::max(1, characterLength(at + 1));
        return c;
    }

    // The class that opens at `open`; returns the index past its "]".
    qsizetype rewriteClass(qsizetype open)
    {
        const qsizetype n = m_p.size();
        qsizetype at = open + 1;
        if (at < n && m_p[at] == '^')
            ++at;
        const qsizetype firstItem = at;
        bool holds[4] = {}; // е ё Е Ё
        const char32_t letters[4] = {kYe, kYo, kCapYe, kCapYo};
        auto mark = [&](char32_t low, char32_t high) {
            for (int k = 0; k < 4; ++k)
                if (letters[k] >= low && letters[k] <= high)
                    holds[k] = true;
        };
        qsizetype lastItem = -1;
        bool lastIsDash = false;
        // A ] right after [ or [^ is a member, not the end, so []ё] is one class.
        while (at < n && !(m_p[at] == ']' && at != firstItem)) {
            lastItem = at;
            lastIsDash = m_p[at] == '-';
            const std::optional<char32_t> low = classItem(at);
            // A member followed by - and something other than ] opens a range. When the range's
            // upper end is a set such as \d, the lower end counts alone and the dash is read as
            // the next member.
            if (low && at + 1 < n && m_p[at] == '-' && m_p[at + 1] != ']') {
                qsizetype next = at + 1;
                const std::optional<char32_t> high = classItem(next);
                if (high) {
                    // For example [а-я] covers е (U+0435) but not ё (U+0451), so ё is added and
                    // the class becomes [а-яё].
                    mark(*low, *high);
                    at = next;
                    lastIsDash = false;
                    continue;
                }
            }
            if (low)
                mark(*low, *low);
        }
        if (at >= n) {
            // Never closed: left for the compiler to refuse.
            copy(open, n);
            return n;
        }
        QByteArray added;
        // Pairs are е/ё at 0 and 1 and Е/Ё at 2 and 3; a class holding both or neither letter of a
        // pair gets nothing for it.
        for (int k = 0; k < 4; k += 2) {
            if (holds[k] && !holds[k + 1])
                added += encodeUtf8(letters[k + 1]);
            else if (holds[k + 1] && !holds[k])
                added += encodeUtf8(letters[k]);
        }
        // Before a closing "-]", so that the dash stays a dash.
        const qsizetype insertAt = lastIsDash && lastItem >= 0 ? lastItem : at;
        // For example [е-] becomes [её-]: the dash stays last, where it is literal.
        copy(open, insertAt);
        // The added letters are tied to the class's closing bracket for the origin table.
        put(added, at);
        copy(insertAt, at + 1);
        return at + 1;
    }
};

} // namespace

QByteArray YoAsYePattern(const QByteArray &pattern, std::vector<qsizetype> &origin)
{
    return YoRewriter(pattern).rewrite(origin);
}

} // namespace textsearch
