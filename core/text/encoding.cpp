/*
 * Converts file bytes in Windows-1251, KOI8-R, CP866, UTF-8 (with or without a byte-order mark)
 * and UTF-16 into the editor's UTF-8 text with CR LF breaks, and converts that text back again.
 * TextMeasure is a counting pass: it finds the exact UTF-8 size the text will take, including the
 * one extra byte that each lone CR or LF gains. TextDecoder then produces that text and records
 * which line ends the file used and whether its last line was left open. TextEncoder writes the
 * text back in a chosen encoding and line end. All three take pieces in order and carry state
 * across them: a byte-order mark still being read, a character or UTF-16 unit cut by a piece's
 * end, and a CR whose LF may come in the next piece. finish must follow the last piece to flush
 * what is held. UTF-8 is scanned in chunks that end where a character starts, with a fast path for
 * well-formed chunks and a per-character path otherwise.
 */
#include "encoding.h"

#include "code_pages.h"
#include "utf8.h"
#include "utf8_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The UTF-8 byte-order mark: dropped from the text when a file starts with it, and written first
// again by start() for Utf8Bom.
constexpr QByteArrayView kUtf8Mark("\xEF\xBB\xBF", 3);
// The most UTF-8 bytes scanned as one chunk, 64 KiB.
constexpr qsizetype kChunk = 1 << 16;

bool isEightBit(Encoding encoding)
{
    return encoding == Encoding::Windows1251 || encoding == Encoding::Koi8R || encoding == Encoding::Cp866;
}

bool isUtf8(Encoding encoding)
{
    return encoding == Encoding::Utf8 || encoding == Encoding::Utf8Bom;
}

// Any encoding other than KOI8-R and CP866 gets the Windows-1251 table.
const CodePage &pageOf(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Koi8R:
        return Koi8rPage();
    case Encoding::Cp866:
        return Cp866Page();
    default:
        return Windows1251Page();
    }
}

const unsigned char *bytesOf(QByteArrayView bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.data());
}

// The end of a chunk of at most kChunk bytes from p, moved back to where a
// character starts unless that is p itself (a run of stray continuation
// bytes, cut anywhere).
const unsigned char *chunkEnd(const unsigned char *p, const unsigned char *end)
{
    // A short remainder is taken whole; the character its end may cut is left to the caller's
    // cutTail.
    if (end - p <= kChunk)
        return end;
    const unsigned char *e = p + kChunk;
    const unsigned char *back = e;
    // Looks back over at most four bytes for the lead byte. If e falls on the second byte of a
    // three-byte character whose lead is at e-1, the chunk ends at e-1 and the whole character
    // starts the next chunk.
    while (back > p && e - back < 4 && utf8::isContinuation(*back))
        --back;
    // No lead byte within reach, or only p itself: the chunk is cut at e, inside the run.
    return back > p && !utf8::isContinuation(*back) ? back : e;
}

// Feeds the characters that start in `pending` (the start of a character
// that the last piece cut), completed from the start of `bytes`, to
// `character` (p, step); returns how many bytes of `bytes` they used, or -1
// when the piece was too short to complete them (it is then in `pending`).
template <typename Character>
qsizetype completePending(QByteArray &pending, QByteArrayView bytes, Character character)
{
    // The held bytes are at most three (a cut character) and at most three more are taken, so
    // eight bytes of room suffice.
    unsigned char buf[8];
    const int held = int(pending.size());
    std::memcpy(buf, pending.constData(), size_t(held));
    const int taken = int(std::min<qsizetype>(3, bytes.size()));
    std::memcpy(buf + held, bytes.data(), size_t(taken));
    const int total = held + taken;
    int q = 0;
    // Only the characters that start in the held bytes are fed here. For example, held "\xD0" plus
    // a piece starting "\x96" gives one two-byte character and returns 1, the number of piece
    // bytes used.
    while (q < held) {
        const utf8scan::Step s = utf8scan::step(buf + q, buf + total);
        // Length 0: the bytes end before the character does, so everything from q is held for the
        // next piece.
        if (s.length == 0) {
            pending = QByteArray(reinterpret_cast<const char *>(buf + q), total - q);
            return -1;
        }
        character(buf + q, s);
        q += s.length;
    }
    pending.clear();
    return q - held;
}

