#include "codec.h"

#include <array>

namespace cp1251 {
namespace {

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

// The UTF-8 form of each byte value, built once from the table above.
struct Utf8Forms {
    std::array<std::array<char, 3>, 256> bytes{};
    std::array<unsigned char, 256> length{};
    Utf8Forms()
    {
        for (int b = 0; b < 256; ++b) {
            const char16_t u = toUnicode(static_cast<unsigned char>(b));
            auto &out = bytes[b];
            if (u < 0x80) {
                out[0] = static_cast<char>(u);
                length[b] = 1;
            } else if (u < 0x800) {
                out[0] = static_cast<char>(0xC0 | (u >> 6));
                out[1] = static_cast<char>(0x80 | (u & 0x3F));
                length[b] = 2;
            } else {
                out[0] = static_cast<char>(0xE0 | (u >> 12));
                out[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                out[2] = static_cast<char>(0x80 | (u & 0x3F));
                length[b] = 3;
            }
        }
    }
};

const Utf8Forms &utf8Forms()
{
    static const Utf8Forms forms;
    return forms;
}

// Reverse map for the code points above 0x7F: 0 means "not in the code page".
struct Reverse {
    std::array<unsigned char, 0x2200> byte{};
    Reverse()
    {
        for (int b = 0x80; b < 0x100; ++b)
            byte[kHighHalf[b - 0x80]] = static_cast<unsigned char>(b);
    }
};

const Reverse &reverse()
{
    static const Reverse r;
    return r;
}

int encodeCodePoint(char32_t cp)
{
    if (cp < 0x80)
        return static_cast<int>(cp);
    if (cp >= reverse().byte.size())
        return -1;
    const unsigned char b = reverse().byte[cp];
    return b ? b : -1;
}

} // namespace

char16_t toUnicode(unsigned char byte)
{
    return byte < 0x80 ? char16_t(byte) : kHighHalf[byte - 0x80];
}

void appendUtf8(QByteArrayView bytes, QByteArray &out)
{
    const Utf8Forms &forms = utf8Forms();
    const qsizetype start = out.size();
    out.resize(start + bytes.size() * 3);
    char *dst = out.data() + start;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            *dst++ = c;
            continue;
        }
        const auto &form = forms.bytes[b];
        dst[0] = form[0];
        dst[1] = form[1];
        if (forms.length[b] == 3)
            dst[2] = form[2];
        dst += forms.length[b];
    }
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
    out.resize(start + utf8.size());
    char *dst = out.data() + start;
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *end = p + utf8.size();
    const auto *begin = p;
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            *dst++ = static_cast<char>(b);
            ++p;
            continue;
        }
        char32_t cp = 0;
        int extra = 0;
        if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            extra = -1;
        }
        bool ok = extra > 0 && end - p > extra;
        for (int i = 1; ok && i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (p[i] & 0x3F);
        }
        const int encoded = ok ? encodeCodePoint(cp) : -1;
        if (encoded < 0) {
            out.resize(dst - out.constData());
            return Unencodable{p - begin, ok ? cp : char32_t(0xFFFD)};
        }
        *dst++ = static_cast<char>(encoded);
        p += extra + 1;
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
    return fromUtf8(text.toUtf8(), out);
}

QString describeUnencodable(QByteArrayView utf8, const Unencodable &where)
{
    const QByteArrayView before = utf8.first(where.utf8Offset);
    const qsizetype lastLf = before.lastIndexOf('\n');
    const qsizetype line = before.count('\n') + 1;
    const QString lineStart = QString::fromUtf8(before.sliced(lastLf + 1));
    const qsizetype column = lineStart.size() + 1;
    const QString ch = QString::fromUcs4(&where.codePoint, 1);
    const QString hex = QString::number(uint(where.codePoint), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    return QStringLiteral("символ «%1» (U+%2) в строке %3, столбце %4").arg(ch, hex).arg(line).arg(column);
}

} // namespace cp1251
