// Find and Replace's literal search (and a regular expression of the same
// letters) against a naive search over characters. The input picks the
// options, a pattern and a text of Cyrillic and Latin letters, Е/Ё, digits,
// "_", signs and line breaks, where the text is split in two and the range
// searched; every match found, first, last and all of them, must be the
// naive search's. Then the input's own bytes, UTF-8 or not, are searched: no
// crash, no hang, and every match in the range, on character edges and in
// order.

#include "fuzz_check.h"
#include "text_search.h"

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

QString canonical(const QString &token, const SearchOptions &options)
{
    QString folded = options.matchCase ? token : token.toCaseFolded();
    if (options.yoAsYe)
        folded.replace(QChar(0x0451), QChar(0x0435)).replace(QChar(0x0401), QChar(0x0415));
    return folded;
}

bool isWordToken(const QString &token)
{
    return token.size() == 1 && (token[0].isLetterOrNumber() || token[0] == u'_');
}

// The text in two pieces around `split`.
SearchText splitText(const QByteArray &bytes, qsizetype split)
{
    SearchText text;
    text.size = bytes.size();
    text.pieces = [&bytes, split](qint64 from, qint64 to) {
        QList<QByteArrayView> pieces;
        const QByteArrayView all(bytes);
        if (from < split && from < to)
            pieces << all.sliced(from, std::min<qint64>(to, split) - from);
        if (to > split && from < to)
            pieces << all.sliced(std::max<qint64>(from, split), to - std::max<qint64>(from, split));
        return pieces;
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

struct Found {
    QList<SearchMatch> all, first, last;
};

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

    QList<qint64> offsets{0}; // of each token, and of the end
    QByteArray bytes;
    for (const QString &token : text) {
        bytes += token.toUtf8();
        offsets << bytes.size();
    }
    const qsizetype n = text.size();
    const qsizetype m = pattern.size();
    auto matchesAt = [&](qsizetype i) {
        if (i + m > n)
            return false;
        for (qsizetype k = 0; k < m; ++k)
            if (canonical(text[i + k], options) != canonical(pattern[k], options))
                return false;
        return !options.wholeWord
               || ((i == 0 || !isWordToken(text[i - 1])) && (i + m == n || !isWordToken(text[i + m])));
    };
    auto match = [&](qsizetype i) {
        SearchMatch found;
        found.start = offsets[i];
        found.end = offsets[i + m];
        return found;
    };
    const qsizetype fromToken = n ? data[2] % (n + 1) : 0;
    const qsizetype toToken = fromToken + (n - fromToken ? data[3] % (n - fromToken + 1) : 0);
    Found expected;
    for (qsizetype i = 0; i + m <= n;) {
        if (matchesAt(i)) {
            expected.all << match(i);
            i += m;
        } else {
            ++i;
        }
    }
    for (qsizetype i = fromToken; i + m <= toToken; ++i) {
        if (matchesAt(i)) {
            if (expected.first.isEmpty())
                expected.first << match(i);
            expected.last = {match(i)};
        }
    }

    // The gap anywhere, inside a character too when the byte says so: the
    // pieces start at characters in the editor, but the search must not care.
    const qsizetype split = bytes.isEmpty() ? 0 : (data[2] * 256 + data[3]) % (bytes.size() + 1);
    const SearchText searched = splitText(bytes, split);
    const qint64 from = offsets[fromToken];
    const qint64 to = offsets[toToken];
    const TextSearch literal(pattern.join(QString()), options);
    checkSame(search(literal, searched, from, to), expected);

    QString escaped;
    for (const QString &token : pattern)
        escaped += token == QStringLiteral(".") || token == QStringLiteral(" ") ? QStringLiteral("\\") + token : token;
    SearchOptions regexOptions = options;
    regexOptions.regex = true;
    const TextSearch regex(escaped, regexOptions);
    checkSame(search(regex, searched, from, to), expected);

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
    return 0;
}
