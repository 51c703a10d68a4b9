#include "tag_match.h"

#include "html_scan.h"

#include <algorithm>

namespace {

// Names longer than this are not looked for around the caret.
constexpr int kLongestName = 256;

bool endsName(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '/' || c == '>' || c == '<';
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameName(const HtmlText &text, const HtmlToken &token, const HtmlToken &other)
{
    if (token.nameEnd - token.nameStart != other.nameEnd - other.nameStart)
        return false;
    for (qint64 i = 0; i < token.nameEnd - token.nameStart; ++i)
        if (lower(text.at(token.nameStart + i)) != lower(text.at(other.nameStart + i)))
            return false;
    return true;
}

TagSpan spanOf(const HtmlToken &token)
{
    return {token.start, token.end, token.nameStart, token.nameEnd, token.kind == HtmlToken::Kind::EndTag};
}

bool isTag(const HtmlToken &token)
{
    return token.kind == HtmlToken::Kind::StartTag || token.kind == HtmlToken::Kind::EndTag;
}

// A start tag that opens an element with an end tag to come.
bool opens(const HtmlText &text, const HtmlToken &token)
{
    return token.kind == HtmlToken::Kind::StartTag && !token.selfClosing && !token.open
        && !HtmlScanner::isVoidElement(text, token);
}

} // namespace

std::pair<qint64, qint64> TagSearchWindow(qint64 caret, qint64 textLength, qint64 reach)
{
    caret = std::clamp<qint64>(caret, 0, textLength);
    return {std::max<qint64>(0, caret - reach), std::min(textLength, caret + reach)};
}

TagMatch MatchTag(const TextPieces &pieces, qint64 from, qint64 textLength, qint64 caret)
{
    const HtmlText text(pieces, from);
    if (caret < text.begin() || caret > text.end())
        return {};
    // A quick look around the caret first: a name's bytes back to "<" or "</".
    qint64 start = caret;
    for (int steps = 0; start > text.begin() && !endsName(text.at(start - 1)); ++steps, --start)
        if (steps == kLongestName)
            return {};
    const bool closing = text.at(start - 1) == '/';
    const qint64 tagStart = closing ? start - 2 : start - 1;
    if (tagStart < text.begin() || text.at(tagStart) != '<' || !isAsciiLetter(text.at(start)))
        return {};

    // The name as the scanner will read it, to look for.
    HtmlToken name;
    name.nameStart = start;
    name.nameEnd = start;
    while (name.nameEnd < text.end() && (!endsName(text.at(name.nameEnd)) || text.at(name.nameEnd) == '<'))
        ++name.nameEnd;

    // Then the markup from the start of the stretch, which tells whether that
    // is a tag at all, and keeps the elements of that name still open.
    HtmlScanner scanner(text);
    HtmlToken token;
    HtmlToken found;
    bool reached = false;
    QList<HtmlToken> opened;
    while (scanner.next(token)) {
        if (token.start == tagStart && isTag(token)) {
            found = token;
            reached = true;
            break;
        }
        // Inside a comment, a script, another tag's attribute value, or past it.
        if (token.end > tagStart)
            return {};
        if (!isTag(token) || !sameName(text, token, name))
            continue;
        if (opens(text, token))
            opened.append(token);
        else if (token.kind == HtmlToken::Kind::EndTag && !opened.isEmpty())
            opened.removeLast();
    }
    if (!reached || found.open)
        return {};

    TagMatch match;
    match.tag = spanOf(found);
    if (found.kind == HtmlToken::Kind::EndTag) {
        if (!opened.isEmpty()) {
            match.pairing = TagPairing::Paired;
            match.partner = spanOf(opened.last());
        } else {
            match.pairing = text.begin() == 0 ? TagPairing::Unpaired : TagPairing::None;
        }
        return match;
    }
    if (found.selfClosing || HtmlScanner::isVoidElement(text, found)) {
        match.pairing = TagPairing::Single;
        return match;
    }
    int depth = 1;
    while (scanner.next(token)) {
        if (!isTag(token) || token.open || !sameName(text, token, found))
            continue;
        if (opens(text, token)) {
            ++depth;
        } else if (token.kind == HtmlToken::Kind::EndTag && --depth == 0) {
            match.pairing = TagPairing::Paired;
            match.partner = spanOf(token);
            return match;
        }
    }
    match.pairing = text.end() >= textLength ? TagPairing::Unpaired : TagPairing::None;
    return match;
}
