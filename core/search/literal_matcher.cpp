/*
 * Prepares a literal pattern for fast search. It works out the byte forms each of its characters
 * may take under the case and е/ё options, and picks two anchor bytes that are rare in typical
 * text. It also supplies the SSE2 and AVX2 scanners that test 32 starts per step for both anchors
 * at once; the one the processor supports is chosen on first use. The header's scan feeds their
 * candidates to matchesAt, and finishes the tail byte by byte with the anchors' member tables.
 */
#include "literal_matcher.h"

#include "search_utf8.h"

#include <QChar>

#include <algorithm>
#include <unordered_map>
#include <utility>

#if defined(QUILLORA_SEARCH_VECTORS)
#include <immintrin.h>
#endif

namespace textsearch {

namespace {

// ---------------------------------------------------------------- letters and their case

// Simple case folding, but only where the folded letter keeps its length in
// UTF-8: a literal match is then always as long as the pattern, which lets
// the search compare bytes in place.
char32_t foldKeepingLength(char32_t c)
{
    const char32_t folded = QChar::toCaseFolded(c);
    // The Kelvin sign U+212A is three bytes and folds to 'k' of one byte, so it stays itself and
    // never matches 'k'.
    return utf8Length(folded) == utf8Length(c) ? folded : c;
}

// For each folded letter, the other letters that fold to it.
const std::unordered_map<char32_t, std::vector<char32_t>> &caseClasses()
{
    // Built on the first call only, by a full walk below U+20000.
    static const auto classes = [] {
        std::unordered_map<char32_t, std::vector<char32_t>> map;
        // Every letter with case lies below U+20000.
        for (char32_t c = 0; c < 0x20000; ++c) {
            // Surrogate code points are not characters and are skipped.
            if (c >= 0xD800 && c < 0xE000)
                continue;
            const char32_t folded = foldKeepingLength(c);
            if (folded != c)
                map[folded].push_back(c);
        }
        return map;
    }();
    return classes;
}

// The characters of the text that a pattern character stands for.
std::vector<char32_t> equivalents(char32_t c, const SearchOptions &options)
{
    // Without matchCase, 'K' folds to 'k', and the case classes then add 'K'. That gives {'K',
    // 'k'}, and the Kelvin sign is not included.
    std::vector<char32_t> bases{options.matchCase ? c : foldKeepingLength(c)};
    if (options.yoAsYe) {
        if (bases[0] == kYe || bases[0] == kYo)
            bases = {kYe, kYo};
        else if (bases[0] == kCapYe || bases[0] == kCapYo)
            bases = {kCapYe, kCapYo};
    }
    // Sorted and deduplicated, since the bases and their class members can overlap.
    std::vector<char32_t> all;
    for (const char32_t base : bases) {
        all.push_back(base);
        if (!options.matchCase) {
            const auto &classes = caseClasses();
            const auto found = classes.find(base);
            if (found != classes.end())
                all.insert(all.end(), found->second.begin(), found->second.end());
        }
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

// ---------------------------------------------------------------- the rank table

// A rough share of each byte value in Russian and English text, to pick the
// pattern's rarest bytes as the ones the scan looks for first.
int byteWeight(uchar b)
{
    // Lower weights mark rarer bytes, which make better anchors.
    if (b == ' ')
        return 150;
    if (b == 0xD0)
        return 200;
    if (b == 0xD1)
        return 100;
    if (b >= 'a' && b <= 'z')
        return 30;
    if (b == '\r' || b == '\n')
        return 12;
    if (b < 0x80)
        return 5;
    if (b < 0xC0) {
        // The second bytes of the commonest Cyrillic letters: о е а и н в л т с р.
        switch (b) {
        case 0xBE: case 0xB5: case 0xB0: case 0xB8: case 0xBD: case 0xB2: case 0xBB: case 0x82: case 0x81: case 0x80:
            return 40;
        default:
            return 10;
        }
    }
    // Lead bytes from 0xC0 on outside the two above are rarest.
    return 2;
}

} // namespace

#if defined(QUILLORA_SEARCH_VECTORS)
namespace {

qint64 candidatesSse2(const uchar *p, qint64 i, qint64 last, const Anchor &a, const Anchor &b, quint32 &mask)
{
    // Each anchor value is broadcast to every lane. Slots past count repeat a value, so comparing
    // them is harmless, but the two extra compares are skipped when count is 2 or less.
    const __m128i a0 = _mm_set1_epi8(char(a.values[0])), a1 = _mm_set1_epi8(char(a.values[1]));
    const __m128i a2 = _mm_set1_epi8(char(a.values[2])), a3 = _mm_set1_epi8(char(a.values[3]));
    const __m128i b0 = _mm_set1_epi8(char(b.values[0])), b1 = _mm_set1_epi8(char(b.values[1]));
    const __m128i b2 = _mm_set1_epi8(char(b.values[2])), b3 = _mm_set1_epi8(char(b.values[3]));
    auto half = [&](const uchar *at) {
        // Lane j tests start i + j. With i + 31 ≤ last = n − length and offset < length, the
        // furthest byte read is below n.
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + a.offset));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + b.offset));
        __m128i fitA = _mm_or_si128(_mm_cmpeq_epi8(x, a0), _mm_cmpeq_epi8(x, a1));
        if (a.count > 2)
            fitA = _mm_or_si128(fitA, _mm_or_si128(_mm_cmpeq_epi8(x, a2), _mm_cmpeq_epi8(x, a3)));
        __m128i fitB = _mm_or_si128(_mm_cmpeq_epi8(y, b0), _mm_cmpeq_epi8(y, b1));
        if (b.count > 2)
            fitB = _mm_or_si128(fitB, _mm_or_si128(_mm_cmpeq_epi8(y, b2), _mm_cmpeq_epi8(y, b3)));
        return quint32(_mm_movemask_epi8(_mm_and_si128(fitA, fitB)));
    };
    for (; i + 31 <= last; i += 32) {
        // Bit k of the mask is start i + k: the low half gives bits 0 to 15, the high half bits 16
        // to 31.
        mask = half(p + i) | (half(p + i + 16) << 16);
        if (mask != 0)
            return i;
    }
    // Fewer than 32 starts are left for the scalar loop in scan.
    mask = 0;
    return i;
}

