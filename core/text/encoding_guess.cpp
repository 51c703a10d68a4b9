#include "encoding_guess.h"

#include "code_pages.h"
#include "html_scan.h"
#include "utf8_scan.h"

#include <QByteArrayView>

#include <array>

namespace {

constexpr qsizetype kHeadBytes = 64 * 1024;
constexpr qsizetype kDeclarationBytes = 4096;
// Eight thousand bytes past ASCII tell the code pages apart beyond doubt;
// more would only cost time.
constexpr qint64 kEnoughHigh = 8192;
// Past the head, the letter statistics read on until they have this many:
// a few lines of Russian.
constexpr qint64 kEnoughToTell = 256;

// ---------------------------------------------------------------------------
// Russian letter statistics

// The 33 letters in alphabetical order (ё after е), and the edge of a word.
constexpr int kLetters = 33;
constexpr int kEdge = 33;

// The cost of each letter after each letter (rows: the letter before, or the
// edge of a word; columns: the letter, or the edge after the last one), in
// half bits: -2 log2 P(column | row), at most 38. Counted case-blind over two
// million letters of Russian prose, manuals and program messages, with half
// a count added to each pair so that no pair is impossible.
constexpr unsigned char kPairCost[kLetters + 1][kLetters + 1] = {
    {21, 11,  9, 13, 11, 10, 18, 13,  8, 19,  9, 10,  8, 10,  6, 23, 11,  9, 10,  6, 17, 18, 14, 12, 11, 16, 16, 37, 37, 37, 29, 14, 10,  5},  // а
    { 7, 21, 22, 25, 16,  8, 20, 27, 19,  9, 32,  7,  6, 20, 10,  6, 23,  6, 14, 23,  7, 25, 13, 12, 24, 27, 10, 10,  6, 23, 24, 27, 15, 12},  // б
    { 5, 35, 14, 25, 18,  6, 21, 35, 21,  8, 35, 10,  9, 14, 10,  6, 16, 11, 11, 13, 11, 35, 14, 35, 30, 18, 19, 35,  7, 19, 30, 30, 17,  5},  // в
    { 8, 19, 17, 13, 11,  9, 24, 31, 31,  7, 31, 21, 10, 13,  9,  3, 24,  6, 17, 21,  7, 26, 21, 26, 19, 31, 31, 31, 22, 31, 23, 24, 26,  8},  // г
    { 4, 26, 13, 18, 11,  5, 16, 13, 19,  7, 34, 12,  6, 17,  9,  6, 13, 10, 12, 19,  9, 26, 18, 19, 18, 17, 34, 34, 12, 21, 26, 22, 17,  9},  // д
    {18, 15, 11, 12,  9, 14, 21, 12, 13, 15, 11, 10,  8,  9,  5, 14, 13,  6,  8,  7, 20, 19, 17, 15, 14, 15, 14, 37, 37, 37, 26, 21, 21,  4},  // е
    {25, 25, 17, 19, 14, 25, 25, 16, 16, 25, 19, 17, 12,  9,  2, 25, 25,  8, 13,  4, 25, 25, 13, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25,  7},  // ё
    { 7, 14, 26, 26,  7,  3, 16, 30, 30,  4, 30, 12, 24, 19,  5, 16, 21, 26, 17, 25, 12, 30, 30, 30, 30, 23, 30, 30, 30, 22, 25, 30, 30, 15},  // ж
    { 3, 15,  9, 24,  8, 13, 28, 22, 22, 10, 33, 13, 15,  7,  7,  6, 28, 13, 17, 28,  9, 33, 33, 19, 23, 33, 33, 28,  9, 23, 33, 28, 11,  8},  // з
    {14, 11, 10, 13, 12,  8, 25, 18, 10, 10, 10, 10, 10,  7,  8, 15, 13,  9,  7,  7, 24, 13, 14, 12, 11, 14, 19, 36, 36, 36, 36, 12,  8,  5},  // и
    {24, 23, 20, 23, 11, 17, 32, 32, 22, 21, 32, 13,  5, 17, 13, 15, 20, 19,  8,  8, 26, 24, 27, 20, 17, 18, 32, 32, 24, 32, 32, 24, 21,  1},  // й
    { 4, 21, 17, 27, 26, 10, 30, 16, 23,  6, 34, 21,  8, 22, 13,  5, 25,  9,  9,  9,  9, 28, 22, 10, 30, 22, 34, 34, 27, 26, 18, 25, 30,  7},  // к
    { 7, 14, 24, 18, 23,  6, 15, 12, 25,  5, 35, 14, 16, 22, 11,  6, 25, 35, 16, 21, 11, 23, 27, 35, 13, 32, 32, 35, 12,  5, 26,  9,  6,  8},  // л
    { 6, 15, 10, 25, 24,  3, 17, 34, 34,  8, 34, 17, 17, 11, 12,  6, 12, 27, 17, 28, 11, 27, 26, 26, 26, 25, 34, 34,  9, 25, 24, 27,  9,  5},  // м
    { 6, 27, 19, 16, 10,  5, 18, 27, 17,  5, 36, 14, 25, 27,  8,  5, 29, 27, 12,  9, 12, 14, 21, 18, 18, 23, 36, 36,  7, 16, 33, 18, 13,  9},  // н
    {23,  9,  6,  9,  8, 11, 30, 10, 11, 15, 10,  9,  7,  9, 10, 14, 10,  8,  8,  9, 22, 21, 17, 15, 12, 12, 19, 37, 37, 37, 22, 28, 16,  6},  // о
    { 6, 28, 27, 34, 31,  7, 34, 34, 29,  8, 34, 16, 13, 28, 16,  3, 13,  4, 17, 16,  8, 29, 26, 16, 28, 26, 34, 34, 14, 20, 29, 23, 17, 11},  // п
    { 4, 20, 12, 13, 18,  5, 20, 11, 23,  7, 35, 14, 19, 11, 10,  5, 18, 14, 12, 11,  9, 19, 13, 22, 22, 14, 27, 35, 10, 19, 27, 25, 14,  9},  // р
    {11, 15, 14, 20, 18,  9, 21, 17, 35,  8, 35,  7,  8, 13, 14,  7,  8, 15, 10,  4, 11, 22, 15, 18, 16, 15, 35, 27, 13,  9, 30, 23,  8,  8},  // с
    { 6, 21,  9, 29, 21,  7, 23, 36, 22,  7, 36, 11, 17, 17, 10,  6, 18,  7,  8, 22, 11, 21, 24, 36, 17, 31, 28, 36, 12,  6, 25, 24, 20,  6},  // т
    {15, 12, 15, 12,  6,  7, 33, 10, 12, 20, 13,  8, 10,  8, 10, 20,  8,  9,  7,  8, 26, 14, 18, 23, 10, 15, 10, 33, 33, 33, 18,  8, 20,  6},  // у
    { 2, 29, 29, 21, 29, 10, 29, 29, 29,  5, 24, 25, 10, 19, 20,  5, 26,  9, 19, 12,  8, 12, 25, 29, 29, 29, 29, 29, 21, 19, 26, 29, 25, 16},  // ф
    {10, 21, 13, 29, 24, 10, 29, 29, 29,  7, 29, 26, 20, 17, 12,  4, 26,  9, 15, 19, 14, 21, 21, 29, 29, 24, 29, 29, 24, 23, 18, 29, 24,  2},  // х
    { 7, 23, 11, 22, 25,  5, 29, 29, 24,  2, 29, 12, 25, 29, 26, 12, 14, 29, 19, 25, 11, 29, 23, 22, 29, 29, 29, 29,  8, 29, 29, 25, 29,  8},  // ц
    { 5, 31, 26, 31, 26,  3, 11, 21, 31,  5, 31, 10, 16, 23,  6, 13, 25, 22, 20,  7, 15, 31, 25, 31, 23, 18, 31, 31, 31, 16, 31, 31, 31, 10},  // ч
    { 7, 25, 16, 29, 29,  5, 13, 29, 29,  2, 29,  7, 12, 20,  9, 11, 24, 11, 14, 13, 14, 29, 29, 29, 24, 29, 29, 29, 24, 16, 29, 29, 22, 10},  // ш
    { 7, 28, 28, 28, 28,  2, 10, 28, 28,  4, 28, 28, 28, 28, 18, 28, 28, 28, 28, 28, 12, 28, 28, 28, 28, 28, 28, 28, 28, 10, 28, 28, 28, 17},  // щ
    {22, 22, 22, 22, 22,  0, 10, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22,  7, 22},  // ъ
    {32, 12,  7, 18, 13,  7, 32, 20, 13, 32,  5, 11, 10,  9, 21, 32, 10, 11, 14,  8, 32, 32,  6, 27, 13, 14, 23, 32, 32, 32, 28, 32, 23,  4},  // ы
    {32, 20, 22, 21, 22, 17, 23, 32,  6, 23, 32,  9, 32, 18,  6, 20, 24, 27,  9, 11, 32, 22, 32, 16, 23, 12, 27, 32, 32, 32, 32, 12, 16,  1},  // ь
    {23, 21, 16, 14, 17, 26, 26, 26, 19, 22, 15,  7,  4, 13, 11, 26, 15, 12, 12,  2, 20, 12, 19, 22, 26,  9, 26, 26, 26, 26, 26, 26, 26, 14},  // э
    {24, 13, 29, 23, 16, 29, 29, 14, 20, 23, 21, 16, 22, 19, 15, 24, 21, 14, 17,  6, 29, 24, 29, 24,  4, 29,  5, 29, 29, 29, 23, 16, 29,  3},  // ю
    {28, 22, 11, 22, 13,  9, 33, 22, 11, 33, 21, 21, 19, 13, 11, 25, 21, 15, 17,  9, 25, 28, 14, 16, 18, 30, 15, 33, 33, 33, 25, 12, 14,  1},  // я
    {11, 10,  7, 14,  8, 14, 29, 18,  9,  8, 24,  8, 14, 11,  7,  8,  6, 10,  6, 10,  9, 10, 17, 16, 13, 16, 25, 38, 24, 38, 13, 22, 15,  0},  // word start
};

// A capital first in a word: titles, names and sentence starts.
constexpr int kCapitalStart = 5;
// A capital after a small letter inside a word: hardly ever Russian.
constexpr int kCapitalInside = 16;
// A small letter after two capitals or more ("СЛОво"): rare.
constexpr int kSmallAfterCapitals = 10;
// A sign Russian text has little use for: box drawing and blocks.
constexpr int kGraphic = 26;
// A character no Russian text has: controls, other alphabets' letters.
constexpr int kForeign = 40;
// How much cheaper another code page's reading must be than Windows-1251's
// to be believed over it, in half bits.
constexpr int kMargin = 16;
// The cost a byte past ASCII may average in the best reading (Russian text
// averages 8 to 13; the margin allows for a word or two of rare letters);
// above it, no reading is Russian text (damaged UTF-8, a binary file) and
// the usual code page is as good a guess as any.
constexpr int kMostPerByte = 17;

// What each byte is in one code page's reading.
enum Kind : unsigned char {
    kCapital = 0x40, // with the letter's index in the low bits
    kLetterMask = 0x3F,
    kSign = 0x80,    // ASCII, and the punctuation Russian text uses
    kBoxDrawing = 0x81,
    kOther = 0x82,
};

struct Reading {
    std::array<unsigned char, 256> kind{};

