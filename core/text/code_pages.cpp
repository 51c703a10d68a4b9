#include "code_pages.h"

#include "byte_compaction.h"
#include "utf8.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// Windows-1251: signs and the letters of the other Cyrillic alphabets below
// C0, then А to я in order. The one byte it leaves undefined, 98, maps to
// U+0098.
constexpr std::array<char16_t, 128> kWindows1251 = {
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

// KOI8-R: box drawing and signs below C0, then the lower-case letters and
// the capitals in the order of the Latin letters they sound like.
constexpr std::array<char16_t, 128> kKoi8r = {
    0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C, 0x2524,
    0x252C, 0x2534, 0x253C, 0x2580, 0x2584, 0x2588, 0x258C, 0x2590,
    0x2591, 0x2592, 0x2593, 0x2320, 0x25A0, 0x2219, 0x221A, 0x2248,
    0x2264, 0x2265, 0x00A0, 0x2321, 0x00B0, 0x00B2, 0x00B7, 0x00F7,
    0x2550, 0x2551, 0x2552, 0x0451, 0x2553, 0x2554, 0x2555, 0x2556,
    0x2557, 0x2558, 0x2559, 0x255A, 0x255B, 0x255C, 0x255D, 0x255E,
    0x255F, 0x2560, 0x2561, 0x0401, 0x2562, 0x2563, 0x2564, 0x2565,
    0x2566, 0x2567, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x00A9,
    0x044E, 0x0430, 0x0431, 0x0446, 0x0434, 0x0435, 0x0444, 0x0433,
    0x0445, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E,
    0x043F, 0x044F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0436, 0x0432,
    0x044C, 0x044B, 0x0437, 0x0448, 0x044D, 0x0449, 0x0447, 0x044A,
    0x042E, 0x0410, 0x0411, 0x0426, 0x0414, 0x0415, 0x0424, 0x0413,
    0x0425, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E,
    0x041F, 0x042F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0416, 0x0412,
    0x042C, 0x042B, 0x0417, 0x0428, 0x042D, 0x0429, 0x0427, 0x042A,
};

// CP866: the alphabet in order from 80, box drawing from B0 to DF, and the
// letters р to я, Ё, ё and a few signs after it.
constexpr std::array<char16_t, 128> kCp866 = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};


// The letter runs of a page, when it has them.
std::optional<CodePage::LetterRuns> letterRunsOf(const CodePage &page)
{
    const int a = page.fromUnicode(0x0410);
    const int r = page.fromUnicode(0x0440);
    if (a < 0 || r < 0)
        return std::nullopt;
    for (char32_t u = 0x0410; u < 0x0440; ++u)
        if (page.fromUnicode(u) != a + int(u - 0x0410))
            return std::nullopt;
    for (char32_t u = 0x0440; u < 0x0450; ++u)
        if (page.fromUnicode(u) != r + int(u - 0x0440))
            return std::nullopt;
    // А is D0 90 in UTF-8 and р is D1 80.
    return CodePage::LetterRuns{static_cast<unsigned char>(a - 0x90), static_cast<unsigned char>(r - 0x80)};
}

constexpr int kBlock = 16;

#if defined(__x86_64__) || defined(__i386__)

// Up to sixteen input bytes from a character boundary, as long as they are
// ASCII or the letters А to я (D0 90-BF, D1 80-8F): classified, mapped by
// arithmetic and packed with no branch per byte. Stops before the first
// character of any other kind, and leaves a letter cut by the block's end for
// the next call. Returns the bytes consumed; 0 when the first character is of
// another kind, for the careful path.
__attribute__((target("ssse3"))) int encodeBlock(const unsigned char *p, unsigned char *&dst,
                                                 const CodePage::LetterRuns &runs)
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
    const __m128i add = _mm_or_si128(_mm_and_si128(afterD0, _mm_set1_epi8(char(runs.addAfterD0))),
                                     _mm_andnot_si128(afterD0, _mm_set1_epi8(char(runs.addAfterD1))));
    const __m128i letter = _mm_add_epi8(v, add);
    // As signed bytes: after D0 the letters' second bytes 90-BF are -112 to
    // -65, after D1 80-8F are -128 to -113.
    const __m128i secondAfterD0 =
        _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-113)), _mm_cmplt_epi8(v, _mm_set1_epi8(-64)));
    const __m128i secondAfterD1 = _mm_cmplt_epi8(v, _mm_set1_epi8(-112));
    const __m128i inLetters =
        _mm_or_si128(_mm_and_si128(afterD0, secondAfterD0), _mm_andnot_si128(afterD0, secondAfterD1));
    const __m128i ascii = _mm_cmpgt_epi8(v, _mm_set1_epi8(-1));
    // After a lead only its letter's second byte; elsewhere ASCII or a lead.
    const __m128i fits =
        _mm_or_si128(_mm_and_si128(afterLead, inLetters), _mm_andnot_si128(afterLead, _mm_or_si128(ascii, lead)));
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

