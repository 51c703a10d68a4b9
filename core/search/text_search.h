#pragma once

// Find and Replace over a document's text where the editor holds it: UTF-8
// with CR LF line breaks in one or two pieces around the buffer's gap, read in
// place (a document may be hundreds of megabytes; it is never gathered into a
// QString, nor copied whole).

#include "text_pieces.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct SearchOptions {
    bool matchCase = false; // "С учетом регистра"
    bool wholeWord = false; // "Слово целиком"
    bool regex = false;     // "Регулярное выражение"
    bool yoAsYe = false;    // "Е и Ё не различать"
};

// The text searched, read in place. pieces(from, to) gives the bytes of [from, to) as they lie
// about the editor's gap, each piece starting at a character; contiguous(from, to) gives them as
// one view (it may move the editor's buffer gap; used only where a regular expression needs it).
// The views must stay valid for the length of one call of TextSearch.
struct SearchText {
    qint64 size = 0;
    std::function<TextPieces(qint64 from, qint64 to)> pieces;
    std::function<QByteArrayView(qint64 from, qint64 to)> contiguous;
    // A text in one QByteArray(View) (tests, small texts). The bytes are not
    // copied: they must outlive the SearchText.
    static SearchText of(QByteArrayView bytes);
};

// Why a search cannot be made, or why it stopped short. The search tells
// what went wrong; the commands word it for the user.
struct SearchError {
    enum class Kind {
        None,
        NoPattern,  // the pattern is empty
        BadPattern, // a regular expression that does not compile: reason, at `character`
        TooComplex, // a regular expression that backtracks without end on this text
        Stopped,    // a regular expression's run failed otherwise: reason
    };
    // What is wrong in a pattern (or, rarely, with a run). Other: one the
    // program has no words of its own for; libraryText gives the regular
    // expression library's own, or, when it has none, libraryCode its number.
    enum class Reason {
        Other,
        MissingClosingParenthesis,
        UnmatchedClosingParenthesis,
        MissingSquareBracket,
        NothingToRepeat,
        BackslashAtEnd,
        ClassRangeOutOfOrder,
        UnknownEscape,
        RepeatOutOfOrder,
        RepeatTooBig,
        UnknownAfterParenQuery,
        NoSuchGroup,
        MissingCommentEnd,
        LookbehindNotFixedLength,
        UnknownPosixClass,
        ClassInvalidRange,
        UnknownUnicodeProperty,
    };

    Kind kind = Kind::None;
    Reason reason = Reason::Other;
    qint64 character = 0; // BadPattern: the pattern's character, counted from 1
    int libraryCode = 0;
    QString libraryText;

    explicit operator bool() const { return kind != Kind::None; }
    bool operator==(const SearchError &) const = default;
};

// Every group of a match starts unset ({-1, -1}).
constexpr std::array<std::pair<qint64, qint64>, 10> NoSearchGroups()
{
    std::array<std::pair<qint64, qint64>, 10> groups{};
    for (auto &group : groups)
        group = {-1, -1};
    return groups;
}

struct SearchMatch {
    qint64 start = -1; // byte offsets into the text
    qint64 end = -1;
    // A regular expression's groups 0..9 as byte ranges; {-1,-1} when unset. Literal: group 0 only.
    std::array<std::pair<qint64, qint64>, 10> groups = NoSearchGroups();
};

// One search as the Find/Replace dialog sets it up: the pattern compiled once,
// then run over the text any number of times. A match never starts or ends
// inside a character, nor between the CR and the LF of a line break.
//
// Not for use by two threads at once (lastRunError() belongs to the object).
class TextSearch {
public:
    // pattern as the user typed it (not empty). For a literal search the
    // pattern's line breaks are taken as CR LF, as the text keeps them; in a
    // regular expression a line break is one: "\n", "\s", "[^,]" and the
    // like take its CR LF whole, "$" stands before it, "." never takes it.
    TextSearch(const QString &pattern, const SearchOptions &options);
    ~TextSearch(); // movable, not copyable
    TextSearch(TextSearch &&other) noexcept;
    TextSearch &operator=(TextSearch &&other) noexcept;
    TextSearch(const TextSearch &) = delete;
    TextSearch &operator=(const TextSearch &) = delete;

    // False when the pattern is empty or does not compile; error() then says why.
    bool isValid() const;
    SearchError error() const;

    // None after a search that ran to its end; otherwise why the last search
    // (find or forEachMatch) stopped short and returned no match or fewer
    // matches: a regular expression that backtracks without end on this text.
    SearchError lastRunError() const;

    // The first match that starts at or after from and ends at or before to.
    // A regular expression takes `to` as the end of its text ("\w+" may end
    // a match there, "$" only where a line ends); it sees the text before
    // `from` for lookbehinds, "\b" and "^". "Whole word" looks at the
    // characters around the match wherever they are.
    std::optional<SearchMatch> findForward(const SearchText &text, qint64 from, qint64 to) const;
    // Upward: the match that comes before `before` (from <= before <= to)
    // among those a downward search makes. For a regular expression these
    // are forEachMatch(from, to)'s matches, whatever `before` is: the last of
    // them that ends at or before `before`, so that stepping upward from
    // match to match finds the same matches as stepping downward, in
    // reverse order. It reads the text from `from` on. With
    // skipEmptyAtBefore an empty match at `before` is passed over for the
    // one before it (the caret stands there already). For a literal search:
    // the last match that starts at or after from and ends at or before
    // `before`.
    std::optional<SearchMatch> findBackward(const SearchText &text, qint64 from, qint64 to, qint64 before,
                                            bool skipEmptyAtBefore = false) const;
    // The last match of all: findBackward(text, from, to, to).
    std::optional<SearchMatch> findBackward(const SearchText &text, qint64 from, qint64 to) const;
    // Every match in [from, to), in order, not overlapping, as "replace all" takes them; visit returns
    // false to stop. Returns the number visited. visit must not change the text (the search reads it
    // in place): gather the matches, then replace them from the last.
    // afterEmptyMatch: the search goes on from an empty match at `from` that an earlier call visited, so a
    // match there must not be empty (a later one may).
    qint64 forEachMatch(const SearchText &text, qint64 from, qint64 to,
                        const std::function<bool(const SearchMatch &)> &visit, bool afterEmptyMatch = false) const;
    // How many bytes before `from` a search may read (lookbehinds, word edges, the start of a line): a
    // caller that changes the text before `from` between calls keeps at least these bytes as they were.
    qint64 contextBefore() const;
    // What a match is replaced by: replaceWith (UTF-8) as it stands for a literal search; for a
    // regular expression "$0".."$9" become the groups' text ("$$" is one "$"; an unset group is
    // empty). Line breaks in the result: a lone LF or CR becomes CR LF, as the text keeps them.
    QByteArray replacement(const SearchMatch &match, const SearchText &text, const QByteArray &replaceWith) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// A word character for "whole word": a letter of any alphabet (Cyrillic and Latin at least), a digit or "_".
bool IsWordCharacter(char32_t c);
