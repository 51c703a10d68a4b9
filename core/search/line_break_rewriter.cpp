/*
 * Rewrites a search pattern in one pass so that a CR LF in the text counts as one character for
 * each item that could match its LF. The loop takes one item at a time: spans that verbatimEnd
 * reports, escapes, bracket classes, group openers and single bytes. Escapes and classes are sized
 * by escapeEnd and classEnd and judged by escapeMayTakeLineBreak or the flag that classEnd sets,
 * and item() either copies them or wraps them. A stack with one entry per open group tells whether
 * any enclosing group is a lookbehind, where nothing is wrapped. The result comes from
 * finish(origin).
 */
#include "line_break_rewriter.h"

#include "pattern_rewriter.h"
#include "utf8.h"

#include <QByteArrayList>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace textsearch {

namespace {

class LineBreakRewriter : private PatternRewriter {
public:
    using PatternRewriter::PatternRewriter;

    QByteArray rewrite(std::vector<qsizetype> &origin)
    {
        const qsizetype n = m_p.size();
        std::vector<bool> lookbehinds; // for each open group: whether it is a lookbehind
        qsizetype i = 0;
        while (i < n) {
            // Any open lookbehind counts, not just the innermost group, so an item inside a plain
            // group nested in a lookbehind is not wrapped either.
            const bool inLookbehind = std::find(lookbehinds.begin(), lookbehinds.end(), true) != lookbehinds.end();
            const char c = m_p[i];
            // Checked before the backslash case, so a backslash inside such a span is never read
            // as an escape.
            if (const qsizetype end = verbatimEnd(i); end >= 0) {
                copy(i, end);
                i = end;
            } else if (c == '\\') {
                const qsizetype end = escapeEnd(i);
                item(i, end, !inLookbehind && escapeMayTakeLineBreak(i, end));
                i = end;
            } else if (c == '[') {
                bool mayTake = false;
                const qsizetype end = classEnd(i, mayTake);
                item(i, end, !inLookbehind && mayTake);
                i = end;
            } else if (c == '(') {
                // Only these openers mark a lookbehind; a named group such as "(?<name>" matches
                // none of them and is pushed as an ordinary group.
                static const QByteArrayView kLookbehinds[] = {"(?<=", "(?<!", "(*plb:", "(*nlb:", "(*positive_lookbehind:",
                                                              "(*negative_lookbehind:"};
                bool lookbehind = false;
                for (const QByteArrayView start : kLookbehinds)
                    lookbehind = lookbehind || QByteArrayView(m_p).sliced(i).startsWith(start);
                // Every '(' pushes an entry, so each ')' pops the group it closes.
                lookbehinds.push_back(lookbehind);
                copy(i, i + 1);
                ++i;
            } else {
                // A ')' with no open group is copied and leaves the stack empty.
                if (c == ')' && !lookbehinds.empty())
                    lookbehinds.pop_back();
                copy(i, i + 1);
                ++i;
            }
        }
        return finish(origin);
    }

private:
    // The item [from, to) of the pattern, as it stands or taking a CR LF whole.
    void item(qsizetype from, qsizetype to, bool lineBreakAsOne)
    {
        if (!lineBreakAsOne) {
            copy(from, to);
            return;
        }
        // For "\s" this emits (?:\r\n(?<=\s)|(?!\r\n)\s). The first branch consumes CR LF and then
        // checks that the item matches the LF just consumed. The second branch takes one character
        // only where no CR LF starts. Each piece is put with `from`, so every emitted byte traces
        // back to the item's first byte.
        const QByteArrayView x = QByteArrayView(m_p).sliced(from, to - from);
        put("(?:\\r\\n(?<=", from);
        put(x, from);
        put(")|(?!\\r\\n)", from);
        put(x, from);
        put(")", from);
    }