int encodeBlock(const unsigned char *, unsigned char *&, const CodePage::LetterRuns &)
{
    return 0;
}

bool blocksAvailable()
{
    return false;
}

#endif

} // namespace

CodePage::CodePage(const std::array<char16_t, 128> &highHalf)
    : m_highHalf(highHalf)
{
    for (int b = 0; b < 256; ++b) {
        const char16_t u = toUnicode(static_cast<unsigned char>(b));
        unsigned char bytes[4] = {};
        m_length[b] = static_cast<unsigned char>(utf8::encodeBmp(u, bytes));
        std::memcpy(&m_packed[b], bytes, 4);
        if (b >= 0x80)
            m_reverse[u] = static_cast<unsigned char>(b);
    }
    m_letterRuns = letterRunsOf(*this);
}

char *CodePage::writeUtf8(QByteArrayView bytes, char *dst) const
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    const auto one = [this, &dst](unsigned char b) {
        // every form stored whole, the pointer moved by its length: no
        // branch on which kind of character it is
        std::memcpy(dst, &m_packed[b], 4);
        dst += m_length[b];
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

void CodePage::appendUtf8(QByteArrayView bytes, QByteArray &out) const
{
    const qsizetype start = out.size();
    out.resize(start + bytes.size() * 3 + 1);
    char *dst = writeUtf8(bytes, out.data() + start);
    out.resize(dst - out.constData());
}

QString CodePage::toQString(QByteArrayView bytes) const
{
    QString s(bytes.size(), Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(s.data());
    for (const char c : bytes)
        *dst++ = toUnicode(static_cast<unsigned char>(c));
    return s;
}

// One character at p, the careful way: its length in the input and its byte;
// a length of 0 means it cannot be written (codePoint says which, U+FFFD for
// malformed UTF-8).
int CodePage::encodeOne(const unsigned char *p, const unsigned char *end, unsigned char &byte,
                        char32_t &codePoint) const
{
    using utf8::isContinuation;
    const unsigned char b = *p;
    if (b < 0x80) {
        byte = b;
        codePoint = b;
        return 1;
    }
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
    const unsigned char encoded = length && cp < m_reverse.size() ? m_reverse[cp] : 0;
    codePoint = length ? cp : char32_t(0xFFFD);
    if (!encoded)
        return 0;
    byte = encoded;
    return length;
}

std::optional<Unencodable> CodePage::appendFromUtf8(QByteArrayView utf8, QByteArray &out) const
{
    // Never more bytes out than in.
    const qsizetype start = out.size();
    out.resize(start + utf8.size());
    auto *dst = reinterpret_cast<unsigned char *>(out.data() + start);
    const auto *begin = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *p = begin;
    const auto *end = p + utf8.size();
    const bool blocks = m_letterRuns && blocksAvailable();
    while (p < end) {
        if (blocks && end - p >= kBlock) {
            if (const int used = encodeBlock(p, dst, *m_letterRuns)) {
                p += used;
                continue;
            }
        }
        // One character the careful way: any other, a malformed or an
        // unencodable one, and the last few bytes.
        unsigned char byte = 0;
        char32_t codePoint = 0;
        const int length = encodeOne(p, end, byte, codePoint);
        if (!length) {
            out.resize(reinterpret_cast<char *>(dst) - out.constData());
            return Unencodable{p - begin, codePoint};
        }
        *dst++ = byte;
        p += length;
    }
    out.resize(reinterpret_cast<char *>(dst) - out.constData());
    return std::nullopt;
}

const CodePage &Windows1251Page()
{
    static const CodePage page(kWindows1251);
    return page;
}

const CodePage &Koi8rPage()
{
    static const CodePage page(kKoi8r);
    return page;
}

const CodePage &Cp866Page()
{
    static const CodePage page(kCp866);
    return page;
}
