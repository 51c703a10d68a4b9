#pragma once

// What "replace all" with a regular expression must come to: one pass of
// PCRE2 over a copy of the whole text, a plain loop over pcre2_match as
// PCRE2's own demonstration program runs it. After an empty match it first
// tries for a non-empty one at the same place (anchored), else goes on one
// character (a CR LF as one) and searches again. A match that starts or ends
// between a CR and its LF is none for the editor: it is passed over and the
// search goes on from the character after its start. "$0".."$9" in the
// replacement stand for the groups' text ("$$" is one "$"), an unset group
// for nothing. The text must be UTF-8 (valid is false otherwise): it is
// checked once, by the first call, as a plain loop over a long text would
// take it. Shared by the search's test and its fuzz target.

#include <QByteArray>
#include <QString>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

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
        return result;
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
    result.valid = true;
    qsizetype copied = 0;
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
            at = nextCharacter(at);
            options = 0;
            continue;
        }
        if (rc <= 0) {
            result.valid = false;
            break;
        }
        const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(data);
        const qsizetype start = qsizetype(ovector[0]);
        const qsizetype end = std::max(start, qsizetype(ovector[1]));
        if (splitsLineBreak(start) || splitsLineBreak(end)) {
            at = nextCharacter(start);
            options = 0;
            continue;
        }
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
        at = end;
        options = start == end ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
    }
    result.text += copy.mid(copied);
    pcre2_match_data_free(data);
    pcre2_code_free(code);
    return result;
}
