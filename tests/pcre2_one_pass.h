#pragma once

// What a regular expression's search must come to, told the plainest way:
// one pass of PCRE2 over a copy of the whole text, a plain loop over
// pcre2_match as PCRE2's own demonstration program runs it. After an empty
// match it first tries for a non-empty one at the same place (anchored), else
// goes on one character (a CR LF as one) and searches again. The pattern is
// compiled as the search compiles what the user typed (Unicode letters and
// properties, lines ending in CR LF). The text must be UTF-8: it is checked
// once, by the first call, as a plain loop over a long text would take it.
// Shared by the search's test, the replace commands' test and the search's
// fuzz target, in two forms: the matches (RegexOracleMatches), and the text
// that "replace all" makes (ReplacedByPcre2).

#include "text_search.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

enum class Pcre2Pass { NotCompiled, Failed, RanThrough };

// The pass: calls visit(start, end, ovector, rc) for each match in order;
// Failed when a call fails (bad UTF-8, a limit). With passOverSplitLineBreaks a match that starts or ends between a
// CR and its LF is none for the editor: it is passed over and the search goes
// on from the character after its start.
template <typename Visit>
Pcre2Pass Pcre2OnePass(const QString &pattern, bool matchCase, const QByteArray &copy, bool passOverSplitLineBreaks,
                  Visit &&visit)
{
    uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MULTILINE;
    if (!matchCase)
        flags |= PCRE2_CASELESS;
    pcre2_compile_context *compileContext = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(compileContext, PCRE2_NEWLINE_CRLF);
    const QByteArray utf8 = pattern.toUtf8();
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(utf8.constData()), PCRE2_SIZE(utf8.size()), flags,
                                     &error, &errorOffset, compileContext);
    pcre2_compile_context_free(compileContext);
    if (!code)
        return Pcre2Pass::NotCompiled;
    pcre2_match_data *data = pcre2_match_data_create_from_pattern(code, nullptr);
    const qsizetype n = copy.size();
    const auto splitsLineBreak = [&](qsizetype at) { return at > 0 && at < n && copy[at - 1] == '\r' && copy[at] == '\n'; };
    const auto nextCharacter = [&](qsizetype at) {
        if (at + 1 < n && copy[at] == '\r' && copy[at + 1] == '\n')
            return at + 2;
        ++at;
        while (at < n && (static_cast<unsigned char>(copy[at]) & 0xC0) == 0x80)
            ++at;
        return at;
    };
    Pcre2Pass result = Pcre2Pass::RanThrough;
    qsizetype at = 0;
    uint32_t options = 0;
    uint32_t checked = 0; // the first call checks the text
    while (at <= n) {
        const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(copy.constData()), PCRE2_SIZE(n),
                                   PCRE2_SIZE(at), options | checked, data, nullptr);
        checked = PCRE2_NO_UTF_CHECK;
        if (rc == PCRE2_ERROR_NOMATCH) {
            if (options == 0)
                break;
            // No non-empty match where the empty one was: on by a character.
            at = nextCharacter(at);
            options = 0;
            continue;
        }
        if (rc <= 0) {
            result = Pcre2Pass::Failed;
            break;
        }
        const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(data);
        const qsizetype start = qsizetype(ovector[0]);
        const qsizetype end = std::max(start, qsizetype(ovector[1]));
        if (passOverSplitLineBreaks && (splitsLineBreak(start) || splitsLineBreak(end))) {
            at = nextCharacter(start);
            options = 0;
            continue;
        }
        visit(start, end, ovector, rc);
        at = end;
        options = start == end ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
    }
    pcre2_match_data_free(data);
    pcre2_code_free(code);
    return result;
}

// The matches a search must find: downward, Find and Replace must find these
// in order, and upward the same in reverse order. For patterns that the
// search takes as they stand and texts of well-formed UTF-8.
inline QList<SearchMatch> RegexOracleMatches(const QString &pattern, bool matchCase, const QByteArray &text)
{
    QList<SearchMatch> found;
    const QByteArray copy = text; // the search reads the editor's bytes in place; this reads its own
    Pcre2OnePass(pattern, matchCase, copy, false, [&](qsizetype start, qsizetype end, const PCRE2_SIZE *, int) {
        SearchMatch match;
        match.start = start;
        match.end = end;
        match.groups[0] = {match.start, match.end};
        found << match;
    });
    return found;
}

