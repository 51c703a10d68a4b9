#include "text_search.h"

#include "document.h"
#include "utf8.h"

#include <QChar>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUILLORA_SEARCH_VECTORS 1
#include <immintrin.h>
#endif

namespace {

constexpr char32_t kNoCharacter = 0xFFFFFFFF; // before the start, after the end of the text
constexpr char32_t kBadCharacter = 0xFFFD;
constexpr char32_t kYe = 0x0435;    // е
constexpr char32_t kYo = 0x0451;    // ё
constexpr char32_t kCapYe = 0x0415; // Е
constexpr char32_t kCapYo = 0x0401; // Ё

// ---------------------------------------------------------------- UTF-8

int utf8Length(char32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

QByteArray encodeUtf8(char32_t c)
{
    QByteArray out;
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | (c >> 18)));
        out.append(char(0x80 | ((c >> 12) & 0x3F)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
    return out;
}

// The character at p (n > 0 bytes there): its length in bytes, or 1 with
// U+FFFD for a byte that does not start a well-formed character.
int decodeUtf8(const uchar *p, qint64 n, char32_t &c)
{
    const uchar b = p[0];
    if (b < 0x80) {
        c = b;
        return 1;
    }
    int length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2, value = b & 0x1F, smallest = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3, value = b & 0x0F, smallest = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4, value = b & 0x07, smallest = 0x10000;
    } else {
        c = kBadCharacter;
        return 1;
    }
    if (n < length) {
        c = kBadCharacter;
        return 1;
    }
    for (int i = 1; i < length; ++i) {
        if (!utf8::isContinuation(p[i])) {
            c = kBadCharacter;
            return 1;
        }
        value = (value << 6) | (p[i] & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) {
        c = kBadCharacter;
        return 1;
    }
    c = value;
    return length;
}

// The bytes of the whole text wherever its pieces lie, for the few bytes
// around a match (character edges, line breaks, word edges).
class TextBytes {
public:
    explicit TextBytes(const SearchText &text)
        : m_size(text.size)
    {
        if (m_size <= 0 || !text.pieces)
            return;
        qint64 at = 0;
        for (const QByteArrayView piece : text.pieces(0, m_size)) {
            if (piece.isEmpty())
                continue;
            m_pieces.push_back({at, piece});
            at += piece.size();
        }
        m_size = std::min(m_size, at);
    }

    qint64 size() const { return m_size; }

    // Byte i, or -1 outside the text.
    int at(qint64 i) const
    {
        if (i < 0 || i >= m_size)
            return -1;
        for (const Piece &piece : m_pieces)
            if (i < piece.start + piece.bytes.size())
                return static_cast<uchar>(piece.bytes[i - piece.start]);
        return -1;
    }

    // The character that ends at pos; kNoCharacter at the start of the text.
    char32_t before(qint64 pos) const
    {
        if (pos <= 0 || pos > m_size)
            return kNoCharacter;
        qint64 start = pos - 1;
        while (start > pos - 4 && start > 0 && utf8::isContinuation(static_cast<uchar>(at(start))))
            --start;
        uchar bytes[4];
        const int n = int(pos - start);
        for (int i = 0; i < n; ++i)
            bytes[i] = static_cast<uchar>(at(start + i));
        char32_t c = kBadCharacter;
        return decodeUtf8(bytes, n, c) == n ? c : kBadCharacter;
    }

    // The character that starts at pos; kNoCharacter at the end of the text.
    char32_t after(qint64 pos) const
    {
        if (pos < 0 || pos >= m_size)
            return kNoCharacter;
        uchar bytes[4];
        const int n = int(std::min<qint64>(4, m_size - pos));
        for (int i = 0; i < n; ++i)
            bytes[i] = static_cast<uchar>(at(pos + i));
        char32_t c = kBadCharacter;
        decodeUtf8(bytes, n, c);
        return c;
    }

    // Whether a match may start or end at pos: not inside a character, not
    // between the CR and the LF of a line break.
    bool isEdge(qint64 pos) const
    {
        if (pos <= 0 || pos >= m_size)
            return true;
        const int b = at(pos);
        if (b == '\n')
            return at(pos - 1) != '\r';
        if (!utf8::isContinuation(static_cast<uchar>(b)))
            return true;
        // A continuation byte: inside the character that starts before it,
        // unless it is a stray one that no character takes in.
        for (int back = 1; back <= 3; ++back) {
            const int lead = at(pos - back);
            if (lead < 0)
                return true;
            if (utf8::isContinuation(static_cast<uchar>(lead)))
                continue;
            uchar bytes[4];
            const int n = int(std::min<qint64>(4, m_size - (pos - back)));
            for (int i = 0; i < n; ++i)
                bytes[i] = static_cast<uchar>(at(pos - back + i));
            char32_t c = kBadCharacter;
            return decodeUtf8(bytes, n, c) <= back;
        }
        return true;
    }

    bool isWholeWord(qint64 start, qint64 end) const
    {
        const char32_t left = before(start);
        const char32_t right = after(end);
        return (left == kNoCharacter || !IsWordCharacter(left)) && (right == kNoCharacter || !IsWordCharacter(right));
    }

private:
    struct Piece {
        qint64 start;
        QByteArrayView bytes;
    };
    std::vector<Piece> m_pieces;
    qint64 m_size = 0;
};

// ---------------------------------------------------------------- letters and their case

// Simple case folding, but only where the folded letter keeps its length in
// UTF-8: a literal match is then always as long as the pattern, which lets
// the search compare bytes in place.
char32_t foldKeepingLength(char32_t c)
{
    const char32_t folded = QChar::toCaseFolded(c);
    return utf8Length(folded) == utf8Length(c) ? folded : c;
}

// For each folded letter, the other letters that fold to it.
const std::unordered_map<char32_t, std::vector<char32_t>> &caseClasses()
{
    static const auto classes = [] {
        std::unordered_map<char32_t, std::vector<char32_t>> map;
        // Every letter with case lies below U+20000.
        for (char32_t c = 0; c < 0x20000; ++c) {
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
    std::vector<char32_t> bases{options.matchCase ? c : foldKeepingLength(c)};
    if (options.yoAsYe) {
        if (bases[0] == kYe || bases[0] == kYo)
            bases = {kYe, kYo};
        else if (bases[0] == kCapYe || bases[0] == kCapYo)
            bases = {kCapYe, kCapYo};
    }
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

// ---------------------------------------------------------------- literal search

// A rough share of each byte value in Russian and English text, to pick the
// pattern's rarest bytes as the ones the scan looks for first.
int byteWeight(uchar b)
{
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
    return 2;
}

// A byte of the pattern that the scan looks for: where it lies in the
// pattern and the values it may take in the text (up to 4; unused ones repeat
// the first).
struct Anchor {
    qint64 offset = 0;
    int count = 0;
    std::array<uchar, 4> values{};
    std::array<bool, 256> member{};
};

#if defined(QUILLORA_SEARCH_VECTORS)
// The vector part of the literal scan: from start i on, 32 starts at a time
// while i + 31 <= last, both anchor bytes compared with each of their values.
// Stops at the first block where both fit somewhere and returns its start
// with those starts as bits of `mask`; else returns where it stopped with an
// empty mask.
qint64 candidatesSse2(const uchar *p, qint64 i, qint64 last, const Anchor &a, const Anchor &b, quint32 &mask)
{
    const __m128i a0 = _mm_set1_epi8(char(a.values[0])), a1 = _mm_set1_epi8(char(a.values[1]));
    const __m128i a2 = _mm_set1_epi8(char(a.values[2])), a3 = _mm_set1_epi8(char(a.values[3]));
    const __m128i b0 = _mm_set1_epi8(char(b.values[0])), b1 = _mm_set1_epi8(char(b.values[1]));
    const __m128i b2 = _mm_set1_epi8(char(b.values[2])), b3 = _mm_set1_epi8(char(b.values[3]));
    auto half = [&](const uchar *at) {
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
        mask = half(p + i) | (half(p + i + 16) << 16);
        if (mask != 0)
            return i;
    }
    mask = 0;
    return i;
}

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

using CandidateScan = qint64 (*)(const uchar *, qint64, qint64, const Anchor &, const Anchor &, quint32 &);

CandidateScan candidateScan()
{
    static const CandidateScan scan = __builtin_cpu_supports("avx2") ? candidatesAvx2 : candidatesSse2;
    return scan;
}
#endif

class LiteralMatcher {
public:
    LiteralMatcher(const QByteArray &pattern, const SearchOptions &options)
        : m_bytes(pattern)
    {
        const auto *p = reinterpret_cast<const uchar *>(m_bytes.constData());
        const qint64 n = m_bytes.size();
        // For every byte of the pattern, the values it may take in the text.
        std::vector<std::vector<uchar>> values(static_cast<size_t>(n));
        m_exact = true;
        for (qint64 at = 0; at < n;) {
            char32_t c = kBadCharacter;
            const int length = decodeUtf8(p + at, n - at, c);
            Character character{at, length, {}};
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
            if (v.size() > 4)
                continue;
            int weight = 0;
            for (const uchar b : v)
                weight += byteWeight(b);
            ranked.push_back({weight, at});
        }
        std::stable_sort(ranked.begin(), ranked.end());
        m_usable = !ranked.empty();
        if (!m_usable)
            return;
        const qint64 first = ranked[0].second;
        const qint64 second = ranked.size() > 1 ? ranked[1].second : first;
        setAnchor(m_anchors[0], first, values[size_t(first)]);
        setAnchor(m_anchors[1], second, values[size_t(second)]);
    }

    qint64 length() const { return m_bytes.size(); }

    // Whether the pattern matches the length() bytes at p.
    bool matchesAt(const uchar *p) const
    {
        if (m_exact)
            return std::memcmp(p, m_bytes.constData(), size_t(m_bytes.size())) == 0;
        for (const Character &character : m_characters) {
            bool same = false;
            for (const QByteArray &form : character.forms) {
                if (std::memcmp(p + character.offset, form.constData(), size_t(character.length)) == 0) {
                    same = true;
                    break;
                }
            }
            if (!same)
                return false;
        }
        return true;
    }

    // Calls found(i) for every i where the pattern matches p[i..i+length()),
    // in order, until found returns false; returns false when it did.
    template <typename Found>
    bool scan(const uchar *p, qint64 n, Found &&found) const
    {
        const qint64 last = n - length();
        if (last < 0)
            return true;
        qint64 i = 0;
        if (!m_usable) {
            for (; i <= last; ++i)
                if (matchesAt(p + i) && !found(i))
                    return false;
            return true;
        }
        const Anchor &a = m_anchors[0];
        const Anchor &b = m_anchors[1];
#if defined(QUILLORA_SEARCH_VECTORS)
        // Only the starts where both anchor bytes fit are compared in full.
        const CandidateScan candidates = candidateScan();
        while (true) {
            quint32 mask = 0;
            i = candidates(p, i, last, a, b, mask);
            if (mask == 0)
                break;
            while (mask != 0) {
                const int k = __builtin_ctz(mask);
                mask &= mask - 1;
                if (matchesAt(p + i + k) && !found(i + k))
                    return false;
            }
            i += 32;
        }
#endif
        for (; i <= last; ++i)
            if (a.member[p[i + a.offset]] && b.member[p[i + b.offset]] && matchesAt(p + i) && !found(i))
                return false;
        return true;
    }

private:
    struct Character {
        qint64 offset;
        int length;
        QList<QByteArray> forms; // the same length each
    };
    static void setAnchor(Anchor &anchor, qint64 offset, const std::vector<uchar> &values)
    {
        anchor.offset = offset;
        anchor.count = int(values.size());
        for (size_t i = 0; i < 4; ++i)
            anchor.values[i] = values[std::min(i, values.size() - 1)];
        for (const uchar v : values)
            anchor.member[v] = true;
    }

    QByteArray m_bytes;
    std::vector<Character> m_characters;
    bool m_exact = true;
    bool m_usable = false;
    Anchor m_anchors[2];
};

// Every start in [from, to - length] where the pattern matches, in order,
// across the pieces of the text (the bytes around each junction are gathered
// in a small buffer); found(start) returns false to stop.
template <typename Found>
void scanRange(const LiteralMatcher &matcher, const SearchText &text, qint64 from, qint64 to, Found &&found)
{
    const qint64 m = matcher.length();
    if (to - from < m)
        return;
    QByteArray carry; // the last m - 1 bytes before the current piece
    qint64 pos = from;
    for (const QByteArrayView piece : text.pieces(from, to)) {
        if (piece.isEmpty())
            continue;
        const auto *bytes = reinterpret_cast<const uchar *>(piece.data());
        if (!carry.isEmpty()) {
            QByteArray junction = carry;
            junction.append(piece.first(std::min<qsizetype>(piece.size(), m - 1)));
            const qint64 base = pos - carry.size();
            const bool going = matcher.scan(reinterpret_cast<const uchar *>(junction.constData()), junction.size(),
                                            [&](qint64 i) { return i >= carry.size() || found(base + i); });
            if (!going)
                return;
        }
        if (!matcher.scan(bytes, piece.size(), [&](qint64 i) { return found(pos + i); }))
            return;
        if (m > 1) {
            if (piece.size() >= m - 1) {
                carry = piece.last(m - 1).toByteArray();
            } else {
                carry.append(piece);
                carry = carry.right(m - 1);
            }
        }
        pos += piece.size();
    }
}

// ---------------------------------------------------------------- regular expressions

QString regexErrorReason(int code)
{
    switch (code) {
    case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS:
        return QStringLiteral("не хватает закрывающей скобки «)»");
    case PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS:
        return QStringLiteral("закрывающая скобка «)» без открывающей");
    case PCRE2_ERROR_MISSING_SQUARE_BRACKET:
        return QStringLiteral("не хватает закрывающей скобки «]» набора символов");
    case PCRE2_ERROR_QUANTIFIER_INVALID:
        return QStringLiteral("знаку повторения («*», «+», «?» или «{}») нечего повторять");
    case PCRE2_ERROR_END_BACKSLASH:
        return QStringLiteral("знак «\\» в конце выражения");
    case PCRE2_ERROR_CLASS_RANGE_ORDER:
        return QStringLiteral("диапазон в наборе символов идет в обратном порядке");
    case PCRE2_ERROR_UNKNOWN_ESCAPE:
        return QStringLiteral("неизвестный знак после «\\»");
    case PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER:
        return QStringLiteral("числа в повторении «{}» идут в обратном порядке");
    case PCRE2_ERROR_QUANTIFIER_TOO_BIG:
        return QStringLiteral("слишком большое число в повторении «{}»");
    case PCRE2_ERROR_INVALID_AFTER_PARENS_QUERY:
        return QStringLiteral("неизвестный знак после «(?»");
    case PCRE2_ERROR_BAD_SUBPATTERN_REFERENCE:
        return QStringLiteral("ссылка на группу, которой нет");
    case PCRE2_ERROR_MISSING_COMMENT_CLOSING:
        return QStringLiteral("не хватает скобки «)», закрывающей комментарий");
    case PCRE2_ERROR_LOOKBEHIND_NOT_FIXED_LENGTH:
        return QStringLiteral("проверка назад «(?<=…)» или «(?<!…)» должна иметь постоянную длину");
    case PCRE2_ERROR_UNKNOWN_POSIX_CLASS:
        return QStringLiteral("неизвестный класс символов «[:…:]»");
    case PCRE2_ERROR_CLASS_INVALID_RANGE:
        return QStringLiteral("недопустимый диапазон в наборе символов");
    case PCRE2_ERROR_UNKNOWN_UNICODE_PROPERTY:
        return QStringLiteral("неизвестное свойство Юникода после «\\p» или «\\P»");
    default: {
        PCRE2_UCHAR buffer[256];
        const int length = pcre2_get_error_message(code, buffer, sizeof buffer);
        return length > 0 ? QString::fromUtf8(reinterpret_cast<const char *>(buffer), length)
                          : QStringLiteral("ошибка %1").arg(code);
    }
    }
}

// The pattern's character (counted from 1) at a byte offset.
qint64 characterNumber(QByteArrayView pattern, qsizetype byteOffset)
{
    qint64 count = 0;
    for (qsizetype i = 0; i < std::min(byteOffset, pattern.size()); ++i)
        if (!utf8::isContinuation(pattern[i]))
            ++count;
    return count + 1;
}

char32_t yoPartner(char32_t c)
{
    switch (c) {
    case kYe:
        return kYo;
    case kYo:
        return kYe;
    case kCapYe:
        return kCapYo;
    case kCapYo:
        return kCapYe;
    default:
        return 0;
    }
}

bool isAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// What the pattern rewriters share: the pattern read, the result written,
// and for each byte of the result the byte of the pattern it comes from.
class PatternRewriter {
protected:
    explicit PatternRewriter(const QByteArray &pattern)
        : m_p(pattern)
    {
    }

    QByteArray finish(std::vector<qsizetype> &origin)
    {
        origin = std::move(m_origin);
        return m_out;
    }

    // Just past the \E that ends a quotation starting at `at` (or the end).
    qsizetype quoteEnd(qsizetype at) const
    {
        const qsizetype end = m_p.indexOf("\\E", at);
        return end < 0 ? m_p.size() : end + 2;
    }
    void put(QByteArrayView bytes, qsizetype from)
    {
        m_out.append(bytes);
        m_origin.insert(m_origin.end(), size_t(bytes.size()), from);
    }
    void copy(qsizetype from, qsizetype to)
    {
        for (qsizetype i = from; i < to; ++i) {
            m_out.append(m_p[i]);
            m_origin.push_back(i);
        }
    }

    const QByteArray &m_p;
    QByteArray m_out;
    std::vector<qsizetype> m_origin;
};

// A regular expression in which е and ё (Е and Ё) are one letter: a literal
// е, ё, Е or Ё outside a class becomes a class of both, and a class that holds
// one of a pair (itself or within a range) gets the other. Escapes, \Q…\E and
// comments stay as they are. origin[i] is the byte of the pattern that byte i
// of the result comes from, to place an error.
class YoRewriter : private PatternRewriter {
public:
    explicit YoRewriter(const QByteArray &pattern)
        : PatternRewriter(pattern)
    {
    }

    QByteArray rewrite(std::vector<qsizetype> &origin)
    {
        const qsizetype n = m_p.size();
        qsizetype i = 0;
        while (i < n) {
            const char c = m_p[i];
            if (c == '\\') {
                if (i + 1 < n && m_p[i + 1] == 'Q') {
                    const qsizetype end = quoteEnd(i + 2);
                    copy(i, end);
                    i = end;
                } else {
                    const qsizetype end = std::min(n, i + 1 + characterLength(i + 1));
                    copy(i, end);
                    i = end;
                }
            } else if (c == '(' && m_p.mid(i, 3) == "(?#") {
                qsizetype end = m_p.indexOf(')', i);
                end = end < 0 ? n : end + 1;
                copy(i, end);
                i = end;
            } else if (c == '[') {
                i = rewriteClass(i);
            } else {
                const int length = characterLength(i);
                const char32_t letter = codePoint(i);
                const char32_t partner = yoPartner(letter);
                if (partner != 0) {
                    put("[", i);
                    put(m_p.mid(i, length), i);
                    put(encodeUtf8(partner), i);
                    put("]", i);
                } else {
                    copy(i, i + length);
                }
                i += length;
            }
        }
        return finish(origin);
    }

private:
    int characterLength(qsizetype at) const
    {
        if (at >= m_p.size())
            return 0;
        char32_t c = 0;
        return decodeUtf8(reinterpret_cast<const uchar *>(m_p.constData()) + at, m_p.size() - at, c);
    }
    char32_t codePoint(qsizetype at) const
    {
        char32_t c = kBadCharacter;
        if (at < m_p.size())
            decodeUtf8(reinterpret_cast<const uchar *>(m_p.constData()) + at, m_p.size() - at, c);
        return c;
    }

    // One member of a class at `at`: its character when it stands for one
    // (a letter, an escaped sign, \x{…}), none for a class escape or a POSIX
    // class; moves `at` past it.
    std::optional<char32_t> classItem(qsizetype &at) const
    {
        const qsizetype n = m_p.size();
        if (m_p[at] == '[' && at + 1 < n && (m_p[at + 1] == ':' || m_p[at + 1] == '.' || m_p[at + 1] == '=')) {
            const char kind = m_p[at + 1];
            const qsizetype end = m_p.indexOf(QByteArray() + kind + ']', at + 2);
            at = end < 0 ? n : end + 2;
            return std::nullopt;
        }
        if (m_p[at] != '\\') {
            const char32_t c = codePoint(at);
            at += std::max(1, characterLength(at));
            return c;
        }
        if (at + 1 >= n) {
            at = n;
            return std::nullopt;
        }
        const char e = m_p[at + 1];
        if (e == 'Q') {
            at = quoteEnd(at + 2);
            return std::nullopt;
        }
        if (e == 'x') {
            qsizetype k = at + 2;
            QByteArray digits;
            if (k < n && m_p[k] == '{') {
                const qsizetype close = m_p.indexOf('}', k);
                if (close < 0) {
                    at = n;
                    return std::nullopt;
                }
                digits = m_p.mid(k + 1, close - k - 1);
                k = close + 1;
            } else {
                while (k < n && digits.size() < 2 && std::isxdigit(static_cast<uchar>(m_p[k])))
                    digits.append(m_p[k++]);
            }
            at = k;
            bool ok = false;
            const uint value = digits.isEmpty() ? 0 : digits.toUInt(&ok, 16);
            return ok || digits.isEmpty() ? std::optional<char32_t>(value) : std::nullopt;
        }
        if (isAsciiAlnum(e)) {
            // \d, \w, \p{…} and the like: a set, not one character.
            at += 2;
            if (at < n && m_p[at] == '{') {
                const qsizetype close = m_p.indexOf('}', at);
                at = close < 0 ? n : close + 1;
            }
            return std::nullopt;
        }
        const char32_t c = codePoint(at + 1);
        at += 1 + std::max(1, characterLength(at + 1));
        return c;
    }

    // The class that opens at `open`; returns the index past its "]".
    qsizetype rewriteClass(qsizetype open)
    {
        const qsizetype n = m_p.size();
        qsizetype at = open + 1;
        if (at < n && m_p[at] == '^')
            ++at;
        const qsizetype firstItem = at;
        bool holds[4] = {}; // е ё Е Ё
        const char32_t letters[4] = {kYe, kYo, kCapYe, kCapYo};
        auto mark = [&](char32_t low, char32_t high) {
            for (int k = 0; k < 4; ++k)
                if (letters[k] >= low && letters[k] <= high)
                    holds[k] = true;
        };
        qsizetype lastItem = -1;
        bool lastIsDash = false;
        while (at < n && !(m_p[at] == ']' && at != firstItem)) {
            lastItem = at;
            lastIsDash = m_p[at] == '-';
            const std::optional<char32_t> low = classItem(at);
            if (low && at + 1 < n && m_p[at] == '-' && m_p[at + 1] != ']') {
                qsizetype next = at + 1;
                const std::optional<char32_t> high = classItem(next);
                if (high) {
                    mark(*low, *high);
                    at = next;
                    lastIsDash = false;
                    continue;
                }
            }
            if (low)
                mark(*low, *low);
        }
        if (at >= n) {
            // Never closed: left for the compiler to refuse.
            copy(open, n);
            return n;
        }
        QByteArray added;
        for (int k = 0; k < 4; k += 2) {
            if (holds[k] && !holds[k + 1])
                added += encodeUtf8(letters[k + 1]);
            else if (holds[k + 1] && !holds[k])
                added += encodeUtf8(letters[k]);
        }
        // Before a closing "-]", so that the dash stays a dash.
        const qsizetype insertAt = lastIsDash && lastItem >= 0 ? lastItem : at;
        copy(open, insertAt);
        put(added, at);
        copy(insertAt, at + 1);
        return at + 1;
    }
};

// A regular expression in which a line break is one: the text keeps every
// line break as CR LF, and a match must not end or start between the two.
// Each item that stands for one character and may match the LF of a line
// break (\n, \s, \v, \W, \D, a class such as [\s,] or [^,]) becomes
// (?:\r\n(?<=X)|(?!\r\n)X): the whole CR LF where X takes its LF, and never
// the CR alone, so that "\n" finds a line break, "\s+" takes it whole and
// "[^\n]+" stops before it. Items that cannot (letters, \d, \w, \S, [а-я])
// stay as they are, and so does all inside a lookbehind, which must keep its
// length. "$", "^" and "." see CR LF as the line break by the newline
// convention the pattern is compiled with. origin[i] is the byte of the
// pattern that byte i of the result comes from, to place an error.
class LineBreakRewriter : private PatternRewriter {
public:
    explicit LineBreakRewriter(const QByteArray &pattern)
        : PatternRewriter(pattern)
    {
    }

    QByteArray rewrite(std::vector<qsizetype> &origin)
    {
        const qsizetype n = m_p.size();
        std::vector<bool> lookbehinds; // for each open group: whether it is a lookbehind
        qsizetype i = 0;
        while (i < n) {
            const bool inLookbehind = std::find(lookbehinds.begin(), lookbehinds.end(), true) != lookbehinds.end();
            const char c = m_p[i];
            if (c == '\\' && i + 1 < n && m_p[i + 1] == 'Q') {
                const qsizetype end = quoteEnd(i + 2);
                copy(i, end);
                i = end;
            } else if (c == '\\') {
                const qsizetype end = escapeEnd(i);
                item(i, end, !inLookbehind && escapeMayTakeLineBreak(i, end));
                i = end;
            } else if (c == '[') {
                bool mayTake = false;
                const qsizetype end = classEnd(i, mayTake);
                item(i, end, !inLookbehind && mayTake);
                i = end;
            } else if (c == '(' && m_p.mid(i, 3) == "(?#") {
                qsizetype end = m_p.indexOf(')', i);
                end = end < 0 ? n : end + 1;
                copy(i, end);
                i = end;
            } else if (c == '(') {
                static const QByteArrayView kLookbehinds[] = {"(?<=", "(?<!", "(*plb:", "(*nlb:", "(*positive_lookbehind:",
                                                              "(*negative_lookbehind:"};
                bool lookbehind = false;
                for (const QByteArrayView start : kLookbehinds)
                    lookbehind = lookbehind || QByteArrayView(m_p).sliced(i).startsWith(start);
                lookbehinds.push_back(lookbehind);
                copy(i, i + 1);
                ++i;
            } else {
                if (c == ')' && !lookbehinds.empty())
                    lookbehinds.pop_back();
                copy(i, i + 1);
                ++i;
            }
        }
        return finish(origin);
    }

private:
    // The item [from, to) of the pattern, as it stands or taking a CR LF whole.
    void item(qsizetype from, qsizetype to, bool lineBreakAsOne)
    {
        if (!lineBreakAsOne) {
            copy(from, to);
            return;
        }
        const QByteArrayView x = QByteArrayView(m_p).sliced(from, to - from);
        put("(?:\\r\\n(?<=", from);
        put(x, from);
        put(")|(?!\\r\\n)", from);
        put(x, from);
        put(")", from);
    }


    // Just past the escape that starts at `at` (a backslash).
    qsizetype escapeEnd(qsizetype at) const
    {
        const qsizetype n = m_p.size();
        if (at + 1 >= n)
            return n;
        const char e = m_p[at + 1];
        qsizetype end = at + 2;
        if (e == 'c') {
            end = std::min(n, at + 3);
        } else if (end < n && m_p[end] == '{' && std::strchr("xopPNgk", e)) {
            const qsizetype close = m_p.indexOf('}', end);
            end = close < 0 ? n : close + 1;
        } else if (e == 'x') {
            while (end < n && end < at + 4 && std::isxdigit(static_cast<uchar>(m_p[end])))
                ++end;
        } else if (e == 'p' || e == 'P') {
            end = std::min(n, at + 3);
        } else if (static_cast<uchar>(e) >= 0x80) {
            while (end < n && utf8::isContinuation(m_p[end]))
                ++end;
        }
        return end;
    }

    // Whether the escape [at, end) stands for one character and may take a line break's LF.
    bool escapeMayTakeLineBreak(qsizetype at, qsizetype end) const
    {
        if (end - at < 2)
            return false;
        switch (m_p[at + 1]) {
        case 'n': case 's': case 'v': case 'D': case 'W': case 'H': case 'P': case 'x': case 'o': case 'c':
            return true;
        case 'p': {
            // The properties that hold control characters or spaces.
            const QByteArray name = m_p.mid(at + 2, end - at - 2).toLower().replace("{", "").replace("}", "");
            return name.startsWith('^') || name == "c" || name == "cc" || name == "any" || name == "xps"
                || name == "xsp";
        }
        default:
            return false;
        }
    }

    // Just past the class that opens at `open`; mayTake tells whether it
    // may take a line break's LF: a negated class, or one with a member that
    // is no plain character from the space on (\s, \n, \W, [:space:], ...).
    qsizetype classEnd(qsizetype open, bool &mayTake) const
    {
        const qsizetype n = m_p.size();
        qsizetype at = open + 1;
        mayTake = false;
        if (at < n && m_p[at] == '^') {
            mayTake = true;
            ++at;
        }
        const qsizetype first = at;
        while (at < n && !(m_p[at] == ']' && at != first)) {
            const char c = m_p[at];
            if (c == '[' && at + 1 < n && (m_p[at + 1] == ':' || m_p[at + 1] == '.' || m_p[at + 1] == '=')) {
                const qsizetype close = m_p.indexOf(QByteArray() + m_p[at + 1] + ']', at + 2);
                const QByteArray name = m_p.mid(at + 2, (close < 0 ? n : close) - at - 2);
                static const QByteArrayList kNoLineBreak = {"alpha", "alnum", "digit", "lower", "upper", "word",
                                                            "punct", "xdigit", "graph", "print", "blank"};
                if (m_p[at + 1] != ':' || !kNoLineBreak.contains(name))
                    mayTake = true;
                at = close < 0 ? n : close + 2;
            } else if (c == '\\' && at + 1 < n && m_p[at + 1] == 'Q') {
                const qsizetype end = quoteEnd(at + 2);
                for (qsizetype k = at + 2; k < end; ++k)
                    mayTake = mayTake || static_cast<uchar>(m_p[k]) < 0x20;
                at = end;
            } else if (c == '\\') {
                const qsizetype end = escapeEnd(at);
                const char e = at + 1 < n ? m_p[at + 1] : 0;
                // \d, \w, \S, \h, \V and escaped signs take no line break.
                if (isAsciiAlnum(e) && !std::strchr("dwShV", e))
                    mayTake = true;
                at = end;
            } else {
                mayTake = mayTake || static_cast<uchar>(c) < 0x20;
                ++at;
            }
        }
        return std::min(n, at + 1);
    }
};

constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kHeapLimitKiB = 256 * 1024;

QString tooComplexMessage()
{
    return QStringLiteral("Выражение слишком сложное для этого текста: поиск остановлен.");
}

} // namespace

// ---------------------------------------------------------------- TextSearch

struct TextSearch::Impl {
    SearchOptions options;
    QString error;
    mutable QString runError;

    std::optional<LiteralMatcher> literal;

    pcre2_code *code = nullptr;
    bool jit = false;
    uint32_t maxLookbehind = 0;

    Impl() = default;
    Impl(const Impl &) = delete;
    Impl &operator=(const Impl &) = delete;
    ~Impl()
    {
        if (code)
            pcre2_code_free(code);
    }

    void compileRegex(const QByteArray &pattern);
    bool accept(const TextBytes &bytes, qint64 start, qint64 end) const
    {
        return bytes.isEdge(start) && bytes.isEdge(end) && (!options.wholeWord || bytes.isWholeWord(start, end));
    }
};

namespace {

pcre2_code *compilePattern(const QByteArray &pattern, uint32_t options, int &errorCode, PCRE2_SIZE &errorOffset)
{
    pcre2_compile_context *context = pcre2_compile_context_create(nullptr);
    // A line break is CR LF, as the text keeps it: "$" never stands between
    // its CR and its LF, nor "." takes its CR.
    pcre2_set_newline(context, PCRE2_NEWLINE_CRLF);
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.constData()), PCRE2_SIZE(pattern.size()),
                                     options, &errorCode, &errorOffset, context);
    pcre2_compile_context_free(context);
    return code;
}

} // namespace

void TextSearch::Impl::compileRegex(const QByteArray &pattern)
{
    // Invalid UTF-8 in the text then only stops a match from crossing it, and
    // the text need not be checked before each call.
    uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MULTILINE | PCRE2_MATCH_INVALID_UTF | PCRE2_USE_OFFSET_LIMIT;
    if (!options.matchCase)
        flags |= PCRE2_CASELESS;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    // The pattern as typed first, so that an error names the user's position.
    code = compilePattern(pattern, flags, errorCode, errorOffset);
    if (code) {
        std::vector<qsizetype> origin;
        QByteArray rewritten = LineBreakRewriter(pattern).rewrite(origin);
        if (options.yoAsYe) {
            std::vector<qsizetype> yoOrigin;
            const QByteArray lineBreaks = rewritten;
            rewritten = YoRewriter(lineBreaks).rewrite(yoOrigin);
            for (qsizetype &from : yoOrigin)
                from = origin[size_t(from)];
            origin = std::move(yoOrigin);
        }
        if (rewritten != pattern) {
            pcre2_code_free(code);
            code = compilePattern(rewritten, flags, errorCode, errorOffset);
            if (!code)
                errorOffset =
                    errorOffset < origin.size() ? PCRE2_SIZE(origin[errorOffset]) : PCRE2_SIZE(pattern.size());
        }
    }
    if (!code) {
        error = QStringLiteral("Ошибка в регулярном выражении (знак %1): %2")
                    .arg(characterNumber(pattern, qsizetype(errorOffset)))
                    .arg(regexErrorReason(errorCode));
        return;
    }
    jit = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
    pcre2_pattern_info(code, PCRE2_INFO_MAXLOOKBEHIND, &maxLookbehind);
}

namespace {

// One search's run of a regular expression over [from, to): the text in one
// view, from a little before `from` so that lookbehinds, \b and ^ see the
// text before the range.
class RegexRun {
public:
    RegexRun(const TextSearch::Impl &impl, const SearchText &text, qint64 from, qint64 to)
        : m_impl(impl)
    {
        // From the start of a character a little before `from`, so that
        // lookbehinds, \b and ^ see the text there.
        {
            const TextBytes bytes(text);
            m_base = from - std::min<qint64>(from, qint64(impl.maxLookbehind) * 4);
            for (int back = 0; back < 3 && m_base > 0 && !bytes.isEdge(m_base); ++back)
                --m_base;
        }
        // The view before the pieces: taking it may move the buffer's gap,
        // which the pieces read afterwards already reflect.
        m_subject = text.contiguous ? text.contiguous(m_base, to) : QByteArrayView();
        if (m_subject.size() != to - m_base) {
            // A text that cannot give one view (not the editor's): gathered.
            m_copy.clear();
            for (const QByteArrayView piece : text.pieces(m_base, to))
                m_copy.append(piece);
            m_subject = m_copy;
        }
        m_bytes.emplace(text);
        if (m_base > 0) {
            const int previous = m_bytes->at(m_base - 1);
            if (previous != '\n' && previous != '\r')
                m_flags |= PCRE2_NOTBOL;
        }
        if (to < m_bytes->size()) {
            const int next = m_bytes->at(to);
            if (next != '\n' && next != '\r')
                m_flags |= PCRE2_NOTEOL;
        }
        m_data = pcre2_match_data_create_from_pattern(impl.code, nullptr);
        m_context = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(m_context, kMatchLimit);
        pcre2_set_heap_limit(m_context, kHeapLimitKiB);
        if (impl.jit) {
            m_stack = pcre2_jit_stack_create(32 * 1024, 8 * 1024 * 1024, nullptr);
            pcre2_jit_stack_assign(m_context, nullptr, m_stack);
        }
    }
    ~RegexRun()
    {
        pcre2_match_data_free(m_data);
        pcre2_match_context_free(m_context);
        if (m_stack)
            pcre2_jit_stack_free(m_stack);
    }
    RegexRun(const RegexRun &) = delete;
    RegexRun &operator=(const RegexRun &) = delete;

    const TextBytes &bytes() const { return *m_bytes; }
    bool failed() const { return m_failed; }
    qint64 end() const { return m_base + m_subject.size(); }

    // The leftmost match that starts at or after `at` (and at or before
    // lastStart unless that is -1); false when there is none or the run
    // failed.
    bool find(qint64 at, uint32_t options, qint64 lastStart = -1)
    {
        if (m_failed || at > end())
            return false;
        pcre2_set_offset_limit(m_context, lastStart < 0 ? PCRE2_UNSET : PCRE2_SIZE(lastStart - m_base));
        // The compiled code straight away, without the checks of each call:
        // a replace all of "\b" makes one call for each of millions of matches.
        const auto match = m_impl.jit ? pcre2_jit_match : pcre2_match;
        const int rc = match(m_impl.code, reinterpret_cast<PCRE2_SPTR>(m_subject.data()), PCRE2_SIZE(m_subject.size()),
                             PCRE2_SIZE(at - m_base), options | m_flags, m_data, m_context);
        if (rc == PCRE2_ERROR_NOMATCH)
            return false;
        if (rc < 0) {
            m_failed = true;
            if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT
                || rc == PCRE2_ERROR_JIT_STACKLIMIT || rc == PCRE2_ERROR_NOMEMORY) {
                m_impl.runError = tooComplexMessage();
            } else {
                m_impl.runError = QStringLiteral("Поиск остановлен: %1.").arg(regexErrorReason(rc));
            }
            return false;
        }
        const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(m_data);
        m_match = SearchMatch();
        // \K in a lookahead can end a match before its start: taken as empty.
        m_match.start = m_base + qint64(ovector[0]);
        m_match.end = std::max(m_match.start, m_base + qint64(ovector[1]));
        const int groups = std::min<int>(rc == 0 ? int(pcre2_get_ovector_count(m_data)) : rc, 10);
        for (int g = 0; g < groups; ++g)
            if (ovector[2 * g] != PCRE2_UNSET && ovector[2 * g + 1] >= ovector[2 * g])
                m_match.groups[size_t(g)] = {m_base + qint64(ovector[2 * g]), m_base + qint64(ovector[2 * g + 1])};
        m_match.groups[0] = {m_match.start, m_match.end};
        return true;
    }

    const SearchMatch &match() const { return m_match; }

    bool accepts(const SearchMatch &match) const { return m_impl.accept(*m_bytes, match.start, match.end); }

    // The start of the character after the one at `at`; a CR LF counts as one.
    qint64 nextCharacter(qint64 at) const
    {
        if (at >= end())
            return at + 1;
        qint64 i = at - m_base;
        if (m_subject[i] == '\r' && i + 1 < m_subject.size() && m_subject[i + 1] == '\n')
            return at + 2;
        ++i;
        while (insideCharacter(i))
            ++i;
        return m_base + i;
    }

    // The first character start at or after `at`.
    qint64 characterStartFrom(qint64 at) const
    {
        qint64 i = at - m_base;
        while (insideCharacter(i))
            ++i;
        return m_base + i;
    }

private:
    // Whether byte i of the view lies inside a character: a continuation
    // byte that the character starting before it takes in (a stray one does
    // not, so that a run of them is stepped over one byte at a time).
    bool insideCharacter(qint64 i) const
    {
        if (i <= 0 || i >= m_subject.size() || !utf8::isContinuation(m_subject[i]))
            return false;
        for (qint64 back = 1; back <= 3 && back <= i; ++back) {
            if (utf8::isContinuation(m_subject[i - back]))
                continue;
            char32_t c = kBadCharacter;
            const auto *lead = reinterpret_cast<const uchar *>(m_subject.data()) + i - back;
            return decodeUtf8(lead, std::min<qint64>(4, m_subject.size() - (i - back)), c) > back;
        }
        return false;
    }

    const TextSearch::Impl &m_impl;
    QByteArrayView m_subject;
    QByteArray m_copy;
    qint64 m_base = 0;
    std::optional<TextBytes> m_bytes;
    uint32_t m_flags = 0;
    pcre2_match_data *m_data = nullptr;
    pcre2_match_context *m_context = nullptr;
    pcre2_jit_stack *m_stack = nullptr;
    SearchMatch m_match;
    bool m_failed = false;
};

// The matches of a regular expression from `from` on, in order, not
// overlapping, as a global search takes them: after an empty match, a
// non-empty one at the same place, else the next one from the character
// after it on. A match that fails the edge checks is passed over, and the
// search goes on from the character after its start, so that it hides no
// later match. afterEmpty: the last match was an empty one at `from`.
template <typename Visit>
void forwardRegex(RegexRun &run, qint64 from, bool afterEmpty, Visit &&visit)
{
    qint64 at = run.characterStartFrom(from);
    // After an empty match one unanchored call, which refuses an empty match
    // at its start only, finds both kinds of next match. A call anchored
    // there would leave the compiled (JIT) code for the interpreter, which
    // reads all the rest of the text for bad UTF-8 on every call: replace
    // all of "^" or "\b" took minutes on a few megabytes.
    uint32_t options = afterEmpty ? PCRE2_NOTEMPTY_ATSTART : 0;
    while (at <= run.end()) {
        if (!run.find(at, options))
            return;
        const SearchMatch &match = run.match();
        if (!run.accepts(match)) {
            at = run.nextCharacter(match.start);
            options = 0;
            continue;
        }
        if (!visit(match))
            return;
        at = match.end;
        options = match.end == match.start ? PCRE2_NOTEMPTY_ATSTART : 0;
    }
}

} // namespace

// ---------------------------------------------------------------- public

SearchText SearchText::of(QByteArrayView bytes)
{
    SearchText text;
    text.size = bytes.size();
    text.pieces = [bytes](qint64 from, qint64 to) {
        from = std::clamp<qint64>(from, 0, bytes.size());
        to = std::clamp<qint64>(to, from, bytes.size());
        return QList<QByteArrayView>{bytes.sliced(from, to - from)};
    };
    text.contiguous = [bytes](qint64 from, qint64 to) {
        from = std::clamp<qint64>(from, 0, bytes.size());
        to = std::clamp<qint64>(to, from, bytes.size());
        return bytes.sliced(from, to - from);
    };
    return text;
}

bool IsWordCharacter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (c > 0x10FFFF)
        return false;
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    // The accents of letters typed as separate marks belong to the word.
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
        return true;
    default:
        return false;
    }
}

