/*
 * Reads HTML markup forward over text held in at most two in-place pieces, without copying it.
 * HtmlText maps absolute byte positions onto the pieces and offers byte search and ASCII caseless
 * matching. HtmlScanner keeps a position and uses them to cut one token per next() call. After a
 * script or style start tag it remembers that tag and returns the element's contents as the
 * following token before it goes back to ordinary scanning. StyleSheetRanges drives a scanner from
 * the text's beginning, and NextHtmlAttribute reads attributes from one contiguous view of a tag.
 */
#include "html_scan.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Only A to Z change; every other byte, those above 127 included, passes as is, so caseless
// matching holds for ASCII needles only.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

qint64 HtmlText::find(char byte, qint64 from, qint64 to) const
{
    // Positions are absolute, counted like m_begin. Example: with pieces of 10 and 20 bytes and
    // m_begin 100, find('>', 105) searches 105 to 110 in the first piece, then 110 to 130 in the
    // second.
    from = std::max(from, m_begin);
    to = std::min(to, m_end);
    qint64 pieceStart = m_begin;
    for (const QByteArrayView piece : m_pieces) {
        const qint64 pieceEnd = std::min(pieceStart + piece.size(), to);
        if (from < pieceEnd) {
            const qint64 offset = from - pieceStart;
            const void *found =
                std::memchr(piece.data() + offset, static_cast<unsigned char>(byte), size_t(pieceEnd - from));
            if (found)
                return pieceStart + (static_cast<const char *>(found) - piece.data());
            // The next piece starts exactly here, so its offset becomes 0.
            from = pieceEnd;
            if (from >= to)
                break;
        }
        pieceStart += piece.size();
    }
    // A miss yields m_end even when `to` is smaller; since m_end is never below the clamped `to`,
    // any result at or past `to` means none.
    return m_end;
}

qint64 HtmlText::findCaseless(QByteArrayView lowerNeedle, qint64 from) const
{
    // The needles all begin with a byte that is not a letter.
    Q_ASSERT(!lowerNeedle.isEmpty() && !isAsciiLetter(lowerNeedle[0]));
    // The first byte is not a letter, so it has one case and memchr on it finds every candidate;
    // each is then compared in full.
    for (qint64 at = find(lowerNeedle[0], from); at < m_end; at = find(lowerNeedle[0], at + 1))
        if (equalsCaseless(at, at + lowerNeedle.size(), lowerNeedle))
            return at;
    return m_end;
}

bool HtmlText::equalsCaseless(qint64 start, qint64 end, QByteArrayView lowerWord) const
{
    if (end - start != lowerWord.size() || end > m_end)
        return false;
    for (qsizetype i = 0; i < lowerWord.size(); ++i)
        if (lower(at(start + i)) != lowerWord[i])
            return false;
    return true;
}

HtmlScanner::HtmlScanner(const HtmlText &text) : m_text(text), m_position(text.begin()) {}

bool HtmlScanner::isRawTextElement(const HtmlText &text, const HtmlToken &token)
{
    return token.kind == HtmlToken::Kind::StartTag
        && (text.equalsCaseless(token.nameStart, token.nameEnd, "script")
            || text.equalsCaseless(token.nameStart, token.nameEnd, "style"));
}

bool HtmlScanner::isVoidElement(const HtmlText &text, const HtmlToken &token)
{
    static constexpr std::array<const char *, 15> names = {
        "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr",
        "frame",
    };
    return std::any_of(names.begin(), names.end(), [&](const char *name) {
        return text.equalsCaseless(token.nameStart, token.nameEnd, name);
    });
}

