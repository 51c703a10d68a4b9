#include "utf8_scan.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUILLORA_SCAN_X86 1
#endif

namespace utf8scan {
namespace {

void tallyLineBytes(unsigned char b, LineTally &tally)
{
    if (b == '\n') {
        tally.extra += tally.afterCr ? -1 : 1;
    } else if (b == '\r') {
        tally.extra += 1;
    }
    tally.afterCr = b == '\r';
}

// The careful reading, for processors without the sixteen-byte one: eight
// ASCII bytes at a time, a character at a time past that.
bool wellFormedPlain(const unsigned char *p, qsizetype n, bool &nonAscii, LineTally *tally)
{
    const unsigned char *end = p + n;
    while (p < end) {
        if (end - p >= 8 && !tally) {
            quint64 w;
            std::memcpy(&w, p, 8);
            if ((w & 0x8080808080808080ull) == 0) {
                p += 8;
                continue;
            }
        }
        const Step s = step(p, end);
        if (!s.valid)
            return false;
        if (*p >= 0x80)
            nonAscii = true;
        else if (tally)
            tallyLineBytes(*p, *tally);
        if (*p >= 0x80 && tally)
            tally->afterCr = false;
        p += s.length;
    }
    return true;
}

#ifdef QUILLORA_SCAN_X86

// The sixteen-byte check of UTF-8: each byte is judged by the byte before
// it through three table look-ups (its high nibble, its low nibble, and the
// next byte's high nibble), whose bits must agree; the third and fourth bytes
// of long characters are checked by whether the byte two or three back is a
// lead of that length. The bits name the faults.
constexpr char kTooShort = 1 << 0;   // a lead followed by ASCII or a lead
constexpr char kTooLong = 1 << 1;    // ASCII followed by a continuation
constexpr char kOverlong3 = 1 << 2;  // E0 80-9F
constexpr char kTooLarge = 1 << 3;   // F4 90-BF, F5-FF
constexpr char kSurrogate = 1 << 4;  // ED A0-BF
constexpr char kOverlong2 = 1 << 5;  // C0, C1
constexpr char kTooLarge1000 = 1 << 6;
constexpr char kOverlong4 = 1 << 6;  // F0 80-8F
constexpr char kTwoConts = char(1 << 7); // a continuation after a continuation: fine only as a third or fourth byte
constexpr char kCarry = kTooShort | kTooLong | kTwoConts;

struct Checker {
    __m128i error = _mm_setzero_si128();
    __m128i previous = _mm_setzero_si128();
    __m128i previousCut = _mm_setzero_si128();
};

__attribute__((target("ssse3"), always_inline)) inline __m128i highNibbles(__m128i v)
{
    return _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0F));
}

__attribute__((target("ssse3"), always_inline)) inline void checkBlock(Checker &c, __m128i input)
{
    if (_mm_movemask_epi8(input) == 0) {
        // ASCII: right unless the block before ended inside a character
        c.error = _mm_or_si128(c.error, c.previousCut);
        c.previous = input;
        c.previousCut = _mm_setzero_si128();
        return;
    }
    const __m128i prev1 = _mm_alignr_epi8(input, c.previous, 15);
    const __m128i byte1High = _mm_shuffle_epi8(
        _mm_setr_epi8(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTwoConts,
                      kTwoConts, kTwoConts, kTwoConts, kTooShort | kOverlong2, kTooShort,
                      kTooShort | kOverlong3 | kSurrogate, kTooShort | kTooLarge | kTooLarge1000 | kOverlong4),
        highNibbles(prev1));
    const __m128i byte1Low = _mm_shuffle_epi8(
        _mm_setr_epi8(kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry,
                      kCarry | kTooLarge, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
                      kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
                      kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
                      kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
                      kCarry | kTooLarge | kTooLarge1000 | kSurrogate, kCarry | kTooLarge | kTooLarge1000,
                      kCarry | kTooLarge | kTooLarge1000),
        _mm_and_si128(prev1, _mm_set1_epi8(0x0F)));
    const __m128i byte2High = _mm_shuffle_epi8(
        _mm_setr_epi8(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                      kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
                      kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
                      kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
                      kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge, kTooShort, kTooShort, kTooShort,
                      kTooShort),
        highNibbles(input));
    const __m128i special = _mm_and_si128(_mm_and_si128(byte1High, byte1Low), byte2High);
    // Third and fourth bytes: the byte two back at least E0, or three back at
    // least F0, must make this a continuation (kTwoConts above), and only then.
    const __m128i prev2 = _mm_alignr_epi8(input, c.previous, 14);
    const __m128i prev3 = _mm_alignr_epi8(input, c.previous, 13);
    const __m128i third = _mm_subs_epu8(prev2, _mm_set1_epi8(char(0xE0 - 0x80)));
    const __m128i fourth = _mm_subs_epu8(prev3, _mm_set1_epi8(char(0xF0 - 0x80)));
    const __m128i must = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(char(0x80)));
    c.error = _mm_or_si128(c.error, _mm_xor_si128(must, special));
    // A lead in the last three bytes that needs more bytes than the block has.
    c.previousCut = _mm_subs_epu8(input, _mm_setr_epi8(char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF),
                                                       char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF),
                                                       char(0xFF), char(0xFF), char(0xFF), char(0xF0 - 1),
                                                       char(0xE0 - 1), char(0xC0 - 1)));
    c.previous = input;
}