TextSearch::TextSearch(const QString &pattern, const SearchOptions &options)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->options = options;
    if (pattern.isEmpty()) {
        m_impl->error = QStringLiteral("Не задан текст для поиска.");
        return;
    }
    const QByteArray utf8 = pattern.toUtf8();
    if (options.regex)
        m_impl->compileRegex(utf8);
    else
        m_impl->literal.emplace(NormaliseLineEnds(utf8), options);
}

TextSearch::~TextSearch() = default;
TextSearch::TextSearch(TextSearch &&other) noexcept = default;
TextSearch &TextSearch::operator=(TextSearch &&other) noexcept = default;

bool TextSearch::isValid() const
{
    return m_impl && m_impl->error.isEmpty();
}

QString TextSearch::errorText() const
{
    return m_impl ? m_impl->error : QString();
}

QString TextSearch::lastRunError() const
{
    return m_impl ? m_impl->runError : QString();
}

namespace {

// The range the text allows; false when it is empty the wrong way round.
bool clampRange(const SearchText &text, qint64 &from, qint64 &to)
{
    from = std::max<qint64>(0, from);
    to = std::min(text.size, to);
    return from <= to;
}

SearchMatch literalMatch(qint64 start, qint64 end)
{
    SearchMatch match;
    match.start = start;
    match.end = end;
    match.groups[0] = {start, end};
    return match;
}

} // namespace

