/*
 * Decodes file bytes, fed piece by piece, into UTF-8 with every line break written as CR LF, and
 * counts each kind of break and the bytes that were no character. The public methods forward to
 * one State whose feed picks a path by encoding family. Single-byte pieces go through the code
 * page; UTF-16 goes through two-byte units, with an odd byte and a high surrogate held between
 * pieces; UTF-8 goes through a held start for the mark and a pending cut character. afterCr
 * carries a CR across pieces so a following LF joins it, and finish flushes whatever is held.
 */
#include "text_decoder.h"

#include "code_pages.h"
#include "utf16.h"
#include "utf8_pieces.h"
#include "utf8_scan.h"

#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace utf8pieces;

struct TextDecoder::State {
    const EncodingFacts &facts;
    // line breaks
    bool afterCr = false;
    bool lineOpen = false;
    qint64 crLf = 0;
    qint64 lf = 0;
    qint64 cr = 0;
    // UTF-8 and UTF-16: the byte-order mark, and a character cut by a piece's end
    bool started = false;
    QByteArray start;
    QByteArray pending;
    // UTF-16: a high surrogate waiting for its low one
    char16_t high = 0;
    // Bytes that were no character in the encoding
    qint64 malformed = 0;

    explicit State(Encoding e)
        : facts(FactsOf(e))
    {
    }

    // A line break at `dst`, for a CR or an LF read.
    char *lineBreak(char c, char *dst)
    {
        // The CR already wrote CR LF, so the LF writes nothing and moves the count: CR then LF
        // gives cr 1, then cr 0 and crLf 1.
        if (c == '\n' && afterCr) {
            --cr;
            ++crLf;
            afterCr = false;
            return dst;
        }
        *dst++ = '\r';
        *dst++ = '\n';
        if (c == '\r')
            ++cr;
        else
            ++lf;
        afterCr = c == '\r';
        lineOpen = false;
        return dst;
    }

    // 8-bit bytes: runs between line breaks through the code page's table.
    void eightBit(QByteArrayView bytes, QByteArray &out)
    {
        const qsizetype at = out.size();
        // The buffer allows three output bytes per input byte; a break takes two, and the excess
        // is cut at the end.
        out.resize(at + bytes.size() * 3 + 1);
        char *dst = out.data() + at;
        const unsigned char *p = bytesOf(bytes);
        const unsigned char *end = p + bytes.size();
        const CodePage &page = facts.codePage();
        while (p < end) {
            const qsizetype run = utf8scan::findEither(p, end - p, '\r', '\n');
            if (run > 0) {
                const QByteArrayView text(reinterpret_cast<const char *>(p), run);
                dst = page.writeUtf8(text, dst);
                afterCr = false;
                lineOpen = true;
                p += run;
            }
            if (p < end)
                dst = lineBreak(char(*p++), dst);
        }
        out.resize(dst - out.constData());
    }

    void utf8Character(const unsigned char *p, utf8scan::Step s, QByteArray &out)
    {
        if (!s.valid) {
            // Bytes that are no character stay in the text as they are, so
            // that a save gives them back; never a line break (they are all
            // past ASCII).
            out.append(reinterpret_cast<const char *>(p), s.length);
            malformed += s.length;
            afterCr = false;
            lineOpen = true;
        } else if (*p == '\r' || *p == '\n') {
            char pair[2];
            // Writes through a two-byte buffer: lineBreak returns it unmoved for the LF of a CR
            // LF, else two bytes on.
            out.append(pair, lineBreak(char(*p), pair) - pair);
        } else {
            out.append(reinterpret_cast<const char *>(p), s.length);
            afterCr = false;
            lineOpen = true;
        }
    }

