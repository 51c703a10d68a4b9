/*
 * Counts UTF-8 bytes in UTF-16 units and decodes them. units sums unitsOfByte eight bytes at a
 * time with bit masks, then byte by byte for the tail. decode keeps QString::fromUtf8's result
 * when its length equals that count, and otherwise falls back to a lenient decoder. That decoder
 * emits for each lead byte as many units as unitsOfByte charges.
 */
#include "utf16_units.h"

#include <cstring>

namespace {

QString decodeLeniently(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    QString out;
    out.reserve(size);
    qsizetype i = 0;
    while (i < size) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out += QChar(char16_t(lead));
            ++i;
            continue;
        }
        if (utf8::isContinuation(lead)) {
            ++i;
            continue;
        }
        // Leads from F5 up also take length 4 and, failing the lead check, give two replacements,
        // matching unitsOfByte's two units.
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        // Keeps the payload bits of the lead: 0x1F for two bytes, 0x0F for three, 0x07 for four.
        char32_t code = lead & (0x7Fu >> length);
        int taken = 1;
        // A byte that is not a continuation ends the character and starts the next one instead of
        // being swallowed.
        while (taken < length && i + taken < size && utf8::isContinuation(bytes[i + taken])) {
            code = (code << 6) | (static_cast<unsigned char>(bytes[i + taken]) & 0x3Fu);
            ++taken;
        }
        i += taken;
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // kSmallest rejects overlong forms: C0 80 decodes to 0, below 0x80, and gives one
        // replacement.
        const bool whole = taken == length && lead <= 0xF4 && code >= kSmallest[length] && code <= 0x10FFFF
            && !(code >= 0xD800 && code <= 0xDFFF);
        if (length == 4) {
            if (whole) {
                out += QChar(QChar::highSurrogate(code));
                out += QChar(QChar::lowSurrogate(code));
            } else {
                out += QChar(QChar::ReplacementCharacter);
                out += QChar(QChar::ReplacementCharacter);
            }
        } else {
            out += whole ? QChar(char16_t(code)) : QChar(QChar::ReplacementCharacter);
        }
    }
    return out;
}

} // namespace

qint64 utf16::units(QByteArrayView bytes)
{
    constexpr quint64 kHigh = 0x8080808080808080ull;
    constexpr quint64 kOnes = 0x0101010101010101ull;
    const qsizetype size = bytes.size();
    qint64 units = 0;
    qsizetype i = 0;
    // Eight bytes at a time: bit 7 of each byte says whether it is a
    // continuation byte (10xxxxxx) or a four-byte lead (1111xxxx).
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        // Shifting by one brings bit 6 of each byte under bit 7, so a flag is set only for
        // 10xxxxxx; the next line needs bits 7 to 4 all set.
        const quint64 continuation = word & ~(word << 1) & kHigh;
        const quint64 fourByteLead = word & (word << 1) & (word << 2) & (word << 3) & kHigh;
        // Multiplying the 0-or-1 flags by kOnes sums them into the top byte, at most 8. A
        // four-byte character followed by four ASCII bytes gives 8 − 3 + 1 = 6.
        units += 8 - qint64(((continuation >> 7) * kOnes) >> 56) + qint64(((fourByteLead >> 7) * kOnes) >> 56);
    }
    for (; i < size; ++i)
        units += unitsOfByte(static_cast<unsigned char>(bytes[i]));
    return units;
}

QString utf16::decode(QByteArrayView bytes)
{
    QString text = QString::fromUtf8(bytes);
    // Well-formed text decodes the same either way.
    if (text.size() == units(bytes))
        return text;
    return decodeLeniently(bytes);
}