    explicit Reading(const CodePage &page)
    {
        for (int b = 0; b < 256; ++b) {
            const char16_t u = page.toUnicode(static_cast<unsigned char>(b));
            kind[b] = classify(u);
            wide[b] = page.utf8Length(static_cast<unsigned char>(b)) == 3;
        }
    }

    static unsigned char letterIndex(char16_t small)
    {
        if (small == 0x0451)
            return 6;
        return static_cast<unsigned char>(small <= 0x0435 ? small - 0x0430 : small - 0x0430 + 1);
    }

    static unsigned char classify(char16_t u)
    {
        if (u < 0x80)
            return kSign;
        if ((u >= 0x0430 && u <= 0x044F) || u == 0x0451)
            return letterIndex(u);
        if (u >= 0x0410 && u <= 0x042F)
            return kCapital | letterIndex(char16_t(u + 0x20));
        if (u == 0x0401)
            return kCapital | 6;
        switch (u) {
        case 0x00A0: // no-break space
        case 0x00A7: // §
        case 0x00A9: // ©
        case 0x00AB: // «
        case 0x00AE: // ®
        case 0x00B0: // °
        case 0x00B1: // ±
        case 0x00B7: // ·
        case 0x00BB: // »
        case 0x2013: // –
        case 0x2014: // —
        case 0x2018: // ‘
        case 0x2019: // ’
        case 0x201A: // ‚
        case 0x201C: // “
        case 0x201D: // ”
        case 0x201E: // „
        case 0x2022: // •
        case 0x2026: // …
        case 0x20AC: // €
        case 0x2116: // №
        case 0x2122: // ™
            return kSign;
        default:
            break;
        }
        if (u >= 0x2500 && u <= 0x25A0)
            return kBoxDrawing;
        return kOther;
    }