    // Just past the escape that starts at `at` (a backslash).
    qsizetype escapeEnd(qsizetype at) const
    {
        const qsizetype n = m_p.size();
        // A lone trailing backslash ends at the pattern's end.
        if (at + 1 >= n)
            return n;
        const char e = m_p[at + 1];
        qsizetype end = at + 2;
        if (e == 'c') {
            // For "\cA" the escape is three bytes; the letter after \c is taken whole.
            end = std::min(n, at + 3);
        } else if (end < n && m_p[end] == '{' && std::strchr("xopPNgk", e)) {
            const qsizetype close = m_p.indexOf('}', end);
            // "\x{263A}" runs past its '}'; an unclosed brace runs to the pattern's end.
            end = close < 0 ? n : close + 1;
        } else if (e == 'x') {
            // Without braces, \x takes at most two hex digits: "\x41" ends at at + 4, and "\xZ"
            // ends at at + 2.
            while (end < n && end < at + 4 && std::isxdigit(static_cast<uchar>(m_p[end])))
                ++end;
        } else if (e == 'p' || e == 'P') {
            end = std::min(n, at + 3);
        } else if (static_cast<uchar>(e) >= 0x80) {
            // An escaped non-ASCII character spans its UTF-8 continuation bytes.
            while (end < n && utf8::isContinuation(m_p[end]))
                ++end;
        }
        return end;
    }

    // Whether the escape [at, end) stands for one character and may take a line break's LF.
    bool escapeMayTakeLineBreak(qsizetype at, qsizetype end) const
    {
        if (end - at < 2)
            return false;
        switch (m_p[at + 1]) {
        // These either match LF directly (\n, \s, \v), match it as part of a negated set (\D, \W,
        // \H, \P), or may name it by code (\x, \o, \c), so they are wrapped.
        case 'n': case 's': case 'v': case 'D': case 'W': case 'H': case 'P': case 'x': case 'o': case 'c':
            return true;
        case 'p': {
            // The properties that hold control characters or spaces.
            const QByteArray name = m_p.mid(at + 2, end - at - 2).toLower().replace("{", "").replace("}", "");
            return name.startsWith('^') || name == "c" || name == "cc" || name == "any" || name == "xps"
                || name == "xsp";
        }
        default:
            return false;
        }
    }

    // Just past the class that opens at `open`; mayTake tells whether it
    // may take a line break's LF: a negated class, or one with a member that
    // is no plain character from the space on (\s, \n, \W, [:space:], ...).
    qsizetype classEnd(qsizetype open, bool &mayTake) const
    {
        const qsizetype n = m_p.size();
        qsizetype at = open + 1;
        mayTake = false;
        // A negated class may always take LF, whatever its members.
        if (at < n && m_p[at] == '^') {
            mayTake = true;
            ++at;
        }
        const qsizetype first = at;
        // A ']' right after '[' or '[^' is a member, not the end.
        while (at < n && !(m_p[at] == ']' && at != first)) {
            const char c = m_p[at];
            if (c == '[' && at + 1 < n && (m_p[at + 1] == ':' || m_p[at + 1] == '.' || m_p[at + 1] == '=')) {
                const qsizetype close = m_p.indexOf(QByteArray() + m_p[at + 1] + ']', at + 2);
                const QByteArray name = m_p.mid(at + 2, (close < 0 ? n : close) - at - 2);
                static const QByteArrayList kNoLineBreak = {"alpha", "alnum", "digit", "lower", "upper", "word",
                                                            "punct", "xdigit", "graph", "print", "blank"};
                // Only the listed POSIX names are judged free of LF; [:space:] or [:cntrl:] set
                // the flag, and every [.x.] and [=x=] does too.
                if (m_p[at + 1] != ':' || !kNoLineBreak.contains(name))
                    mayTake = true;
                // Skips past the two-byte closer such as ":]".
                at = close < 0 ? n : close + 2;
            } else if (c == '\\' && at + 1 < n && m_p[at + 1] == 'Q') {
                const qsizetype end = quoteEnd(at + 2);
                for (qsizetype k = at + 2; k < end; ++k)
                    mayTake = mayTake || static_cast<uchar>(m_p[k]) < 0x20;
                at = end;
            } else if (c == '\\') {
                const qsizetype end = escapeEnd(at);
                const char e = at + 1 < n ? m_p[at + 1] : 0;
                // \d, \w, \S, \h, \V and escaped signs take no line break.
                if (isAsciiAlnum(e) && !std::strchr("dwShV", e))
                    mayTake = true;
                at = end;
            } else {
                // A raw control byte, such as a literal tab or LF, counts.
                mayTake = mayTake || static_cast<uchar>(c) < 0x20;
                ++at;
            }
        }
        // Just past the closing ']', or the pattern's end when it never closes.
        return std::min(n, at + 1);
    }
};

} // namespace

QByteArray LineBreakAsOnePattern(const QByteArray &pattern, std::vector<qsizetype> &origin)
{
    return LineBreakRewriter(pattern).rewrite(origin);
}

} // namespace textsearch
