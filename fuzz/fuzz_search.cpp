// Find and Replace's literal search (and a regular expression of the same
// letters) against a naive search over characters. The input picks the
// options, a pattern and a text of Cyrillic and Latin letters, Е/Ё, digits,
// "_", signs and line breaks, where the text is split in two and the range
// searched; every match found, first, last and all of them, must be the
// naive search's. On the same text, a regular expression picked from a list
// (lengths that vary, empty matches, lookarounds) against one plain pass of
// PCRE2 over a copy of the whole text: downward the same matches, upward the
// same in reverse order, and from a caret the last one before it. Then the
// input's own bytes, UTF-8 or not, are searched: no crash, no hang, and every
// match in the range, on character edges and in order; upward, the matches
// of downward in reverse order. Last, replace all in blocks of a few bytes:
// over the text of tokens it gives what one pass of PCRE2 over the whole
// text gives, over the input's own bytes what it gives in one block.

#include "find_commands.h"
#include "fuzz_check.h"
#include "fuzz_text_box.h"
#include "pcre2_one_pass.h"
#include "text_search.h"
#include "token_search_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace {

const QStringList &tokens()
{
    static const QStringList all = {
        QStringLiteral("а"), QStringLiteral("А"), QStringLiteral("е"), QStringLiteral("Е"),
        QStringLiteral("ё"), QStringLiteral("Ё"), QStringLiteral("р"), QStringLiteral("Р"),
        QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("_"), QStringLiteral("1"),
        QStringLiteral(" "), QStringLiteral("."), QStringLiteral("\r\n"), QStringLiteral("€"),
    };
    return all;
}

// The text in two pieces around `split`.
SearchText splitText(const QByteArray &bytes, qsizetype split)
{
    SearchText text;
    text.size = bytes.size();
    text.pieces = [&bytes, split](qint64 from, qint64 to) {
        const QByteArrayView all(bytes);
        return TextPieces(all.first(split), all.sliced(split)).slice(from, to);
    };
    text.contiguous = [&bytes](qint64 from, qint64 to) { return QByteArrayView(bytes).sliced(from, to - from); };
    return text;
}

QByteArray describe(const QList<SearchMatch> &matches)
{
    QByteArray out;
    for (const SearchMatch &match : matches)
        out += QByteArray::number(match.start) + '-' + QByteArray::number(match.end) + ' ';
    return out;
}

using Found = TokenSearchModel::Matches;

Found search(const TextSearch &search, const SearchText &text, qint64 from, qint64 to)
{
    Found found;
    search.forEachMatch(text, 0, text.size, [&](const SearchMatch &match) {
        found.all << match;
        return true;
    });
    if (const auto match = search.findForward(text, from, to))
        found.first << *match;
    if (const auto match = search.findBackward(text, from, to))
        found.last << *match;
    return found;
}

// Upward from the end of the text, match by match as "Найти далее" steps
// (an empty match at the caret passed over), in the order of the text.
QList<SearchMatch> upwardSteps(const TextSearch &search, const SearchText &text, qsizetype most)
{
    QList<SearchMatch> found;
    std::optional<SearchMatch> match = search.findBackward(text, 0, text.size, text.size);
    while (match && found.size() <= most) {
        found.prepend(*match);
        match = search.findBackward(text, 0, text.size, match->start, match->start == match->end);
    }
    return found;
}

void checkSame(const Found &actual, const Found &expected)
{
    FUZZ_CHECK_EQ(describe(actual.all), describe(expected.all));
    FUZZ_CHECK_EQ(describe(actual.first), describe(expected.first));
    FUZZ_CHECK_EQ(describe(actual.last), describe(expected.last));
}