    // Bytes that are three bytes long in UTF-8 in this code page.
    std::array<bool, 256> wide{};
};

const std::array<Reading, 3> &readings()
{
    static const std::array<Reading, 3> pages = {Reading(Windows1251Page()), Reading(Koi8rPage()), Reading(Cp866Page())};
    return pages;
}

// ---------------------------------------------------------------------------
// HTML declarations

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool startsWithAt(QByteArrayView text, qsizetype at, QByteArrayView word)
{
    return at + word.size() <= text.size() && text.sliced(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// The label after "charset=" in a content attribute: "text/html; charset=koi8-r".
QByteArrayView charsetInContent(QByteArrayView content)
{
    for (qsizetype at = 0; at + 7 <= content.size(); ++at) {
        if (!startsWithAt(content, at, "charset"))
            continue;
        qsizetype p = at + 7;
        while (p < content.size() && isSpace(content[p]))
            ++p;
        if (p >= content.size() || content[p] != '=') {
            at += 6;
            continue;
        }
        ++p;
        while (p < content.size() && isSpace(content[p]))
            ++p;
        if (p < content.size() && (content[p] == '"' || content[p] == '\'')) {
            const char quote = content[p++];
            const qsizetype close = content.indexOf(quote, p);
            if (close < 0)
                return {};
            return content.sliced(p, close - p);
        }
        qsizetype end = p;
        while (end < content.size() && !isSpace(content[end]) && content[end] != ';')
            ++end;
        return content.sliced(p, end - p);
    }
    return {};
}

// An encoding the page could have been read in to find the declaration: a
// declared UTF-16 is passed over, since its bytes could not have been read.
std::optional<Encoding> usable(QByteArrayView label)
{
    const auto encoding = EncodingForLabel(label);
    if (encoding && FactsOf(*encoding).family == EncodingFamily::Utf16)
        return std::nullopt;
    return encoding;
}

bool endsWithCaseBlind(const QString &name, QLatin1String suffix)
{
    return name.endsWith(suffix, Qt::CaseInsensitive);
}

} // namespace

std::optional<Encoding> EncodingByMark(QByteArrayView bytes)
{
    for (const Encoding encoding : kEncodings) {
        const QByteArrayView mark = FactsOf(encoding).byteOrderMark;
        if (!mark.isEmpty() && bytes.startsWith(mark))
            return encoding;
    }
    return std::nullopt;
}

std::optional<Encoding> DeclaredEncoding(QByteArrayView html)
{
    std::optional<Encoding> declared;
    ForEachCharsetDeclaration(html, [&](QByteArrayView label, qsizetype) {
        declared = usable(label);
        return declared.has_value();
    });
    return declared;
}

void ForEachCharsetDeclaration(QByteArrayView html, const std::function<bool(QByteArrayView, qsizetype)> &each)
{
    const QByteArrayView text = html.first(std::min(html.size(), kDeclarationBytes));
    for (qsizetype at = 0; at < text.size();) {
        if (text[at] != '<') {
            const qsizetype next = text.indexOf('<', at);
            if (next < 0)
                break;
            at = next;
            continue;
        }
        if (startsWithAt(text, at, "<!--")) {
            const qsizetype close = text.indexOf("-->", at + 4);
            if (close < 0)
                break;
            at = close + 3;
            continue;
        }
        const bool meta = startsWithAt(text, at, "<meta") && at + 5 < text.size()
            && (isSpace(text[at + 5]) || text[at + 5] == '/');
        const bool xml = startsWithAt(text, at, "<?xml") && at + 5 < text.size() && isSpace(text[at + 5]);
        if (meta || xml) {
            at += 5;
            bool contentType = false;
            QByteArrayView charset;
            QByteArrayView fromContent;
            while (const auto attribute = NextHtmlAttribute(text, at)) {
                const auto is = [&](const char *name) { return attribute->name.compare(name, Qt::CaseInsensitive) == 0; };
                if (xml && is("encoding"))
                    charset = attribute->value;
                else if (meta && is("charset") && charset.isEmpty())
                    charset = attribute->value;
                else if (meta && is("http-equiv"))
                    contentType = attribute->value.trimmed().compare("content-type", Qt::CaseInsensitive) == 0;
                else if (meta && is("content") && fromContent.isEmpty())
                    fromContent = charsetInContent(attribute->value);
            }
            // A tag the 4 KB cut declares nothing: its value may be cut too.
            if (at >= text.size())
                break;
            const QByteArrayView label = !charset.isEmpty() ? charset : contentType ? fromContent : QByteArrayView();
            if (!label.isEmpty() && each(label, label.data() - text.data()))
                return;
            continue;
        }
        // Any other tag, or markup like <!DOCTYPE>: past its end, so that
        // its attributes are never read as a declaration.
        if (at + 1 < text.size()
            && (QChar::isLetter(uint(static_cast<unsigned char>(text[at + 1]))) || text[at + 1] == '/'
                || text[at + 1] == '!' || text[at + 1] == '?')) {
            ++at;
            while (at < text.size() && text[at] != '>') {
                if (text[at] == '"' || text[at] == '\'') {
                    const qsizetype close = text.indexOf(text[at], at + 1);
                    at = close < 0 ? text.size() : close + 1;
                } else {
                    ++at;
                }
            }
            continue;
        }
        ++at;
    }
}

namespace {

int pageIndex(Encoding codePage)
{
    return codePage == Encoding::Koi8R ? 1 : codePage == Encoding::Cp866 ? 2 : 0;
}

} // namespace

void CodePageVote::feed(QByteArrayView bytes)
{
    const std::array<Reading, 3> &pages = readings();
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end && !m_done) {
        if (*p < 0x80) {
            // A run of ASCII is one edge of a word, whatever its length.
            for (auto &r : m_readings) {
                if (r.previous >= 0)
                    r.cost += kPairCost[r.previous][kEdge];
                r.previous = -1;
                r.capitalsInRow = 0;
            }
            // Up to the next byte past ASCII, or to the end of the head when
            // what it holds is enough to tell.
            const unsigned char *stop = end;
            if (m_high >= kEnoughToTell && m_read < kHeadBytes)
                stop = std::min(end, p + (kHeadBytes - m_read));
            const qsizetype ascii = utf8scan::findHigh(p, stop - p);
            m_read += ascii;
            p += ascii;
        } else {
            const unsigned char b = *p++;
            ++m_read;
            ++m_high;
            if (!m_seen[b - 0x80])
                m_seen[b - 0x80] = true, ++m_distinct;
            for (int i = 0; i < 3; ++i) {
                PageTally &r = m_readings[i];
                const unsigned char k = pages[i].kind[b];
                r.wide += pages[i].wide[b];
                if (k < kSign) {
                    const int letter = k & kLetterMask;
                    const bool capital = (k & kCapital) != 0;
                    r.cost += kPairCost[r.previous < 0 ? kEdge : r.previous][letter];
                    if (capital && r.previous < 0)
                        r.cost += kCapitalStart;
                    else if (capital && r.capitalsInRow == 0)
                        r.cost += kCapitalInside;
                    else if (!capital && r.capitalsInRow >= 2)
                        r.cost += kSmallAfterCapitals;
                    r.capitalsInRow = capital ? r.capitalsInRow + 1 : 0;
                    r.previous = letter;
                    continue;
                }
                if (r.previous >= 0)
                    r.cost += kPairCost[r.previous][kEdge];
                r.previous = -1;
                r.capitalsInRow = 0;
                if (k == kBoxDrawing)
                    r.cost += kGraphic;
                else if (k == kOther)
                    r.cost += kForeign;
            }
        }
        m_done = m_high == kEnoughHigh || (m_read >= kHeadBytes && m_high >= kEnoughToTell);
    }
}

qint64 CodePageVote::wideBytes(Encoding codePage) const
{
    return m_readings[pageIndex(codePage)].wide;
}

Encoding CodePageVote::likeliest() const
{
    constexpr int kFewestLetters = 3;
    if (m_high == 0)
        return Encoding::Windows1251;
    // A run of one or two letters over and over (a test file, a line of
    // filler) says nothing of a language: too little to tell.
    if (m_distinct < kFewestLetters)
        return Encoding::Windows1251;
    std::array<qint64, 3> cost;
    for (int i = 0; i < 3; ++i) {
        const PageTally &r = m_readings[i];
        cost[i] = r.cost + (r.previous >= 0 ? kPairCost[r.previous][kEdge] : 0);
    }
    Encoding best = Encoding::Windows1251;
    qint64 bestCost = cost[0];
    if (cost[1] < bestCost)
        best = Encoding::Koi8R, bestCost = cost[1];
    if (cost[2] < bestCost)
        best = Encoding::Cp866, bestCost = cost[2];
    if (bestCost > qint64(kMostPerByte) * m_high + kMargin)
        return Encoding::Windows1251;
    if (best != Encoding::Windows1251 && cost[0] - bestCost < kMargin)
        return Encoding::Windows1251;
    return best;
}

Encoding LikeliestCodePage(QByteArrayView bytes)
{
    CodePageVote vote;
    vote.feed(bytes);
    return vote.likeliest();
}

EncodingSniffer::EncodingSniffer(const QString &fileName)
    : m_html(endsWithCaseBlind(fileName, QLatin1String(".html")) || endsWithCaseBlind(fileName, QLatin1String(".htm"))
             || endsWithCaseBlind(fileName, QLatin1String(".hta")))
{
}

EncodingSniffer::EncodingSniffer(const EncodingSniffer &other) = default;

EncodingSniffer::~EncodingSniffer() = default;

void EncodingSniffer::feed(QByteArrayView bytes)
{
    if (!m_settled) {
        const qsizetype take = std::min(kHeadBytes - m_head.size(), bytes.size());
        m_head.append(bytes.first(take));
        bytes = bytes.sliced(take);
        if (m_head.size() < kHeadBytes)
            return;
        settle();
    }
    if (bytes.isEmpty())
        return;
    if (m_marked)
        m_measure->feed(bytes);
    else
        feedUnmarked(bytes);
}

void EncodingSniffer::feedUnmarked(QByteArrayView bytes)
{
    TextMeasure &measure = m_utf8 ? *m_utf8 : *m_measure;
    // The letter statistics read first, so that the measure knows from where
    // the code page's three-byte characters are its to count.
    if (!m_vote.done()) {
        m_vote.feed(bytes);
        if (m_vote.done()) {
            const qsizetype before = qsizetype(m_vote.bytesRead() - m_fed);
            measure.feed(bytes.first(before));
            const Encoding codePage = m_vote.likeliest();
            measure.countWideFrom(codePage, m_vote.wideBytes(codePage));
            m_fed += before;
            bytes = bytes.sliced(before);
        }
    }
    measure.feed(bytes);
    m_fed += bytes.size();
    // Past the most ill-formed runs no later byte can make the file UTF-8.
    if (m_utf8 && m_utf8->invalidRuns() > kMostInvalidUtf8Runs) {
        m_measure = m_utf8->continuedAsCodePage();
        m_utf8.reset();
    }
}

void EncodingSniffer::settle()
{
    // The head is all that a mark and a declaration are read from; from here
    // on the file is measured in the encodings it may still be in.
    m_settled = true;
    m_marked = EncodingByMark(m_head);
    if (!m_marked && m_html)
        m_marked = DeclaredEncoding(m_head);
    if (m_marked) {
        m_measure.emplace(*m_marked);
        m_measure->feed(m_head);
    } else {
        m_utf8.emplace(Encoding::Utf8);
        m_utf8->countAlso();
        feedUnmarked(m_head);
    }
    m_head = QByteArray();
}

const EncodingSniffer &EncodingSniffer::settled(std::optional<EncodingSniffer> &copy) const
{
    if (m_settled)
        return *this;
    // A file shorter than the head: all of it is at hand.
    copy.emplace(*this);
    copy->settle();
    return *copy;
}

bool EncodingSniffer::readsAsUtf8(TextMeasure utf8)
{
    utf8.finish(); // a character cut by the end of the file is ill-formed
    const qint64 runs = utf8.invalidRuns();
    const qint64 good = utf8.wellFormedHighBytes();
    if (runs == 0)
        return good > 0;
    return runs <= kMostInvalidUtf8Runs && good >= runs * kUtf8BytesPerInvalidRun;
}

Encoding EncodingSniffer::guess() const
{
    std::optional<EncodingSniffer> copy;
    const EncodingSniffer &s = settled(copy);
    if (s.m_marked)
        return *s.m_marked;
    if (s.m_utf8 && readsAsUtf8(*s.m_utf8))
        return Encoding::Utf8;
    return s.m_vote.likeliest();
}

qint64 EncodingSniffer::textSize() const
{
    std::optional<EncodingSniffer> copy;
    const EncodingSniffer &s = settled(copy);
    const Encoding encoding = s.guess();
    TextMeasure measure = s.m_measure ? *s.m_measure
        : encoding == Encoding::Utf8  ? *s.m_utf8
                                      : s.m_utf8->continuedAsCodePage();
    measure.finish();
    // Statistics that never stopped read every byte, and counted the code
    // page's three-byte characters, which the measure could not.
    const bool unmarkedCodePage = !s.m_marked && encoding != Encoding::Utf8;
    return measure.size() + (unmarkedCodePage && !s.m_vote.done() ? s.m_vote.wideBytes(encoding) : 0);
}
