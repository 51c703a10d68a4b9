#pragma once

// One character at a time, as the search reads its pattern and the text
// around a match and writes the letters a pattern character stands for. Which
// bytes make a well-formed character is the rule core/base keeps for every
// reader (utf8scan::step); only the value, and the writing of characters
// beyond the Basic Multilingual Plane (which utf8::encodeBmp leaves out, and a
// folded letter may be), are the search's own.

#include "utf8_scan.h"

#include <QByteArray>
#include <QtGlobal>

namespace textsearch {

constexpr char32_t kNoCharacter = 0xFFFFFFFF; // before the start, after the end of the text
constexpr char32_t kBadCharacter = 0xFFFD;
constexpr char32_t kYe = 0x0435;    // е
constexpr char32_t kYo = 0x0451;    // ё
constexpr char32_t kCapYe = 0x0415; // Е
constexpr char32_t kCapYo = 0x0401; // Ё

inline int utf8Length(char32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

inline QByteArray encodeUtf8(char32_t c)
{
    QByteArray out;
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | (c >> 18)));
        out.append(char(0x80 | ((c >> 12) & 0x3F)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
    return out;
}

// The character at p (n > 0 bytes there): its length in bytes, or 1 with
// U+FFFD for a byte that does not start a well-formed character (one cut
// short by the end of the n bytes included).
inline int decodeUtf8(const uchar *p, qint64 n, char32_t &c)
{
    const utf8scan::Step step = utf8scan::step(p, p + n);
    if (!step.valid) {
        c = kBadCharacter;
        return 1;
    }
    if (step.length == 1) {
        c = p[0];
        return 1;
    }
    char32_t value = p[0] & (0x7F >> step.length);
    for (int i = 1; i < step.length; ++i)
        value = (value << 6) | (p[i] & 0x3F);
    c = value;
    return step.length;
}

} // namespace textsearch
