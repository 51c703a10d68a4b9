#pragma once

// A regular expression compiled and run over the document's text. PCRE2 lives
// behind this file alone: the rest of the search sees matches and errors,
// never the library's types or codes.

#include "text_search.h"

#include <QByteArray>

#include <functional>
#include <memory>

namespace textsearch {

class RegexProgram {
public:
    // The pattern (UTF-8, as typed) compiled with a line break as one and,
    // with yoAsYe, е and ё as one letter; nothing when it does not compile,
    // and error says why, at the user's character.
    static std::unique_ptr<RegexProgram> compile(const QByteArray &pattern, const SearchOptions &options,
                                                 SearchError &error);
    ~RegexProgram();
    RegexProgram(const RegexProgram &) = delete;
    RegexProgram &operator=(const RegexProgram &) = delete;

    // The most characters a lookbehind reads before a match's start.
    qint64 maxLookbehind() const;

    // The matches from `from` on, in [from, to), in order, not overlapping,
    // as a global search takes them: after an empty match, a non-empty one at
    // the same place, else the next one from the character after it on. A
    // match on no edge of a character or a line break, or (with "whole
    // word") inside a word, is passed over. afterEmpty: the last match was an
    // empty one at `from`. visit returns false to stop. Returns why the run
    // stopped short, or no error when it ran to its end or was stopped.
    SearchError forEachMatch(const SearchText &text, qint64 from, qint64 to, bool afterEmpty,
                             const std::function<bool(const SearchMatch &)> &visit) const;

    struct Code;

private:
    explicit RegexProgram(std::unique_ptr<Code> code);
    std::unique_ptr<Code> m_code;
};

} // namespace textsearch
