#include "text_measure.h"

#include "code_pages.h"
#include "text_decoder.h"
#include "utf8_pieces.h"
#include "utf8_scan.h"

#include <optional>

using namespace utf8pieces;

struct TextMeasure::State {
    EncodingFamily family;
    qint64 size = 0;
    utf8scan::LineTally tally;
    bool lineOpen = false; // the last character read was no line break
    bool finished = false;
    // UTF-8: the first bytes while they may be a byte-order mark, and the
    // start of a character cut by the end of a piece.
    bool started = false;
    QByteArray start;
    QByteArray pending;
    bool wellFormed = true;
    bool nonAscii = false;
    qint64 invalidRuns = 0;
    qint64 invalidBytes = 0;
    // UTF-8 in the sniffer's pass: the bytes counted for a code page too
    qint64 bytesSeen = 0;
    std::optional<utf8scan::Census> census;
    // 8-bit: the bytes whose UTF-8 form is three bytes long
    utf8scan::HighByteSet wide;
    // UTF-16 is measured by reading it
    std::optional<TextDecoder> decoder;
    QByteArray scratch;

    explicit State(Encoding e)
        : family(FactsOf(e).family)
    {
        if (family == EncodingFamily::SingleByte) {
            const CodePage &page = FactsOf(e).codePage();
            for (int b = 0x80; b < 0x100; ++b)
                if (page.utf8Length(static_cast<unsigned char>(b)) == 3)
                    wide.insert(static_cast<unsigned char>(b));
        } else if (family == EncodingFamily::Utf16) {
            decoder.emplace(e);
        }
    }

    void utf8Character(const unsigned char *p, utf8scan::Step s)
    {
        if (!s.valid) {
            // kept in the text as they are
            wellFormed = false;
            size += s.length;
            tally.afterCr = false;
            lineOpen = true;
            ++invalidRuns;
            invalidBytes += s.length;
            return;
        }
        size += s.length;
        if (*p >= 0x80) {
            nonAscii = true;
            tally.afterCr = false;
            lineOpen = true;
        } else {
            if (*p == '\n')
                tally.extra += tally.afterCr ? -1 : 1;
            else if (*p == '\r')
                tally.extra += 1;
            tally.afterCr = *p == '\r';
            lineOpen = *p != '\n' && *p != '\r';
        }
    }

    void utf8(QByteArrayView bytes)
    {
        if (!pending.isEmpty()) {
            const qsizetype used =
                completePending(pending, bytes, [this](const unsigned char *p, utf8scan::Step s) { utf8Character(p, s); });
            if (census)
                census->count(bytesOf(bytes), used < 0 ? bytes.size() : used);
            if (used < 0)
                return;
            bytes = bytes.sliced(used);
        }
        forEachChunk(
            bytes, pending,
            [this](const unsigned char *p, const unsigned char *e) {
                const utf8scan::LineTally before = tally;
                if (!utf8scan::wellFormedTallied(p, e - p, nonAscii, tally, census ? &*census : nullptr)) {
                    tally = before;
                    return false;
                }
                size += e - p;
                lineOpen = e[-1] != '\n' && e[-1] != '\r';
                return true;
            },
            [this](const unsigned char *p, utf8scan::Step s) { utf8Character(p, s); });
        // The census adds up bytes in any order: the start of a character
        // kept for the next piece is counted now.
        if (census)
            census->count(bytesOf(pending), pending.size());
    }

    void feed(QByteArrayView bytes)
    {
        if (bytes.isEmpty())
            return;
        bytesSeen += bytes.size();
        if (family == EncodingFamily::SingleByte) {
            qint64 high = 0;
            qint64 wideCount = 0;
            utf8scan::tallyCodePage(bytesOf(bytes), bytes.size(), wide, high, wideCount, tally);
            size += bytes.size() + high + wideCount;
            lineOpen = bytes.back() != '\n' && bytes.back() != '\r';
            return;
        }
        if (decoder) {
            scratch.resize(0);
            decoder->feed(bytes, scratch);
            size += scratch.size();
            return;
        }
        if (!started) {
            // Up to three bytes, while they may be the mark.
            const qsizetype take = std::min<qsizetype>(3 - start.size(), bytes.size());
            start.append(bytes.first(take));
            bytes = bytes.sliced(take);
            if (start.size() < 3 && kUtf8Mark.startsWith(start))
                return;
            started = true;
            if (start != kUtf8Mark)
                utf8(start);
            start.clear();
        }
        utf8(bytes);
    }

    void finish()
    {
        if (finished)
            return;
        finished = true;
        if (decoder) {
            scratch.resize(0);
            decoder->finish(scratch);
            size += scratch.size();
            return;
        }
        if (family == EncodingFamily::Utf8) {
            if (!started) {
                started = true;
                utf8(start); // too short to be the mark
                start.clear();
            }
            flushPending(pending, [this](const unsigned char *p, utf8scan::Step s) { utf8Character(p, s); });
        }
        size += tally.extra;
        tally = {};
    }
};

TextMeasure::TextMeasure(Encoding encoding)
    : m(std::make_unique<State>(encoding))
{
}

TextMeasure::TextMeasure(const TextMeasure &other)
    : m(std::make_unique<State>(*other.m))
{
}

TextMeasure &TextMeasure::operator=(const TextMeasure &other)
{
    m = std::make_unique<State>(*other.m);
    return *this;
}

TextMeasure::~TextMeasure() = default;

void TextMeasure::feed(QByteArrayView bytes)
{
    m->feed(bytes);
}

void TextMeasure::finish()
{
    m->finish();
}

qint64 TextMeasure::size() const
{
    return m->size;
}

void TextMeasure::countAlso()
{
    m->census.emplace();
}

void TextMeasure::countWideFrom(Encoding codePage, qint64 wideSoFar)
{
    const utf8scan::HighByteSet wide = State(codePage).wide;
    if (m->census) {
        m->census->wide = wide;
        m->census->wideCount += wideSoFar;
    } else {
        m->wide = wide;
        m->size += wideSoFar;
    }
}

TextMeasure TextMeasure::continuedAsCodePage() const
{
    // The line breaks are the same bytes either way, and the bytes held
    // back as a cut character are neither CR nor LF. Which code page it is
    // matters only for the bytes it counts wide, as the census did.
    TextMeasure measure(Encoding::Windows1251);
    State &c = *measure.m;
    c.wide = m->census->wide;
    c.size = m->bytesSeen + m->census->high + m->census->wideCount;
    c.bytesSeen = m->bytesSeen;
    c.tally = m->tally;
    c.lineOpen = m->lineOpen;
    if (!m->pending.isEmpty() || !m->start.isEmpty()) {
        c.tally.afterCr = false;
        c.lineOpen = true;
    }
    return measure;
}

qint64 TextMeasure::invalidRuns() const
{
    return m->invalidRuns;
}

qint64 TextMeasure::wellFormedHighBytes() const
{
    // Every byte of an ill-formed run is past ASCII.
    return m->census->high - m->invalidBytes;
}

bool TextMeasure::wellFormed() const
{
    return m->wellFormed;
}

bool TextMeasure::sawNonAscii() const
{
    return m->nonAscii;
}