// The characters of the last bytes of a file, cut short: each maximal
// ill-formed run one U+FFFD.
template <typename Character>
void flushPending(QByteArray &pending, Character character)
{
    const auto *p = bytesOf(pending);
    const auto *end = p + pending.size();
    while (p < end) {
        utf8scan::Step s = utf8scan::step(p, end);
        // Nothing more will come, so an unfinished character becomes one malformed run over the
        // bytes that are left.
        if (s.length == 0)
            s = {int(end - p), false};
        character(p, s);
        p += s.length;
    }
    pending.clear();
}

// Standard UTF-8 encoding of one code point. For example, U+0416 is below 0x800 and gives
// 0xC0|0x10 and then 0x80|0x16, the two bytes D0 96.
void appendUtf8(char32_t cp, QByteArray &out)
{
    char b[4];
    int n;
    if (cp < 0x80) {
        b[0] = char(cp);
        n = 1;
    } else if (cp < 0x800) {
        b[0] = char(0xC0 | (cp >> 6));
        b[1] = char(0x80 | (cp & 0x3F));
        n = 2;
    } else if (cp < 0x10000) {
        b[0] = char(0xE0 | (cp >> 12));
        b[1] = char(0x80 | ((cp >> 6) & 0x3F));
        b[2] = char(0x80 | (cp & 0x3F));
        n = 3;
    } else {
        b[0] = char(0xF0 | (cp >> 18));
        b[1] = char(0x80 | ((cp >> 12) & 0x3F));
        b[2] = char(0x80 | ((cp >> 6) & 0x3F));
        b[3] = char(0x80 | (cp & 0x3F));
        n = 4;
    }
    out.append(b, n);
}

// A step inside a chunk that ends where a character starts (or the piece
// ends): nothing read there runs past the chunk, but a character cut by
// the piece's end is malformed here.
utf8scan::Step carefulStep(const unsigned char *p, const unsigned char *chunkEnd, const unsigned char *end)
{
    // The step may look as far as the piece's end. A step that is unfinished, or that crosses
    // chunkEnd, becomes one malformed run to the chunk's end of at least one byte, so the caller's
    // loop always moves on and stays in the chunk.
    const utf8scan::Step s = utf8scan::step(p, end);
    if (s.length == 0 || p + s.length > chunkEnd)
        return {int(std::max<qsizetype>(1, chunkEnd - p)), false};
    return s;
}

// Expects the length of a valid step. For example, D0 96 with length 2 gives (0x10 << 6) | 0x16 =
// 0x416.
char32_t codePointOf(const unsigned char *p, int length)
{
    switch (length) {
    case 1:
        return p[0];
    case 2:
        return (char32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    case 3:
        return (char32_t(p[0] & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    default:
        return (char32_t(p[0] & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6)
            | (p[3] & 0x3F);
    }
}

} // namespace

// The names shown to the user; a value outside the enum gives an empty string.
QString EncodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Windows1251:
        return QStringLiteral("Windows-1251");
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Utf8Bom:
        return QStringLiteral("UTF-8 с BOM");
    case Encoding::Koi8R:
        return QStringLiteral("KOI8-R");
    case Encoding::Cp866:
        return QStringLiteral("DOS (CP866)");
    case Encoding::Utf16Le:
        return QStringLiteral("UTF-16 LE");
    case Encoding::Utf16Be:
        return QStringLiteral("UTF-16 BE");
    }
    return {};
}

QString LineEndsName(LineEnds lineEnds)
{
    switch (lineEnds) {
    case LineEnds::CrLf:
        return QStringLiteral("CR LF");
    case LineEnds::Lf:
        return QStringLiteral("LF");
    case LineEnds::Cr:
        return QStringLiteral("CR");
    }
    return {};
}

// Both UTF-8 variants share one label, since the mark is not part of a charset name.
QByteArray CharsetLabel(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Windows1251:
        return QByteArrayLiteral("windows-1251");
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
        return QByteArrayLiteral("utf-8");
    case Encoding::Koi8R:
        return QByteArrayLiteral("koi8-r");
    case Encoding::Cp866:
        return QByteArrayLiteral("ibm866");
    case Encoding::Utf16Le:
        return QByteArrayLiteral("utf-16le");
    case Encoding::Utf16Be:
        return QByteArrayLiteral("utf-16be");
    }
    return {};
}

