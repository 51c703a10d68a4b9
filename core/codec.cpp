/*
 * Converts between Windows-1251 bytes and Unicode. Bytes below 0x80 map to themselves and the rest
 * go through kHighHalf. Two tables are built from kHighHalf when the program starts: kUtf8Forms
 * holds the UTF-8 form of each byte, for writeUtf8, and kReverse maps a code point back to its
 * byte, for appendFromUtf8. Encoding stops at the first character that has no byte or is
 * malformed, and describeUnencodable turns where it stopped into a line and column.
 */
#include "codec.h"

#include <array>
#include <cstring>

namespace cp1251 {
namespace {

// Indexed by byte minus 0x80. Each entry is a single UTF-16 unit, so no byte ever needs a
// surrogate pair or a four-byte UTF-8 form.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// The UTF-8 form of each byte value, packed into the low bytes of a word so
// that one unaligned store writes it whatever its length.
struct Utf8Forms {
    std::array<quint32, 256> packed{};
    std::array<unsigned char, 256> length{};
    Utf8Forms()
    {
        for (int b = 0; b < 256; ++b) {
            const char16_t u = b < 0x80 ? char16_t(b) : kHighHalf[b - 0x80];
            unsigned char bytes[4] = {};
            if (u < 0x80) {
                bytes[0] = static_cast<unsigned char>(u);
                length[b] = 1;
            } else if (u < 0x800) {
                bytes[0] = static_cast<unsigned char>(0xC0 | (u >> 6));
                bytes[1] = static_cast<unsigned char>(0x80 | (u & 0x3F));
                length[b] = 2;
            } else {
                bytes[0] = static_cast<unsigned char>(0xE0 | (u >> 12));
                bytes[1] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
                bytes[2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
                length[b] = 3;
            }
            // The unused high bytes stay zero. The word is copied back out byte for byte in
            // writeUtf8, so byte order is kept on any machine.
            std::memcpy(&packed[b], bytes, 4);
        }
    }
};

const Utf8Forms kUtf8Forms;

// Code point to byte for everything the code page holds above 0x7F; 0 means
// "not in the code page".
struct Reverse {
    // Indexed by code point, and a code point at or past its size counts as not in the code page.
    // Stored bytes are all 0x80 or more, so a stored value is never 0.
    std::array<unsigned char, 0x2200> byte{};
    Reverse()
    {
        for (int b = 0x80; b < 0x100; ++b)
            byte[kHighHalf[b - 0x80]] = static_cast<unsigned char>(b);
    }
};

const Reverse kReverse;

} // namespace

char16_t toUnicode(unsigned char byte)
{
    return byte < 0x80 ? char16_t(byte) : kHighHalf[byte - 0x80];
}

char *writeUtf8(QByteArrayView bytes, char *dst)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    for (; p < end; ++p) {
        // Four bytes are stored even when the form is shorter, so dst needs room for up to three
        // bytes past the last form.
        std::memcpy(dst, &kUtf8Forms.packed[*p], 4);
        dst += kUtf8Forms.length[*p];
    }
    return dst;
}

void appendUtf8(QByteArrayView bytes, QByteArray &out)
{
    const qsizetype start = out.size();
    // At most three bytes per input byte, plus one so that the last four-byte store fits. For one
    // three-byte form that is 3*1+1 = 4. The second resize trims to what was written.
    out.resize(start + bytes.size() * 3 + 1);
    char *dst = writeUtf8(bytes, out.data() + start);
    out.resize(dst - out.constData());
}

QByteArray toUtf8(QByteArrayView bytes)
{
    QByteArray out;
    appendUtf8(bytes, out);
    return out;
}

QString toQString(QByteArrayView bytes)
{
    QString s(bytes.size(), Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(s.data());
    for (const char c : bytes)
        *dst++ = toUnicode(static_cast<unsigned char>(c));
    return s;
}

std::optional<Unencodable> appendFromUtf8(QByteArrayView utf8, QByteArray &out)
{
    const qsizetype start = out.size();
    // Each step writes one byte and consumes at least one, so the output never outgrows this.
    out.resize(start + utf8.size());
    char *dst = out.data() + start;
    const auto *begin = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *p = begin;
    const auto *end = p + utf8.size();
    const unsigned char *reverse = kReverse.byte.data();
    const auto isContinuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            *dst++ = static_cast<char>(b);
            ++p;
            continue;
        }
        // Russian letters, most of a Cyrillic text: D0 90-BF and D1 80-8F.
        if (end - p >= 2) {
            const unsigned char c = p[1];
            if (b == 0xD0 && c >= 0x90 && c <= 0xBF) {
                *dst++ = static_cast<char>(c + 0x30);
                p += 2;
                continue;
            }
            if (b == 0xD1 && c >= 0x80 && c <= 0x8F) {
                *dst++ = static_cast<char>(c + 0x70);
                p += 2;
                continue;
            }
        }
        char32_t cp = 0;
        int length = 0;
        // A lead byte that fits no form, a bad continuation byte or a sequence cut off by the end
        // leaves length 0, which is reported as U+FFFD.
        if ((b & 0xE0) == 0xC0 && end - p >= 2 && isContinuation(p[1])) {
            cp = (char32_t(b & 0x1F) << 6) | (p[1] & 0x3F);
            length = 2;
        } else if ((b & 0xF0) == 0xE0 && end - p >= 3 && isContinuation(p[1]) && isContinuation(p[2])) {
            cp = (char32_t(b & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            length = 3;
        } else if ((b & 0xF8) == 0xF0 && end - p >= 4 && isContinuation(p[1]) && isContinuation(p[2])
                   && isContinuation(p[3])) {
            cp = (char32_t(b & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6)
                | (p[3] & 0x3F);
            length = 4;
        }
        // Only the shortest form of a character is UTF-8: an overlong form
        // (E0 90 90 for U+0410), a surrogate or a value past U+10FFFF is
        // malformed and reported as such, never encoded.
        static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, which is below kShortest[2] = 0x80, so it is malformed rather than
        // NUL.
        if (length && (cp < kShortest[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF))
            length = 0;
        const unsigned char encoded = length && cp < kReverse.byte.size() ? reverse[cp] : 0;
        if (!encoded) {
            // out keeps what was converted before the failing sequence, whose offset counts bytes
            // of utf8.
            out.resize(dst - out.constData());
            return Unencodable{p - begin, length ? cp : char32_t(0xFFFD)};
        }
        *dst++ = static_cast<char>(encoded);
        p += length;
    }
    out.resize(dst - out.constData());
    return std::nullopt;
}

std::optional<Unencodable> fromUtf8(QByteArrayView utf8, QByteArray &out)
{
    out.clear();
    return appendFromUtf8(utf8, out);
}

std::optional<Unencodable> fromQString(const QString &text, QByteArray &out)
{
    // A failure's offset counts bytes of this UTF-8 copy, not QString positions.
    return fromUtf8(text.toUtf8(), out);
}

QString describeUnencodable(QByteArrayView utf8, const Unencodable &where)
{
    const QByteArrayView before = utf8.first(where.utf8Offset);
    const qsizetype lastLf = before.lastIndexOf('\n');
    const qsizetype line = before.count('\n') + 1;
    const QString lineStart = QString::fromUtf8(before.sliced(lastLf + 1));
    const qsizetype column = lineStart.size() + 1;
    return describeCharacter(where.codePoint) + QStringLiteral(" в строке %1, столбце %2").arg(line).arg(column);
}

QString describeCharacter(char32_t codePoint)
{
    const QString ch = QString::fromUcs4(&codePoint, 1);
    // 0x41 gives 0041 and 0x1F600 stays 1F600.
    const QString hex = QString::number(uint(codePoint), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    return QStringLiteral("символ «%1» (U+%2)").arg(ch, hex);
}

QString unencodableFileMessage(const QString &path, const QString &what)
{
    return QStringLiteral("Файл %1 не сохранен: %2 нельзя записать в кодировке Windows-1251.").arg(path, what);
}

} // namespace cp1251
