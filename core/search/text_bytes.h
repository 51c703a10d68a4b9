#pragma once

// The few bytes around a match, read wherever the text's pieces lie: the
// literal search and the regular expression runner both check a match's
// edges (a character's start, a line break's CR LF, a word's end) here, so
// that the two take the same matches.

#include "search_utf8.h"
#include "text_pieces.h"
#include "text_search.h"
#include "utf8.h"

#include <algorithm>

namespace textsearch {

class TextBytes {
public:
    explicit TextBytes(const SearchText &text);

    qint64 size() const { return m_size; }

    // Byte i, or -1 outside the text.
    int at(qint64 i) const
    {
        if (i < 0 || i >= m_size)
            return -1;
        return static_cast<uchar>(m_text.at(i));
    }

    // The character that ends at pos; kNoCharacter at the start of the text.
    char32_t before(qint64 pos) const;
    // The character that starts at pos; kNoCharacter at the end of the text.
    char32_t after(qint64 pos) const;
    // Whether a match may start or end at pos: not inside a character, not
    // between the CR and the LF of a line break. Inline: a replace all of "\b"
    // asks it twice for each of millions of matches.
    bool isEdge(qint64 pos) const
    {
        if (pos <= 0 || pos >= m_size)
            return true;
        const int b = at(pos);
        if (b == '\n')
            return at(pos - 1) != '\r';
        if (!utf8::isContinuation(static_cast<uchar>(b)))
            return true;
        // A continuation byte: inside the character that starts before it,
        // unless it is a stray one that no character takes in.
        for (int back = 1; back <= 3; ++back) {
            const int lead = at(pos - back);
            if (lead < 0)
                return true;
            if (utf8::isContinuation(static_cast<uchar>(lead)))
                continue;
            uchar bytes[4];
            const int n = int(std::min<qint64>(4, m_size - (pos - back)));
            for (int i = 0; i < n; ++i)
                bytes[i] = static_cast<uchar>(at(pos - back + i));
            char32_t c = kBadCharacter;
            return decodeUtf8(bytes, n, c) <= back;
        }
        return true;
    }
    bool isWholeWord(qint64 start, qint64 end) const;
    // Whether [start, end) may be a match: on edges at both ends, and, for
    // "whole word", with no word character just outside it.
    bool accepts(qint64 start, qint64 end, bool wholeWord) const
    {
        return isEdge(start) && isEdge(end) && (!wholeWord || isWholeWord(start, end));
    }

private:
    TextPieces m_text;
    qint64 m_size = 0;
};

} // namespace textsearch
