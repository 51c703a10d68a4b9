#include "utf8_scan.h"

#include "byte_compaction.h"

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
        ++tally.breaks;
    } else if (b == '\r') {
        tally.extra += 1;
        ++tally.breaks;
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

// The line breaks of a block of `width` bytes, told by its masks of CR and
// LF bytes (bit k for byte k), as tallyLineBytes counts them a byte at a
// time.
__attribute__((target("popcnt"), always_inline)) inline void tallyMasks(quint32 cr, quint32 lf, int width, LineTally &tally)
{
    if (cr | lf) {
        const int breaks = std::popcount(cr) + std::popcount(lf);
        tally.breaks += breaks;
        tally.extra += breaks - 2 * std::popcount(cr & (lf >> 1));
        if (tally.afterCr && (lf & 1))
            tally.extra -= 2;
    }
    tally.afterCr = (cr >> (width - 1)) & 1;
}

struct Checker {
    __m128i error = _mm_setzero_si128();
    __m128i previous = _mm_setzero_si128();
    __m128i previousCut = _mm_setzero_si128();
};

__attribute__((target("ssse3,popcnt"), always_inline)) inline __m128i highNibbles(__m128i v)
{
    return _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0F));
}

__attribute__((target("ssse3,popcnt"), always_inline)) inline void checkBlock(Checker &c, __m128i input)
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

// The same check thirty-two bytes at a time: each 128-bit lane looks up its
// own copy of the tables, and the bytes before a block come across lanes.
// Set up by the function that uses it, where AVX2 is allowed.
struct WideChecker {
    __m256i error;
    __m256i previous;
    __m256i previousCut;
};

#define QUILLORA_TWICE(...) __VA_ARGS__, __VA_ARGS__

__attribute__((target("avx2,popcnt"), always_inline)) inline void checkWideBlock(WideChecker &c, __m256i input)
{
    if (_mm256_movemask_epi8(input) == 0) {
        c.error = _mm256_or_si256(c.error, c.previousCut);
        c.previous = input;
        c.previousCut = _mm256_setzero_si256();
        return;
    }
    // the block's bytes shifted by one, two and three, the block before's last
    // bytes coming in
    const __m256i before = _mm256_permute2x128_si256(c.previous, input, 0x21);
    const __m256i prev1 = _mm256_alignr_epi8(input, before, 15);
    const __m256i prev2 = _mm256_alignr_epi8(input, before, 14);
    const __m256i prev3 = _mm256_alignr_epi8(input, before, 13);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i byte1High = _mm256_shuffle_epi8(
        _mm256_setr_epi8(QUILLORA_TWICE(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
                                        kTwoConts, kTwoConts, kTwoConts, kTwoConts, kTooShort | kOverlong2, kTooShort,
                                        kTooShort | kOverlong3 | kSurrogate,
                                        kTooShort | kTooLarge | kTooLarge1000 | kOverlong4)),
        _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble));
    const __m256i byte1Low = _mm256_shuffle_epi8(
        _mm256_setr_epi8(QUILLORA_TWICE(
            kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry, kCarry | kTooLarge,
            kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
            kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
            kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
            kCarry | kTooLarge | kTooLarge1000 | kSurrogate, kCarry | kTooLarge | kTooLarge1000,
            kCarry | kTooLarge | kTooLarge1000)),
        _mm256_and_si256(prev1, nibble));
    const __m256i byte2High = _mm256_shuffle_epi8(
        _mm256_setr_epi8(QUILLORA_TWICE(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                                        kTooShort,
                                        kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
                                        kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
                                        kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
                                        kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge, kTooShort,
                                        kTooShort, kTooShort, kTooShort)),
        _mm256_and_si256(_mm256_srli_epi16(input, 4), nibble));
    const __m256i special = _mm256_and_si256(_mm256_and_si256(byte1High, byte1Low), byte2High);
    const __m256i third = _mm256_subs_epu8(prev2, _mm256_set1_epi8(char(0xE0 - 0x80)));
    const __m256i fourth = _mm256_subs_epu8(prev3, _mm256_set1_epi8(char(0xF0 - 0x80)));
    const __m256i must = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(0x80)));
    c.error = _mm256_or_si256(c.error, _mm256_xor_si256(must, special));
    c.previousCut = _mm256_subs_epu8(
        input, _mm256_setr_epi8(char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF),
                                char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF),
                                char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF),
                                char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF),
                                char(0xFF), char(0xF0 - 1), char(0xE0 - 1), char(0xC0 - 1)));
    c.previous = input;
}

#undef QUILLORA_TWICE

