#pragma once

// UTF-8 bytes counted and decoded as UTF-16 units, the way Qt's text
// interfaces count a text: one unit for each character of the BMP (CR and LF
// one each), two for a character outside it.

#include "utf8.h"

#include <QByteArrayView>
#include <QString>

namespace utf16 {

// Units of one byte: one for each byte that starts a character, two for one
// that starts a character outside the BMP (F0 and up), none for the
// continuation bytes. Summed over bytes, it adds up over any split of a run,
// so a run may be cut anywhere, inside a character too.
constexpr int unitsOfByte(unsigned char byte)
{
    return int(!utf8::isContinuation(byte)) + int(byte >= 0xF0);
}

// The sum of unitsOfByte over the bytes.
qint64 units(QByteArrayView bytes);

// The bytes as text, with exactly units(bytes) units whatever the bytes:
// well-formed UTF-8 (the editor's always is) as QString::fromUtf8 decodes it;
// a malformed character as one replacement character (two for a four-byte
// lead), stray continuation bytes as nothing.
QString decode(QByteArrayView bytes);

} // namespace utf16