// A label such as " UTF8\t" is trimmed and matched regardless of case, giving Utf8. Note that
// "utf-16" and "unicode" read as little-endian, and an unknown label gives nullopt.
std::optional<Encoding> EncodingForLabel(QByteArrayView label)
{
    // The labels browsers read for these encodings.
    struct Label {
        const char *name;
        Encoding encoding;
    };
    static constexpr Label kLabels[] = {
        {"cp1251", Encoding::Windows1251},
        {"windows-1251", Encoding::Windows1251},
        {"x-cp1251", Encoding::Windows1251},
        {"unicode-1-1-utf-8", Encoding::Utf8},
        {"unicode11utf8", Encoding::Utf8},
        {"unicode20utf8", Encoding::Utf8},
        {"utf-8", Encoding::Utf8},
        {"utf8", Encoding::Utf8},
        {"x-unicode20utf8", Encoding::Utf8},
        {"cskoi8r", Encoding::Koi8R},
        {"koi", Encoding::Koi8R},
        {"koi8", Encoding::Koi8R},
        {"koi8-r", Encoding::Koi8R},
        {"koi8_r", Encoding::Koi8R},
        {"866", Encoding::Cp866},
        {"cp866", Encoding::Cp866},
        {"csibm866", Encoding::Cp866},
        {"ibm866", Encoding::Cp866},
        {"unicodefffe", Encoding::Utf16Be},
        {"utf-16be", Encoding::Utf16Be},
        {"csunicode", Encoding::Utf16Le},
        {"iso-10646-ucs-2", Encoding::Utf16Le},
        {"ucs-2", Encoding::Utf16Le},
        {"unicode", Encoding::Utf16Le},
        {"unicodefeff", Encoding::Utf16Le},
        {"utf-16", Encoding::Utf16Le},
        {"utf-16le", Encoding::Utf16Le},
    };
    // White space as HTML counts it: tab, LF, FF, CR and space.
    const auto space = [](char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; };
    qsizetype from = 0;
    qsizetype to = label.size();
    while (from < to && space(label[from]))
        ++from;
    while (to > from && space(label[to - 1]))
        --to;
    const QByteArrayView trimmed = label.sliced(from, to - from);
    for (const Label &known : kLabels)
        if (trimmed.compare(QByteArrayView(known.name), Qt::CaseInsensitive) == 0)
            return known.encoding;
    return std::nullopt;
}

// The same wording as cp1251::unencodableFileMessage, with the encoding named.
QString UnencodableFileMessage(const QString &path, const QString &what, Encoding encoding)
{
    return QStringLiteral("Файл %1 не сохранен: %2 нельзя записать в кодировке %3.")
        .arg(path, what, EncodingName(encoding));
}

// ---------------------------------------------------------------------------
// Measuring

struct TextMeasure::State {
    Encoding encoding;
    // UTF-8 bytes of the text so far; the extra bytes of lone line breaks are added only by
    // finish.
    qint64 size = 0;
    // Line-break bookkeeping: extra counts +1 for each CR and each LF not after a CR, and -1 for
    // an LF after a CR, so CR LF nets zero.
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

    // For a code page, the set of bytes 0x80–0xFF that take three UTF-8 bytes is built once.
    // UTF-16 is measured with a real decoder, and UTF-8 needs neither.
    explicit State(Encoding e)
        : encoding(e)
    {
        if (isEightBit(e)) {
            const CodePage &page = pageOf(e);
            for (int b = 0x80; b < 0x100; ++b)
                if (page.utf8Length(static_cast<unsigned char>(b)) == 3)
                    wide.insert(static_cast<unsigned char>(b));
        } else if (!isUtf8(e)) {
            decoder.emplace(e);
        }
    }