template <bool Tallied>
__attribute__((target("avx2,popcnt"))) bool wellFormedWideBlocks(const unsigned char *p, qsizetype n, bool &nonAscii,
                                                           LineTally &tally, Census *census)
{
    WideChecker c;
    c.error = c.previous = c.previousCut = _mm256_setzero_si256();
    __m256i high = _mm256_setzero_si256();
    __m256i lowTable = _mm256_setzero_si256();
    if (census)
        lowTable = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(census->wide.lowNibble.data())));
    const __m256i highTable = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, char(128), 0, 0, 0, 0, 0,
                                               0, 0, 0, 1, 2, 4, 8, 16, 32, 64, char(128));
    qsizetype i = 0;
    for (; i + 32 <= n; i += 32) {
        // ahead of the processor's own prefetching, which this loop outruns
        _mm_prefetch(reinterpret_cast<const char *>(p + i) + 1024, _MM_HINT_T0);
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + i));
        high = _mm256_or_si256(high, v);
        checkWideBlock(c, v);
        if (census) {
            if (const quint32 h = quint32(_mm256_movemask_epi8(v))) {
                census->high += std::popcount(h);
                const __m256i nibble = _mm256_set1_epi8(0x0F);
                const __m256i bits = _mm256_and_si256(
                    _mm256_shuffle_epi8(lowTable, _mm256_and_si256(v, nibble)),
                    _mm256_shuffle_epi8(highTable, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble)));
                census->wideCount +=
                    std::popcount(~quint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bits, _mm256_setzero_si256()))));
            }
        }
        if constexpr (Tallied) {
            tallyMasks(quint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')))),
                       quint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n')))), 32, tally);
        }
    }
    if (i < n) {
        alignas(32) unsigned char last[32] = {};
        std::memcpy(last, p + i, size_t(n - i));
        const __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i *>(last));
        high = _mm256_or_si256(high, v);
        checkWideBlock(c, v);
        if (census)
            census->count(p + i, n - i);
        if constexpr (Tallied) {
            for (qsizetype k = i; k < n; ++k)
                tallyLineBytes(p[k], tally);
        }
    }
    c.error = _mm256_or_si256(c.error, c.previousCut);
    if (_mm256_movemask_epi8(high))
        nonAscii = true;
    return _mm256_testz_si256(c.error, c.error);
}

int g_widest = 32;

bool wideAvailable()
{
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    return avx2 && g_widest >= 32;
}

__attribute__((target("ssse3,popcnt"), always_inline)) inline void tallyBlock(__m128i v, LineTally &tally)
{
    tallyMasks(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')))),
               quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')))), 16, tally);
}

__attribute__((target("ssse3,popcnt"), always_inline)) inline void countBlock(__m128i v, Census &census)
{
    const unsigned h = unsigned(_mm_movemask_epi8(v));
    if (!h)
        return;
    census.high += std::popcount(h);
    const __m128i lowTable = _mm_load_si128(reinterpret_cast<const __m128i *>(census.wide.lowNibble.data()));
    const __m128i highTable = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, char(128));
    const __m128i bits = _mm_and_si128(_mm_shuffle_epi8(lowTable, _mm_and_si128(v, _mm_set1_epi8(0x0F))),
                                       _mm_shuffle_epi8(highTable, highNibbles(v)));
    census.wideCount += std::popcount(~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bits, _mm_setzero_si128()))) & 0xFFFF);
}

template <bool Tallied>
__attribute__((target("ssse3,popcnt"))) bool wellFormedBlocks(const unsigned char *p, qsizetype n, bool &nonAscii,
                                                        LineTally &tally, Census *census)
{
    Checker c;
    __m128i high = _mm_setzero_si128();
    qsizetype i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        high = _mm_or_si128(high, v);
        checkBlock(c, v);
        if (census)
            countBlock(v, *census);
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
        if (census)
            census->count(p + i, n - i);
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

__attribute__((target("ssse3,popcnt"))) void tallyCodePageBlocks(const unsigned char *p, qsizetype n,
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
    static const bool ssse3 = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    return ssse3 && g_widest >= 16;
}

#else

bool blocksAvailable()
{
    return false;
}

#endif

#ifdef QUILLORA_SCAN_X86


// One byte of each CR LF dropped, sixteen bytes at a time with no branch on
// where the line breaks are: the CR for LF, the LF for CR.
__attribute__((target("ssse3"))) char *dropPairHalves(const unsigned char *&at, const unsigned char *end, char *dst,
                                                       bool keepCr)
{
    // a copy of the position: stores through dst could be stores to `at`
    const unsigned char *p = at;
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lfs = _mm_set1_epi8('\n');
    const __m128i eight = _mm_set1_epi8(8);
    // whether the byte before the block is a CR: never at the start, where
    // the caller has dealt with a CR held from the piece before
    unsigned crBefore = 0;
    while (end - p > 16) {
        // ahead of the processor's own prefetching, which this loop outruns
        _mm_prefetch(reinterpret_cast<const char *>(p) + 1024, _MM_HINT_T0);
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const unsigned cr = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, crs)));
        const unsigned lf = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lfs)));
        const unsigned drop = keepCr ? lf & ((cr << 1) | crBefore)
                                     : cr & ((lf >> 1) | (unsigned(p[16] == '\n') << 15));
        crBefore = (cr >> 15) & 1;
        const unsigned keep = ~drop & 0xFFFF;
        const unsigned low = keep & 0xFF;
        const unsigned high = keep >> 8;
        const __m128i lowShuffle = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&kByteCompaction.shuffle[low]));
        const __m128i highShuffle =
            _mm_add_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(&kByteCompaction.shuffle[high])), eight);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(dst), _mm_shuffle_epi8(v, lowShuffle));
        dst += kByteCompaction.count[low];
        _mm_storel_epi64(reinterpret_cast<__m128i *>(dst), _mm_shuffle_epi8(v, highShuffle));
        dst += kByteCompaction.count[high];
        p += 16;
    }
    // a CR LF across the stop: its LF left for the caller to drop
    if (keepCr && crBefore && p < end && *p == '\n')
        ++p;
    at = p;
    return dst;
}

