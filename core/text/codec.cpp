#include "codec.h"

#include "byte_compaction.h"
#include "utf8.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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
            length[b] = static_cast<unsigned char>(utf8::encodeBmp(u, bytes));
            std::memcpy(&packed[b], bytes, 4);
        }
    }
};

const Utf8Forms kUtf8Forms;

// Code point to byte for everything the code page holds above 0x7F; 0 means
// "not in the code page".
struct Reverse {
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
    const auto one = [&dst](unsigned char b) {
        // every form stored whole, the pointer moved by its length: no
        // branch on which kind of character it is
        std::memcpy(dst, &kUtf8Forms.packed[b], 4);
        dst += kUtf8Forms.length[b];
    };
    // Sixteen bytes at a time: in a Cyrillic text they are seldom all ASCII,
    // so the test is as good as free there.
    while (end - p >= 16) {
        quint64 low;
        quint64 high;
        std::memcpy(&low, p, 8);
        std::memcpy(&high, p + 8, 8);
        if (((low | high) & 0x8080808080808080ull) == 0) {
            // ASCII, as markup and Latin text come, in runs: copied as is
            std::memcpy(dst, p, 16);
            dst += 16;
        } else {
            for (int i = 0; i < 16; ++i)
                one(p[i]);
        }
        p += 16;
    }
    for (; p < end; ++p)
        one(*p);
    return dst;
}

void appendUtf8(QByteArrayView bytes, QByteArray &out)
{
    const qsizetype start = out.size();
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

namespace {

// One character at p, the careful way: its byte, and its length in the input;
// a length of 0 means the character cannot be written (codePoint says which,
// U+FFFD for malformed UTF-8).
struct Encoded {
    int length = 0;
    unsigned char byte = 0;
    char32_t codePoint = 0;
};

Encoded encodeOne(const unsigned char *p, const unsigned char *end)
{
    using utf8::isContinuation;
    const unsigned char b = *p;
    if (b < 0x80)
        return {1, b, b};
    char32_t cp = 0;
    int length = 0;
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
    if (length && (cp < kShortest[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF))
        length = 0;
    const unsigned char encoded = length && cp < kReverse.byte.size() ? kReverse.byte[cp] : 0;
    if (!encoded)
        return {0, 0, length ? cp : char32_t(0xFFFD)};
    return {length, encoded, cp};
}

constexpr int kBlock = 16;

#if defined(__x86_64__) || defined(__i386__)

// Up to sixteen input bytes from a character boundary, as long as they are
// ASCII or Russian letters (D0 90-BF to C0-EF, D1 80-8F to F0-FF): classified,
// mapped by arithmetic and packed with no branch per byte. Stops before the
// first character of any other kind, and leaves a letter cut by the block's
// end for the next call. Returns the bytes consumed; 0 when the first
// character is of another kind, for the careful path.
__attribute__((target("ssse3"))) int encodeBlock(const unsigned char *p, unsigned char *&dst)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    if (_mm_movemask_epi8(v) == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), v);
        dst += kBlock;
        return kBlock;
    }
    const __m128i lead = _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(char(0xFE))), _mm_set1_epi8(char(0xD0)));
    const __m128i afterLead = _mm_slli_si128(lead, 1);
    const __m128i afterD0 = _mm_cmpeq_epi8(_mm_slli_si128(v, 1), _mm_set1_epi8(char(0xD0)));
    const __m128i add = _mm_or_si128(_mm_and_si128(afterD0, _mm_set1_epi8(0x30)),
                                     _mm_andnot_si128(afterD0, _mm_set1_epi8(0x70)));
    const __m128i letter = _mm_add_epi8(v, add);
    // As signed bytes: a continuation byte 80-BF is below -64; a letter C0-FF
    // is from -64 to -1 (D0 80-8F gives B0-BF and D1 90-BF wraps past FF).
    const __m128i continuation = _mm_cmplt_epi8(v, _mm_set1_epi8(-64));
    const __m128i inLetters = _mm_and_si128(_mm_cmpgt_epi8(letter, _mm_set1_epi8(-65)),
                                            _mm_cmplt_epi8(letter, _mm_setzero_si128()));
    const __m128i ascii = _mm_cmpgt_epi8(v, _mm_set1_epi8(-1));
    // After a lead only its letter's second byte; elsewhere ASCII or a lead.
    const __m128i fits = _mm_or_si128(_mm_and_si128(afterLead, _mm_and_si128(continuation, inLetters)),
                                      _mm_andnot_si128(afterLead, _mm_or_si128(ascii, lead)));
    // Up to the first byte that does not fit, or the whole block.
    const unsigned misfits = ~unsigned(_mm_movemask_epi8(fits)) & 0xFFFF;
    const int length = misfits ? __builtin_ctz(misfits) : kBlock;
    if (length == 0)
        return 0;
    const unsigned inBlock = (1u << length) - 1;
    const unsigned leads = unsigned(_mm_movemask_epi8(lead)) & inBlock;
    // A lead last is left for the next call with its second byte.
    const int used = length - int((leads >> (length - 1)) & 1);
    if (used <= 0)
        return 0;
    const __m128i encoded = _mm_or_si128(_mm_and_si128(ascii, v), _mm_andnot_si128(ascii, letter));
    const unsigned keep = ~leads & inBlock;
    const unsigned low = keep & 0xFF;
    const unsigned high = keep >> 8;
    const __m128i lowShuffle = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&kByteCompaction.shuffle[low]));
    const __m128i highShuffle = _mm_or_si128(
        _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&kByteCompaction.shuffle[high])), _mm_set1_epi8(8));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(dst), _mm_shuffle_epi8(encoded, lowShuffle));
    dst += kByteCompaction.count[low];
    _mm_storel_epi64(reinterpret_cast<__m128i *>(dst), _mm_shuffle_epi8(encoded, highShuffle));
    dst += kByteCompaction.count[high];
    return used;
}