std::optional<SearchMatch> TextSearch::findForward(const SearchText &text, qint64 from, qint64 to) const
{
    if (!isValid())
        return std::nullopt;
    m_impl->runError.clear();
    if (!clampRange(text, from, to))
        return std::nullopt;
    std::optional<SearchMatch> found;
    if (m_impl->literal) {
        const LiteralMatcher &matcher = *m_impl->literal;
        const TextBytes bytes(text);
        scanRange(matcher, text, from, to, [&](qint64 start) {
            if (!m_impl->accept(bytes, start, start + matcher.length()))
                return true;
            found = literalMatch(start, start + matcher.length());
            return false;
        });
        return found;
    }
    RegexRun run(*m_impl, text, from, to);
    forwardRegex(run, from, false, [&](const SearchMatch &match) {
        found = match;
        return false;
    });
    return found;
}

std::optional<SearchMatch> TextSearch::findBackward(const SearchText &text, qint64 from, qint64 to) const
{
    return findBackward(text, from, to, to);
}

std::optional<SearchMatch> TextSearch::findBackward(const SearchText &text, qint64 from, qint64 to, qint64 before,
                                                    bool skipEmptyAtBefore) const
{
    if (!isValid())
        return std::nullopt;
    m_impl->runError.clear();
    if (!clampRange(text, from, to) || before < from)
        return std::nullopt;
    before = std::min(before, to);
    if (m_impl->literal) {
        to = before;
        // Blocks from the end, each twice as long as the one before, every
        // start of a block tried so that the last one is found.
        const LiteralMatcher &matcher = *m_impl->literal;
        const qint64 m = matcher.length();
        const TextBytes bytes(text);
        qint64 blockEnd = to - m + 1; // starts in [blockStart, blockEnd)
        qint64 size = 64 * 1024;
        while (blockEnd > from) {
            // Pieces are asked for from the start of a character.
            qint64 blockStart = std::max(from, blockEnd - size);
            for (int back = 0; back < 3 && blockStart > from && !bytes.isEdge(blockStart); ++back)
                --blockStart;
            qint64 last = -1;
            scanRange(matcher, text, blockStart, std::min(to, blockEnd + m - 1), [&](qint64 start) {
                if (m_impl->accept(bytes, start, start + m))
                    last = start;
                return true;
            });
            if (last >= 0)
                return literalMatch(last, last + m);
            blockEnd = blockStart;
            size *= 2;
        }
        return std::nullopt;
    }
    // Which matches a regular expression makes depends on where the search
    // starts ("\d+" finds "250", never its "0"), so they are taken in order
    // from the start of the range, over the text up to its end.
    RegexRun run(*m_impl, text, from, to);
    std::optional<SearchMatch> last;
    forwardRegex(run, from, false, [&](const SearchMatch &match) {
        if (match.end > before)
            return false;
        if (!(skipEmptyAtBefore && match.start == before && match.end == before))
            last = match;
        return true;
    });
    if (run.failed())
        return std::nullopt;
    return last;
}