    // Well-formed UTF-8 goes to the text as it is, the line breaks rewritten:
    // sixteen bytes stored at a time, dst moved only past those before a
    // line break.
    char *copyUtf8(const unsigned char *p, const unsigned char *end, char *dst)
    {
#ifdef __SSE2__
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        if (p < end && afterCr && *p == '\n')
            dst = lineBreak(char(*p++), dst);
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            // All sixteen bytes are stored before the breaks are known. Those past the first break
            // are overwritten later, since dst moves only past the ones before it, and the caller
            // leaves sixteen spare bytes for this.
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), v);
            const unsigned breaks =
                unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
            if (!breaks) {
                p += 16;
                dst += 16;
                lineOpen = true;
                afterCr = false;
                continue;
            }
            // A mask of 0b100000 puts the first CR or LF at offset 5, and those five bytes are
            // kept.
            const int before = std::countr_zero(breaks);
            if (before) {
                lineOpen = true;
                afterCr = false;
            }
            p += before;
            dst += before;
            // A CR last in the range goes to lineBreak, which sets afterCr so the next piece's LF
            // can join it.
            if (p[0] == '\r' && p + 1 < end && p[1] == '\n') {
                // CR LF, as the text keeps it
                *dst++ = '\r';
                *dst++ = '\n';
                ++crLf;
                afterCr = false;
                lineOpen = false;
                p += 2;
            } else {
                dst = lineBreak(char(*p++), dst);
            }
        }
#endif
        // The rest, under sixteen bytes, or all of it without SSE2.
        while (p < end) {
            const qsizetype run = utf8scan::findEither(p, end - p, '\r', '\n');
            if (run > 0) {
                std::memcpy(dst, p, size_t(run));
                dst += run;
                afterCr = false;
                lineOpen = true;
                p += run;
            }
            if (p < end)
                dst = lineBreak(char(*p++), dst);
        }
        return dst;
    }

    void utf8(QByteArrayView bytes, QByteArray &out)
    {
        const auto character = [this, &out](const unsigned char *p, utf8scan::Step s) { utf8Character(p, s, out); };
        if (!pending.isEmpty()) {
            // A character cut by the previous piece is completed first; on a negative count the
            // call ends there.
            const qsizetype used = completePending(pending, bytes, character);
            if (used < 0)
                return;
            bytes = bytes.sliced(used);
        }
        forEachChunk(
            bytes, pending,
            [this, &out](const unsigned char *p, const unsigned char *e) {
                bool nonAscii = false;
                utf8scan::LineTally tally;
                if (!utf8scan::wellFormedTallied(p, e - p, nonAscii, tally))
                    return false;
                // This path needs every break to be a CR LF inside the chunk, so no bytes are
                // added, and no leading LF, which may belong to a CR from before.
                if (tally.extra == 0 && *p != '\n') {
                    // Every line break a CR LF inside the chunk, as most
                    // files have them: the chunk is the text as it is.
                    out.append(reinterpret_cast<const char *>(p), e - p);
                    // breaks counts break bytes, two per pair here: 6 gives 3 CR LF.
                    crLf += tally.breaks / 2;
                    afterCr = false;
                    lineOpen = e[-1] != '\n';
                } else {
                    // a lone LF is one byte in and two out
                    const qsizetype at = out.size();
                    // A lone CR or LF grows from one byte to two, so twice the chunk bounds the
                    // text; sixteen more cover copyUtf8's full-width stores.
                    out.resize(at + (e - p) * 2 + 16);
                    char *dst = copyUtf8(p, e, out.data() + at);
                    out.resize(dst - out.constData());
                }
                return true;
            },
            character);
    }

    void utf16Unit(char16_t u, QByteArray &out)
    {
        // The unit after a high surrogate completes the pair. Otherwise the high one becomes
        // U+FFFD, two malformed bytes, and the unit is read alone.
        if (high) {
            const char16_t h = high;
            high = 0;
            if (utf16::isLowSurrogate(u)) {
                appendCodePoint(utf16::joinSurrogates(h, u), out);
                afterCr = false;
                lineOpen = true;
                return;
            }
            appendCodePoint(0xFFFD, out); // a high surrogate alone
            malformed += 2;
        }
        // Only the first unit is taken as the mark; a later U+FEFF stays text.
        if (!started) {
            started = true;
            if (u == 0xFEFF)
                return;
        }
        if (u == '\r' || u == '\n') {
            char pair[2];
            out.append(pair, lineBreak(char(u), pair) - pair);
            return;
        }
        if (utf16::isHighSurrogate(u)) {
            high = u;
            return;
        }
        const bool lowAlone = utf16::isLowSurrogate(u);
        malformed += lowAlone ? 2 : 0;
        appendCodePoint(lowAlone ? char32_t(0xFFFD) : char32_t(u), out);
        afterCr = false;
        lineOpen = true;
    }

    void utf16(QByteArrayView bytes, QByteArray &out)
    {
        const bool bigEndian = facts.bigEndian;
        const unsigned char *p = bytesOf(bytes);
        const unsigned char *end = p + bytes.size();
        // An odd byte held from the last piece pairs with this piece's first byte.
        if (!pending.isEmpty() && p < end) {
            utf16Unit(utf16::unitOf(static_cast<unsigned char>(pending[0]), *p++, bigEndian), out);
            pending.clear();
        }
        out.reserve(out.size() + (end - p) * 3 / 2 + 8);
        for (; end - p >= 2; p += 2)
            utf16Unit(utf16::unitOf(p[0], p[1], bigEndian), out);
        if (p < end)
            pending = QByteArray(1, char(*p));
    }

    void feed(QByteArrayView bytes, QByteArray &out)
    {
        if (bytes.isEmpty())
            return;
        if (facts.family == EncodingFamily::SingleByte)
            return eightBit(bytes, out);
        if (facts.family == EncodingFamily::Utf16)
            return utf16(bytes, out);
        // Up to three bytes are held while they still match the start of the mark; a byte that
        // differs ends the wait, and the held bytes are decoded as text.
        if (!started) {
            const qsizetype take = std::min<qsizetype>(3 - start.size(), bytes.size());
            start.append(bytes.first(take));
            bytes = bytes.sliced(take);
            if (start.size() < 3 && kUtf8Mark.startsWith(start))
                return;
            started = true;
            if (start != kUtf8Mark)
                utf8(start, out);
            start.clear();
        }
        utf8(bytes, out);
    }

    void finish(QByteArray &out)
    {
        if (facts.family == EncodingFamily::Utf8) {
            if (!started) {
                started = true;
                utf8(start, out); // too short to be the mark
                start.clear();
            }
            // A character cut by the end of the file is read as it is, through the same path as
            // any other.
            flushPending(pending, [this, &out](const unsigned char *p, utf8scan::Step s) { utf8Character(p, s, out); });
        } else if (facts.family == EncodingFamily::Utf16) {
            // A high surrogate with no low one and an odd last byte each become U+FFFD and leave
            // the last line open.
            if (high) {
                high = 0;
                appendCodePoint(0xFFFD, out);
                malformed += 2;
                lineOpen = true;
            }
            if (!pending.isEmpty()) {
                pending.clear();
                appendCodePoint(0xFFFD, out); // an odd last byte
                malformed += 1;
                lineOpen = true;
            }
        }
        afterCr = false;
    }
};

