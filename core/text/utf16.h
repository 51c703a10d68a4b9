#pragma once

// The code units of UTF-16 in either byte order, and the surrogate pairs that
// hold the characters past U+FFFF: what reading and writing UTF-16 share.

#include <QByteArray>

namespace utf16 {

// The unit of two bytes of a file, in its byte order.
inline char16_t unitOf(unsigned char first, unsigned char second, bool bigEndian)
{
    return bigEndian ? char16_t((first << 8) | second) : char16_t(first | (second << 8));
}

inline void appendUnit(char16_t u, bool bigEndian, QByteArray &out)
{
    const char pair[2] = {char(bigEndian ? u >> 8 : u & 0xFF), char(bigEndian ? u & 0xFF : u >> 8)};
    out.append(pair, 2);
}

constexpr bool isHighSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

constexpr bool isLowSurrogate(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

constexpr char32_t joinSurrogates(char16_t high, char16_t low)
{
    return 0x10000 + ((char32_t(high) - 0xD800) << 10) + (low - 0xDC00);
}

// A character as one unit, or past U+FFFF as a pair.
inline void appendCodePoint(char32_t cp, bool bigEndian, QByteArray &out)
{
    if (cp >= 0x10000) {
        appendUnit(char16_t(0xD800 + ((cp - 0x10000) >> 10)), bigEndian, out);
        appendUnit(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)), bigEndian, out);
    } else {
        appendUnit(char16_t(cp), bigEndian, out);
    }
}

} // namespace utf16