// Built for AVX2 by the attribute alone, so it runs only after the CPU check in candidateScan.
__attribute__((target("avx2"))) qint64 candidatesAvx2(const uchar *p, qint64 i, qint64 last, const Anchor &a,
                                                      const Anchor &b, quint32 &mask)
{
    const __m256i a0 = _mm256_set1_epi8(char(a.values[0])), a1 = _mm256_set1_epi8(char(a.values[1]));
    const __m256i a2 = _mm256_set1_epi8(char(a.values[2])), a3 = _mm256_set1_epi8(char(a.values[3]));
    const __m256i b0 = _mm256_set1_epi8(char(b.values[0])), b1 = _mm256_set1_epi8(char(b.values[1]));
    const __m256i b2 = _mm256_set1_epi8(char(b.values[2])), b3 = _mm256_set1_epi8(char(b.values[3]));
    const bool wideA = a.count > 2;
    const bool wideB = b.count > 2;
    for (; i + 31 <= last; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + i + a.offset));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + i + b.offset));
        __m256i fitA = _mm256_or_si256(_mm256_cmpeq_epi8(x, a0), _mm256_cmpeq_epi8(x, a1));
        if (wideA)
            fitA = _mm256_or_si256(fitA, _mm256_or_si256(_mm256_cmpeq_epi8(x, a2), _mm256_cmpeq_epi8(x, a3)));
        __m256i fitB = _mm256_or_si256(_mm256_cmpeq_epi8(y, b0), _mm256_cmpeq_epi8(y, b1));
        if (wideB)
            fitB = _mm256_or_si256(fitB, _mm256_or_si256(_mm256_cmpeq_epi8(y, b2), _mm256_cmpeq_epi8(y, b3)));
        mask = quint32(_mm256_movemask_epi8(_mm256_and_si256(fitA, fitB)));
        if (mask != 0)
            return i;
    }
    mask = 0;
    return i;
}

} // namespace

CandidateScan candidateScan()
{
    // Checked once; later calls reuse the chosen function.
    static const CandidateScan scan = __builtin_cpu_supports("avx2") ? candidatesAvx2 : candidatesSse2;
    return scan;
}
#endif

LiteralMatcher::LiteralMatcher(const QByteArray &pattern, const SearchOptions &options)
    : m_bytes(pattern)
{
    const auto *p = reinterpret_cast<const uchar *>(m_bytes.constData());
    const qint64 n = m_bytes.size();
    // For every byte of the pattern, the values it may take in the text.
    std::vector<std::vector<uchar>> values(static_cast<size_t>(n));
    // Stays true only if every character has one form, which lets matchesAt use a single memcmp.
    m_exact = true;
    for (qint64 at = 0; at < n;) {
        char32_t c = kBadCharacter;
        const int length = decodeUtf8(p + at, n - at, c);
        Character character{at, length, {}};
        // An undecodable byte matches only itself.
        if (c == kBadCharacter && length == 1) {
            character.forms.push_back(m_bytes.mid(at, 1));
        } else {
            for (const char32_t form : equivalents(c, options))
                character.forms.push_back(encodeUtf8(form));
        }
        if (character.forms.size() > 1)
            m_exact = false;
        for (const QByteArray &form : character.forms)
            for (int i = 0; i < length; ++i)
                values[size_t(at + i)].push_back(uchar(form[i]));
        m_characters.push_back(std::move(character));
        at += length;
    }
    // The two rarest bytes that take few values become the anchors.
    std::vector<std::pair<int, qint64>> ranked;
    for (qint64 at = 0; at < n; ++at) {
        auto &v = values[size_t(at)];
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
        // An anchor holds at most 4 values, so such bytes cannot be one.
        if (v.size() > 4)
            continue;
        // A byte that may be 'a' or 'A' weighs 30 + 5 = 35.
        int weight = 0;
        for (const uchar b : v)
            weight += byteWeight(b);
        ranked.push_back({weight, at});
    }
    // Pairs compare by weight and then by offset, so ties go to the earlier byte.
    std::stable_sort(ranked.begin(), ranked.end());
    m_usable = !ranked.empty();
    // An empty pattern, or one where every byte takes more than 4 values, has no anchors; scan
    // then tries matchesAt at every start.
    if (!m_usable)
        return;
    const qint64 first = ranked[0].second;
    // With only one ranked byte, both anchors test that same byte.
    const qint64 second = ranked.size() > 1 ? ranked[1].second : first;
    setAnchor(m_anchors[0], first, values[size_t(first)]);
    setAnchor(m_anchors[1], second, values[size_t(second)]);
}

void LiteralMatcher::setAnchor(Anchor &anchor, qint64 offset, const std::vector<uchar> &values)
{
    anchor.offset = offset;
    anchor.count = int(values.size());
    for (size_t i = 0; i < 4; ++i)
        anchor.values[i] = values[std::min(i, values.size() - 1)];
    for (const uchar v : values)
        anchor.member[v] = true;
}

} // namespace textsearch