qint64 TextSearch::contextBefore() const
{
    // A lookbehind's characters, the character before the first one (a word
    // edge, a line's start), and a few bytes more to find where it starts.
    const qint64 lookbehind = m_impl && !m_impl->literal ? qint64(m_impl->maxLookbehind) : 0;
    return (lookbehind + 1) * 4 + 8;
}

qint64 TextSearch::forEachMatch(const SearchText &text, qint64 from, qint64 to,
                                const std::function<bool(const SearchMatch &)> &visit, bool afterEmptyMatch) const
{
    if (!isValid())
        return 0;
    m_impl->runError.clear();
    if (!clampRange(text, from, to))
        return 0;
    qint64 count = 0;
    if (m_impl->literal) {
        const LiteralMatcher &matcher = *m_impl->literal;
        const qint64 m = matcher.length();
        const TextBytes bytes(text);
        qint64 next = from; // no overlap with the match before
        scanRange(matcher, text, from, to, [&](qint64 start) {
            if (start < next || !m_impl->accept(bytes, start, start + m))
                return true;
            ++count;
            next = start + m;
            return visit(literalMatch(start, start + m));
        });
        return count;
    }
    RegexRun run(*m_impl, text, from, to);
    forwardRegex(run, from, afterEmptyMatch, [&](const SearchMatch &match) {
        ++count;
        return visit(match);
    });
    return count;
}

QByteArray TextSearch::replacement(const SearchMatch &match, const SearchText &text,
                                   const QByteArray &replaceWith) const
{
    if (!m_impl || !m_impl->options.regex)
        return NormaliseLineEnds(replaceWith);
    auto groupText = [&](int g) {
        QByteArray out;
        const auto [start, end] = match.groups[size_t(g)];
        if (start < 0 || end < start || end > text.size || !text.pieces)
            return out;
        for (const QByteArrayView piece : text.pieces(start, end))
            out.append(piece);
        return out;
    };
    QByteArray out;
    for (qsizetype i = 0; i < replaceWith.size(); ++i) {
        const char c = replaceWith[i];
        if (c == '$' && i + 1 < replaceWith.size()) {
            const char next = replaceWith[i + 1];
            if (next == '$') {
                out.append('$');
                ++i;
                continue;
            }
            if (next >= '0' && next <= '9') {
                out.append(groupText(next - '0'));
                ++i;
                continue;
            }
        }
        out.append(c);
    }
    return NormaliseLineEnds(out);
}