// What "replace all" must come to. "$0".."$9" in the replacement stand for
// the groups' text ("$$" is one "$"), an unset group for nothing.
struct Pcre2Replaced {
    QByteArray text;
    qint64 count = 0;
    bool valid = false; // the pattern compiled and every call ran to its end
};

inline Pcre2Replaced ReplacedByPcre2(const QByteArray &original, const QString &pattern, bool matchCase,
                                     const QByteArray &replaceWith)
{
    Pcre2Replaced result;
    const QByteArray copy = original;
    qsizetype copied = 0;
    const Pcre2Pass pass = Pcre2OnePass(pattern, matchCase, copy, true,
                                        [&](qsizetype start, qsizetype end, const PCRE2_SIZE *ovector, int rc) {
        result.text += copy.mid(copied, start - copied);
        for (qsizetype i = 0; i < replaceWith.size(); ++i) {
            const char c = replaceWith[i];
            const char next = i + 1 < replaceWith.size() ? replaceWith[i + 1] : '\0';
            if (c == '$' && next == '$') {
                result.text += '$';
                ++i;
            } else if (c == '$' && next >= '0' && next <= '9') {
                const int group = next - '0';
                if (group < rc && ovector[2 * group] != PCRE2_UNSET && ovector[2 * group + 1] >= ovector[2 * group])
                    result.text += copy.mid(qsizetype(ovector[2 * group]),
                                            qsizetype(ovector[2 * group + 1] - ovector[2 * group]));
                ++i;
            } else {
                result.text += c;
            }
        }
        ++result.count;
        copied = end;
    });
    if (pass == Pcre2Pass::NotCompiled)
        return result;
    result.valid = pass == Pcre2Pass::RanThrough;
    result.text += copy.mid(copied);
    return result;
}

// Patterns to hold against the pass above: matches of varying length, empty
// ones, lookarounds, line edges; each with what PCRE2 is given for it, the
// same pattern unless it speaks of line breaks, which the search takes whole
// (CR LF) and the oracle spells out.
struct RegexOraclePattern {
    QString typed;  // as the user types it
    QString oracle; // for one pass of PCRE2 over the text
};

inline const QList<RegexOraclePattern> &RegexOraclePatterns()
{
    static const QList<RegexOraclePattern> patterns = [] {
        QList<RegexOraclePattern> all;
        for (const char *same : {"\\d+", "\\w+", "\\b", "а*", "[аА]+", "\\w+(?= )", "(?<=а)р", "\\d+(?=\\.)",
                                 "\\b\\w", "\\w\\b", "р|ар", "а.?р", "^", "$", ".$", "^\\w*", "(?:а|ар)р?",
                                 "\\w+?(?=р)", "a*?", "1+(?!\\.)", "\\B", "(а)\\1", "€|\\d\\d", "\\R", ".+"})
            all.append({QString::fromUtf8(same), QString::fromUtf8(same)});
        const char *spelt[][2] = {
            {"\\n", "\\r\\n"},
            {"\\s", "\\r\\n|[^\\S\\r\\n]"},
            {"\\s+", "(?:\\r\\n|[^\\S\\r\\n])+"},
            {"\\s+$", "(?:\\r\\n|[^\\S\\r\\n])+$"},
            {"\\S\\s*\\n", "\\S(?:\\r\\n|[^\\S\\r\\n])*\\r\\n"},
            {"[^\\n]+", "[^\\r\\n]+"},
            {"[^а]+", "(?:\\r\\n|[^а\\r\\n])+"},
            {"\\W+", "(?:\\r\\n|[^\\w\\r\\n])+"},
            {"\\D", "\\r\\n|[^\\d\\r\\n]"},
            {"\\n\\n", "\\r\\n\\r\\n"},
            {"\\w+(?=\\n)", "\\w+(?=\\r\\n)"},
        };
        for (const auto &[typed, oracle] : spelt)
            all.append({QString::fromUtf8(typed), QString::fromUtf8(oracle)});
        return all;
    }();
    return patterns;
}
