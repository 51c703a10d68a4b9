/*
 * Matches a pattern over a SearchText, either literally through a LiteralMatcher or as a regular
 * expression through a RegexProgram, chosen once at construction. An empty pattern or one that
 * fails to compile leaves an error, and every search then returns nothing. Each search clamps its
 * range, clears the last run error and, for a literal, scans with scanRange while checking each
 * start's edges against TextBytes; a regular expression hands the range to
 * RegexProgram::forEachMatch. replacement() expands $n and $$ for a regular expression and
 * normalises line ends for both kinds.
 */
#include "text_search.h"

#include "document.h"
#include "literal_matcher.h"
#include "regex_runner.h"
#include "text_bytes.h"

#include <QChar>

#include <algorithm>
#include <optional>

using textsearch::LiteralMatcher;
using textsearch::RegexProgram;
using textsearch::TextBytes;

struct TextSearch::Impl {
    SearchOptions options;
    SearchError error;
    // Mutable so that const searches can record why their run stopped short; each search resets it
    // before running.
    mutable SearchError runError;

    std::optional<LiteralMatcher> literal;
    std::unique_ptr<RegexProgram> regex;

    bool accept(const TextBytes &bytes, qint64 start, qint64 end) const
    {
        return bytes.accepts(start, end, options.wholeWord);
    }
};

SearchText SearchText::of(QByteArrayView bytes)
{
    SearchText text;
    text.size = bytes.size();
    // Both lambdas keep the view itself, so the bytes must outlive the SearchText. The clamping
    // turns a range outside or reversed into an empty slice: with 10 bytes, from 12 and to 5
    // become 10 and 10.
    text.pieces = [bytes](qint64 from, qint64 to) {
        from = std::clamp<qint64>(from, 0, bytes.size());
        to = std::clamp<qint64>(to, from, bytes.size());
        return TextPieces(bytes.sliced(from, to - from));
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
    // Values past U+10FFFF, kNoCharacter among them, are never word characters.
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
        m_impl->error.kind = SearchError::Kind::NoPattern;
        return;
    }
    const QByteArray utf8 = pattern.toUtf8();
    if (options.regex)
        m_impl->regex = RegexProgram::compile(utf8, options, m_impl->error);
    else
        m_impl->literal.emplace(NormaliseLineEnds(utf8), options);
}

TextSearch::~TextSearch() = default;
TextSearch::TextSearch(TextSearch &&other) noexcept = default;
TextSearch &TextSearch::operator=(TextSearch &&other) noexcept = default;

bool TextSearch::isValid() const
{
    // False after a move too, when m_impl is null.
    return m_impl && !m_impl->error;
}

SearchError TextSearch::error() const
{
    return m_impl ? m_impl->error : SearchError();
}

SearchError TextSearch::lastRunError() const
{
    return m_impl ? m_impl->runError : SearchError();
}