TextDecoder::TextDecoder(Encoding encoding)
    : m(std::make_unique<State>(encoding))
{
}

// The copy takes every held byte and count, so both go on from the same point; facts is a
// reference to the same entry.
TextDecoder::TextDecoder(const TextDecoder &other)
    : m(std::make_unique<State>(*other.m))
{
}

TextDecoder::~TextDecoder() = default;

void TextDecoder::feed(QByteArrayView bytes, QByteArray &out)
{
    m->feed(bytes, out);
}

void TextDecoder::finish(QByteArray &out)
{
    m->finish(out);
}

bool TextDecoder::lastLineOpen() const
{
    return m->lineOpen;
}

bool TextDecoder::mixedLineEnds() const
{
    // Counts the kinds seen: crLf 5, lf 1, cr 0 gives 2, so mixed.
    return (m->crLf > 0) + (m->lf > 0) + (m->cr > 0) > 1;
}

qint64 TextDecoder::malformedBytes() const
{
    return m->malformed;
}

LineEnds TextDecoder::lineEnds() const
{
    // crLf 2, lf 3, cr 3 gives Lf, as LF wins the tie over CR; with no breaks all are 0 and CrLf
    // wins.
    if (m->crLf >= m->lf && m->crLf >= m->cr)
        return LineEnds::CrLf;
    return m->lf >= m->cr ? LineEnds::Lf : LineEnds::Cr;
}