    void utf8Character(const unsigned char *p, utf8scan::Step s)
    {
        // A malformed run stays in the text byte for byte, as the decoder keeps it, and it clears
        // afterCr so that a following LF counts as lone.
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
            // A lone LF adds one byte, since the decoder writes it as CR LF. An LF after a CR
            // cancels the +1 that the CR took.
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
        // The start of a character cut by the last piece is completed first. If this piece is
        // still too short, all of it stays pending.
        if (!pending.isEmpty()) {
            const qsizetype used =
                completePending(pending, bytes, [this](const unsigned char *p, utf8scan::Step s) { utf8Character(p, s); });
            // The census sees only this piece's bytes; the held bytes were counted when they were
            // cut.
            if (census)
                census->count(bytesOf(bytes), used < 0 ? bytes.size() : used);
            if (used < 0)
                return;
            bytes = bytes.sliced(used);
        }
        const unsigned char *p = bytesOf(bytes);
        const unsigned char *end = p + bytes.size();
        while (p < end) {
            const unsigned char *e = chunkEnd(p, end);
            bool last = false;
            // At the piece's end, an unfinished character is moved to pending and left out of this
            // chunk.
            if (e == end) {
                const int cut = utf8scan::cutTail(p, e - p);
                e -= cut;
                pending = QByteArray(reinterpret_cast<const char *>(e), cut);
                if (census)
                    census->count(e, cut);
                last = true;
            }
            // The fast path may tally part of a chunk before finding it malformed, so the tally is
            // restored and the per-character pass counts the whole chunk again.
            const utf8scan::LineTally before = tally;
            if (e > p && utf8scan::wellFormedTallied(p, e - p, nonAscii, tally, census ? &*census : nullptr)) {
                size += e - p;
                // In a well-formed chunk, every byte goes to the text unchanged in size; breaks
                // are settled by the tally at finish.
                lineOpen = e[-1] != '\n' && e[-1] != '\r';
            } else {
                tally = before;
                for (const unsigned char *q = p; q < e;) {
                    const utf8scan::Step s = carefulStep(q, e, end);
                    utf8Character(q, s);
                    q += s.length;
                }
            }
            // When last is set, e was pulled back before the pending tail, which must not be
            // scanned again.
            p = last ? end : e;
        }
    }

