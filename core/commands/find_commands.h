#pragma once

#include "document.h"
#include "text_search.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class Toolkit;

// What the find window asks for.
struct FindRequest {
    QString findText;
    QString replaceText;
    SearchOptions options;
    // Only in the text that was selected when the search began.
    bool inSelection = false;
    bool upward = false;
};

// What a command did, told in the find window (never in a message box).
struct FindOutcome {
    QString message; // empty when there is nothing to tell
    bool refused = false; // nothing was done: a pattern that does not compile, nothing to search for
};

// The text box read as a search reads it: in place, never copied whole.
SearchText SearchTextOf(const TextBox &box);

// Replace all puts the new text in blocks of about this many bytes, each one
// replacement in the editor, so that neither a million small edits nor a
// second copy of the whole document is made.
constexpr qsizetype kReplaceBlock = 1 << 20;

// Replaces every match between start and end with search.replacement() of
// replaceWith, the very matches of one pass over the text as it was, in
// blocks of about blockBytes of new text. Returns how many, and moves end by
// what the replacements added or took away. sameForEvery: the replacement
// does not depend on the match. advance, when given, is told after each
// block how many bytes of the range as it was have been gone through; when
// it returns false the replacing stops there (what is done so far is in the
// text, for the caller to undo).
qint64 ReplaceAllBetween(TextBox &box, const TextSearch &search, const QByteArray &replaceWith, bool sameForEvery,
                         qint64 start, qint64 &end, qsizetype blockBytes = kReplaceBlock,
                         const std::function<bool(qint64 done)> &advance = {});

// Find, replace and replace all, on the active document window or on every
// one, through the toolkit. Remembers the last request, for Find Next and
// Find Previous with the window closed, and the range that "only in the
// selection" keeps while the user goes from match to match.
class FindCommands {
public:
    explicit FindCommands(Toolkit &tk);

    FindOutcome findNext(const FindRequest &request);
    // Replaces the match that is selected, if it is one, then finds the next.
    FindOutcome replace(const FindRequest &request);
    // In the whole document, or in the selection; one step of undo.
    FindOutcome replaceAll(const FindRequest &request);
    // In every open document window, each one step of undo.
    FindOutcome replaceInAllDocuments(const FindRequest &request);

    // The last request again, in the given direction; nothing when no search
    // has been made yet.
    std::optional<FindOutcome> findAgain(bool upward);
    const std::optional<FindRequest> &lastRequest() const { return m_last; }

    // The matches of the request that lie between from and to, to be drawn
    // over the text; none for a pattern that does not compile.
    static QList<std::pair<qint64, qint64>> matchesBetween(const TextBox &box, const FindRequest &request, qint64 from,
                                                           qint64 to);
    // A window went away: the range kept for it goes too.
    void forget(const DocumentWindow *window);

    // Texts the find window shows.
    static QString notFoundText(const QString &findText);
    static QString replacedText(qint64 count);
    static QString replacedInDocumentsText(qint64 count, qint64 documents);
    static QString replacingProgressText(const QString &caption);
    static QString replaceCancelledText();
    // Why a search could not be made or stopped short.
    static QString searchErrorText(const SearchError &error);

private:
    struct Scope {
        qint64 start = 0;
        qint64 end = 0;
        // Just taken from the selection: a search starts at its edge, not
        // from the caret.
        bool fresh = false;
    };
    // A command on the active window: the window, the pattern compiled and
    // the range to work in; nothing, and the outcome says why if anything
    // is to be said, when there is no window, no pattern or no range.
    struct Command {
        DocumentWindow *window;
        TextSearch search;
        Scope scope;
    };
    std::optional<Command> begin(const FindRequest &request, FindOutcome &outcome);
    // The range a command on the window works in: the whole text, or the
    // selection kept while the user goes from match to match. Nothing, and
    // the outcome says why, when the selection is asked for and there is none.
    std::optional<Scope> scopeFor(DocumentWindow *window, const FindRequest &request, FindOutcome &outcome);
    FindOutcome findIn(DocumentWindow *window, const FindRequest &request, const TextSearch &search, const Scope &scope);
    // Remembers the match selected in the window.
    void selected(DocumentWindow *window, qint64 start, qint64 end);

    Toolkit &m_tk;
    std::optional<FindRequest> m_last;
    // The window the last command worked on, the range kept for "only in the
    // selection" there, and the match it selected last.
    const DocumentWindow *m_window = nullptr;
    std::optional<Scope> m_scope;
    std::optional<std::pair<qint64, qint64>> m_match;
};