// Whether a match may start or end at `at`: not between a CR and its LF,
// not inside a well-formed character (as Qt's decoder reads one); a stray
// continuation byte, which no character takes in, is an edge.
bool isEdge(const QByteArray &bytes, qint64 at)
{
    if (at <= 0 || at >= bytes.size())
        return true;
    if (bytes[at] == '\n' && bytes[at - 1] == '\r')
        return false;
    auto continuation = [&](qint64 i) { return (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80; };
    if (!continuation(at))
        return true;
    for (qint64 back = 1; back <= 3 && back <= at; ++back) {
        if (continuation(at - back))
            continue;
        const unsigned char lead = static_cast<unsigned char>(bytes[at - back]);
        const qint64 length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (length <= back || at - back + length > bytes.size())
            return true;
        const QString decoded = QString::fromUtf8(bytes.mid(at - back, length));
        return decoded.contains(QChar(0xFFFD)) || decoded.toUcs4().size() != 1;
    }
    return true;
}

// Patterns that match empty text or look behind, for replace all.
const char *const kReplacePatterns[] = {
    "^", "$", "\\b", "a*", "a|(?=b)", "a|(?<=a)b", "(?<=а\\w)\\w", "\\s+$", "(?<=\\w)", ".*", "е?", "\\w+|(?=\\s)",
};

// A text in memory that replace all edits.
class ReplacedBox : public fuzz::LoadedBox {
public:
    void replaceRange(qint64 start, qint64 end, QByteArrayView utf8) override
    {
        FUZZ_CHECK(start >= 0 && start <= end && end <= loaded.size());
        loaded.replace(start, end - start, utf8.toByteArray());
    }
};

QByteArray replacedInBlocks(const TextSearch &search, const QByteArray &bytes, const QByteArray &with,
                            qsizetype blockBytes, qint64 &count)
{
    ReplacedBox box;
    box.loaded = bytes;
    qint64 end = bytes.size();
    count = ReplaceAllBetween(box, search, with, !with.contains('$'), 0, end, blockBytes);
    FUZZ_CHECK(end == box.loaded.size());
    return box.loaded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    SearchOptions options;
    options.matchCase = data[0] & 1;
    options.wholeWord = data[0] & 2;
    options.yoAsYe = data[0] & 4;
    const qsizetype patternLength = 1 + data[1] % 4;
    const QByteArrayView rest(data + 4, qsizetype(size - 4));

    QStringList pattern, text;
    for (qsizetype i = 0; i < rest.size(); ++i)
        (i < patternLength ? pattern : text) << tokens()[static_cast<unsigned char>(rest[i]) % tokens().size()];
    if (pattern.size() < patternLength)
        return 0;

    const TokenSearchModel model(text, pattern, options);
    const QByteArray &bytes = model.bytes();
    const qsizetype n = text.size();
    const qsizetype fromToken = n ? data[2] % (n + 1) : 0;
    const qsizetype toToken = fromToken + (n - fromToken ? data[3] % (n - fromToken + 1) : 0);
    const Found expected = model.matches(fromToken, toToken);

    // The gap anywhere, inside a character too when the byte says so: the
    // pieces start at characters in the editor, but the search must not care.
    const qsizetype split = bytes.isEmpty() ? 0 : (data[2] * 256 + data[3]) % (bytes.size() + 1);
    const SearchText searched = splitText(bytes, split);
    const qint64 from = model.offset(fromToken);
    const qint64 to = model.offset(toToken);
    const TextSearch literal(pattern.join(QString()), options);
    checkSame(search(literal, searched, from, to), expected);

    SearchOptions regexOptions = options;
    regexOptions.regex = true;
    const TextSearch regex(model.regexPattern(), regexOptions);
    // Upward, a regular expression takes its matches in order from the range's start.
    Found regexExpected = expected;
    regexExpected.last = expected.lastInOrder;
    checkSame(search(regex, searched, from, to), regexExpected);

    // A regular expression from the list against one pass of PCRE2 over the
    // whole text: downward, upward, and from a caret (the range's start) the
    // last match that ends at or before it.
    {
        const RegexOraclePattern &oraclePattern = RegexOraclePatterns()[(data[1] / 4) % RegexOraclePatterns().size()];
        SearchOptions oracleOptions;
        oracleOptions.regex = true;
        oracleOptions.matchCase = options.matchCase;
        const TextSearch oracleSearch(oraclePattern.typed, oracleOptions);
        FUZZ_CHECK(oracleSearch.isValid());
        const QList<SearchMatch> oracle = RegexOracleMatches(oraclePattern.oracle, options.matchCase, bytes);
        Found all;
        oracleSearch.forEachMatch(searched, 0, bytes.size(), [&](const SearchMatch &match) {
            all.all << match;
            return true;
        });
        FUZZ_CHECK_EQ(describe(all.all), describe(oracle));
        FUZZ_CHECK_EQ(describe(upwardSteps(oracleSearch, searched, oracle.size())), describe(oracle));
        for (const bool skipEmpty : {false, true}) {
            QList<SearchMatch> last;
            for (const SearchMatch &match : oracle)
                if (match.end <= from && !(skipEmpty && match.start == from && match.end == from))
                    last = {match};
            QList<SearchMatch> found;
            if (const auto match = oracleSearch.findBackward(searched, 0, bytes.size(), from, skipEmpty))
                found << *match;
            FUZZ_CHECK_EQ(describe(found), describe(last));
        }
    }

    // The input's own bytes as the text: whatever they hold, every match lies
    // in the text, on the edges of characters, in order and apart.
    const QByteArray raw = rest.toByteArray();
    const SearchText rawText = splitText(raw, raw.size() / 2);
    for (const TextSearch *each : {&literal, &regex}) {
        const Found found = search(*each, rawText, 0, raw.size());
        qint64 previousEnd = 0;
        for (const SearchMatch &one : found.all) {
            FUZZ_CHECK(one.start >= previousEnd && one.end >= one.start && one.end <= raw.size());
            FUZZ_CHECK(isEdge(raw, one.start) && isEdge(raw, one.end));
            previousEnd = one.end;
        }
        FUZZ_CHECK(found.first.isEmpty() == found.all.isEmpty());
        FUZZ_CHECK(found.last.isEmpty() == found.all.isEmpty());
    }
    // Upward over those bytes, the regular expression's matches of downward
    // in reverse order.
    QList<SearchMatch> rawAll;
    regex.forEachMatch(rawText, 0, raw.size(), [&](const SearchMatch &match) {
        rawAll << match;
        return true;
    });
    FUZZ_CHECK_EQ(describe(upwardSteps(regex, rawText, rawAll.size())), describe(rawAll));

    SearchOptions replaceOptions;
    replaceOptions.regex = true;
    replaceOptions.matchCase = options.matchCase;
    const qsizetype choice = data[1] >> 2;
    const qsizetype patterns = qsizetype(std::size(kReplacePatterns));
    const QString replacePattern =
        choice < patterns ? QString::fromUtf8(kReplacePatterns[choice]) : model.regexPattern();
    const QByteArray with = data[0] & 8 ? QByteArray("<$0>") : QByteArray();
    const qsizetype blockBytes = 1 + data[3] % 32;
    const TextSearch replacing(replacePattern, replaceOptions);
    const Pcre2Replaced onePass = ReplacedByPcre2(bytes, replacePattern, options.matchCase, with);
    FUZZ_CHECK(onePass.valid && replacing.isValid());
    qint64 count = 0;
    FUZZ_CHECK_EQ(replacedInBlocks(replacing, bytes, with, blockBytes, count), onePass.text);
    FUZZ_CHECK(count == onePass.count);
    qint64 rawCount = 0;
    qint64 oneBlockCount = 0;
    FUZZ_CHECK_EQ(replacedInBlocks(replacing, raw, with, blockBytes, rawCount),
                  replacedInBlocks(replacing, raw, with, kReplaceBlock, oneBlockCount));
    FUZZ_CHECK(rawCount == oneBlockCount);
    return 0;
}