// The same thirty-two bytes at a time where a block holds one line break
// at most, as text lines longer than that do: the block stored, then the
// bytes after the dropped one stored over it from there.
__attribute__((target("avx2,bmi"))) char *dropOnePerBlock(const unsigned char *&at, const unsigned char *end,
                                                           char *dst, bool keepCr)
{
    const unsigned char *p = at;
    const __m256i crs = _mm256_set1_epi8('\r');
    const __m256i lfs = _mm256_set1_epi8('\n');
    quint32 crBefore = 0;
    while (end - p > 64) {
        // ahead of the processor's own prefetching, which this loop outruns
        _mm_prefetch(reinterpret_cast<const char *>(p) + 2048, _MM_HINT_T0);
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const quint32 cr = quint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, crs)));
        const quint32 lf = quint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, lfs)));
        const quint32 drop = keepCr ? lf & ((cr << 1) | crBefore) : cr & ((lf >> 1) | (quint32(p[32] == '\n') << 31));
        if (drop & (drop - 1)) {
            // two or more: a byte at a time, for this block
            for (int i = 0; i < 32; ++i)
                if (!(drop >> i & 1))
                    *dst++ = char(p[i]);
            crBefore = cr >> 31;
            p += 32;
            continue;
        }
        crBefore = cr >> 31;
        const int k = drop ? int(_tzcnt_u32(drop)) : 32;
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + k),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + k + 1)));
        dst += 32 - (drop != 0);
        p += 32;
    }
    if (keepCr && crBefore && p < end && *p == '\n')
        ++p;
    at = p;
    return dst;
}

#endif

} // namespace

char *replaceCrLf(const unsigned char *&p, const unsigned char *end, char *dst, char lineEnd)
{
#ifdef QUILLORA_SCAN_X86
    if (wideAvailable())
        return dropOnePerBlock(p, end, dst, lineEnd == '\r');
    if (blocksAvailable())
        return dropPairHalves(p, end, dst, lineEnd == '\r');
#else
    Q_UNUSED(end);
    Q_UNUSED(lineEnd);
#endif
    return dst;
}

void limitBlocks(int bytes)
{
#ifdef QUILLORA_SCAN_X86
    g_widest = bytes;
#else
    Q_UNUSED(bytes);
#endif
}

bool wellFormed(const unsigned char *p, qsizetype n, bool &nonAscii)
{
#ifdef QUILLORA_SCAN_X86
    LineTally unused;
    if (wideAvailable())
        return wellFormedWideBlocks<false>(p, n, nonAscii, unused, nullptr);
    if (blocksAvailable())
        return wellFormedBlocks<false>(p, n, nonAscii, unused, nullptr);
#endif
    return wellFormedPlain(p, n, nonAscii, nullptr);
}

bool wellFormedTallied(const unsigned char *p, qsizetype n, bool &nonAscii, LineTally &tally, Census *census)
{
#ifdef QUILLORA_SCAN_X86
    if (wideAvailable())
        return wellFormedWideBlocks<true>(p, n, nonAscii, tally, census);
    if (blocksAvailable())
        return wellFormedBlocks<true>(p, n, nonAscii, tally, census);
#endif
    if (census)
        census->count(p, n);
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

qsizetype findHigh(const unsigned char *p, qsizetype n)
{
    qsizetype i = 0;
#ifdef QUILLORA_SCAN_X86
    // Sixty-four bytes at a time while they are all ASCII, then sixteen.
    for (; i + 64 <= n; i += 64) {
        const auto *v = reinterpret_cast<const __m128i *>(p + i);
        const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(v), _mm_loadu_si128(v + 1)),
                                         _mm_or_si128(_mm_loadu_si128(v + 2), _mm_loadu_si128(v + 3)));
        if (_mm_movemask_epi8(any))
            break;
    }
    for (; i + 16 <= n; i += 16) {
        const unsigned m = unsigned(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i))));
        if (m)
            return i + std::countr_zero(m);
    }
#endif
    for (; i < n; ++i)
        if (p[i] >= 0x80)
            return i;
    return n;
}

qsizetype findByte(const unsigned char *p, qsizetype n, unsigned char a)
{
    const void *at = n > 0 ? std::memchr(p, a, size_t(n)) : nullptr;
    return at ? static_cast<const unsigned char *>(at) - p : n;
}

} // namespace utf8scan