qint64 HtmlScanner::tagEnd(qint64 from) const
{
    // A quote opens a value only right after '=' (spaces between allowed);
    // anywhere else it is part of a name, as browsers read it. Most tags
    // have no quote before their '>', or only values' quotes.
    const qint64 end = m_text.end();
    // The '>' found last is kept while it still lies ahead of `at`, so a tag with several quotes
    // is not searched for '>' each time.
    qint64 close = -1;
    for (qint64 at = from;;) {
        if (close < at)
            close = m_text.find('>', at);
        if (close >= end)
            return -1;
        const qint64 quote = std::min(m_text.find('"', at, close), m_text.find('\'', at, close));
        if (quote >= close)
            return close + 1;
        qint64 before = quote - 1;
        while (before >= from && isSpace(m_text.at(before)))
            --before;
        // A quote not after '=' belongs to a name, as in <a b"c>; scanning goes on after it with
        // the same candidate '>'.
        if (before < from || m_text.at(before) != '=') {
            at = quote + 1;
            continue;
        }
        // The closing quote is sought past any '>'. Example: in <a href="x>y"> the first '>' lies
        // inside the value, so scanning resumes after the second '"' and the last '>' ends the
        // tag.
        const qint64 shut = m_text.find(m_text.at(quote), quote + 1);
        if (shut >= end)
            return -1;
        at = shut + 1;
    }
}

bool HtmlScanner::next(HtmlToken &token)
{
    const qint64 end = m_text.end();
    if (m_rawPending) {
        m_rawPending = false;
        // Up to the element's own end tag: "</script" then a byte that ends a name.
        const bool script = m_text.equalsCaseless(m_rawOwner.nameStart, m_rawOwner.nameEnd, "script");
        const QByteArrayView closer = script ? QByteArrayView("</script") : QByteArrayView("</style");
        // The byte after the closer must end a name, so "</scripts" does not close a script; with
        // no closer, the raw text runs to the end and is open.
        qint64 close = m_text.findCaseless(closer, m_rawOwner.end);
        while (close < end) {
            const qint64 after = close + closer.size();
            if (after >= end || isSpace(m_text.at(after)) || m_text.at(after) == '/' || m_text.at(after) == '>')
                break;
            close = m_text.findCaseless(closer, close + 1);
        }
        token = HtmlToken{};
        token.kind = HtmlToken::Kind::RawText;
        token.start = m_rawOwner.end;
        token.end = close;
        token.nameStart = m_rawOwner.nameStart;
        token.nameEnd = m_rawOwner.nameEnd;
        token.open = close >= end;
        // The end tag at close is then read by the ordinary path as an EndTag.
        m_position = close;
        return true;
    }
    for (;;) {
        const qint64 lt = m_text.find('<', m_position);
        if (lt >= end) {
            m_position = end;
            return false;
        }
        token = HtmlToken{};
        token.start = lt;
        // Past the end at() gives 0, which falls to the text case, so a final '<' is text.
        const char c = m_text.at(lt + 1);
        qint64 close = end;
        qint64 closeLength = 0;
        if (c == '!' || c == '?') {
            token.kind = HtmlToken::Kind::Declaration;
            if (c == '!' && m_text.at(lt + 2) == '-' && m_text.at(lt + 3) == '-') {
                // "<!-->" and "<!--->" close at once, as in browsers.
                token.kind = HtmlToken::Kind::Comment;
                // Searching from lt+2 lets the dashes of "<!--" serve as those of "-->", so
                // "<!-->" ends at its own '>'.
                close = m_text.findCaseless("-->", lt + 2);
                closeLength = 3;
            } else if (c == '!' && m_text.equalsCaseless(lt, lt + 9, "<![cdata[")) {
                close = m_text.findCaseless("]]>", lt + 9);
                closeLength = 3;
            } else {
                close = m_text.find('>', lt + 2);
                closeLength = 1;
            }
            token.open = close >= end;
            token.end = token.open ? end : close + closeLength;
            token.nameStart = token.nameEnd = lt + 1;
        } else if ((c == '/' && isAsciiLetter(m_text.at(lt + 2))) || isAsciiLetter(c)) {
            token.kind = c == '/' ? HtmlToken::Kind::EndTag : HtmlToken::Kind::StartTag;
            token.nameStart = c == '/' ? lt + 2 : lt + 1;
            qint64 at = token.nameStart;
            while (at < end && !isSpace(m_text.at(at)) && m_text.at(at) != '/' && m_text.at(at) != '>')
                ++at;
            token.nameEnd = at;
            token.end = tagEnd(at);
            token.open = token.end < 0;
            if (token.open)
                token.end = end;
            // Example: for <br/> the name ends at 3, where '/' stops it, end is 5, and the byte at
            // end-2 is '/', so it is self-closing.
            token.selfClosing = token.kind == HtmlToken::Kind::StartTag && !token.open
                && token.end - 2 >= token.nameEnd && m_text.at(token.end - 2) == '/';
            if (!token.open && !token.selfClosing && isRawTextElement(m_text, token)) {
                m_rawPending = true;
                m_rawOwner = token;
            }
        } else {
            // A '<' that opens nothing is text.
            m_position = lt + 1;
            continue;
        }
        // An open token ends at end(), so the next call finds no '<' and returns false.
        m_position = token.end;
        return true;
    }
}

