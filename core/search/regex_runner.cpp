#include "regex_runner.h"

#include "line_break_rewriter.h"
#include "search_utf8.h"
#include "text_bytes.h"
#include "utf8.h"
#include "yo_rewriter.h"

#include <algorithm>
#include <optional>
#include <vector>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace textsearch {

struct RegexProgram::Code {
    pcre2_code *code = nullptr;
    bool jit = false;
    uint32_t maxLookbehind = 0;
    bool wholeWord = false;

    Code() = default;
    Code(const Code &) = delete;
    Code &operator=(const Code &) = delete;
    ~Code()
    {
        if (code)
            pcre2_code_free(code);
    }
};

namespace {

constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kHeapLimitKiB = 256 * 1024;

SearchError::Reason reasonOf(int code)
{
    using Reason = SearchError::Reason;
    switch (code) {
    case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS:
        return Reason::MissingClosingParenthesis;
    case PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS:
        return Reason::UnmatchedClosingParenthesis;
    case PCRE2_ERROR_MISSING_SQUARE_BRACKET:
        return Reason::MissingSquareBracket;
    case PCRE2_ERROR_QUANTIFIER_INVALID:
        return Reason::NothingToRepeat;
    case PCRE2_ERROR_END_BACKSLASH:
        return Reason::BackslashAtEnd;
    case PCRE2_ERROR_CLASS_RANGE_ORDER:
        return Reason::ClassRangeOutOfOrder;
    case PCRE2_ERROR_UNKNOWN_ESCAPE:
        return Reason::UnknownEscape;
    case PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER:
        return Reason::RepeatOutOfOrder;
    case PCRE2_ERROR_QUANTIFIER_TOO_BIG:
        return Reason::RepeatTooBig;
    case PCRE2_ERROR_INVALID_AFTER_PARENS_QUERY:
        return Reason::UnknownAfterParenQuery;
    case PCRE2_ERROR_BAD_SUBPATTERN_REFERENCE:
        return Reason::NoSuchGroup;
    case PCRE2_ERROR_MISSING_COMMENT_CLOSING:
        return Reason::MissingCommentEnd;
    case PCRE2_ERROR_LOOKBEHIND_NOT_FIXED_LENGTH:
        return Reason::LookbehindNotFixedLength;
    case PCRE2_ERROR_UNKNOWN_POSIX_CLASS:
        return Reason::UnknownPosixClass;
    case PCRE2_ERROR_CLASS_INVALID_RANGE:
        return Reason::ClassInvalidRange;
    case PCRE2_ERROR_UNKNOWN_UNICODE_PROPERTY:
        return Reason::UnknownUnicodeProperty;
    default:
        return Reason::Other;
    }
}

// An error of the given kind for PCRE2's error code: the reason the program
// has words for, or else PCRE2's own.
SearchError errorOf(SearchError::Kind kind, int code)
{
    SearchError error;
    error.kind = kind;
    error.reason = reasonOf(code);
    error.libraryCode = code;
    if (error.reason == SearchError::Reason::Other) {
        PCRE2_UCHAR buffer[256];
        const int length = pcre2_get_error_message(code, buffer, sizeof buffer);
        if (length > 0)
            error.libraryText = QString::fromUtf8(reinterpret_cast<const char *>(buffer), length);
    }
    return error;
}

// The pattern's character (counted from 1) at a byte offset.
qint64 characterNumber(QByteArrayView pattern, qsizetype byteOffset)
{
    qint64 count = 0;
    for (qsizetype i = 0; i < std::min(byteOffset, pattern.size()); ++i)
        if (!utf8::isContinuation(pattern[i]))
            ++count;
    return count + 1;
}

pcre2_code *compilePattern(const QByteArray &pattern, uint32_t options, int &errorCode, PCRE2_SIZE &errorOffset)
{
    pcre2_compile_context *context = pcre2_compile_context_create(nullptr);
    // A line break is CR LF, as the text keeps it: "$" never stands between
    // its CR and its LF, nor "." takes its CR.
    pcre2_set_newline(context, PCRE2_NEWLINE_CRLF);
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.constData()), PCRE2_SIZE(pattern.size()),
                                     options, &errorCode, &errorOffset, context);
    pcre2_compile_context_free(context);
    return code;
}