__attribute__((target("ssse3"), always_inline)) inline void tallyBlock(__m128i v, LineTally &tally)
{
    const unsigned cr = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
    const unsigned lf = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
    if (cr | lf) {
        tally.extra += std::popcount(cr) + std::popcount(lf) - 2 * std::popcount(cr & (lf >> 1));
        if (tally.afterCr && (lf & 1))
            tally.extra -= 2;
    }
    tally.afterCr = (cr >> 15) & 1;
}

template <bool Tallied>
__attribute__((target("ssse3"))) bool wellFormedBlocks(const unsigned char *p, qsizetype n, bool &nonAscii,
                                                        LineTally &tally)
{
    Checker c;
    __m128i high = _mm_setzero_si128();
    qsizetype i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        high = _mm_or_si128(high, v);
        checkBlock(c, v);
        if constexpr (Tallied)
            tallyBlock(v, tally);
    }
    if (i < n) {
        // the last few bytes padded with zeros, which are ASCII
        alignas(16) unsigned char last[16] = {};
        std::memcpy(last, p + i, size_t(n - i));
        const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i *>(last));
        high = _mm_or_si128(high, v);
        checkBlock(c, v);
        if constexpr (Tallied) {
            // the padding holds no line break; the run's last byte says
            // whether a CR is left open
            tallyBlock(v, tally);
            tally.afterCr = p[n - 1] == '\r';
        }
    }
    c.error = _mm_or_si128(c.error, c.previousCut);
    if (_mm_movemask_epi8(high))
        nonAscii = true;
    return _mm_movemask_epi8(_mm_cmpeq_epi8(c.error, _mm_setzero_si128())) == 0xFFFF;
}

__attribute__((target("ssse3"))) void tallyCodePageBlocks(const unsigned char *p, qsizetype n,
                                                           const HighByteSet &wide, qint64 &high,
                                                           qint64 &wideCount, LineTally &tally)
{
    const __m128i lowTable = _mm_load_si128(reinterpret_cast<const __m128i *>(wide.lowNibble.data()));
    const __m128i highTable = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, char(128));
    qsizetype i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const unsigned h = unsigned(_mm_movemask_epi8(v));
        if (h) {
            high += std::popcount(h);
            const __m128i bits = _mm_and_si128(_mm_shuffle_epi8(lowTable, _mm_and_si128(v, _mm_set1_epi8(0x0F))),
                                               _mm_shuffle_epi8(highTable, highNibbles(v)));
            const unsigned in = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bits, _mm_setzero_si128()))) & 0xFFFF;
            wideCount += std::popcount(in);
        }
        tallyBlock(v, tally);
    }
    for (; i < n; ++i) {
        if (p[i] >= 0x80) {
            ++high;
            wideCount += wide.contains(p[i]);
        }
        tallyLineBytes(p[i], tally);
    }
}

bool blocksAvailable()
{
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    return ssse3;
}

#else

bool blocksAvailable()
{
    return false;
}

#endif

} // namespace

bool wellFormed(const unsigned char *p, qsizetype n, bool &nonAscii)
{
#ifdef QUILLORA_SCAN_X86
    if (blocksAvailable()) {
        LineTally unused;
        return wellFormedBlocks<false>(p, n, nonAscii, unused);
    }
#endif
    return wellFormedPlain(p, n, nonAscii, nullptr);
}

bool wellFormedTallied(const unsigned char *p, qsizetype n, bool &nonAscii, LineTally &tally)
{
#ifdef QUILLORA_SCAN_X86
    if (blocksAvailable())
        return wellFormedBlocks<true>(p, n, nonAscii, tally);
#endif
    return wellFormedPlain(p, n, nonAscii, &tally);
}

void tallyCodePage(const unsigned char *p, qsizetype n, const HighByteSet &wide, qint64 &high, qint64 &wideCount,
                   LineTally &tally)
{
#ifdef QUILLORA_SCAN_X86
    if (blocksAvailable()) {
        tallyCodePageBlocks(p, n, wide, high, wideCount, tally);
        return;
    }
#endif
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] >= 0x80) {
            ++high;
            wideCount += wide.contains(p[i]);
        }
        tallyLineBytes(p[i], tally);
    }
}

qsizetype findEither(const unsigned char *p, qsizetype n, unsigned char a, unsigned char b)
{
    qsizetype i = 0;
#ifdef QUILLORA_SCAN_X86
    // SSE2 is every x86-64's
    const __m128i va = _mm_set1_epi8(char(a));
    const __m128i vb = _mm_set1_epi8(char(b));
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const unsigned m = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb))));
        if (m)
            return i + std::countr_zero(m);
    }
#endif
    for (; i < n; ++i)
        if (p[i] == a || p[i] == b)
            return i;
    return n;
}

qsizetype findByte(const unsigned char *p, qsizetype n, unsigned char a)
{
    const void *at = n > 0 ? std::memchr(p, a, size_t(n)) : nullptr;
    return at ? static_cast<const unsigned char *>(at) - p : n;
}

} // namespace utf8scan