bool blocksAvailable()
{
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    return ssse3;
}

#else

int encodeBlock(const unsigned char *, unsigned char *&)
{
    return 0;
}

bool blocksAvailable()
{
    return false;
}

#endif

} // namespace

std::optional<Unencodable> appendFromUtf8(QByteArrayView utf8, QByteArray &out)
{
    // Never more bytes out than in.
    const qsizetype start = out.size();
    out.resize(start + utf8.size());
    auto *dst = reinterpret_cast<unsigned char *>(out.data() + start);
    const auto *begin = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *p = begin;
    const auto *end = p + utf8.size();
    const bool blocks = blocksAvailable();
    while (p < end) {
        if (blocks && end - p >= kBlock) {
            if (const int used = encodeBlock(p, dst)) {
                p += used;
                continue;
            }
        }
        // One character the careful way: any other, a malformed or an
        // unencodable one, and the last few bytes.
        const Encoded one = encodeOne(p, end);
        if (!one.length) {
            out.resize(reinterpret_cast<char *>(dst) - out.constData());
            return Unencodable{p - begin, one.codePoint};
        }
        *dst++ = one.byte;
        p += one.length;
    }
    out.resize(reinterpret_cast<char *>(dst) - out.constData());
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
    return describeCharacter(where.codePoint) + QStringLiteral(" в строке %1, столбце %2").arg(line).arg(column);
}

QString describeCharacter(char32_t codePoint)
{
    const QString ch = QString::fromUcs4(&codePoint, 1);
    const QString hex = QString::number(uint(codePoint), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    return QStringLiteral("символ «%1» (U+%2)").arg(ch, hex);
}

QString unencodableFileMessage(const QString &path, const QString &what)
{
    return QStringLiteral("Файл %1 не сохранен: %2 нельзя записать в кодировке Windows-1251.").arg(path, what);
}

} // namespace cp1251
