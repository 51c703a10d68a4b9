// Find and Replace's search over the text as the editor holds it: literal and
// regular expression, case, Е/Ё, whole words, ranges, both directions and
// replacement. Every search runs over the text in one piece and split in two
// at every character, with the pieces in separate blocks, so that the junction
// can neither lose nor invent a match.

#include "fake_toolkit.h"
#include "find_commands.h"
#include "pcre2_one_pass.h"
#include "text_search.h"
#include "token_search_model.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// Checks the text search behind Find and Replace against three references: hand-written markings,
// a naive per-character model, and one PCRE2 pass over a copy of the text. Each check is also run
// with the same bytes cut into two pieces, at every character start or at a random one. Rows name
// their options as a set of these bits, combined with |, and optionsOf turns them into
// SearchOptions. SplitText provides a SearchText whose pieces come from the two halves and whose
// requests for one contiguous view are counted. runSearch drives findForward, findBackward or
// forEachMatch by Direction, upwardSteps walks findBackward from match to match, and marked writes
// the results between ⟦ and ⟧ so a failure shows the text. Ranges are written in QString
// characters and turned into UTF-8 byte offsets before a search runs.
enum Flag { MatchCase = 1, WholeWord = 2, Regex = 4, YoAsYe = 8 };

// Each Flag bit sets one field. MatchCase | YoAsYe, that is 9, makes matchCase and yoAsYe true
// while wholeWord and regex stay false. A 0 gives a literal search that ignores case and keeps Е
// and Ё apart.
SearchOptions optionsOf(int flags)
{
    SearchOptions options;
    options.matchCase = flags & MatchCase;
    options.wholeWord = flags & WholeWord;
    options.regex = flags & Regex;
    options.yoAsYe = flags & YoAsYe;
    return options;
}

// A text in two pieces in blocks of their own, split at `split`; counts the
// calls that ask for it in one view.
class SplitText {
public:
    // The left piece takes the first split bytes and the right piece the rest. A split of 0 leaves
    // the left piece empty, and a split equal to the size leaves the right one empty. m_joined
    // keeps the whole text for contiguous requests.
    SplitText(const QByteArray &bytes, qsizetype split)
        : m_left(bytes.left(split)), m_right(bytes.mid(split)), m_joined(bytes)
    {
    }
    // No copies: the callbacks that text() hands out capture this, so a copy's SearchText would
    // still read and count through the object it came from.
    SplitText(const SplitText &) = delete;
    SplitText &operator=(const SplitText &) = delete;

    // How many times the search asked for a range as one view; search() requires zero for every
    // literal pattern.
    int contiguousCalls() const { return m_contiguousCalls; }

    // Each pieces() call builds TextPieces over the two halves and slices it, so its views point
    // into m_left and m_right. The SplitText must outlive every SearchText it returns, which each
    // test ensures by holding both in the same loop body.
    SearchText text()
    {
        SearchText text;
        text.size = m_joined.size();
        text.pieces = [this](qint64 from, qint64 to) { return TextPieces(m_left, m_right).slice(from, to); };
        text.contiguous = [this](qint64 from, qint64 to) {
            ++m_contiguousCalls;
            return QByteArrayView(m_joined).sliced(from, to - from);
        };
        return text;
    }

private:
    // m_joined holds the same bytes as m_left followed by m_right.
    QByteArray m_left, m_right, m_joined;
    int m_contiguousCalls = 0;
};

// The byte positions where a piece may start: every character's start.
QList<qsizetype> characterStarts(const QByteArray &bytes)
{
    // A byte starts a character unless its top two bits are 10, and the end counts as a start; for
    // "аб", four bytes, this gives 0, 2 and 4. A lead byte with nothing after it, or 0xFF, counts
    // as a start, while a stray continuation byte never does.
    QList<qsizetype> starts;
    for (qsizetype at = 0; at <= bytes.size(); ++at)
        if (at == bytes.size() || (static_cast<unsigned char>(bytes[at]) & 0xC0) != 0x80)
            starts << at;
    return starts;
}

// The text with each match between ⟦ and ⟧.
QString marked(const QByteArray &text, const QList<SearchMatch> &matches)
{
    QByteArray out;
    qint64 at = 0;
    // Matches must come in text order and must not overlap, since each copy resumes at the
    // previous match's end; an empty match shows as ⟦⟧. For "кот кот" with a match at bytes 7 to
    // 13 the result is "кот ⟦кот⟧".
    for (const SearchMatch &match : matches) {
        out += text.mid(at, match.start - at);
        out += "⟦";
        out += text.mid(match.start, match.end - match.start);
        out += "⟧";
        at = match.end;
    }
    out += text.mid(at);
    return QString::fromUtf8(out);
}

// Forward asks for the first match in the range, Backward for the one nearest its end, All for
// every match forEachMatch reports.
enum class Direction { Forward, Backward, All };

} // namespace

// Registered so that QTest data columns can hold these types.
Q_DECLARE_METATYPE(Direction)
Q_DECLARE_METATYPE(SearchError::Reason)

namespace QTest {
// Lets QCOMPARE print a SearchError through the editor's own message text, or "no error" when the
// error tests false. qstrdup gives the heap copy that QTest frees after printing.
template <>
char *toString(const SearchError &error)
{
    return qstrdup(error ? qPrintable(FindCommands::searchErrorText(error)) : "no error");
}
} // namespace QTest

namespace {

QList<SearchMatch> runSearch(const TextSearch &search, const SearchText &text, Direction direction, qint64 from,
                             qint64 to)
{
    QList<SearchMatch> found;
    // Forward and Backward add at most one match. All keeps every match, and the callback returns
    // true so the run goes on to the range end.
    switch (direction) {
    case Direction::Forward:
        if (const auto match = search.findForward(text, from, to))
            found << *match;
        break;
    case Direction::Backward:
        if (const auto match = search.findBackward(text, from, to))
            found << *match;
        break;
    case Direction::All:
        search.forEachMatch(text, from, to, [&](const SearchMatch &match) {
            found << match;
            return true;
        });
        break;
    }
    return found;
}

// Upward from the end of [from, to), match by match as "Найти далее" steps
// (an empty match at the caret passed over), in the order of the text.
QList<SearchMatch> upwardSteps(const TextSearch &search, const SearchText &text, qint64 from, qint64 to,
                               qsizetype most)
{
    QList<SearchMatch> found;
    // The first step uses the range end as the caret. Each later step resumes at the previous
    // match's start and passes over an empty match there; otherwise the same empty match would
    // come back forever. The bound lets one match more than expected in, so a surplus shows in the
    // comparison, while a search that never moves still ends.
    std::optional<SearchMatch> match = search.findBackward(text, from, to, to);
    while (match && found.size() <= most) {
        found.prepend(*match);
        match = search.findBackward(text, from, to, match->start, match->start == match->end);
    }
    return found;
}

// Of matches in order, the last that ends at or before the caret, an empty
// one at the caret passed over when asked.
std::optional<SearchMatch> lastBefore(const QList<SearchMatch> &matches, qint64 caret, bool skipEmpty)
{
    // Under а*, "баа" has matches empty at 0, at bytes 2 to 6, and empty at 6. A caret of 6 yields
    // the empty match at 6, or with skipEmpty the one from 2 to 6; a caret of 1 yields the empty
    // match at 0.
    std::optional<SearchMatch> last;
    for (const SearchMatch &match : matches)
        if (match.end <= caret && !(skipEmpty && match.start == caret && match.end == caret))
            last = match;
    return last;
}

// A position given in characters of the QString, as bytes of its UTF-8.
qint64 byteOffset(const QString &text, int characters)
{
    // -1 stands for the text's end. In "скот кот", 1 character is "с", two bytes, so a range
    // starting at character 1 starts at byte 2.
    return characters < 0 ? text.toUtf8().size() : text.left(characters).toUtf8().size();
}

// Both sides of each comparison get the same prefix, so a failing QCOMPARE names the split beside
// the two markings; -1 means the text in one piece.
QString describeSplit(qsizetype split, const QString &result)
{
    return split < 0 ? QStringLiteral("one piece: ") + result
                     : QStringLiteral("split at byte %1: ").arg(split) + result;
}

// A row of search_data(): the range in characters of the text, -1 for its end.
void row(const char *name, const char *text, const char *pattern, int flags, Direction direction,
         const char *expected, int from = 0, int to = -1)
{
    // The values go in the order of search_data()'s addColumn calls, as the QTest data table
    // requires.
    QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(pattern) << flags << direction << from << to
                        << QString::fromUtf8(expected);
}

// The error a search's last run reports after being stopped for backtracking too long; only the
// kind is set.
SearchError tooComplex()
{
    SearchError error;
    error.kind = SearchError::Kind::TooComplex;
    return error;
}

} // namespace

class TestTextSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("flags");
        QTest::addColumn<Direction>("direction");
        // from and to count QString characters, so a row can give a range without working out
        // UTF-8 bytes; search() converts them.
        QTest::addColumn<int>("from"); // characters of text
        QTest::addColumn<int>("to");   // -1: the end
        QTest::addColumn<QString>("expected");

        const auto all = Direction::All;
        const auto forward = Direction::Forward;
        const auto backward = Direction::Backward;

        // Case.
        row("Latin, any case", "Cat cat CAT cAt", "cat", 0, all, "⟦Cat⟧ ⟦cat⟧ ⟦CAT⟧ ⟦cAt⟧");
        // With MatchCase only the all-lowercase word matches.
        row("Latin, match case", "Cat cat CAT cAt", "cat", MatchCase, all, "Cat ⟦cat⟧ CAT cAt");
        row("Cyrillic Ёлка, any case", "ёлка ЁЛКА Ёлка елка", "Ёлка", 0, all, "⟦ёлка⟧ ⟦ЁЛКА⟧ ⟦Ёлка⟧ елка");
        row("Cyrillic Ёлка, match case", "ёлка ЁЛКА Ёлка елка", "Ёлка", MatchCase, all, "ёлка ЁЛКА ⟦Ёлка⟧ елка");
        // р and Р differ in their first byte (D1 80, D0 A0), а and А in their second.
        row("Cyrillic, cases on both lead bytes", "Рыба рЫБА РЫБА рыбак", "рыба", 0,
            all, "⟦Рыба⟧ ⟦рЫБА⟧ ⟦РЫБА⟧ ⟦рыба⟧к");
        // σοφιαξ ends in another letter, so it stays unmatched whatever the case rule.
        row("Greek with final sigma", "σοφιας ΣΟΦΙΑΣ σοφιαξ", "Σοφιας", 0, all, "⟦σοφιας⟧ ⟦ΣΟΦΙΑΣ⟧ σοφιαξ");
        row("Latin-1 accents", "Ärger ärger ÿes Ÿes", "ÄRGER", 0, all, "⟦Ärger⟧ ⟦ärger⟧ ÿes Ÿes");
        // ÿ lies in Latin-1 and Ÿ outside it, so the two cases differ in their UTF-8 lead byte, as
        // р and Р do above.
        row("ÿ and Ÿ, different lead bytes", "ÿes Ÿes", "ÿES", 0, all, "⟦ÿes⟧ ⟦Ÿes⟧");
        row("regex, Cyrillic any case", "ПРИВЕТ Привет привет", "привет", Regex, all, "⟦ПРИВЕТ⟧ ⟦Привет⟧ ⟦привет⟧");

        // Е and Ё.
        row("е finds ё, ignoring case", "ёлка елка ЁЛКА Елка", "елка", YoAsYe, all, "⟦ёлка⟧ ⟦елка⟧ ⟦ЁЛКА⟧ ⟦Елка⟧");
        // The option works from either letter: a pattern spelt with ё finds words spelt with е as
        // well, in either case.
        row("ё finds е, ignoring case", "ёлка елка ЁЛКА Елка", "ёлка", YoAsYe, all, "⟦ёлка⟧ ⟦елка⟧ ⟦ЁЛКА⟧ ⟦Елка⟧");
        // With MatchCase as well, Ё pairs only with Е, and the lowercase forms stay out.
        row("Ё finds Е, matching case", "Ёлка Елка елка ёлка", "Ёлка", MatchCase | YoAsYe,
            all, "⟦Ёлка⟧ ⟦Елка⟧ елка ёлка");
        row("е finds ё, matching case", "Ёлка Елка елка ёлка", "елка", MatchCase | YoAsYe,
            all, "Ёлка Елка ⟦елка⟧ ⟦ёлка⟧");
        row("е and ё differ without the option", "ёлка елка", "елка", 0, all, "ёлка ⟦елка⟧");
        row("regex ё finds е", "ёлка Елка ЁЖ", "ёлк.|ё", Regex | YoAsYe, all, "⟦ёлка⟧ ⟦Елка⟧ ⟦Ё⟧Ж");
        row("regex Ё finds Е, matching case", "Ёлка Елка елка", "Ёлка", Regex | YoAsYe | MatchCase,
            all, "⟦Ёлка⟧ ⟦Елка⟧ елка");
        // By code point ё comes after я, so [е-я] leaves it out until the option adds it. [а-е]
        // holds е, so ё joins it there, while ж stays out.
        row("regex class [е-я] gains ё", "ёж дуб", "[е-я]+", Regex | YoAsYe | MatchCase, all, "⟦ёж⟧ д⟦у⟧б");
        row("regex class [а-е] gains ё", "ёж дуб", "[а-е]+", Regex | YoAsYe | MatchCase, all, "⟦ё⟧ж ⟦д⟧у⟦б⟧");
        // The dash stays last in the class, so it is still a literal dash after е is added, and
        // the whole "е-ё" matches.
        row("regex class [ё] gains е, dash kept last", "е-ё", "[ё-]+", Regex | YoAsYe | MatchCase, all, "⟦е-ё⟧");
        row("regex class [а-я] gains ё", "ёж", "[а-я]+", Regex | YoAsYe | MatchCase, all, "⟦ёж⟧");
        // A ] right after [ is a class member, not its end, so the class still holds ] and е, and
        // with the option ё as well.
        row("regex class with ] first gains ё", "]ё", "[]е]+", Regex | YoAsYe | MatchCase, all, "⟦]ё⟧");
        // Negated, the class leaves out both е and ё, so only а and б match.
        row("regex negated class excludes both", "аеёб", "[^ё]+", Regex | YoAsYe | MatchCase, all, "⟦а⟧её⟦б⟧");
        // Only ё typed as a letter gains е; written as an escape or inside \Q…\E it matches ё
        // alone.
        row("regex escape left alone", "ё е", "\\x{451}", Regex | YoAsYe | MatchCase, all, "⟦ё⟧ е");
        row("regex \\Q…\\E left alone", "ё е", "\\Qё\\E", Regex | YoAsYe | MatchCase, all, "⟦ё⟧ е");

        // Whole words.
        row("whole word: a failed candidate hides no later one", "ааа аа", "аа", WholeWord, forward, "ааа ⟦аа⟧");
        // As in the row above, a candidate inside a longer word is rejected and the search goes on
        // to later candidates.
        row("whole word: every one", "ааа аа ааааа аа", "аа", WholeWord, all, "ааа ⟦аа⟧ ааааа ⟦аа⟧");
        row("whole word: Cyrillic edges", "кот котик скот кот.", "кот", WholeWord, all, "⟦кот⟧ котик скот ⟦кот⟧.");
        // Digits and _ count as word characters on either side; punctuation and guillemets do not.
        row("whole word: digits, _ and punctuation", "кот1 _кот (кот) кот_ 2кот «кот»,кот", "кот", WholeWord,
            all, "кот1 _кот (⟦кот⟧) кот_ 2кот «⟦кот⟧»,⟦кот⟧");
        row("whole word: Latin beside Cyrillic", "catя яcat cat", "cat", WholeWord, all, "catя яcat ⟦cat⟧");
        row("whole word: line edges", "кот\r\nкот", "кот", WholeWord, all, "⟦кот⟧\r\n⟦кот⟧");
        // The range starts at character 1, inside "скот", but the с before it still makes that
        // "кот" part of a word, so only the second one is found.
        row("whole word: the text beyond the range counts", "скот кот", "кот", WholeWord, all, "скот ⟦кот⟧", 1, -1);
        row("whole word: upward", "аа ааа", "аа", WholeWord, backward, "⟦аа⟧ ааа");
        // With a regex, the whole-word test applies to the match: "ко." also matches the "кот"
        // inside котик, and that match is rejected.
        row("whole word: regex", "котик кот", "ко.", Regex | WholeWord, all, "котик ⟦кот⟧");
        row("whole word: regex upward", "кот котик", "ко.", Regex | WholeWord, backward, "⟦кот⟧ котик");

        // Regular expressions.
        row("regex \\w+ takes Cyrillic letters", "Мир, hello_1 мир!", "\\w+", Regex, all, "⟦Мир⟧, ⟦hello_1⟧ ⟦мир⟧!");
        // Each Cyrillic letter and € is one match, though each spans two or three bytes.
        row("regex . is one character, never CR or LF", "аб\r\nв€", ".", Regex, all, "⟦а⟧⟦б⟧\r\n⟦в⟧⟦€⟧");
        row("regex [а-яё]+, any case", "Ёжик в ТУМАНЕ", "[а-яё]+", Regex, all, "⟦Ёжик⟧ ⟦в⟧ ⟦ТУМАНЕ⟧");
        row("regex [а-яё]+, match case", "Ёжик в ТУМАНЕ", "[а-яё]+", Regex | MatchCase, all, "Ё⟦жик⟧ ⟦в⟧ ТУМАНЕ");
        row("regex \\r\\n is a line break", "а\r\nб\r\n", "\\r\\n", Regex, all, "а⟦\r\n⟧б⟦\r\n⟧");
        // CR LF is taken as one unit, so a pattern for CR alone finds nothing inside it.
        row("regex \\r alone never splits a line break", "а\r\nб", "\\r", Regex, all, "а\r\nб");

        // A line break is one, CR LF as the text keeps it, whatever the pattern calls it.
        row("regex \\n is the whole line break", "а\r\nб\r\n", "\\n", Regex, all, "а⟦\r\n⟧б⟦\r\n⟧");
        // In these rows a line break is matched whole: \n, [\n], \s, \R and the like take both the
        // CR and the LF, never the LF alone.
        row("regex \\n before \\r", "а\r\nб", "\\n|\\r", Regex, all, "а⟦\r\n⟧б");
        row("regex \\n upward", "а\r\nб\r\nв", "\\n", Regex, backward, "а\r\nб⟦\r\n⟧в");
        row("regex \\r?\\n", "а\r\nб", "\\r?\\n", Regex, all, "а⟦\r\n⟧б");
        row("regex \\n between lines", "аб\r\nвг", ".\\n.", Regex, all, "а⟦б\r\nв⟧г");
        row("regex empty lines", "аб\r\n\r\n\r\nвг", "^\\n", Regex, all, "аб\r\n⟦\r\n⟧⟦\r\n⟧вг");
        row("regex \\n+ joins a run of them", "а\r\n\r\nб", "\\n+", Regex, all, "а⟦\r\n\r\n⟧б");
        row("regex \\s takes a line break whole", "а б\r\nв", "\\s", Regex, all, "а⟦ ⟧б⟦\r\n⟧в");
        row("regex \\s upward", "а б\r\nв", "\\s", Regex, backward, "а б⟦\r\n⟧в");
        row("regex \\s+$: the spaces at line ends", "аб  \r\nвг \r\nд", "\\s+$", Regex, all,
            "аб⟦  ⟧\r\nвг⟦ ⟧\r\nд");
        row("regex \\s+$ upward", "аб  \r\nвг \r\nд", "\\s+$", Regex, backward, "аб  \r\nвг⟦ ⟧\r\nд");
        row("regex [ \\t]+$", "аб \t\r\nвг", "[ \\t]+$", Regex, all, "аб⟦ \t⟧\r\nвг");
        // $ holds only before the whole CR LF, so \r$ finds nothing.
        row("regex $ never between CR and LF", "аб\r\nвг", "\\r$", Regex, all, "аб\r\nвг");
        row("regex \\v and \\R", "а\r\nб\r\nв", "\\v|\\R", Regex, all, "а⟦\r\n⟧б⟦\r\n⟧в");
        row("regex \\W+ takes a line break whole", "а, б\r\nв", "\\W+", Regex, all, "а⟦, ⟧б⟦\r\n⟧в");
        row("regex \\D", "1\r\n2", "\\D", Regex, all, "1⟦\r\n⟧2");
        // The class excludes the line break, so each run stops before the CR instead of taking it.
        row("regex [^\\n]+ stops before the CR", "аб\r\nвг", "[^\\n]+", Regex, all, "⟦аб⟧\r\n⟦вг⟧");
        // A class that does not exclude the break takes the CR LF whole inside one match.
        row("regex [^,]+ takes a line break whole", "а,б\r\nв", "[^,]+", Regex, all, "⟦а⟧,⟦б\r\nв⟧");
        row("regex [\\s,]+", "а,\r\nб", "[\\s,]+", Regex, all, "а⟦,\r\n⟧б");
        row("regex [\\n]", "а\r\nб", "[\\n]", Regex, all, "а⟦\r\n⟧б");
        row("regex [[:space:]]+", "а \r\nб", "[[:space:]]+", Regex, all, "а⟦ \r\n⟧б");
        row("regex [а-я\\n]+", "аб\r\nвг.", "[а-я\\n]+", Regex, all, "⟦аб\r\nвг⟧.");
        row("regex \\x{0A}", "а\r\nб", "\\x{0A}", Regex, all, "а⟦\r\n⟧б");
        row("regex \\w+(?=\\n): before a line end", "аб\r\nвг", "\\w+(?=\\n)", Regex, all, "⟦аб⟧\r\nвг");
        row("regex (?<=\\n): after a line break", "аб\r\nвг", "(?<=\\n)\\w", Regex, all, "аб\r\n⟦в⟧г");
        row("regex \\Q\\n\\E is the two signs", "а\\nб\r\n", "\\Q\\n\\E", Regex, all, "а⟦\\n⟧б\r\n");
        row("regex \\\\n is a backslash and n", "а\\nб\r\n", "\\\\n", Regex, all, "а⟦\\n⟧б\r\n");
        row("regex ё\\n with Е and Ё as one", "е\r\nЁ\r\n", "ё\\n", Regex | YoAsYe, all, "⟦е\r\n⟧⟦Ё\r\n⟧");
        // The line-break items inside the rest of the syntax.
        row("regex \\s{2}", "а\r\n\r\nб", "\\s{2}", Regex, all, "а⟦\r\n\r\n⟧б");
        row("regex \\s*+ possessive", "а \r\nб", "а\\s*+б", Regex, all, "⟦а \r\nб⟧");
        row("regex named group and its reference", "а \r\n\r\nб", "(?<gap>\\n)\\k<gap>", Regex, all,
            "а ⟦\r\n\r\n⟧б");
        row("regex [[:^alpha:]]+", "аб, \r\nв", "[[:^alpha:]]+", Regex, all, "аб⟦, \r\n⟧в");
        row("regex condition on a lookahead", "б\r\n", "(?(?=\\s)\\s|б)", Regex, all, "⟦б⟧⟦\r\n⟧");
        row("regex (?<=\\s) after a line break", "а\r\nб", "(?<=\\s)б", Regex, all, "а\r\n⟦б⟧");
        row("regex (?<!\\n) not after one", "бб\r\nб", "(?<!\\n)б", Regex, all, "⟦б⟧⟦б⟧\r\nб");
        row("regex \\N is no line break", "а\r\n", "\\N", Regex, all, "⟦а⟧\r\n");
        // \X, one grapheme, takes CR LF together, as Unicode does.
        row("regex \\X takes CR LF as one", "а\r\nб", "\\X", Regex, all, "⟦а⟧⟦\r\n⟧⟦б⟧");
        row("regex (?x) with a comment", "а\r\nб", "(?x) \\n # a line break", Regex, all, "а⟦\r\n⟧б");
        row("regex \\s whole word", "кот,\r\nкот", "\\sкот", Regex | WholeWord, all, "кот,⟦\r\nкот⟧");
        // ^ and $ give empty matches at each line start and before each CR LF, and also at the
        // text's edges.
        row("regex ^ at CR LF lines", "аб\r\nвг", "^", Regex, all, "⟦⟧аб\r\n⟦⟧вг");
        row("regex $ at CR LF lines", "аб\r\nвг", "$", Regex, all, "аб⟦⟧\r\nвг⟦⟧");
        row("regex .$ before CR LF", "аб\r\nвг\r\n", ".$", Regex, all, "а⟦б⟧\r\nв⟦г⟧\r\n");
        // Range edges are not line edges: ^ at character 1 and $ at character 1 both lie in
        // mid-line, so neither row matches.
        row("regex ^ not in mid-line at the range start", "аб", "^б", Regex, all, "аб", 1, -1);
        row("regex $ not in mid-line at the range end", "аб", "а$", Regex, all, "аб", 0, 1);
        // Lookbehind and \b read the text before the range start, which still decides the match.
        row("regex lookbehind sees before the range", "аб", "(?<=а)б", Regex, all, "а⟦б⟧", 1, -1);
        row("regex \\b sees before the range", "скот кот", "\\bкот", Regex, all, "скот ⟦кот⟧", 1, -1);
        // Upward, a regex gives the match a downward pass would give: "два" whole, not just its
        // last letters.
        row("regex upward: the last match, as downward makes it", "один два", "\\w+", Regex, backward, "один ⟦два⟧");
        // The range ends at character 7, before the last а, so \w+ ends there too.
        row("regex upward: the text after the range end is no part", "один два", "\\w+", Regex, backward,
            "один ⟦дв⟧а", 0, 7);
        row("regex upward: a word", "один два три", "\\b\\w+\\b", Regex, backward, "один ⟦два⟧ три", 0, 8);

        // Direction and range.
        row("upward: the last", "кот кот кот", "кот", 0, backward, "кот кот ⟦кот⟧");
        // A literal search upward returns the match that starts last, here bytes 4 to 8 of "аааа",
        // though it overlaps the match a downward search would give first.
        row("upward: overlapping, the last start", "аааа", "аа", 0, backward, "аа⟦аа⟧");
        row("forward: overlapping, the first", "аааа", "аа", 0, forward, "⟦аа⟧аа");
        // Listing every match resumes after each one, so "ааааа" gives two matches and leaves the
        // fifth letter.
        row("every match: not overlapping", "ааааа", "аа", 0, all, "⟦аа⟧⟦аа⟧а");
        row("range: inside", "кот кот кот", "кот", 0, all, "кот ⟦кот⟧ кот", 4, 7);
        // A match must lie wholly inside the range. Characters 1 to 6 cut both the first and the
        // second "кот".
        row("range: a match past the end is out", "кот кот кот", "кот", 0, all, "кот кот кот", 1, 6);
        row("range: upward within", "кот кот кот", "кот", 0, backward, "кот ⟦кот⟧ кот", 0, 10);
        row("range: forward within", "кот кот кот", "кот", 0, forward, "кот ⟦кот⟧ кот", 1, -1);
        // A regex match is cut at the range end: \w+ from character 1 gives "от", then "ко" stops
        // at character 6.
        row("range: regex ends with the range", "кот кот кот", "\\w+", Regex, all, "к⟦от⟧ ⟦ко⟧т кот", 1, 6);
        row("no match", "кот", "собака", 0, all, "кот");
        row("no match upward", "кот", "собака", 0, backward, "кот");
        // A literal LF in the pattern matches the text's CR LF.
        row("literal line break in the pattern", "а\r\nб", "а\nб", 0, all, "⟦а\r\nб⟧");
        // Without Regex, brackets and dots are plain characters.
        row("regex signs taken literally", "a.b axb (a.b)", "(a.b)", 0, all, "a.b axb ⟦(a.b)⟧");

        // Patterns that match empty strings.
        row("empty: а* takes each run once", "баа", "а*", Regex, all, "⟦⟧б⟦аа⟧⟦⟧");
        // An empty match stands at each edge, the text's end included. In the row above none
        // stands between б and аа, where the non-empty match starts.
        row("empty: x* between characters", "аб", "x*", Regex, all, "⟦⟧а⟦⟧б⟦⟧");
        row("empty: \\b at word edges", "ab вг", "\\b", Regex, all, "⟦⟧ab⟦⟧ ⟦⟧вг⟦⟧");
        row("empty: a* forward", "баа", "а*", Regex, forward, "б⟦аа⟧", 1, -1);
        // Upward, the last match of а* is the empty one at the text's end, after "аа".
        row("empty: a* upward", "баа", "а*", Regex, backward, "баа⟦⟧");
        row("empty: ^ upward", "аб\r\nвг", "^", Regex, backward, "аб\r\n⟦⟧вг");
    }

    void search()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(int, flags);
        QFETCH(Direction, direction);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, expected);

        // Every row holds a valid pattern; if one does not, the message gives the error text.
        const TextSearch search(pattern, optionsOf(flags));
        QVERIFY2(search.isValid(), qPrintable(FindCommands::searchErrorText(search.error())));
        const QByteArray bytes = text.toUtf8();
        const qint64 fromByte = byteOffset(text, from);
        const qint64 toByte = byteOffset(text, to);

        // First the text in one piece, through SearchText::of.
        const QList<SearchMatch> whole =
            runSearch(search, SearchText::of(bytes), direction, fromByte, toByte);
        QCOMPARE(describeSplit(-1, marked(bytes, whole)), describeSplit(-1, expected));
        // A run that finished normally leaves lastRunError empty.
        QCOMPARE(search.lastRunError(), SearchError());

        // Then the text is cut at every character start, the ends included, so every junction
        // between two characters is tried against every expected match.
        for (const qsizetype split : characterStarts(bytes)) {
            SplitText pieces(bytes, split);
            const QList<SearchMatch> found = runSearch(search, pieces.text(), direction, fromByte, toByte);
            QCOMPARE(describeSplit(split, marked(bytes, found)), describeSplit(split, expected));
            // A literal search reads the pieces in place, never the text gathered.
            if (!(flags & Regex))
                QCOMPARE(pieces.contiguousCalls(), 0);
        }
    }

    // Upward, a regular expression finds the matches that downward finds, in
    // reverse order: from each caret, the last downward match that ends at or
    // before it (an empty one at the caret passed over), and from match to
    // match all of them.
    void upwardIsDownwardReversed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("expected"); // downward, over the whole text

        auto row = [](const char *name, const char *text, const char *pattern, int flags, const char *expected) {
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(pattern) << flags
                                << QString::fromUtf8(expected);
        };
        const char *prices = "Цена 1500 руб., скидка 250 руб.";
        row("numbers", prices, "\\d+", Regex, "Цена ⟦1500⟧ руб., скидка ⟦250⟧ руб.");
        row("lookahead", prices, "\\d+(?= руб)", Regex, "Цена ⟦1500⟧ руб., скидка ⟦250⟧ руб.");
        row("lookbehind", "аб ааб б", "(?<=а)б+", Regex, "а⟦б⟧ аа⟦б⟧ б");
        row("word end", "кот котик кот", "кот\\b", Regex, "⟦кот⟧ котик ⟦кот⟧");
        row("word edges", "один два", "\\b", Regex, "⟦⟧один⟦⟧ ⟦⟧два⟦⟧");
        row("words", "один, два\r\nтри", "\\w+", Regex, "⟦один⟧, ⟦два⟧\r\n⟦три⟧");
        // Unlike the literal row for overlapping matches upward, a regex upward must give bytes 4
        // to 8 of "ааааа", the second downward match, not bytes 6 to 10 where the last candidate
        // starts.
        row("overlapping candidates", "ааааа", "аа", Regex, "⟦аа⟧⟦аа⟧а");
        // Empty and non-empty matches at neighbouring places test skipEmpty. Walking upward from 6
        // gives the empty match at 6, then 2 to 6, then the empty one at 0.
        row("empty and not at one place", "баа", "а*", Regex, "⟦⟧б⟦аа⟧⟦⟧");
        row("line starts", "аб\r\nвг\r\n", "^", Regex, "⟦⟧аб\r\n⟦⟧вг\r\n");
        row("whole word", "кот котик скот кот", "ко.", Regex | WholeWord, "⟦кот⟧ котик скот ⟦кот⟧");
        // The lazy quantifier ends each match at the first > after its <, so upward must give the
        // same two matches as downward.
        row("lazy", "<a><b>", "<.+?>", Regex, "⟦<a>⟧⟦<b>⟧");
    }
    void upwardIsDownwardReversed()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(int, flags);
        QFETCH(QString, expected);

        const TextSearch search(pattern, optionsOf(flags));
        QVERIFY2(search.isValid(), qPrintable(FindCommands::searchErrorText(search.error())));
        const QByteArray bytes = text.toUtf8();
        const qint64 n = bytes.size();
        // Every split gets the full set of checks: the downward list, every caret with both
        // skipEmpty values, then the upward walk.
        for (const qsizetype split : characterStarts(bytes)) {
            SplitText pieces(bytes, split);
            const SearchText searched = pieces.text();
            const QList<SearchMatch> down = runSearch(search, searched, Direction::All, 0, n);
            QCOMPARE(describeSplit(split, marked(bytes, down)), describeSplit(split, expected));

            // From every caret.
            for (const qsizetype caret : characterStarts(bytes)) {
                // lastBefore takes the wanted answer from the downward list, so findBackward must
                // agree with it at every caret.
                for (const bool skipEmpty : {false, true}) {
                    const std::optional<SearchMatch> wanted = lastBefore(down, caret, skipEmpty);
                    const auto found = search.findBackward(searched, 0, n, caret, skipEmpty);
                    const QString context = QStringLiteral("split %1, caret %2, skip %3: ").arg(split).arg(caret).arg(skipEmpty);
                    QCOMPARE(context + (found ? marked(bytes, QList<SearchMatch>{*found}) : QString()),
                             context + (wanted ? marked(bytes, QList<SearchMatch>{*wanted}) : QString()));
                }
            }

            // From the end, match by match.
            const QList<SearchMatch> up = upwardSteps(search, searched, 0, n, down.size());
            QCOMPARE(describeSplit(split, marked(bytes, up)), describeSplit(split, expected));
        }
    }

    // The groups of a regular expression's match, and a literal's one group.
    void groups()
    {
        const QByteArray bytes = QStringLiteral("Иван Петров").toUtf8();
        const TextSearch regex(QStringLiteral("(\\w+) (x)?(\\w+)"), optionsOf(Regex));
        const auto match = regex.findForward(SearchText::of(bytes), 0, bytes.size());
        QVERIFY(match.has_value());
        // Group 0 spans the whole match. Group 1 is the first word, four two-byte letters, so
        // bytes 0 to 8. Group 2, the optional (x)?, took no part and reads -1, -1. Group 3 begins
        // at byte 9, after the space.
        QCOMPARE(match->groups[0], std::make_pair(qint64(0), qint64(bytes.size())));
        QCOMPARE(match->groups[1], std::make_pair(qint64(0), qint64(8)));
        QCOMPARE(match->groups[2], std::make_pair(qint64(-1), qint64(-1)));
        QCOMPARE(match->groups[3], std::make_pair(qint64(9), qint64(bytes.size())));
        // Index 4 lies past the pattern's three groups and also reads as unset.
        QCOMPARE(match->groups[4], std::make_pair(qint64(-1), qint64(-1)));

        const TextSearch literal(QStringLiteral("петров"), SearchOptions());
        const auto plain = literal.findForward(SearchText::of(bytes), 0, bytes.size());
        QVERIFY(plain.has_value());
        // A literal has only group 0, found here at byte 9 with case ignored; group 1 reads as
        // unset.
        QCOMPARE(plain->groups[0], std::make_pair(qint64(9), qint64(bytes.size())));
        QCOMPARE(plain->groups[1], std::make_pair(qint64(-1), qint64(-1)));
    }

    void replacement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("replaceWith");
        QTest::addColumn<QString>("expected");

        auto row = [](const char *name, const char *text, const char *pattern, int flags, const char *replaceWith,
                      const char *expected) {
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(pattern) << flags
                                << QString::fromUtf8(replaceWith) << QString::fromUtf8(expected);
        };
        // Each row replaces the first match: $n names a group, $0 the whole match and $$ one
        // dollar sign.
        row("groups swapped", "Иван Петров", "(\\w+) (\\w+)", Regex, "$2 $1", "Петров Иван");
        row("$0 is the whole match", "Иван Петров", "\\w+ \\w+", Regex, "[$0]", "[Иван Петров]");
        // In "$$1 = $1$", $$ gives a plain $ followed by 1, and a $ at the end with nothing after
        // it stays as it is.
        row("$$ is one $", "цена", "(цена)", Regex, "$$1 = $1$", "$1 = цена$");
        // $2 holds б; $1 took no part and $7 names no group, so both give empty text.
        row("an unset group is empty", "б", "(а)|(б)", Regex, "<$1|$2|$7>", "<|б|>");
        // Lone line-break characters in the replacement come out as CR LF, the text's own form,
        // and an existing CR LF stays one break.
        row("regex: a lone LF or CR becomes CR LF", "аб", "(а)(б)", Regex, "$1\n$2\r", "а\r\nб\r\n");
        row("regex: a group holding a line break", "а\r\nб", "а(\\r\\n)б", Regex, "[$1]", "[\r\n]");
        // A literal search takes the replacement as written: no group references, no $$.
        row("literal: $1 as it stands", "кот", "кот", 0, "$1$$", "$1$$");
        row("literal: a lone LF or CR becomes CR LF", "кот", "кот", 0, "к\nо\r\nт\r", "к\r\nо\r\nт\r\n");
    }

    void replacement()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(int, flags);
        QFETCH(QString, replaceWith);
        QFETCH(QString, expected);

        const TextSearch search(pattern, optionsOf(flags));
        QVERIFY2(search.isValid(), qPrintable(FindCommands::searchErrorText(search.error())));
        const QByteArray bytes = text.toUtf8();
        for (const qsizetype split : characterStarts(bytes)) {
            SplitText pieces(bytes, split);
            const SearchText searched = pieces.text();
            const auto match = search.findForward(searched, 0, bytes.size());
            QVERIFY(match.has_value());
            // replacement() reads group bytes through the same split text, so a group cut by the
            // junction must still come out whole.
            const QByteArray replaced = search.replacement(*match, searched, replaceWith.toUtf8());
            QCOMPARE(describeSplit(split, QString::fromUtf8(replaced)), describeSplit(split, expected));
        }
    }

    void invalidPattern_data()
    {
        // character is the 1-based position of the error in the pattern's characters, one past the
        // end for errors found there. For example, "ёлка(" has nine bytes and five characters, so
        // the missing ) is reported at 6, not 10.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("flags");
        QTest::addColumn<qint64>("character");
        QTest::addColumn<SearchError::Reason>("reason");
        QTest::addColumn<QString>("libraryText");

        using Reason = SearchError::Reason;
        auto row = [](const char *name, const char *pattern, int flags, qint64 character, Reason reason,
                      const char *libraryText = "") {
            QTest::newRow(name) << QString::fromUtf8(pattern) << flags << character << reason
                                << QString::fromUtf8(libraryText);
        };
        row("missing )", "(абв", Regex, 5, Reason::MissingClosingParenthesis);
        row("missing ) counted in characters, not bytes", "ёлка(", Regex, 6, Reason::MissingClosingParenthesis);
        // The option changes what е matches, yet the position still counts the six characters as
        // typed, so the error is at 7.
        row("missing ), Е and Ё as one", "ёлка(е", Regex | YoAsYe, 7, Reason::MissingClosingParenthesis);
        row("unmatched )", "аб)в", Regex, 3, Reason::UnmatchedClosingParenthesis);
        row("missing ]", "я[абв", Regex, 6, Reason::MissingSquareBracket);
        row("nothing to repeat", "*а", Regex, 1, Reason::NothingToRepeat);
        row("\\ at the end", "аб\\", Regex, 4, Reason::BackslashAtEnd);
        row("range out of order", "ж[я-а]", Regex, 6, Reason::ClassRangeOutOfOrder);
        row("unknown escape", "ф\\i", Regex, 3, Reason::UnknownEscape);
        // Reasons without a value of their own come as Other, with PCRE2's message kept in
        // libraryText.
        row("other errors in PCRE2's words", "(?<1a>x)", Regex, 4, Reason::Other,
            "subpattern name must start with a non-digit");
    }

    void invalidPattern()
    {
        QFETCH(QString, pattern);
        QFETCH(int, flags);
        QFETCH(qint64, character);
        QFETCH(SearchError::Reason, reason);
        QFETCH(QString, libraryText);

        const TextSearch search(pattern, optionsOf(flags));
        QVERIFY(!search.isValid());
        const SearchError error = search.error();
        QCOMPARE(error.kind, SearchError::Kind::BadPattern);
        QCOMPARE(error.character, character);
        QCOMPARE(error.reason, reason);
        // The library's words are compared only for Other; the named reasons are checked by value
        // alone.
        if (reason == SearchError::Reason::Other)
            QCOMPARE(error.libraryText, libraryText);
        // An invalid search finds nothing in any direction and counts no matches.
        const QByteArray bytes("abc");
        QVERIFY(!search.findForward(SearchText::of(bytes), 0, 3).has_value());
        QVERIFY(!search.findBackward(SearchText::of(bytes), 0, 3).has_value());
        QCOMPARE(search.forEachMatch(SearchText::of(bytes), 0, 3, [](const SearchMatch &) { return true; }), 0);
    }

    // An empty pattern is no search: refused as such, and it finds nothing.
    void emptyPatternIsRefused()
    {
        // Even with Regex set, an empty pattern is the NoPattern case, not a bad pattern.
        const TextSearch search(QString(), optionsOf(Regex));
        QVERIFY(!search.isValid());
        QCOMPARE(search.error().kind, SearchError::Kind::NoPattern);
        const QByteArray bytes("abc");
        QVERIFY(!search.findForward(SearchText::of(bytes), 0, 3).has_value());
    }

    // Backtracking without end stops the search with an error, in every direction, and
    // the next search that runs through clears it.
    void catastrophicRegexStops()
    {
        // 30 a's, then b: $ can never hold, and (a+)+ can share the a's between its two loops in a
        // number of ways that doubles with each a, so the run is cut off.
        const QByteArray bytes = QByteArray(30, 'a') + 'b';
        const SearchText text = SearchText::of(bytes);
        const TextSearch search(QStringLiteral("(a+)+$"), optionsOf(Regex));
        QVERIFY(search.isValid());

        // Each direction finds nothing and reports TooComplex through lastRunError, which stays on
        // the const search until the next run.
        QVERIFY(!search.findForward(text, 0, bytes.size()).has_value());
        QCOMPARE(search.lastRunError(), tooComplex());
        QVERIFY(!search.findBackward(text, 0, bytes.size()).has_value());
        QCOMPARE(search.lastRunError(), tooComplex());
        QCOMPARE(search.forEachMatch(text, 0, bytes.size(), [](const SearchMatch &) { return true; }), 0);
        QCOMPARE(search.lastRunError(), tooComplex());

        // On "aaa" the same expression matches all three letters, and this finished run clears the
        // error.
        const QByteArray easy("aaa");
        const auto match = search.findForward(SearchText::of(easy), 0, easy.size());
        QVERIFY(match.has_value());
        QCOMPARE(match->end, 3);
        QCOMPARE(search.lastRunError(), SearchError());
    }

    // Bytes that are not UTF-8 neither crash nor hang a search, and the
    // characters around them are still found.
    void invalidUtf8Text_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("flags");
        QTest::addColumn<Direction>("direction");
        QTest::addColumn<int>("count");

        // The bytes hold three а's: all three are found, and one upward. Whole word leaves out the
        // third, which the letter b follows.
        QTest::newRow("literal а") << QStringLiteral("а") << 0 << Direction::All << 3;
        QTest::newRow("literal а upward") << QStringLiteral("а") << 0 << Direction::Backward << 1;
        QTest::newRow("literal а whole word") << QStringLiteral("а") << int(WholeWord) << Direction::All << 2;
        // Regex . finds the three а's and b; \w+ finds the first two а's and "аb" as one word. No
        // damaged byte lies in any of them.
        QTest::newRow("regex .") << QStringLiteral(".") << int(Regex) << Direction::All << 4;
        QTest::newRow("regex \\w+") << QStringLiteral("\\w+") << int(Regex) << Direction::All << 3;
        // Empty at each edge the compiled expression stops at: either side of
        // the characters and of the \xFF \xFE pair, not inside the damaged runs.
        QTest::newRow("regex x*") << QStringLiteral("x*") << int(Regex) << Direction::All << 9;
        QTest::newRow("regex а upward") << QStringLiteral("а") << int(Regex) << Direction::Backward << 1;
    }
    void invalidUtf8Text()
    {
        QFETCH(QString, pattern);
        QFETCH(int, flags);
        QFETCH(Direction, direction);
        QFETCH(int, count);

        // A lone lead byte, a stray continuation byte, bytes never used, a
        // truncated three-byte character at the end.
        const QByteArray bytes = QByteArray("\xD0") + "а" + "\x80" + "а" + "\xFF\xFE" + "а" + "b" + "\xE2\x82";
        // The search is built once and run over every split; invalid bytes also serve as split
        // points wherever characterStarts takes them for starts.
        const TextSearch search(pattern, optionsOf(flags));
        for (const qsizetype split : characterStarts(bytes)) {
            SplitText pieces(bytes, split);
            const QList<SearchMatch> found = runSearch(search, pieces.text(), direction, 0, bytes.size());
            QCOMPARE(found.size(), count);
            // No match may take in an invalid byte: decoding its bytes must give no replacement
            // character.
            for (const SearchMatch &match : found)
                QVERIFY(QString::fromUtf8(bytes.mid(match.start, match.end - match.start)).indexOf(QChar(0xFFFD)) < 0);
        }
    }

    // A long run of stray continuation bytes (no character takes them in)
    // between two letters: each search steps over it and finds both.
    void strayContinuationBytes_data()
    {
        QTest::addColumn<int>("flags");
        QTest::newRow("literal") << 0;
        QTest::newRow("literal, whole word") << int(WholeWord);
        QTest::newRow("regex") << int(Regex);
        QTest::newRow("regex, whole word") << (Regex | WholeWord);
    }
    void strayContinuationBytes()
    {
        QFETCH(int, flags);
        const QByteArray letter = QStringLiteral("я").toUtf8();
        // 20000 continuation bytes lie between two я's of two bytes each, and the pattern "Я"
        // finds them only because case is ignored.
        const QByteArray bytes = letter + QByteArray(20000, '\x80') + letter;
        const TextSearch search(QStringLiteral("Я"), optionsOf(flags));
        // The splits fall at the start, inside the run, and just before the last letter.
        for (const qsizetype split : {qsizetype(0), qsizetype(5000), bytes.size() - 2}) {
            SplitText pieces(bytes, split);
            const SearchText text = pieces.text();
            const QList<SearchMatch> all = runSearch(search, text, Direction::All, 0, bytes.size());
            QCOMPARE(all.size(), 2);
            QCOMPARE(all[0].start, 0);
            QCOMPARE(all[1].start, bytes.size() - 2);
            const auto last = search.findBackward(text, 0, bytes.size());
            QVERIFY(last.has_value());
            QCOMPARE(last->start, bytes.size() - 2);
            // A range ending one byte before the end cuts the last letter, so the search upward
            // must cross the whole run to reach the first.
            const auto first = search.findBackward(text, 0, bytes.size() - 1);
            QVERIFY(first.has_value());
            QCOMPARE(first->start, 0);
            // From inside the run, forward.
            const auto next = search.findForward(text, 7001, bytes.size());
            // 7001 lies inside the run, far from either letter.
            QVERIFY(next.has_value());
            QCOMPARE(next->start, bytes.size() - 2);
        }
    }

    // Upward over a long text: the match nearest the end of the range,
    // wherever it falls against the blocks the search reads backward.
    void upwardAcrossBlocks_data()
    {
        // Each distance is run for a literal and for a regex. The distances sit at, below and
        // above 4096 and 65536, plus a small one and a large one.
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("distance"); // bytes from the match's end to the text's end

        for (const int flags : {0, int(Regex)}) {
            for (const int distance : {0, 1, 100, 4095, 4096, 4097, 8191, 65535, 65536, 65537, 200001}) {
                const QString name = QStringLiteral("%1, %2 bytes from the end")
                                         .arg(flags ? QStringLiteral("regex") : QStringLiteral("literal"))
                                         .arg(distance);
                QTest::newRow(qPrintable(name)) << flags << distance;
            }
        }
    }
    void upwardAcrossBlocks()
    {
        QFETCH(int, flags);
        QFETCH(int, distance);

        // "аб вг " is ten bytes, so an earlier "Щука" starts at byte 10. Filler follows up to the
        // last "Щука", then distance bytes of Latin words, about 300000 bytes in all.
        const QByteArray word = QStringLiteral("Щука").toUtf8();
        // An earlier one at byte 10, Cyrillic words up to the last one, and
        // `distance` bytes of Latin after it.
        QByteArray bytes = QStringLiteral("аб вг ").toUtf8() + word;
        const QByteArray filler = QStringLiteral(" аб вг").toUtf8();
        // The loop stops at 300000 - distance or a little past it, so at marks wherever the last
        // word actually begins.
        while (bytes.size() < 300000 - distance)
            bytes += filler;
        const qsizetype at = bytes.size();
        bytes += word;
        QByteArray tail;
        while (tail.size() < distance)
            tail += "ab cd ";
        bytes += tail.left(distance);

        // A lowercase pattern against capitalised words: the default options ignore case.
        const TextSearch search(QStringLiteral("щука"), optionsOf(flags));
        // Stepped back off continuation bytes so the split lies at a character start.
        qsizetype middle = bytes.size() / 2;
        while ((static_cast<unsigned char>(bytes[middle]) & 0xC0) == 0x80)
            --middle;
        // The splits put everything in the left piece, cut the text in the middle, or cut the last
        // word after its first letter.
        for (const qsizetype split : {bytes.size(), middle, at + 2}) {
            SplitText pieces(bytes, split);
            const SearchText text = pieces.text();
            const auto last = search.findBackward(text, 0, bytes.size());
            QVERIFY(last.has_value());
            QCOMPARE(last->start, at);
            // With the range ending inside that one, the earlier one.
            const auto earlier = search.findBackward(text, 0, at + word.size() - 1);
            // A range ending inside the last word must pass over it and reach the match at byte
            // 10, nearly the whole text earlier.
            QVERIFY(earlier.has_value());
            QCOMPARE(earlier->start, 10);
            // From byte 11, the word at 10 starts too early and the last one is cut, so nothing is
            // found.
            const auto none = search.findBackward(text, 11, at + word.size() - 1);
            QVERIFY(!none.has_value());
        }
    }

    // Replace all with a regular expression, above all one that can match
    // empty text or looks behind, against one pass of PCRE2 over a copy of
    // the whole text: the same text, the same count. Each match as the search
    // gives them, over the text split at every character; then replace all
    // itself, in blocks from one byte up, each block put in before the next
    // is looked for.
    void replaceAllAgainstPcre2_data()
    {
        // Each pattern appears twice, once ignoring case and once counting it, and the pattern
        // text serves as the row name.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QString>("replaceWith");

        const struct {
            const char *pattern;
            const char *replaceWith;
        } rows[] = {
            {"^", "<>"},           {"$", "<>"},           {"^$", "<>"},        {"\\b", "|"},
            {"\\B", "|"},        {"a*", "<$0>"},        {"x*", "-"},         {"\\w*", "<$0>"},
            {"a|(?=b)", "<$0>"},   {"a|(?<=a)b", "<$0>"}, {"(?<=а)|б", "<$0>"}, {"(?<=\\w)", "."},
            {"\\s+$", ""},       {"\\s*", "_"},       {".*", "<$0>"},      {"(\\w)(\\w)?", "$2$1"},
            {"е?", "ё"},           {"(?=\\r)", "~"},    {"\\r\\n", "$$"}, {"\\w+(?=\\s|$)|(?<=\\s)", "[$0]"},
            {"(?<=a\\w)\\w", "<$0>"}, {"(?<=\\w\\w)", "."},
        };
        for (const auto &row : rows) {
            QTest::newRow(row.pattern) << QString::fromUtf8(row.pattern) << false << QString::fromUtf8(row.replaceWith);
            QTest::newRow(qPrintable(QStringLiteral("%1, case counted").arg(QString::fromUtf8(row.pattern))))
                << QString::fromUtf8(row.pattern) << true << QString::fromUtf8(row.replaceWith);
        }
    }
    void replaceAllAgainstPcre2()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, matchCase);
        QFETCH(QString, replaceWith);

        SearchOptions options = optionsOf(Regex);
        options.matchCase = matchCase;
        const TextSearch search(pattern, options);
        QVERIFY2(search.isValid(), qPrintable(FindCommands::searchErrorText(search.error())));
        const QByteArray with = replaceWith.toUtf8();
        const QList<QByteArray> texts = {
            QByteArray(),
            QByteArray("a"),
            QByteArray("aab bab abba\r\n\r\nba  \r\nb"),
            QStringLiteral("Ёлка, ёлка; Аб аб ба.\r\n  \r\nбааб — ёж Ж\r\n").toUtf8(),
            QStringLiteral("\r\n\r\nаbа б_1 ąб\r\nx").toUtf8(),
            QByteArray("aaaaaaa\r\naAab"),
        };
        for (const QByteArray &text : texts) {
            // ReplacedByPcre2 gives the reference text and match count from one pass over a copy
            // of the whole text.
            const Pcre2Replaced expected = ReplacedByPcre2(text, pattern, matchCase, with);
            QVERIFY(expected.valid);
            for (const qsizetype split : characterStarts(text)) {
                SplitText pieces(text, split);
                const SearchText searched = pieces.text();
                QByteArray replaced;
                qint64 copied = 0;
                // Between matches the original bytes are copied, then the replacement. For "a"
                // with x* and "-" this gives "-a-": the empty match at 0 adds "-", the one at 1
                // adds "a" and "-", for a count of 2.
                const qint64 count = search.forEachMatch(searched, 0, text.size(), [&](const SearchMatch &match) {
                    replaced += text.mid(copied, match.start - copied) + search.replacement(match, searched, with);
                    copied = match.end;
                    return true;
                });
                // Whatever follows the last match is copied as it is.
                replaced += text.mid(copied);
                const QString context = QStringLiteral("text «%1», split at %2: ").arg(QString::fromUtf8(text)).arg(split);
                QCOMPARE(context + QString::fromUtf8(replaced), context + QString::fromUtf8(expected.text));
                QCOMPARE(count, expected.count);
            }
            // Then ReplaceAllBetween itself, on a MemoryTextBox, in blocks from one byte up; its
            // fifth argument is true exactly when the replacement holds no $.
            for (const qsizetype blockBytes : {qsizetype(1), qsizetype(5), qsizetype(64), kReplaceBlock}) {
                MemoryTextBox box;
                box.setText(text);
                // end is handed over so the call can move it with the edits; afterwards it must
                // equal the text's new size.
                qint64 end = text.size();
                const qint64 count =
                    ReplaceAllBetween(box, search, with, !with.contains('$'), 0, end, blockBytes);
                const QString context =
                    QStringLiteral("text «%1», blocks of %2 bytes: ").arg(QString::fromUtf8(text)).arg(blockBytes);
                QCOMPARE(context + QString::fromUtf8(box.text()), context + QString::fromUtf8(expected.text));
                QCOMPARE(count, expected.count);
                QCOMPARE(end, box.textSize());
            }
        }
    }

    // Literal search (and a regular expression of the same letters) against
    // a naive search over characters, on pseudo-random texts of Cyrillic and
    // Latin letters, Е/Ё, digits, "_", spaces and line breaks, split at a
    // random character.
    void againstNaiveSearch()
    {
        // The space appears twice in the list, so it comes up twice as often. The line break is a
        // single token, so a text never holds a lone CR or LF.
        const QStringList textTokens = {
            QStringLiteral("а"), QStringLiteral("А"), QStringLiteral("е"), QStringLiteral("Е"), QStringLiteral("ё"),
            QStringLiteral("Ё"), QStringLiteral("б"), QStringLiteral("Б"), QStringLiteral("я"), QStringLiteral("Р"),
            QStringLiteral("р"), QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("_"),
            QStringLiteral("1"), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("."), QStringLiteral("\r\n"),
            QStringLiteral("«"), QStringLiteral("€"),
        };
        QRandomGenerator random(20240611);
        for (int round = 0; round < 600; ++round) {
            // Every fiftieth round uses 3000 tokens; the others use 1 to 119.
            const int length = round % 50 == 0 ? 3000 : int(random.bounded(1, 120));
            QStringList text;
            for (int i = 0; i < length; ++i)
                text << textTokens[int(random.bounded(textTokens.size()))];
            QStringList pattern;
            const int patternLength = int(random.bounded(1, 4));
            // Half the time the pattern is cut from the text, so a match exists; otherwise it is
            // random tokens that may not occur.
            if (random.bounded(2) == 0 && length > patternLength) {
                const int start = int(random.bounded(length - patternLength));
                pattern = text.mid(start, patternLength);
            } else {
                for (int i = 0; i < patternLength; ++i)
                    pattern << textTokens[int(random.bounded(textTokens.size()))];
            }
            // The case, whole word and Е/Ё bits are random and Regex is cleared. The same text and
            // pattern then run once as a literal and once as a regex.
            const int flags = int(random.bounded(16)) & ~Regex;
            compareWithNaive(text, pattern, flags, random);
            compareWithNaive(text, pattern, flags | Regex, random);
            // The first failing round ends the test, so one fault does not flood the log.
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Regular expressions against one plain pass of PCRE2 over a copy of the
    // whole text, on pseudo-random texts split at a random character:
    // downward every match in order, upward the same from the end in
    // reverse order, and from a random caret the last one before it.
    void againstPcre2()
    {
        const QStringList textTokens = {
            QStringLiteral("а"), QStringLiteral("А"), QStringLiteral("р"), QStringLiteral("ё"), QStringLiteral("a"),
            QStringLiteral("_"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral(" "), QStringLiteral(" "),
            QStringLiteral("."), QStringLiteral("\r\n"), QStringLiteral("€"),
        };
        QRandomGenerator random(20261213);
        for (int round = 0; round < 400; ++round) {
            // Lengths start at 0, so an empty text is tried; every fiftieth round uses 400 tokens.
            const int length = round % 50 == 0 ? 400 : int(random.bounded(0, 60));
            QString text;
            for (int i = 0; i < length; ++i)
                text += textTokens[int(random.bounded(textTokens.size()))];
            // Each oracle pattern has two forms: typed is what the search under test gets, oracle
            // is what RegexOracleMatches runs over the copy.
            const RegexOraclePattern &pattern = RegexOraclePatterns()[int(random.bounded(RegexOraclePatterns().size()))];
            const bool matchCase = random.bounded(2) == 1;
            const QByteArray bytes = text.toUtf8();
            const qint64 n = bytes.size();
            const QList<SearchMatch> expected = RegexOracleMatches(pattern.oracle, matchCase, bytes);
            const QList<qsizetype> starts = characterStarts(bytes);
            // The split and the caret are each drawn from the character starts, independently of
            // each other.
            const qsizetype split = starts[int(random.bounded(starts.size()))];
            const qsizetype caret = starts[int(random.bounded(starts.size()))];
            SplitText pieces(bytes, split);
            const SearchText searched = pieces.text();
            SearchOptions options;
            options.regex = true;
            options.matchCase = matchCase;
            const TextSearch search(pattern.typed, options);
            QVERIFY2(search.isValid(), qPrintable(FindCommands::searchErrorText(search.error())));
            const QString context = QStringLiteral("pattern «%1», case %2, split at %3, caret %4: ")
                                        .arg(pattern.typed)
                                        .arg(matchCase)
                                        .arg(split)
                                        .arg(caret);
            const QString wanted = context + marked(bytes, expected);
            // The same wanted marking is compared downward and upward, and the upward walk is told
            // how many matches to expect.
            QCOMPARE(context + marked(bytes, runSearch(search, searched, Direction::All, 0, n)), wanted);
            QCOMPARE(context + marked(bytes, upwardSteps(search, searched, 0, n, expected.size())), wanted);
            for (const bool skipEmpty : {false, true}) {
                const auto last = lastBefore(expected, caret, skipEmpty);
                const auto found = search.findBackward(searched, 0, n, caret, skipEmpty);
                QCOMPARE(context + (found ? marked(bytes, QList<SearchMatch>{*found}) : QString()),
                         context + (last ? marked(bytes, QList<SearchMatch>{*last}) : QString()));
            }
        }
    }

private:
    void compareWithNaive(const QStringList &text, const QStringList &pattern, int flags, QRandomGenerator &random)
    {
        // TokenSearchModel works on the tokens, so its answers come from comparing characters, not
        // from the search under test.
        const TokenSearchModel model(text, pattern, optionsOf(flags));
        const QByteArray &bytes = model.bytes();
        const qsizetype n = text.size();
        auto describe = [&](const QList<SearchMatch> &found) {
            QStringList parts;
            for (const SearchMatch &match : found)
                parts << QStringLiteral("%1-%2").arg(match.start).arg(match.end);
            return parts.join(u' ');
        };
        // fromToken falls in 0..n and toToken in fromToken..n, so the range is never reversed and
        // always lies between tokens, never inside a character or a CR LF.
        const qsizetype fromToken = random.bounded(int(n + 1));
        const qsizetype toToken = fromToken + random.bounded(int(n - fromToken + 1));
        const TokenSearchModel::Matches expected = model.matches(fromToken, toToken);

        const QList<qsizetype> starts = characterStarts(bytes);
        const qsizetype split = starts[int(random.bounded(starts.size()))];
        SplitText pieces(bytes, split);
        const SearchText searched = pieces.text();
        // A regex run gets the model's own pattern for the same tokens; a literal run gets the
        // tokens joined.
        const TextSearch search(flags & Regex ? model.regexPattern() : pattern.join(QString()), optionsOf(flags));
        const QString context = QStringLiteral("text «%1», pattern «%2», flags %3, split at %4, range %5-%6: ")
                                    .arg(text.join(QString()), pattern.join(QString()))
                                    .arg(flags)
                                    .arg(split)
                                    .arg(model.offset(fromToken))
                                    .arg(model.offset(toToken));
        // First every match over the whole text, then the first match in the range, then the
        // upward answer.
        QCOMPARE(context + describe(runSearch(search, searched, Direction::All, 0, bytes.size())),
                 context + describe(expected.all));
        const qint64 from = model.offset(fromToken);
        const qint64 to = model.offset(toToken);
        QCOMPARE(context + describe(runSearch(search, searched, Direction::Forward, from, to)),
                 context + describe(expected.first));
        // For the upward answer, the literal model gives the match that starts last, and the regex
        // model the last of the downward list, as the upward rows of search_data show.
        QCOMPARE(context + describe(runSearch(search, searched, Direction::Backward, from, to)),
                 context + describe(flags & Regex ? expected.lastInOrder : expected.last));
    }
};

// A test main with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestTextSearch)
#include "test_text_search.moc"