// One search's run of a regular expression over [from, to): the text in one
// view, from a little before `from` so that lookbehinds, \b and ^ see the
// text before the range.
class RegexRun {
public:
    RegexRun(const RegexProgram::Code &code, const SearchText &text, qint64 from, qint64 to)
        : m_code(code)
    {
        // From the start of a character a little before `from`, so that
        // lookbehinds, \b and ^ see the text there.
        {
            const TextBytes bytes(text);
            m_base = from - std::min<qint64>(from, qint64(code.maxLookbehind) * 4);
            for (int back = 0; back < 3 && m_base > 0 && !bytes.isEdge(m_base); ++back)
                --m_base;
        }
        // The view before the pieces: taking it may move the buffer's gap,
        // which the pieces read afterwards already reflect.
        m_subject = text.contiguous ? text.contiguous(m_base, to) : QByteArrayView();
        if (m_subject.size() != to - m_base) {
            // A text that cannot give one view (not the editor's): gathered.
            m_copy = text.pieces(m_base, to).toByteArray();
            m_subject = m_copy;
        }
        m_bytes.emplace(text);
        if (m_base > 0) {
            const int previous = m_bytes->at(m_base - 1);
            if (previous != '\n' && previous != '\r')
                m_flags |= PCRE2_NOTBOL;
        }
        if (to < m_bytes->size()) {
            const int next = m_bytes->at(to);
            if (next != '\n' && next != '\r')
                m_flags |= PCRE2_NOTEOL;
        }
        m_data = pcre2_match_data_create_from_pattern(code.code, nullptr);
        m_context = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(m_context, kMatchLimit);
        pcre2_set_heap_limit(m_context, kHeapLimitKiB);
        if (code.jit) {
            m_stack = pcre2_jit_stack_create(32 * 1024, 8 * 1024 * 1024, nullptr);
            pcre2_jit_stack_assign(m_context, nullptr, m_stack);
        }
    }
    ~RegexRun()
    {
        pcre2_match_data_free(m_data);
        pcre2_match_context_free(m_context);
        if (m_stack)
            pcre2_jit_stack_free(m_stack);
    }
    RegexRun(const RegexRun &) = delete;
    RegexRun &operator=(const RegexRun &) = delete;

    // Why the run failed; no error while it has not.
    const SearchError &error() const { return m_error; }
    qint64 end() const { return m_base + m_subject.size(); }

    // The leftmost match that starts at or after `at` (and at or before
    // lastStart unless that is -1); false when there is none or the run
    // failed.
    bool find(qint64 at, uint32_t options, qint64 lastStart = -1)
    {
        if (m_error || at > end())
            return false;
        pcre2_set_offset_limit(m_context, lastStart < 0 ? PCRE2_UNSET : PCRE2_SIZE(lastStart - m_base));
        // The compiled code straight away, without the checks of each call:
        // a replace all of "\b" makes one call for each of millions of matches.
        const auto match = m_code.jit ? pcre2_jit_match : pcre2_match;
        const int rc = match(m_code.code, reinterpret_cast<PCRE2_SPTR>(m_subject.data()), PCRE2_SIZE(m_subject.size()),
                             PCRE2_SIZE(at - m_base), options | m_flags, m_data, m_context);
        if (rc == PCRE2_ERROR_NOMATCH)
            return false;
        if (rc < 0) {
            if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT
                || rc == PCRE2_ERROR_JIT_STACKLIMIT || rc == PCRE2_ERROR_NOMEMORY) {
                m_error.kind = SearchError::Kind::TooComplex;
            } else {
                m_error = errorOf(SearchError::Kind::Stopped, rc);
            }
            return false;
        }
        const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(m_data);
        m_match = SearchMatch();
        // \K in a lookahead can end a match before its start: taken as empty.
        m_match.start = m_base + qint64(ovector[0]);
        m_match.end = std::max(m_match.start, m_base + qint64(ovector[1]));
        const int groups = std::min<int>(rc == 0 ? int(pcre2_get_ovector_count(m_data)) : rc, 10);
        for (int g = 0; g < groups; ++g)
            if (ovector[2 * g] != PCRE2_UNSET && ovector[2 * g + 1] >= ovector[2 * g])
                m_match.groups[size_t(g)] = {m_base + qint64(ovector[2 * g]), m_base + qint64(ovector[2 * g + 1])};
        m_match.groups[0] = {m_match.start, m_match.end};
        return true;
    }

    const SearchMatch &match() const { return m_match; }

    bool accepts(const SearchMatch &match) const { return m_bytes->accepts(match.start, match.end, m_code.wholeWord); }

    // The start of the character after the one at `at`; a CR LF counts as one.
    qint64 nextCharacter(qint64 at) const
    {
        if (at >= end())
            return at + 1;
        qint64 i = at - m_base;
        if (m_subject[i] == '\r' && i + 1 < m_subject.size() && m_subject[i + 1] == '\n')
            return at + 2;
        ++i;
        while (insideCharacter(i))
            ++i;
        return m_base + i;
    }

    // The first character start at or after `at`.
    qint64 characterStartFrom(qint64 at) const
    {
        qint64 i = at - m_base;
        while (insideCharacter(i))
            ++i;
        return m_base + i;
    }