namespace {

// The range the text allows; false when it is empty the wrong way round.
bool clampRange(const SearchText &text, qint64 &from, qint64 &to)
{
    from = std::max<qint64>(0, from);
    to = std::min(text.size, to);
    // With 100 bytes, from 120 and to 200 become 120 and 100, which is refused.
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
    m_impl->runError = SearchError();
    if (!clampRange(text, from, to))
        return std::nullopt;
    std::optional<SearchMatch> found;
    if (m_impl->literal) {
        const LiteralMatcher &matcher = *m_impl->literal;
        const TextBytes bytes(text);
        // A start that fails the edge checks returns true so the scan goes on; the first accepted
        // one is kept and false is returned.
        scanRange(matcher, text, from, to, [&](qint64 start) {
            if (!m_impl->accept(bytes, start, start + matcher.length()))
                return true;
            found = literalMatch(start, start + matcher.length());
            return false;
        });
        return found;
    }
    // Returning false on the first match keeps only the leftmost one.
    m_impl->runError = m_impl->regex->forEachMatch(text, from, to, false, [&](const SearchMatch &match) {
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
    m_impl->runError = SearchError();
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
        // The last start whose match still fits before `to`: with to 100 and m 5, starts up to 95,
        // so blockEnd is 96.
        qint64 blockEnd = to - m + 1; // starts in [blockStart, blockEnd)
        qint64 size = 64 * 1024;
        while (blockEnd > from) {
            // Pieces are asked for from the start of a character.
            qint64 blockStart = std::max(from, blockEnd - size);
            for (int back = 0; back < 3 && blockStart > from && !bytes.isEdge(blockStart); ++back)
                --blockStart;
            qint64 last = -1;
            // The scan runs m - 1 bytes past blockEnd so that a match starting just before it is
            // seen whole; each block keeps its last accepted start, and blocks are taken from the
            // end, so the first block with one holds the last match.
            scanRange(matcher, text, blockStart, std::min(to, blockEnd + m - 1), [&](qint64 start) {
                if (m_impl->accept(bytes, start, start + m))
                    last = start;
                return true;
            });
            if (last >= 0)
                return literalMatch(last, last + m);
            // The next block ends where this one began, so no start is tried twice, and each block
            // is twice as long as the one before (64 KiB, then 128 KiB).
            blockEnd = blockStart;
            size *= 2;
        }
        return std::nullopt;
    }
    // Which matches a regular expression makes depends on where the search
    // starts ("\d+" finds "250", never its "0"), so they are taken in order
    // from the start of the range, over the text up to its end.
    std::optional<SearchMatch> last;
    m_impl->runError = m_impl->regex->forEachMatch(text, from, to, false, [&](const SearchMatch &match) {
        // Matches come in order without overlap, so once one ends after `before` every later one
        // does too and the walk stops.
        if (match.end > before)
            return false;
        // An empty match exactly at `before` is skipped on request; the walk still continues past
        // it.
        if (!(skipEmptyAtBefore && match.start == before && match.end == before))
            last = match;
        return true;
    });
    // A run that stopped short gives no result rather than a last match that may not be the true
    // last one.
    if (m_impl->runError)
        return std::nullopt;
    return last;
}

qint64 TextSearch::contextBefore() const
{
    // A lookbehind's characters, the character before the first one (a word
    // edge, a line's start), and a few bytes more to find where it starts.
    const qint64 lookbehind = m_impl && m_impl->regex ? m_impl->regex->maxLookbehind() : 0;
    // With a lookbehind of 2 characters this is (2 + 1) * 4 + 8 = 20 bytes; a literal search gets
    // 12.
    return (lookbehind + 1) * 4 + 8;
}

qint64 TextSearch::forEachMatch(const SearchText &text, qint64 from, qint64 to,
                                const std::function<bool(const SearchMatch &)> &visit, bool afterEmptyMatch) const
{
    if (!isValid())
        return 0;
    m_impl->runError = SearchError();
    if (!clampRange(text, from, to))
        return 0;
    qint64 count = 0;
    if (m_impl->literal) {
        const LiteralMatcher &matcher = *m_impl->literal;
        const qint64 m = matcher.length();
        const TextBytes bytes(text);
        qint64 next = from; // no overlap with the match before
        scanRange(matcher, text, from, to, [&](qint64 start) {
            // `next` keeps literal matches from overlapping: for "aa" in "aaaa", starts 0, 1 and 2
            // come in, 0 is taken, 1 is skipped, and 2 is taken.
            if (start < next || !m_impl->accept(bytes, start, start + m))
                return true;
            ++count;
            next = start + m;
            return visit(literalMatch(start, start + m));
        });
        return count;
    }
    m_impl->runError = m_impl->regex->forEachMatch(text, from, to, afterEmptyMatch, [&](const SearchMatch &match) {
        ++count;
        return visit(match);
    });
    return count;
}

QByteArray TextSearch::replacement(const SearchMatch &match, const SearchText &text,
                                   const QByteArray &replaceWith) const
{
    // Without a regular expression the replacement is taken literally, with only its line ends
    // normalised.
    if (!m_impl || !m_impl->options.regex)
        return NormaliseLineEnds(replaceWith);
    auto groupText = [&](int g) {
        QByteArray out;
        const auto [start, end] = match.groups[size_t(g)];
        // An unset group, an inverted range or one past the text gives empty text.
        if (start < 0 || end < start || end > text.size || !text.pieces)
            return out;
        const TextPieces pieces = text.pieces(start, end);
        pieces.appendTo(out, 0, pieces.size());
        return out;
    };
    QByteArray out;
    for (qsizetype i = 0; i < replaceWith.size(); ++i) {
        const char c = replaceWith[i];
        // "$$" gives "$", and "$" with one digit gives that group's text, so "$1-$$" with group 1
        // "ab" gives "ab-$", and "$12" is group 1 then "2"; any other "$", a final one included,
        // is copied.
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
    // The group text taken from the document is normalised too, along with the rest of the output.
    return NormaliseLineEnds(out);
}