QList<std::pair<qint64, qint64>> StyleSheetRanges(const HtmlText &text, qint64 visibleFrom, qint64 visibleTo)
{
    QList<std::pair<qint64, qint64>> ranges;
    HtmlScanner scanner(text);
    HtmlToken token;
    // Tokens start in increasing order, so once one starts at or past visibleTo no later one can
    // overlap.
    while (scanner.next(token) && token.start < visibleTo) {
        if (token.kind != HtmlToken::Kind::RawText || token.end <= visibleFrom || token.end <= token.start)
            continue;
        if (!text.equalsCaseless(token.nameStart, token.nameEnd, "style"))
            continue;
        // Example: style contents from 50 to 200 and the range 100 to 150 give (100, 150).
        ranges.append({std::max(token.start, visibleFrom), std::min(token.end, visibleTo)});
    }
    return ranges;
}

std::optional<HtmlAttribute> NextHtmlAttribute(QByteArrayView text, qsizetype &at)
{
    HtmlAttribute attribute;
    attribute.start = at;
    while (at < text.size() && (isSpace(text[at]) || text[at] == '/'))
        ++at;
    if (at >= text.size() || text[at] == '>')
        return std::nullopt;
    const qsizetype nameStart = at;
    while (at < text.size() && text[at] != '=' && text[at] != '>' && text[at] != '/' && !isSpace(text[at]))
        ++at;
    // Spaces, '/' and '>' were handled above, so only '=' can stop the name at once; it is
    // consumed so that the caller moves on.
    if (at == nameStart) {
        // A lone '=' or the like: passed over.
        attribute.end = ++at;
        return attribute;
    }
    attribute.name = text.sliced(nameStart, at - nameStart);
    attribute.end = at;
    while (at < text.size() && isSpace(text[at]))
        ++at;
    if (at >= text.size() || text[at] != '=') {
        // A name without a value: `at` goes back to just after the name, and the spaces skipped
        // are read again as the next attribute's leading spaces.
        at = attribute.end;
        return attribute;
    }
    ++at;
    while (at < text.size() && isSpace(text[at]))
        ++at;
    if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
        const char quote = text[at++];
        const qsizetype close = text.indexOf(quote, at);
        // An unclosed quote makes the value run to the end of the bytes.
        const qsizetype valueEnd = close < 0 ? text.size() : close;
        attribute.value = text.sliced(at, valueEnd - at);
        at = close < 0 ? valueEnd : valueEnd + 1;
    } else {
        const qsizetype valueStart = at;
        while (at < text.size() && !isSpace(text[at]) && text[at] != '>')
            ++at;
        attribute.value = text.sliced(valueStart, at - valueStart);
    }
    attribute.end = at;
    return attribute;
}