private:
    // Whether byte i of the view lies inside a character: a continuation
    // byte that the character starting before it takes in (a stray one does
    // not, so that a run of them is stepped over one byte at a time).
    bool insideCharacter(qint64 i) const
    {
        if (i <= 0 || i >= m_subject.size() || !utf8::isContinuation(m_subject[i]))
            return false;
        for (qint64 back = 1; back <= 3 && back <= i; ++back) {
            if (utf8::isContinuation(m_subject[i - back]))
                continue;
            char32_t c = kBadCharacter;
            const auto *lead = reinterpret_cast<const uchar *>(m_subject.data()) + i - back;
            return decodeUtf8(lead, std::min<qint64>(4, m_subject.size() - (i - back)), c) > back;
        }
        return false;
    }

    const RegexProgram::Code &m_code;
    QByteArrayView m_subject;
    QByteArray m_copy;
    qint64 m_base = 0;
    std::optional<TextBytes> m_bytes;
    uint32_t m_flags = 0;
    pcre2_match_data *m_data = nullptr;
    pcre2_match_context *m_context = nullptr;
    pcre2_jit_stack *m_stack = nullptr;
    SearchMatch m_match;
    SearchError m_error;
};

} // namespace

std::unique_ptr<RegexProgram> RegexProgram::compile(const QByteArray &pattern, const SearchOptions &options,
                                                    SearchError &error)
{
    // Invalid UTF-8 in the text then only stops a match from crossing it, and
    // the text need not be checked before each call.
    uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MULTILINE | PCRE2_MATCH_INVALID_UTF | PCRE2_USE_OFFSET_LIMIT;
    if (!options.matchCase)
        flags |= PCRE2_CASELESS;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    auto code = std::make_unique<Code>();
    code->wholeWord = options.wholeWord;
    // The pattern as typed first, so that an error names the user's position.
    code->code = compilePattern(pattern, flags, errorCode, errorOffset);
    if (code->code) {
        std::vector<qsizetype> origin;
        QByteArray rewritten = LineBreakAsOnePattern(pattern, origin);
        if (options.yoAsYe) {
            std::vector<qsizetype> yoOrigin;
            const QByteArray lineBreaks = rewritten;
            rewritten = YoAsYePattern(lineBreaks, yoOrigin);
            for (qsizetype &from : yoOrigin)
                from = origin[size_t(from)];
            origin = std::move(yoOrigin);
        }
        if (rewritten != pattern) {
            pcre2_code_free(code->code);
            code->code = compilePattern(rewritten, flags, errorCode, errorOffset);
            if (!code->code)
                errorOffset =
                    errorOffset < origin.size() ? PCRE2_SIZE(origin[errorOffset]) : PCRE2_SIZE(pattern.size());
        }
    }
    if (!code->code) {
        error = errorOf(SearchError::Kind::BadPattern, errorCode);
        error.character = characterNumber(pattern, qsizetype(errorOffset));
        return nullptr;
    }
    code->jit = pcre2_jit_compile(code->code, PCRE2_JIT_COMPLETE) == 0;
    pcre2_pattern_info(code->code, PCRE2_INFO_MAXLOOKBEHIND, &code->maxLookbehind);
    return std::unique_ptr<RegexProgram>(new RegexProgram(std::move(code)));
}

RegexProgram::RegexProgram(std::unique_ptr<Code> code)
    : m_code(std::move(code))
{
}

RegexProgram::~RegexProgram() = default;

qint64 RegexProgram::maxLookbehind() const
{
    return qint64(m_code->maxLookbehind);
}

SearchError RegexProgram::forEachMatch(const SearchText &text, qint64 from, qint64 to, bool afterEmpty,
                                       const std::function<bool(const SearchMatch &)> &visit) const
{
    RegexRun run(*m_code, text, from, to);
    qint64 at = run.characterStartFrom(from);
    // After an empty match one unanchored call, which refuses an empty match
    // at its start only, finds both kinds of next match. A call anchored
    // there would leave the compiled (JIT) code for the interpreter, which
    // reads all the rest of the text for bad UTF-8 on every call: replace
    // all of "^" or "\b" took minutes on a few megabytes.
    uint32_t options = afterEmpty ? PCRE2_NOTEMPTY_ATSTART : 0;
    while (at <= run.end()) {
        if (!run.find(at, options))
            break;
        const SearchMatch &match = run.match();
        // A match that fails the edge checks is passed over, and the search
        // goes on from the character after its start, so that it hides no
        // later match.
        if (!run.accepts(match)) {
            at = run.nextCharacter(match.start);
            options = 0;
            continue;
        }
        if (!visit(match))
            break;
        at = match.end;
        options = match.end == match.start ? PCRE2_NOTEMPTY_ATSTART : 0;
    }
    return run.error();
}

} // namespace textsearch
