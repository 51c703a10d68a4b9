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

} // namespace utf8
