#pragma once

// The byte rules of UTF-8 that the program's readers of text share: where a
// character starts, whatever holds the bytes.

#include <QByteArrayView>
#include <QtGlobal>

namespace utf8 {

// A byte that continues a character (10xxxxxx): never the first byte of one.
constexpr bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

constexpr bool isContinuation(char byte)
{
    return isContinuation(static_cast<unsigned char>(byte));
}

// The start of the character that holds byte `at`: back over continuation
// bytes, never before `floor`. byteAt(i) gives byte i wherever the text lives
// (a plain array, the two parts of the editor's buffer); the end of the text
// reads as a start.
template <typename ByteAt>
qint64 characterStart(qint64 at, qint64 floor, ByteAt byteAt)
{
    while (at > floor && isContinuation(static_cast<unsigned char>(byteAt(at))))
        --at;
    return at;
}

inline qsizetype characterStart(QByteArrayView text, qsizetype at, qsizetype floor = 0)
{
    return qsizetype(characterStart(at, floor, [text](qint64 i) { return i < text.size() ? text[i] : '\0'; }));
}

// Writes the UTF-8 form of a character of the Basic Multilingual Plane into
// bytes (the rest of the four left as they are); returns its length, 1 to 3.
constexpr int encodeBmp(char16_t u, unsigned char (&bytes)[4])
{
    if (u < 0x80) {
        bytes[0] = static_cast<unsigned char>(u);
        return 1;
    }
    if (u < 0x800) {
        bytes[0] = static_cast<unsigned char>(0xC0 | (u >> 6));
        bytes[1] = static_cast<unsigned char>(0x80 | (u & 0x3F));
        return 2;
    }
    bytes[0] = static_cast<unsigned char>(0xE0 | (u >> 12));
    bytes[1] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
    bytes[2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
    return 3;
}

} // namespace utf8
