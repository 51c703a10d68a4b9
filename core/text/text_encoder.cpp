/*
 * Turns the program's UTF-8 text, whose line breaks are CR LF, into a file's bytes, piece by
 * piece. State chooses by encoding family: UTF-8 is copied with only CR LF rewritten, single-byte
 * text goes through the code page with optional numeric references, and UTF-16 is built one code
 * point at a time. When the line end is not CR LF, a CR ending a piece waits in heldCr for the
 * next piece to show whether an LF follows, so finish comes after the last feed.
 */
#include "text_encoder.h"

#include "code_pages.h"
#include "utf16.h"
#include "utf8_pieces.h"
#include "utf8_scan.h"

using namespace utf8pieces;

struct TextEncoder::State {
    TextFormat format;
    const EncodingFacts &facts;
    bool references;
    bool heldCr = false; // a CR at the end of the last piece, its LF maybe next

    State(TextFormat f, bool r)
        : format(f)
        , facts(FactsOf(f.encoding))
        , references(r)
    {
    }

    void appendAscii(char c, QByteArray &out) const
    {
        if (facts.family == EncodingFamily::Utf16)
            utf16::appendUnit(char16_t(c), facts.bigEndian, out);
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
        // Code point 8364 gives the seven ASCII characters of &#8364;, fourteen bytes in UTF-16.
        const QByteArray text = "&#" + QByteArray::number(uint(cp)) + ';';
        for (const char c : text)
            appendAscii(c, out);
    }

    // One run with no CR in it, or any run when CR LF is kept as it is; the
    // offset in a refusal counts from the run's start.
    std::optional<Unencodable> encodeRun(QByteArrayView run, QByteArray &out) const
    {
        const unsigned char *begin = bytesOf(run);
        const unsigned char *end = begin + run.size();
        const unsigned char *p = begin;
        switch (facts.family) {
        case EncodingFamily::SingleByte: {
            const CodePage &page = facts.codePage();
            while (p < end) {
                const auto bad = page.appendFromUtf8(run.sliced(p - begin), out);
                if (!bad)
                    return std::nullopt;
                // The page's offset counts from p; at - begin turns it into one from the run's
                // start.
                const unsigned char *at = p + bad->utf8Offset;
                const utf8scan::Step s = utf8scan::step(at, end);
                // Without references, or at bytes that are no character, encoding stops there.
                if (!references || !s.valid)
                    return Unencodable{at - begin, bad->codePoint};
                appendReference(bad->codePoint, out);
                // The reference stands for that one character; encoding resumes after its bytes.
                p = at + s.length;
            }
            return std::nullopt;
        }
        case EncodingFamily::Utf16:
            while (p < end) {
                const utf8scan::Step s = utf8scan::step(p, end);
                if (!s.valid)
                    return Unencodable{p - begin, 0xFFFD};
                utf16::appendCodePoint(codePointOf(p, s.length), facts.bigEndian, out);
                p += s.length;
            }
            return std::nullopt;
        case EncodingFamily::Utf8:
            break;
        }
        // feed sends UTF-8 to utf8, never here, so this case writes nothing.
        return std::nullopt;
    }

    // UTF-8 to UTF-8: copied as it is, CR LF rewritten, and nothing stops
    // it; bytes that were no UTF-8 in the file go back as they came.
    std::optional<Unencodable> utf8(QByteArrayView piece, QByteArray &out)
    {
        copyLines(bytesOf(piece), bytesOf(piece) + piece.size(), out);
        return std::nullopt;
    }

    void copyLines(const unsigned char *p, const unsigned char *end, QByteArray &out)
    {
        // CR LF is the text's own line end, so the bytes go out unchanged.
        if (format.lineEnds == LineEnds::CrLf) {
            out.append(reinterpret_cast<const char *>(p), end - p);
            return;
        }
        const char lineEnd = format.lineEnds == LineEnds::Lf ? '\n' : '\r';
        const qsizetype at = out.size();
        out.resize(at + (end - p) + 1 + 32);
        char *dst = out.data() + at;
        // A CR held from the last piece: an LF first here makes the pair one line end, and
        // anything else leaves the CR alone.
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
            // A CR last in the piece is held, as the next piece's first byte decides what it is.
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

    std::optional<Unencodable> feed(QByteArrayView piece, QByteArray &out)
    {
        if (facts.family == EncodingFamily::Utf8)
            return utf8(piece, out);
        // With CR LF kept nothing is rewritten, so the whole piece is one run and a refusal's
        // offset is already from the piece's start.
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
            // Runs are cut at each CR so encodeRun never sees one; a refusal 3 bytes into a run at
            // 10 is reported at 13.
            const qsizetype run = utf8scan::findByte(bytesOf(piece) + p, piece.size() - p, '\r');
            if (const auto bad = encodeRun(piece.sliced(p, run), out))
                return Unencodable{p + bad->utf8Offset, bad->codePoint};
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
        // A CR still held had no LF after it.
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
    // feed never writes the mark; the caller puts these bytes first.
    return m->facts.byteOrderMark.toByteArray();
}

std::optional<Unencodable> TextEncoder::feed(QByteArrayView utf8, QByteArray &out)
{
    return m->feed(utf8, out);
}

void TextEncoder::finish(QByteArray &out)
{
    m->finish(out);
}
