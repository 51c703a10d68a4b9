#pragma once

// What a regular expression's search must find, told the plainest way: one
// loop of pcre2_match over a copy of the whole text, each match after the
// last one's end (after an empty match, a non-empty one at the same place,
// else on by one character, a CR LF as one), as PCRE2's own demonstration
// program takes them. Downward, Find and Replace must find these in order,
// and upward the same in reverse order. Shared by the search's test and its
// fuzz target.
//
// The pattern is compiled as the search compiles what the user typed
// (Unicode letters and properties, lines ending in CR LF); for patterns that
// the search takes as they stand and texts of well-formed UTF-8.

#include "text_search.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

inline QList<SearchMatch> RegexOracleMatches(const QString &pattern, bool matchCase, const QByteArray &text)
{
    QList<SearchMatch> found;
    const QByteArray utf8 = pattern.toUtf8();
    uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MULTILINE;
    if (!matchCase)
        flags |= PCRE2_CASELESS;
    pcre2_compile_context *compileContext = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(compileContext, PCRE2_NEWLINE_CRLF);
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(utf8.constData()), PCRE2_SIZE(utf8.size()), flags,
                                     &error, &errorOffset, compileContext);
    pcre2_compile_context_free(compileContext);
    if (!code)
        return found;
    const QByteArray copy = text; // the search reads the editor's bytes in place; this reads its own
    const auto *subject = reinterpret_cast<PCRE2_SPTR>(copy.constData());
    const PCRE2_SIZE length = PCRE2_SIZE(copy.size());
    pcre2_match_data *data = pcre2_match_data_create_from_pattern(code, nullptr);
    PCRE2_SIZE start = 0;
    uint32_t options = 0;
    while (start <= length) {
        const int rc = pcre2_match(code, subject, length, start, options, data, nullptr);
        if (rc < 0) {
            if (rc != PCRE2_ERROR_NOMATCH || options == 0)
                break;
            // No non-empty match where the empty one was: on by a character.
            if (start + 1 < length && copy[qsizetype(start)] == '\r' && copy[qsizetype(start) + 1] == '\n')
                start += 2;
            else
                for (++start; start < length && (uchar(copy[qsizetype(start)]) & 0xC0) == 0x80; ++start) {
                }
            options = 0;
            continue;
        }
        const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(data);
        SearchMatch match;
        match.start = qint64(ovector[0]);
        match.end = qint64(ovector[1]);
        match.groups[0] = {match.start, match.end};
        found << match;
        options = ovector[0] == ovector[1] ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
        start = ovector[1];
    }
    pcre2_match_data_free(data);
    pcre2_code_free(code);
    return found;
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