    void feed(QByteArrayView bytes)
    {
        if (bytes.isEmpty())
            return;
        bytesSeen += bytes.size();
        if (isEightBit(encoding)) {
            qint64 high = 0;
            qint64 wideCount = 0;
            // Each byte adds one, each high byte one more, and each wide byte a third: the size of
            // its UTF-8 form.
            utf8scan::tallyCodePage(bytesOf(bytes), bytes.size(), wide, high, wideCount, tally);
            size += bytes.size() + high + wideCount;
            lineOpen = bytes.back() != '\n' && bytes.back() != '\r';
            return;
        }
        // UTF-16 is decoded into scratch and only its size is kept, since surrogates, unpaired
        // units and the mark change the length.
        if (decoder) {
            scratch.resize(0);
            decoder->feed(bytes, scratch);
            size += scratch.size();
            return;
        }
        // For example, a first piece "\xEF" is held. If the next piece starts "\xBB\xBF", the mark
        // is dropped, while "\xEFab" is not a prefix of the mark and is measured as text.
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
        // Safe to call twice: the extra bytes are added only once, and the tally is cleared.
        if (finished)
            return;
        finished = true;
        if (decoder) {
            scratch.resize(0);
            decoder->finish(scratch);
            size += scratch.size();
            return;
        }
        if (isUtf8(encoding)) {
            if (!started) {
                started = true;
                // Fewer than three bytes in the whole file, all a prefix of the mark.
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

// Copies duplicate the whole state, so each copy measures on its own.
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

// Makes a UTF-8 measure also count its bytes as a code page would, which continuedAsCodePage and
// wellFormedHighBytes need.
void TextMeasure::countAlso()
{
    m->census.emplace();
}

void TextMeasure::countWideFrom(Encoding codePage, qint64 wideSoFar)
{
    // The wide set for codePage comes from a temporary State for that encoding. wideSoFar adds the
    // wide bytes already seen before this call.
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
    // Each byte seen, plus one per high byte and one per wide byte, as the code-page branch of
    // feed counts them.
    c.size = m->bytesSeen + m->census->high + m->census->wideCount;
    c.bytesSeen = m->bytesSeen;
    c.tally = m->tally;
    c.lineOpen = m->lineOpen;
    // Held bytes (a cut character or a partial mark) are past ASCII, so they leave the line open
    // and break any pairing with an earlier CR.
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

// Needs countAlso before the bytes were fed.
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

// ---------------------------------------------------------------------------
// Reading

struct TextDecoder::State {
    Encoding encoding;
    // line breaks
    bool afterCr = false;
    bool lineOpen = false;
    // How many breaks of each kind the file had, for lineEnds and mixedLineEnds.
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
        : encoding(e)
    {
    }

    // A line break at `dst`, for a CR or an LF read.
    char *lineBreak(char c, char *dst)
    {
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
        // Room for three UTF-8 bytes per byte and one more, as writeUtf8 requires; the array is
        // shrunk to what was written.
        out.resize(at + bytes.size() * 3 + 1);
        char *dst = out.data() + at;
        const unsigned char *p = bytesOf(bytes);
        const unsigned char *end = p + bytes.size();
        const bool windows = encoding == Encoding::Windows1251;
        const CodePage &page = pageOf(encoding);
        while (p < end) {
            const qsizetype run = utf8scan::findEither(p, end - p, '\r', '\n');
            if (run > 0) {
                const QByteArrayView text(reinterpret_cast<const char *>(p), run);
                // Windows-1251 goes through cp1251::writeUtf8, the other code pages through their
                // table.
                dst = windows ? cp1251::writeUtf8(text, dst) : page.writeUtf8(text, dst);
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
            // lineBreak writes zero or two bytes into pair.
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
        // Sixteen bytes are stored before their breaks are known; dst moves only past those before
        // the first break, and the rest are overwritten. This is why the caller leaves sixteen
        // spare bytes.
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        // An LF that completes a CR from before this run is joined first.
        if (p < end && afterCr && *p == '\n')
            dst = lineBreak(char(*p++), dst);
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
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
            // The number of bytes before the first CR or LF in these sixteen.
            const int before = std::countr_zero(breaks);
            if (before) {
                lineOpen = true;
                afterCr = false;
            }
            p += before;
            dst += before;
            // A CR LF whose two bytes are both here is copied as it is. A CR last in the run goes
            // through lineBreak, so that an LF in the next chunk can join it.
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
            const qsizetype used = completePending(pending, bytes, character);
            if (used < 0)
                return;
            bytes = bytes.sliced(used);
        }
        const unsigned char *p = bytesOf(bytes);
        const unsigned char *end = p + bytes.size();
        while (p < end) {
            const unsigned char *e = chunkEnd(p, end);
            bool last = false;
            if (e == end) {
                const int cut = utf8scan::cutTail(p, e - p);
                e -= cut;
                pending = QByteArray(reinterpret_cast<const char *>(e), cut);
                last = true;
            }
            bool nonAscii = false;
            utf8scan::LineTally tally;
            if (e > p && utf8scan::wellFormedTallied(p, e - p, nonAscii, tally)) {
                // No lone break inside the chunk. An LF first in the chunk could still belong to a
                // CR that ended the last chunk, which lineBreak must join, so that case takes the
                // slow path.
                if (tally.extra == 0 && *p != '\n') {
                    // Every line break a CR LF inside the chunk, as most
                    // files have them: the chunk is the text as it is.
                    out.append(reinterpret_cast<const char *>(p), e - p);
                    // breaks counts CR and LF bytes, two per CR LF.
                    crLf += tally.breaks / 2;
                    afterCr = false;
                    // With no lone break, the chunk cannot end with a lone CR.
                    lineOpen = e[-1] != '\n';
                } else {
                    // a lone LF is one byte in and two out
                    const qsizetype at = out.size();
                    // A lone LF doubles in size, and copyUtf8 stores sixteen bytes at a time.
                    out.resize(at + (e - p) * 2 + 16);
                    char *dst = copyUtf8(p, e, out.data() + at);
                    out.resize(dst - out.constData());
                }
            } else {
                for (const unsigned char *q = p; q < e;) {
                    const utf8scan::Step s = carefulStep(q, e, end);
                    character(q, s);
                    q += s.length;
                }
            }
            p = last ? end : e;
        }
    }

    void utf16Unit(char16_t u, QByteArray &out)
    {
        // For example, D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        if (high) {
            const char16_t h = high;
            high = 0;
            if (u >= 0xDC00 && u <= 0xDFFF) {
                appendUtf8(0x10000 + ((char32_t(h) - 0xD800) << 10) + (u - 0xDC00), out);
                afterCr = false;
                lineOpen = true;
                return;
            }
            // A high surrogate with no low one becomes U+FFFD, counted as its two bytes; the
            // current unit is then read on its own.
            appendUtf8(0xFFFD, out); // a high surrogate alone
            malformed += 2;
        }
        // FEFF is dropped only as the very first unit.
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
        if (u >= 0xD800 && u <= 0xDBFF) {
            high = u;
            return;
        }
        // A low surrogate with no high one also becomes U+FFFD.
        const bool lowAlone = u >= 0xDC00 && u <= 0xDFFF;
        malformed += lowAlone ? 2 : 0;
        appendUtf8(lowAlone ? char32_t(0xFFFD) : char32_t(u), out);
        afterCr = false;
        lineOpen = true;
    }

    void utf16(QByteArrayView bytes, QByteArray &out)
    {
        const bool little = encoding == Encoding::Utf16Le;
        const auto unit = [little](unsigned char a, unsigned char b) {
            return little ? char16_t(a | (b << 8)) : char16_t((a << 8) | b);
        };
        const unsigned char *p = bytesOf(bytes);
        const unsigned char *end = p + bytes.size();
        // An odd byte from the last piece pairs with this piece's first byte.
        if (!pending.isEmpty() && p < end) {
            utf16Unit(unit(static_cast<unsigned char>(pending[0]), *p++), out);
            pending.clear();
        }
        // Each unit is two bytes in and at most three UTF-8 bytes out.
        out.reserve(out.size() + (end - p) * 3 / 2 + 8);
        for (; end - p >= 2; p += 2)
            utf16Unit(unit(p[0], p[1]), out);
        if (p < end)
            pending = QByteArray(1, char(*p));
    }

    void feed(QByteArrayView bytes, QByteArray &out)
    {
        if (bytes.isEmpty())
            return;
        if (isEightBit(encoding))
            return eightBit(bytes, out);
        if (!isUtf8(encoding))
            return utf16(bytes, out);
        // The mark is looked for across pieces, as TextMeasure::feed does.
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
        if (isUtf8(encoding)) {
            if (!started) {
                started = true;
                // Fewer than three bytes in the whole file, all a prefix of the mark.
                utf8(start, out); // too short to be the mark
                start.clear();
            }
            flushPending(pending, [this, &out](const unsigned char *p, utf8scan::Step s) { utf8Character(p, s, out); });
        } else if (!isEightBit(encoding)) {
            // A high surrogate and an odd byte left at the end each become one U+FFFD.
            if (high) {
                high = 0;
                appendUtf8(0xFFFD, out);
                malformed += 2;
                lineOpen = true;
            }
            if (!pending.isEmpty()) {
                pending.clear();
                appendUtf8(0xFFFD, out); // an odd last byte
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
    // More than one kind of break was seen.
    return (m->crLf > 0) + (m->lf > 0) + (m->cr > 0) > 1;
}

qint64 TextDecoder::malformedBytes() const
{
    return m->malformed;
}

bool IsLineByLineFormat(const TextFormat &format)
{
    return format.encoding == Encoding::Windows1251 && format.lineEnds == LineEnds::CrLf;
}

LineEnds TextDecoder::lineEnds() const
{
    // Ties favour CR LF, then LF, and a text with no break at all counts as CR LF.
    if (m->crLf >= m->lf && m->crLf >= m->cr)
        return LineEnds::CrLf;
    return m->lf >= m->cr ? LineEnds::Lf : LineEnds::Cr;
}

// ---------------------------------------------------------------------------
// Writing

struct TextEncoder::State {
    TextFormat format;
    bool references;
    // Set when a piece ends with CR; the next piece's first byte decides whether it was a CR LF.
    bool heldCr = false; // a CR at the end of the last piece, its LF maybe next

    State(TextFormat f, bool r)
        : format(f)
        , references(r)
    {
    }

    bool utf16() const { return format.encoding == Encoding::Utf16Le || format.encoding == Encoding::Utf16Be; }

    // Byte order follows the encoding: low byte first for Utf16Le.
    void appendUnit(char16_t u, QByteArray &out) const
    {
        const char pair[2] = {char(format.encoding == Encoding::Utf16Le ? u & 0xFF : u >> 8),
                              char(format.encoding == Encoding::Utf16Le ? u >> 8 : u & 0xFF)};
        out.append(pair, 2);
    }

    void appendAscii(char c, QByteArray &out) const
    {
        if (utf16())
            appendUnit(char16_t(c), out);
        else
            out.append(c);
    }

    void appendLineEnd(QByteArray &out) const
    {
        switch (format.lineEnds) {
        case LineEnds::CrLf:
            appendAscii('\r', out);
            appendAscii('\n', out);
            break;
        case LineEnds::Lf:
            appendAscii('\n', out);
            break;
        case LineEnds::Cr:
            appendAscii('\r', out);
            break;
        }
    }

    // "&#1046;", in the file's encoding.
    void appendReference(char32_t cp, QByteArray &out) const
    {
        // For example, U+0416 gives "&#1046;", written as ASCII or as UTF-16 units.
        const QByteArray text = "&#" + QByteArray::number(uint(cp)) + ';';
        for (const char c : text)
            appendAscii(c, out);
    }

    // One run with no CR in it, or any run when CR LF is kept as it is; the
    // offset in a refusal counts from the run's start.
    std::optional<cp1251::Unencodable> encodeRun(QByteArrayView run, QByteArray &out) const
    {
        const unsigned char *begin = bytesOf(run);
        const unsigned char *end = begin + run.size();
        const unsigned char *p = begin;
        switch (format.encoding) {
        case Encoding::Windows1251:
            while (p < end) {
                // appendFromUtf8 reports an offset within the slice it was given, so at is found
                // from p. With references on, the character is written as a reference and skipped,
                // and encoding goes on after it.
                const qsizetype done = p - begin;
                const auto bad = cp1251::appendFromUtf8(run.sliced(done), out);
                if (!bad)
                    return std::nullopt;
                const unsigned char *at = p + bad->utf8Offset;
                const utf8scan::Step s = utf8scan::step(at, end);
                // A malformed sequence stops the save even with references on.
                if (!references || !s.valid)
                    return cp1251::Unencodable{at - begin, bad->codePoint};
                appendReference(bad->codePoint, out);
                p = at + s.length;
            }
            return std::nullopt;
        case Encoding::Koi8R:
        case Encoding::Cp866: {
            const CodePage &page = pageOf(format.encoding);
            while (p < end) {
                if (*p < 0x80) {
                    out.append(char(*p++));
                    continue;
                }
                const utf8scan::Step s = utf8scan::step(p, end);
                // A malformed sequence gives byte -1 and is refused as U+FFFD.
                const char32_t cp = s.valid ? codePointOf(p, s.length) : char32_t(0xFFFD);
                const int byte = s.valid ? page.fromUnicode(cp) : -1;
                if (byte >= 0) {
                    out.append(char(byte));
                } else if (references && s.valid) {
                    appendReference(cp, out);
                } else {
                    return cp1251::Unencodable{p - begin, cp};
                }
                // The fallback of 1 keeps the loop moving on a step of length 0.
                p += s.length ? s.length : 1;
            }
            return std::nullopt;
        }
        case Encoding::Utf16Le:
        case Encoding::Utf16Be:
            while (p < end) {
                const utf8scan::Step s = utf8scan::step(p, end);
                // Bytes that are no UTF-8 cannot be written as UTF-16 units.
                if (!s.valid)
                    return cp1251::Unencodable{p - begin, 0xFFFD};
                const char32_t cp = codePointOf(p, s.length);
                if (cp >= 0x10000) {
                    // For example, U+1F600 gives D83D DE00.
                    appendUnit(char16_t(0xD800 + ((cp - 0x10000) >> 10)), out);
                    appendUnit(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)), out);
                } else {
                    appendUnit(char16_t(cp), out);
                }
                p += s.length;
            }
            return std::nullopt;
        case Encoding::Utf8:
        // feed sends UTF-8 to utf8() before encodeRun is reached.
        case Encoding::Utf8Bom:
            break;
        }
        return std::nullopt;
    }

    // UTF-8 to UTF-8: copied as it is, CR LF rewritten, and nothing stops
    // it; bytes that were no UTF-8 in the file go back as they came.
    std::optional<cp1251::Unencodable> utf8(QByteArrayView piece, QByteArray &out)
    {
        copyLines(bytesOf(piece), bytesOf(piece) + piece.size(), out);
        return std::nullopt;
    }

    void copyLines(const unsigned char *p, const unsigned char *end, QByteArray &out)
    {
        // The text's breaks are already CR LF, so the bytes go out unchanged.
        if (format.lineEnds == LineEnds::CrLf) {
            out.append(reinterpret_cast<const char *>(p), end - p);
            return;
        }
        const char lineEnd = format.lineEnds == LineEnds::Lf ? '\n' : '\r';
        const qsizetype at = out.size();
        out.resize(at + (end - p) + 1 + 32);
        char *dst = out.data() + at;
        // A CR held from the last piece becomes the line end when this piece starts with LF, and
        // stays a lone CR otherwise.
        if (heldCr && p < end) {
            heldCr = false;
            if (*p == '\n') {
                *dst++ = lineEnd;
                ++p;
            } else {
                *dst++ = '\r';
            }
        }
        dst = utf8scan::replaceCrLf(p, end, dst, lineEnd);
        while (p < end) {
            const qsizetype run = utf8scan::findByte(p, end - p, '\r');
            std::memcpy(dst, p, size_t(run));
            dst += run;
            p += run;
            if (p == end)
                break;
            // A CR last in the piece is held until the next piece or finish.
            if (p + 1 == end) {
                heldCr = true;
                ++p;
            } else if (p[1] == '\n') {
                *dst++ = lineEnd;
                p += 2;
            } else {
                *dst++ = '\r';
                ++p;
            }
        }
        out.resize(dst - out.constData());
    }

    std::optional<cp1251::Unencodable> feed(QByteArrayView piece, QByteArray &out)
    {
        if (isUtf8(format.encoding))
            return utf8(piece, out);
        // With CR LF kept, a CR needs no handling, and the whole piece is one run.
        if (format.lineEnds == LineEnds::CrLf)
            return encodeRun(piece, out);
        qsizetype p = 0;
        if (heldCr && !piece.isEmpty()) {
            heldCr = false;
            if (piece[0] == '\n') {
                appendLineEnd(out);
                p = 1;
            } else {
                appendAscii('\r', out);
            }
        }
        while (p < piece.size()) {
            const qsizetype run = utf8scan::findByte(bytesOf(piece) + p, piece.size() - p, '\r');
            if (const auto bad = encodeRun(piece.sliced(p, run), out))
                return cp1251::Unencodable{p + bad->utf8Offset, bad->codePoint};
            p += run;
            if (p == piece.size())
                break;
            if (p + 1 == piece.size()) {
                heldCr = true;
                ++p;
            } else if (piece[p + 1] == '\n') {
                appendLineEnd(out);
                p += 2;
            } else {
                appendAscii('\r', out);
                ++p;
            }
        }
        return std::nullopt;
    }

    void finish(QByteArray &out)
    {
        // A CR still held at the end had no LF, so it goes out as a lone CR.
        if (heldCr)
            appendAscii('\r', out);
        heldCr = false;
    }
};

TextEncoder::TextEncoder(TextFormat format, bool references)
    : m(std::make_unique<State>(format, references))
{
}

TextEncoder::~TextEncoder() = default;

QByteArray TextEncoder::start() const
{
    // The byte-order mark that goes first in the file; none for the other encodings.
    switch (m->format.encoding) {
    case Encoding::Utf8Bom:
        return kUtf8Mark.toByteArray();
    case Encoding::Utf16Le:
        return QByteArrayLiteral("\xFF\xFE");
    case Encoding::Utf16Be:
        return QByteArrayLiteral("\xFE\xFF");
    default:
        return {};
    }
}

std::optional<cp1251::Unencodable> TextEncoder::feed(QByteArrayView utf8, QByteArray &out)
{
    return m->feed(utf8, out);
}

void TextEncoder::finish(QByteArray &out)
{
    m->finish(out);
}
