/*
 * Reads the characters on either side of a position out of the pieces of the whole text, taken
 * once when a TextBytes is made, and from them tells whether a range stands as a whole word; byte
 * access and the edge checks sit inline in the header.
 */
#include "text_bytes.h"

#include "search_utf8.h"
#include "utf8.h"

#include <algorithm>

namespace textsearch {

TextBytes::TextBytes(const SearchText &text)
{
    if (text.size <= 0 || !text.pieces)
        return;
    m_text = text.pieces(0, text.size);
    // The smaller of the two sizes, so that at() never reads past what the pieces hold.
    m_size = std::min<qint64>(text.size, m_text.size());
}

char32_t TextBytes::before(qint64 pos) const
{
    if (pos <= 0 || pos > m_size)
        return kNoCharacter;
    // Looks back at most three bytes for the lead byte; when decoding from there does not take
    // exactly the bytes up to pos, as with a stray continuation byte, the character is U+FFFD.
    const qint64 start = utf8::characterStart(pos - 1, std::max<qint64>(0, pos - 4),
                                              [this](qint64 i) { return static_cast<uchar>(at(i)); });
    uchar bytes[4];
    const int n = int(pos - start);
    for (int i = 0; i < n; ++i)
        bytes[i] = static_cast<uchar>(at(start + i));
    char32_t c = kBadCharacter;
    return decodeUtf8(bytes, n, c) == n ? c : kBadCharacter;
}

char32_t TextBytes::after(qint64 pos) const
{
    if (pos < 0 || pos >= m_size)
        return kNoCharacter;
    uchar bytes[4];
    const int n = int(std::min<qint64>(4, m_size - pos));
    for (int i = 0; i < n; ++i)
        bytes[i] = static_cast<uchar>(at(pos + i));
    char32_t c = kBadCharacter;
    decodeUtf8(bytes, n, c);
    return c;
}

bool TextBytes::isWholeWord(qint64 start, qint64 end) const
{
    const char32_t left = before(start);
    const char32_t right = after(end);
    return (left == kNoCharacter || !IsWordCharacter(left)) && (right == kNoCharacter || !IsWordCharacter(right));
}

} // namespace textsearch
