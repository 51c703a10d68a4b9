// Find, replace and replace all as the find window runs them, on the
// scripted toolkit's document windows: where the selection goes, what the
// window is told, what the text becomes, and that undo brings it back.

#include "fake_toolkit.h"

#include "find_commands.h"
#include "test_helpers.h"

#include <QtTest>

namespace {

// A request as the window's controls would make it.
FindRequest asked(const char *find, const char *replace = "", bool matchCase = false, bool regex = false,
                  bool yoAsYe = false, bool wholeWord = false)
{
    // Fields that asked does not set, such as upward and inSelection, keep the defaults
    // FindRequest gives them. Rows that need them take a copy and set them afterwards, as the up
    // and inSelection lambdas below do.
    FindRequest request;
    request.findText = QString::fromUtf8(find);
    request.replaceText = QString::fromUtf8(replace);
    request.options.matchCase = matchCase;
    request.options.regex = regex;
    request.options.yoAsYe = yoAsYe;
    request.options.wholeWord = wholeWord;
    return request;
}

// The message expected whenever a regular expression runs into the search's limits. findNext and
// replaceAll give it alone, and replaceInAllDocuments gives it with a sentence after it.
const QString kTooComplex = QStringLiteral("Выражение слишком сложное для этого текста: поиск остановлен.");

// Byte offsets into the window's UTF-8 text, so each Cyrillic letter spans two bytes: "кот"
// selected from the start is 0-6. The defaulted == lets QCOMPARE check both ends at once.
struct Selection {
    qint64 start;
    qint64 end;
    bool operator==(const Selection &) const = default;
};

} // namespace

// Lets FindRequest be a column of the data tables and be fetched with QFETCH.
Q_DECLARE_METATYPE(FindRequest)

namespace QTest {
// QCOMPARE prints a failing Selection through this as "start-end", the same form findPresses
// builds its expected strings in. qstrdup is used because QTest deletes the returned string
// itself.
template <>
char *toString(const Selection &s)
{
    return qstrdup(QByteArray::number(s.start).append('-').append(QByteArray::number(s.end)).constData());
}
} // namespace QTest

class TestFindCommands : public QObject {
    Q_OBJECT

    // A program with one text window holding text.
    struct Run : LogicRun {
        // The only window a Run opens. It is held as a FakeWindow so the rows can reach its box
        // and its flags.
        FakeWindow *window = nullptr;
        explicit Run(const QByteArray &text)
        {
            // The cast to FakeWindow gives access to box and isModified, which every row below
            // relies on.
            window = static_cast<FakeWindow *>(logic.LoadTxt());
            window->box.setText(text);
            // The flag is cleared after setText so the loaded text counts as unchanged. findNext
            // expects modified() to stay false, and replaceAll expects it to be true only when the
            // text changed.
            window->isModified = false;
        }
        // Every command goes through the logic's one FindCommands. State kept between calls, such
        // as the search findAgain repeats, therefore carries from one call to the next within a
        // Run.
        FindCommands &find() { return logic.find(); }
        // Read fresh on each call, so after a command it shows where that command left the
        // selection.
        Selection selection() const { return {window->box.selectionStart(), window->box.selectionEnd()}; }
    };

private Q_SLOTS:
    void findNext_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("selStart");
        QTest::addColumn<qint64>("selEnd");
        QTest::addColumn<FindRequest>("request");
        QTest::addColumn<qint64>("foundStart"); // -1: the selection stays as it was
        QTest::addColumn<qint64>("foundEnd");
        QTest::addColumn<QString>("message");

        // Three spellings of one word, 8 bytes each with one-byte spaces between: ёлка at 0-8,
        // ЁЛКА at 9-17, Ёлка at 18-26, and the text ends at 26.
        const QByteArray trees = u8("ёлка ЁЛКА Ёлка");
        const QString atEnd = QStringLiteral("Достигнут конец документа, поиск продолжен с начала.");
        const QString atStart = QStringLiteral("Достигнуто начало документа, поиск продолжен с конца.");
        // up and spaceUp are copies with upward set, since asked has no parameter for the
        // direction.
        FindRequest up = asked("Ёлка");
        up.upward = true;
        FindRequest spaceUp = asked("\\s", "", false, true);
        spaceUp.upward = true;
        // With case ignored, the search from 0 stops at the first spelling, 0-8.
        QTest::newRow("Cyrillic in any case, from the start") << trees << 0ll << 0ll << asked("Ёлка") << 0ll << 8ll << QString();
        // A selection that already covers a match is stepped past, so the search starts at its end
        // and finds 9-17.
        QTest::newRow("the next after the selected one") << trees << 0ll << 8ll << asked("Ёлка") << 9ll << 17ll << QString();
        QTest::newRow("case counted skips the others") << trees << 0ll << 0ll << asked("Ёлка", "", true) << 18ll << 26ll << QString();
        // From a caret at the very end nothing is left downward, so the search starts again from 0
        // and the message says it went round.
        QTest::newRow("wraps at the end and says so") << trees << 26ll << 26ll << asked("ёлка") << 0ll << 8ll << atEnd;
        // Upward from 17, the match that ends right at the caret, 9-17, counts as before it.
        QTest::newRow("upward: the one before the caret") << trees << 17ll << 17ll << up << 9ll << 17ll << QString();
        QTest::newRow("upward wraps at the start") << trees << 0ll << 0ll << up << 18ll << 26ll << atStart;
        // The fifth argument of asked is yoAsYe: with it, "е" in the pattern matches "ё" in the
        // text.
        QTest::newRow("е finds ё with the box") << trees << 0ll << 0ll << asked("елка", "", false, false, true) << 0ll << 8ll << QString();
        // With -1 the selection must stay at 0-0, and the message quotes what was looked for.
        QTest::newRow("е alone does not find ё")
            << trees << 0ll << 0ll << asked("елка") << -1ll << -1ll << QStringLiteral("Не найдено: «елка»");
        // In "ab\r\ncd" the caret at 0 already stands at a line start. The search starts past it,
        // so the next "^" is at 4, just after the CR LF.
        QTest::newRow("a second line's start, not the caret's own")
            << u8("ab\r\ncd") << 0ll << 0ll << asked("^", "", false, true) << 4ll << 4ll << QString();
        // A regular expression's \n matches the whole CR LF pair, bytes 2-4, not the LF alone.
        QTest::newRow("a line break as \\n") << u8("ab\r\ncd") << 0ll << 0ll << asked("\\n", "", false, true) << 2ll << 4ll
                                            << QString();
        // \s searched upward from the end, 6, finds the same two bytes, 2-4, as one whitespace
        // match.
        QTest::newRow("a line break as \\s, upward") << u8("ab\r\ncd") << 6ll << 6ll << spaceUp << 2ll
                                                    << 4ll << QString();
        // Spelled as \r\n in the pattern, the pair is matched byte by byte too: from "b" at 1 to
        // "c" ending at 5.
        QTest::newRow("a line break as \\r\\n") << u8("ab\r\ncd") << 0ll << 0ll << asked("b\\r\\nc", "", false, true) << 1ll << 5ll
                                                << QString();
    }
    // Each row sets a selection, presses find once, and checks what was said, where the selection
    // went and that the window was not touched.
    void findNext()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, selStart);
        QFETCH(qint64, selEnd);
        QFETCH(FindRequest, request);
        QFETCH(qint64, foundStart);
        QFETCH(qint64, foundEnd);
        QFETCH(QString, message);
        Run run(text);
        run.window->box.select(selStart, selEnd);
        const FindOutcome outcome = run.find().findNext(request);
        QCOMPARE(outcome.message, message);
        QCOMPARE(outcome.refused, false);
        // A row with foundStart -1 expects the selection it started from.
        const Selection expected = foundStart < 0 ? Selection{selStart, selEnd} : Selection{foundStart, foundEnd};
        QCOMPARE(run.selection(), expected);
        // caretFirst must be true exactly when an upward search found a match, and false for every
        // downward search and every miss.
        QCOMPARE(run.window->box.caretFirst, request.upward && foundStart >= 0);
        // Finding never changes the text or marks the window as changed.
        QCOMPARE(run.window->box.text(), text);
        QCOMPARE(run.window->modified(), false);
    }

    // "Найти далее" pressed again and again, from a caret or only in a
    // selection: the selections in turn. Upward a regular expression finds
    // what downward finds, in reverse order, wherever the caret stands.
    void findPresses_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("selStart");
        QTest::addColumn<qint64>("selEnd"); // a selection: only in it
        QTest::addColumn<FindRequest>("request");
        QTest::addColumn<QString>("selections");

        // Offsets in this text: "1500" at 9-13, "250" at 36-39, and the end at 47, each Cyrillic
        // letter being two bytes.
        const QByteArray prices = u8("Цена 1500 руб., скидка 250 руб.");
        auto up = [](FindRequest request) {
            request.upward = true;
            return request;
        };
        // Each row lists the selection after each press, separated by spaces. The last entry shows
        // where the search goes after it wraps.
        const FindRequest numbers = asked("\\d+", "", false, true);
        QTest::newRow("numbers, downward") << prices << 0ll << 0ll << numbers << QStringLiteral("9-13 36-39 9-13");
        // From the end, 47, upward: 36-39, then 9-13, then round again to 36-39.
        QTest::newRow("numbers, upward") << prices << 47ll << 47ll << up(numbers) << QStringLiteral("36-39 9-13 36-39");
        // The caret at 38 is inside "250" (36-39). Upward, neither "25" cut short at the caret nor
        // 36-39, which runs past it, is taken, so the first press goes to 9-13.
        QTest::newRow("numbers, upward from inside one")
            << prices << 38ll << 38ll << up(numbers) << QStringLiteral("9-13 36-39 9-13");
        // The caret at 13 is inside "котик" (7-17), whose "кот" at 7-13 fails \b because "и"
        // follows. Upward the first match is therefore 0-6, then the wrap to 18-24.
        QTest::newRow("word end, upward from inside a longer word")
            << u8("кот котик кот") << 13ll << 13ll << up(asked("кот\\b", "", false, true)) << QStringLiteral("0-6 18-24 0-6");
        // "один" is 0-8 and "два" 9-15. The word edges upward from 15 are 9, 8 and 0, and the edge
        // at the caret itself is reached only after the wrap.
        QTest::newRow("word edges, upward")
            << u8("один два") << 15ll << 15ll << up(asked("\\b", "", false, true)) << QStringLiteral("9-9 8-8 0-0 15-15");
        auto inSelection = [](FindRequest request) {
            request.inSelection = true;
            return request;
        };
        // The selection 9-38 ends inside "250", so the second match is cut to "25", 36-38. After
        // it, the search goes back to the selection's start, not to the text's.
        QTest::newRow("numbers in the selection, downward")
            << prices << 9ll << 38ll << inSelection(numbers) << QStringLiteral("9-13 36-38 9-13");
        QTest::newRow("numbers in the selection, upward")
            << prices << 9ll << 38ll << inSelection(up(numbers)) << QStringLiteral("36-38 9-13 36-38");
        // "баа" is б at 0-2 and "аа" at 2-6. Upward from 6, the first match is the run 2-6, then
        // the empty match at 0, then, after the wrap, the empty one at the end, 6-6.
        QTest::newRow("a* upward: the run, then the empty one before it")
            << u8("баа") << 6ll << 6ll << up(asked("а*", "", false, true)) << QStringLiteral("2-6 0-0 6-6");
    }
    void findPresses()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, selStart);
        QFETCH(qint64, selEnd);
        QFETCH(FindRequest, request);
        QFETCH(QString, selections);
        Run run(text);
        run.window->box.select(selStart, selEnd);
        QStringList seen;
        // One press for each expected selection: the number of spaces in the string plus one.
        for (qsizetype press = 0; press < selections.count(u' ') + 1; ++press) {
            run.find().findNext(request);
            seen << QStringLiteral("%1-%2").arg(run.selection().start).arg(run.selection().end);
        }
        QCOMPARE(seen.join(u' '), selections);
    }

    // Refusals say why in the window and move nothing.
    void refusals_data()
    {
        QTest::addColumn<FindRequest>("request");
        QTest::addColumn<bool>("selectionOnly");
        QTest::addColumn<QString>("messageStart");
        QTest::newRow("nothing to find") << asked("") << false << QStringLiteral("Введите текст для поиска.");
        QTest::newRow("a pattern that does not compile")
            << asked("(кот", "", false, true) << false << QStringLiteral("Ошибка в регулярном выражении (знак ");
        QTest::newRow("only in the selection, with none")
            << asked("кот") << true << QStringLiteral("Выделите текст, в котором искать");
    }
    void refusals()
    {
        QFETCH(FindRequest, request);
        QFETCH(bool, selectionOnly);
        QFETCH(QString, messageStart);
        // The row's flag is set here rather than in asked, which has no parameter for it.
        request.inSelection = selectionOnly;
        Run run(u8("кот и кот"));
        // A caret at 2 that every refusal must leave where it is.
        run.window->box.setCaret(2);
        using Command = FindOutcome (FindCommands::*)(const FindRequest &);
        // The same request goes through findNext, replace and replaceAll in turn, by member
        // pointer, on the one Run. A refusal by one command must not disturb the next.
        for (const Command command : {&FindCommands::findNext, &FindCommands::replace, &FindCommands::replaceAll}) {
            const FindOutcome outcome = (run.find().*command)(request);
            // Only the start is compared, since the message for a pattern error goes on with a
            // position and a reason.
            QVERIFY2(outcome.message.startsWith(messageStart), qPrintable(outcome.message));
            QCOMPARE(outcome.refused, true);
            QCOMPARE(run.selection(), (Selection{2, 2}));
            QCOMPARE(run.window->box.text(), u8("кот и кот"));
        }
    }

    // A regular expression that does not compile is refused in the find
    // window's words: where, counting the pattern's characters from 1, and
    // what is wrong, or PCRE2's own words for what the window has none.
    void patternErrorTexts_data()
    {
        QTest::addColumn<FindRequest>("request");
        QTest::addColumn<QString>("message");

        // Builds a regular-expression request with case ignored, with yoAsYe as the row gives it.
        auto row = [](const char *name, const char *pattern, bool yoAsYe, const char *message) {
            QTest::newRow(name) << asked(pattern, "", false, true, yoAsYe) << QString::fromUtf8(message);
        };
        // "(абв" has four characters, so the missing ")" is reported at 5, one past the last.
        row("missing )", "(абв", false, "Ошибка в регулярном выражении (знак 5): не хватает закрывающей скобки «)»");
        // "ёлка(" is 5 characters but 9 bytes, so position 6 shows that characters are counted,
        // not bytes.
        row("missing ) counted in characters, not bytes", "ёлка(", false,
            "Ошибка в регулярном выражении (знак 6): не хватает закрывающей скобки «)»");
        // Six characters typed and the position is 7, one past the last. Treating Е and Ё as one
        // does not shift the count away from what was typed.
        row("missing ), Е and Ё as one", "ёлка(е", true,
            "Ошибка в регулярном выражении (знак 7): не хватает закрывающей скобки «)»");
        // The stray ")" is the third character.
        row("unmatched )", "аб)в", false,
            "Ошибка в регулярном выражении (знак 3): закрывающая скобка «)» без открывающей");
        // Reported one past the five characters of "я[абв".
        row("missing ]", "я[абв", false,
            "Ошибка в регулярном выражении (знак 6): не хватает закрывающей скобки «]» набора символов");
        // The "*" is the first character, with nothing before it to repeat.
        row("nothing to repeat", "*а", false,
            "Ошибка в регулярном выражении (знак 1): знаку повторения («*», «+», «?» или «{}») нечего повторять");
        // A pattern of three characters, reported at 4.
        row("\\ at the end", "аб\\", false, "Ошибка в регулярном выражении (знак 4): знак «\\» в конце выражения");
        // Position 6 is the closing "]" of "ж[я-а]".
        row("range out of order", "ж[я-а]", false,
            "Ошибка в регулярном выражении (знак 6): диапазон в наборе символов идет в обратном порядке");
        // The unknown escape is reported at "i", the third character.
        row("unknown escape", "ф\\i", false, "Ошибка в регулярном выражении (знак 3): неизвестный знак после «\\»");
        // The window has no words of its own for this error, so PCRE2's English text follows the
        // position. The position is 4, at the "1".
        row("other errors in PCRE2's words", "(?<1a>x)", false,
            "Ошибка в регулярном выражении (знак 4): subpattern name must start with a non-digit");
    }
    void patternErrorTexts()
    {
        QFETCH(FindRequest, request);
        QFETCH(QString, message);
        Run run(u8("кот и кот"));
        const FindOutcome outcome = run.find().findNext(request);
        QCOMPARE(outcome.message, message);
        QCOMPARE(outcome.refused, true);
    }

    // A regular expression that backtracks without end on the text stops
    // the search, and the window says why instead of "not found".
    void findStoppedByTheLimitSaysWhy()
    {
        // Thirty "a" and a final "b": (a+)+$ cannot match, and trying the splits of the run is
        // what reaches the limit.
        Run run(QByteArray(30, 'a') + 'b');
        const FindOutcome outcome = run.find().findNext(asked("(a+)+$", "", false, true));
        QCOMPARE(outcome.message, kTooComplex);
        QCOMPARE(outcome.refused, true);
        // A stopped search is refused and leaves the selection at the start, 0-0.
        QCOMPARE(run.selection(), (Selection{0, 0}));
    }

    void findAgainRepeatsTheLastSearch()
    {
        Run run(u8("кот кот кот"));
        // Before any search there is nothing to repeat, and findAgain returns false.
        QVERIFY(!run.find().findAgain(false));
        run.find().findNext(asked("кот"));
        QCOMPARE(run.selection(), (Selection{0, 6}));
        // findAgain(false) takes the match after 0-6. With true it goes from 7-13 back to 0-6.
        QVERIFY(run.find().findAgain(false));
        QCOMPARE(run.selection(), (Selection{7, 13}));
        QVERIFY(run.find().findAgain(true));
        QCOMPARE(run.selection(), (Selection{0, 6}));
    }

    // With "only in the selection" the range stays while the user goes from
    // match to match, and is kept to: the match outside it is never found.
    void findInSelection()
    {
        Run run(u8("кот кот кот кот"));
        FindRequest request = asked("кот");
        request.inSelection = true;
        // The four "кот" of this text lie at 0-6, 7-13, 14-20 and 21-27.
        run.window->box.select(7, 20); // the second and third
        QCOMPARE(run.find().findNext(request).message, QString());
        QCOMPARE(run.selection(), (Selection{7, 13}));
        QCOMPARE(run.find().findNext(request).message, QString());
        QCOMPARE(run.selection(), (Selection{14, 20}));
        // A third press would go past 20. The wrap keeps to the range and says so, and 21-27 is
        // never selected.
        QCOMPARE(run.find().findNext(request).message,
                 QStringLiteral("Достигнут конец выделенного текста, поиск продолжен с его начала."));
        QCOMPARE(run.selection(), (Selection{7, 13}));
    }

    // The first press finds, each next one replaces the match and finds the
    // next; each replacement is a step of undo, a change, and journaled.
    void replaceGoesFromMatchToMatch()
    {
        Run run(u8("кот Кот КОТ."));
        QList<QByteArray> heard;
        // Records each edit the box reports as removed bytes, "+", then the inserted text. The
        // offset is ignored.
        run.window->box.setEditHook([&](qint64, qint64 removed, QByteArrayView inserted) {
            heard << (QByteArray::number(removed) + '+' + inserted.toByteArray());
        });
        const FindRequest request = asked("кот", "пёс");
        // The first press only selects the first "кот": the text is still as it was.
        QCOMPARE(run.find().replace(request).message, QString());
        QCOMPARE(run.window->box.text(), u8("кот Кот КОТ."));
        QCOMPARE(run.selection(), (Selection{0, 6}));
        QCOMPARE(run.find().replace(request).message, QString());
        QCOMPARE(run.window->box.text(), u8("пёс Кот КОТ."));
        QCOMPARE(run.selection(), (Selection{7, 13}));
        QVERIFY(run.window->modified());
        run.find().replace(request);
        const FindOutcome last = run.find().replace(request);
        QCOMPARE(run.window->box.text(), u8("пёс пёс пёс."));
        QCOMPARE(last.message, QStringLiteral("Не найдено: «кот»"));
        // Three replacements give six reports, the last being "пёс" inserted with 0 bytes removed.
        QCOMPARE(heard.size(), 6);
        QCOMPARE(heard.last(), u8("0+пёс"));
        // One undo takes back only the last replacement, of "КОТ". Two more bring back the text as
        // loaded.
        run.window->box.undo();
        QCOMPARE(run.window->box.text(), u8("пёс пёс КОТ."));
        run.window->box.undo();
        run.window->box.undo();
        QCOMPARE(run.window->box.text(), u8("кот Кот КОТ."));
    }

    // "Заменить" pressed again and again: the first press finds, each next
    // one replaces the selected match and finds the next. Whether the
    // selection is a match is told with the text after it in sight, as when
    // it was found.
    void replacePresses_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("selStart");
        QTest::addColumn<qint64>("selEnd");
        QTest::addColumn<FindRequest>("request");
        QTest::addColumn<int>("presses");
        QTest::addColumn<QByteArray>("replaced");

        const QByteArray prices = u8("Цена 1500 руб., скидка 250 руб.");
        // Digits followed by " руб": "1500" at 9-13 and "250" at 36-39.
        const FindRequest beforeRoubles = asked("\\d+(?= руб)", "N", false, true);
        // Two presses: the first selects 9-13, the second replaces it and selects "250".
        QTest::newRow("lookahead: the first one") << prices << 0ll << 0ll << beforeRoubles << 2
                                                  << u8("Цена N руб., скидка 250 руб.");
        QTest::newRow("lookahead: both") << prices << 0ll << 0ll << beforeRoubles << 3 << u8("Цена N руб., скидка N руб.");
        // The hand-made selection 9-13 is already a match, so one press replaces it at once.
        QTest::newRow("lookahead: selected by hand")
            << prices << 9ll << 13ll << beforeRoubles << 1 << u8("Цена N руб., скидка 250 руб.");
        // "12" alone would pass (?! руб); with the text after it in sight it is no match.
        QTest::newRow("negative lookahead: a selection that is no match")
            << u8("12 руб 34руб") << 0ll << 2ll << asked("\\d+(?! руб)", "N", false, true) << 1 << u8("12 руб 34руб");
        QTest::newRow("negative lookahead: every match")
            << u8("12 руб 34руб") << 0ll << 0ll << asked("\\d+(?! руб)", "N", false, true) << 3 << u8("N2 руб Nруб");
        QTest::newRow("word end: a word's start is no match")
            << u8("котик") << 0ll << 6ll << asked("кот\\b", "пёс", false, true) << 1 << u8("котик");
        QTest::newRow("word end") << u8("кот котик кот") << 0ll << 0ll << asked("кот\\b", "пёс", false, true) << 3
                                  << u8("пёс котик пёс");
        // Four presses for three matches: one to find the first, then one per replacement. A
        // literal search has no word rule, so the "кот" inside "котик" is replaced too.
        QTest::newRow("literal") << u8("кот котик кот") << 0ll << 0ll << asked("кот", "пёс") << 4 << u8("пёс пёсик пёс");
        FindRequest numbersUp = asked("\\d+", "XXX", false, true);
        numbersUp.upward = true;
        // Upward from 47, the first press selects "250" and the second replaces it with XXX.
        QTest::newRow("numbers upward: the last one") << prices << 47ll << 47ll << numbersUp << 2
                                                      << u8("Цена 1500 руб., скидка XXX руб.");
        QTest::newRow("numbers upward: both") << prices << 47ll << 47ll << numbersUp << 3
                                              << u8("Цена XXX руб., скидка XXX руб.");
        // The lookahead must be judged with the text after the match in sight when searching
        // upward too.
        FindRequest roublesUp = beforeRoubles;
        roublesUp.upward = true;
        QTest::newRow("lookahead upward: both") << prices << 47ll << 47ll << roublesUp << 3
                                                << u8("Цена N руб., скидка N руб.");
    }
    void replacePresses()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, selStart);
        QFETCH(qint64, selEnd);
        QFETCH(FindRequest, request);
        QFETCH(int, presses);
        QFETCH(QByteArray, replaced);
        Run run(text);
        run.window->box.select(selStart, selEnd);
        QStringList seen;
        // Each press records the text and the selection, so a failure shows every step on the way.
        for (int press = 0; press < presses; ++press) {
            run.find().replace(request);
            const Selection selection = run.selection();
            seen << QStringLiteral("%1 [%2-%3]")
                        .arg(QString::fromUtf8(run.window->box.text()))
                        .arg(selection.start)
                        .arg(selection.end);
        }
        QVERIFY2(run.window->box.text() == replaced, qPrintable(seen.join(u" | ")));
    }

    void replaceAll_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<FindRequest>("request");
        QTest::addColumn<QByteArray>("replaced");
        QTest::addColumn<QString>("message");
        // The message counts replacements, here all three spellings with case ignored.
        QTest::newRow("every case of a Cyrillic word") << u8("Кот, кот и КОТ") << asked("кот", "пёс") << u8("пёс, пёс и пёс")
                                                       << QStringLiteral("Заменено: 3");
        // $1 and $2 in the replacement stand for the pattern's groups, so each name and surname
        // change places.
        QTest::newRow("groups in the replacement")
            << u8("Иванов Иван; Петров Пётр") << asked("(\\w+) (\\w+)", "$2 $1", false, true)
            << u8("Иван Иванов; Пётр Петров") << QStringLiteral("Заменено: 2");
        QTest::newRow("е and ё as one letter") << u8("ёлка, елка, Ёлка") << asked("елка", "ель", false, false, true)
                                               << u8("ель, ель, ель") << QStringLiteral("Заменено: 3");
        // "котёнок" and "скот" hold "кот" inside a word, and "кот_" fails too because "_" joins
        // the word. Only the first and last "кот" are whole words.
        QTest::newRow("whole words only") << u8("кот котёнок скот кот_ кот") << asked("кот", "пёс", false, false, false, true)
                                          << u8("пёс котёнок скот кот_ пёс") << QStringLiteral("Заменено: 2");
        // A plain "\n" typed as the replacement lands in the text as CR LF.
        QTest::newRow("a lone LF becomes CR LF") << u8("a;b") << asked(";", "\n") << u8("a\r\nb") << QStringLiteral("Заменено: 1");
        QTest::newRow("lines joined") << u8("a\r\nb\r\nc") << asked("\\r\\n", " ", false, true) << u8("a b c")
                                      << QStringLiteral("Заменено: 2");
        // \s+$ takes the spaces and the tab before each CR LF but not the break itself. The last
        // line has no trailing blanks and is left as it is.
        QTest::newRow("spaces at line ends") << u8("аб  \r\nвг \t\r\nд") << asked("\\s+$", "", false, true)
                                             << u8("аб\r\nвг\r\nд") << QStringLiteral("Заменено: 2");
        QTest::newRow("lines joined by \\n") << u8("a\r\nb\r\nc") << asked("\\n", " ", false, true) << u8("a b c")
                                              << QStringLiteral("Заменено: 2");
        // Each run of CR LF pairs collapses to the one kept by $1: two runs, two replacements.
        QTest::newRow("empty lines taken out") << u8("а\r\n\r\n\r\nб\r\n\r\nв") << asked("(\\n)\\n+", "$1", false, true)
                                               << u8("а\r\nб\r\nв") << QStringLiteral("Заменено: 2");
        // The expected bytes keep the CR outside "<б>". The class [^,\n] stops before the CR LF
        // pair, which counts as the one line break \n names.
        QTest::newRow("lines cut at a comma") << u8("а,б\r\nв") << asked("[^,\\n]+", "<$0>", false, true)
                                              << u8("<а>,<б>\r\n<в>") << QStringLiteral("Заменено: 3");
        // Even when nothing is found, a count, 0, is reported and the window stays unmodified.
        QTest::newRow("none found") << u8("кот") << asked("пёс", "кот") << u8("кот") << QStringLiteral("Заменено: 0");
    }
    void replaceAll()
    {
        QFETCH(QByteArray, text);
        QFETCH(FindRequest, request);
        QFETCH(QByteArray, replaced);
        QFETCH(QString, message);
        Run run(text);
        const FindOutcome outcome = run.find().replaceAll(request);
        QCOMPARE(outcome.message, message);
        QCOMPARE(run.window->box.text(), replaced);
        // A replace all that changed nothing must not mark the window.
        QCOMPARE(run.window->modified(), replaced != text);
        // One step of undo brings back the very bytes.
        if (replaced != text) {
            run.window->box.undo();
            QCOMPARE(run.window->box.text(), text);
            // After one undo nothing is left to undo: the whole replace all was a single step.
            QVERIFY(!run.window->box.canUndo());
        }
    }

    void replaceAllInSelectionKeepsToIt()
    {
        Run run(u8("кот кот кот кот"));
        FindRequest request = asked("кот", "котёнок");
        request.inSelection = true;
        // 7-20 covers the second and third "кот".
        run.window->box.select(7, 20);
        QCOMPARE(run.find().replaceAll(request).message, QStringLiteral("Заменено: 2"));
        QCOMPARE(run.window->box.text(), u8("кот котёнок котёнок кот"));
        // The replaced range is still selected, and a second run keeps to it.
        QCOMPARE(run.selection(), (Selection{7, 36}));
        request.findText = QStringLiteral("котёнок");
        request.replaceText = QStringLiteral("к");
        // The second run searches only within 7-36, so the first and last "кот" stay, and both
        // "котёнок" become "к".
        QCOMPARE(run.find().replaceAll(request).message, QStringLiteral("Заменено: 2"));
        QCOMPARE(run.window->box.text(), u8("кот к к кот"));
    }

    // Replaced in blocks: the result must be what one pass over the whole
    // text makes, whatever falls on a block's edge, and one undo restores it.
    void replaceAllAcrossBlocks_data()
    {
        QTest::addColumn<FindRequest>("request");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::newRow("longer") << asked("ёж", "ежевика") << u8("ёж") << u8("ежевика");
        QTest::newRow("shorter") << asked("ёж", "") << u8("ёж") << u8("");
        // "ЁЖ" as a regular expression with case ignored matches the lowercase "ёж" of the text.
        QTest::newRow("regex, case ignored") << asked("ЁЖ", "Ж", false, true) << u8("ёж") << u8("Ж");
    }
    void replaceAllAcrossBlocks()
    {
        QFETCH(FindRequest, request);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QByteArray text;
        // Pieces of "ёж\r\n" or "лес ёж ", each followed by a digit, are added until the text
        // passes 3 MiB plus 17 bytes. Matches therefore fall on whatever block edges replace all
        // uses.
        for (int i = 0; text.size() < 3 * 1024 * 1024 + 17; ++i)
            text += (i % 7 == 0 ? u8("ёж\r\n") : u8("лес ёж ")) + QByteArray::number(i % 10);
        Run run(text);
        // QByteArray::count gives the non-overlapping occurrences, the number replace all must
        // report through replacedText.
        const qint64 matches = text.count(from);
        QCOMPARE(run.find().replaceAll(request).message, FindCommands::replacedText(matches));
        QByteArray expected = text;
        // QByteArray::replace over the whole text gives the single-pass result the blocks must
        // reproduce.
        expected.replace(from, to);
        QVERIFY(run.window->box.text() == expected);
        run.window->box.undo();
        QVERIFY(run.window->box.text() == text);
    }

    // A long replace all tells its progress, in bytes of the text gone
    // through, with "Отмена"; cancelled, what it replaced goes back as one
    // step and the text is as it was.
    void replaceAllProgressAndCancel_data()
    {
        QTest::addColumn<qint64>("cancelAt"); // -1: never
        QTest::addColumn<bool>("regex");
        QTest::newRow("not cancelled") << qint64(-1) << false;
        // A cancelAt of 1 cancels as soon as any progress is reported.
        QTest::newRow("cancelled at the first block") << qint64(1) << false;
        QTest::newRow("cancelled half-way") << qint64(2 * 1024 * 1024) << false;
        QTest::newRow("regex, cancelled half-way") << qint64(2 * 1024 * 1024) << true;
    }
    void replaceAllProgressAndCancel()
    {
        QFETCH(qint64, cancelAt);
        QFETCH(bool, regex);
        QByteArray text;
        for (int i = 0; text.size() < 4 * 1024 * 1024; ++i)
            text += u8("кот и мышь ") + QByteArray::number(i % 10) + (i % 5 ? " " : "\r\n");
        // The window starts with "было". Replacing all of it with the large text is one edit, and
        // the undo at the end must still find it.
        Run run(u8("было"));
        // An edit before, which the cancel must leave alone.
        run.window->box.select(0, run.window->box.textSize());
        run.window->box.replaceSelection(text);
        // Handed to the scripted toolkit's progress, which cancels once this many bytes are
        // reported, or never at -1.
        run.tk.cancelProgressAt = cancelAt;
        const FindOutcome outcome = run.find().replaceAll(asked("кот", "пёс", false, regex));
        // One progress for one replace all, titled with the window's caption and counting up to
        // the text's size.
        QCOMPARE(run.tk.progresses.size(), 1);
        QCOMPARE(run.tk.progresses[0].text,
                 QStringLiteral("Замена в документе %1…").arg(run.window->caption()));
        QCOMPARE(run.tk.progresses[0].total, text.size());
        // furthest, the most bytes reported, must be above 0 and within the text.
        QVERIFY2(run.tk.progresses[0].furthest > 0 && run.tk.progresses[0].furthest <= text.size(),
                 qPrintable(QString::number(run.tk.progresses[0].furthest)));
        if (cancelAt < 0) {
            QCOMPARE(outcome.message, FindCommands::replacedText(text.count(u8("кот"))));
            QByteArray expected = text;
            QVERIFY(run.window->box.text() == expected.replace(u8("кот"), u8("пёс")));
            // Undoes the whole replace all, after which the check below finds the large text
            // again.
            run.window->box.undo();
        } else {
            QCOMPARE(outcome.message, QStringLiteral("Замена отменена: текст остался прежним."));
            QVERIFY(outcome.refused);
            // The cancel came no earlier than the byte count it was set for.
            QVERIFY(run.tk.progresses[0].furthest >= cancelAt);
        }
        // Both branches arrive here with the large text: undone after success, or left untouched
        // by a cancel.
        QVERIFY(run.window->box.text() == text);
        // The edit before is still there, one step back.
        run.window->box.undo();
        QCOMPARE(run.window->box.text(), u8("было"));
    }

    // Отмена in the second of two documents takes back the first one's
    // replacements too.
    void replaceInAllDocumentsCancelled()
    {
        Run run(u8("кот и кот"));
        // A second text window of about 3 MiB, which is cancelled 1 MiB into it.
        auto *second = static_cast<FakeWindow *>(run.logic.LoadTxt());
        QByteArray text;
        while (text.size() < 3 * 1024 * 1024)
            text += u8("кот и мышь\r\n");
        second->box.setText(text);
        run.tk.cancelProgressAt = 1024 * 1024;
        const FindOutcome outcome = run.find().replaceInAllDocuments(asked("кот", "пёс"));
        QCOMPARE(outcome.message, QStringLiteral("Замена отменена: текст остался прежним."));
        // Two progresses, one per document, the second titled with the second window's caption.
        QCOMPARE(run.tk.progresses.size(), 2);
        QCOMPARE(run.tk.progresses[1].text, QStringLiteral("Замена в документе %1…").arg(second->caption()));
        QCOMPARE(run.window->box.text(), u8("кот и кот"));
        QVERIFY(second->box.text() == text);
        // Neither window has a step to undo, so the first window's two replacements were taken
        // back, not left as an undo step.
        QVERIFY(!run.window->box.canUndo());
        QVERIFY(!second->box.canUndo());
    }

    // A pattern that stops on its limits part of the way replaces nothing:
    // the lines before the costly one are not left replaced.
    void replaceAllStoppedByTheLimitChangesNothing()
    {
        // The short line "aaa" matches on its own. The line of thirty "a" and a "b" is where the
        // limit is reached, and "aaa" must not be left as "x".
        const QByteArray text = u8("aaa\r\n") + QByteArray(30, 'a') + u8("b\r\n");
        Run run(text);
        const FindOutcome outcome = run.find().replaceAll(asked("(a+)+$", "x", false, true));
        QVERIFY2(outcome.refused && !outcome.message.isEmpty(), qPrintable(outcome.message));
        QCOMPARE(outcome.message, kTooComplex);
        QCOMPARE(run.window->box.text(), text);
        // Nothing to undo means no partial replacement was left behind as a step.
        QVERIFY(!run.window->box.canUndo());
    }

    void replaceInAllDocuments()
    {
        Run run(u8("кот и кот"));
        // LoadHtm opens an HTML window whose text has no "кот", so it counts neither among the
        // replacements nor among the documents.
        auto *second = static_cast<FakeWindow *>(run.logic.LoadHtm());
        second->box.setText(u8("<p>без него</p>"));
        auto *third = static_cast<FakeWindow *>(run.logic.LoadTxt());
        third->box.setText(u8("КОТ"));
        const FindOutcome outcome = run.find().replaceInAllDocuments(asked("кот", "пёс"));
        // 3 is the two in the first window plus the "КОТ" in the third, with case ignored.
        // "документов: 2" counts only the windows that changed.
        QCOMPARE(outcome.message, QStringLiteral("Заменено: 3 (документов: 2)"));
        QCOMPARE(run.window->box.text(), u8("пёс и пёс"));
        QCOMPARE(second->box.text(), u8("<p>без него</p>"));
        QCOMPARE(third->box.text(), u8("пёс"));
        QVERIFY(!second->modified());
        // Each window undoes its own replacements in one step.
        run.window->box.undo();
        QCOMPARE(run.window->box.text(), u8("кот и кот"));
        // The third window keeps its replacement after the first window's undo.
        QCOMPARE(third->box.text(), u8("пёс"));
    }

    // A pattern that stops on its limits in a later window replaces nothing
    // anywhere: what earlier windows had replaced goes back, and the message
    // says so.
    void replaceInAllDocumentsStoppedByTheLimitChangesNothing()
    {
        // The "aaa" at the end of the first window matches, and would have been replaced before
        // the second window stopped the search.
        const QByteArray first = u8("ab\r\naaa");
        const QByteArray costly = u8("aaa\r\n") + QByteArray(30, 'a') + u8("b\r\n");
        Run run(first);
        auto *second = static_cast<FakeWindow *>(run.logic.LoadTxt());
        second->box.setText(costly);
        auto *third = static_cast<FakeWindow *>(run.logic.LoadTxt());
        third->box.setText(u8("aa\r\n"));
        // The third window's "aa" would match too, but nothing is replaced there either.
        const FindOutcome outcome = run.find().replaceInAllDocuments(asked("(a+)+$", "x", false, true));
        QVERIFY2(outcome.refused, qPrintable(outcome.message));
        QVERIFY2(outcome.message.endsWith(QStringLiteral("Ни в одном документе ничего не заменено.")),
                 qPrintable(outcome.message));
        // The limit message, followed by the sentence saying that no document changed.
        QCOMPARE(outcome.message, kTooComplex + QStringLiteral(" Ни в одном документе ничего не заменено."));
        QCOMPARE(run.window->box.text(), first);
        QCOMPARE(second->box.text(), costly);
        QCOMPARE(third->box.text(), u8("aa\r\n"));
    }

    // The find window starts from the selection's first line; without a
    // document there is nothing to search and no window.
    void openFindTakesTheSelectionsFirstLine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<QString>("offered");
        // "а кот": "а" at 0-2, a space, then "кот" at 3-9.
        QTest::newRow("one line") << u8("а кот") << 3ll << 9ll << QStringLiteral("кот");
        // 0-13 runs past the CR LF into "пёс", yet only "кот", the first line, is offered.
        QTest::newRow("two lines") << u8("кот\r\nпёс") << 0ll << 13ll << QStringLiteral("кот");
        // An empty selection still opens the window, with an empty text offered.
        QTest::newRow("nothing selected") << u8("кот") << 2ll << 2ll << QString();
        // The selection's first line is empty here, so nothing is offered.
        QTest::newRow("starting with a line break") << u8("\r\nкот") << 0ll << 8ll << QString();
    }
    void openFindTakesTheSelectionsFirstLine()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(QString, offered);
        Run run(text);
        run.window->box.select(start, end);
        run.logic.openFind();
        QCOMPARE(run.tk.findDialogTexts, QStringList{offered});
    }
    void openFindWithoutDocument()
    {
        // A LogicRun with no document window open.
        LogicRun run;
        run.logic.openFind();
        // No find window was opened, so nothing was recorded.
        QCOMPARE(run.tk.findDialogTexts, QStringList());
    }

    // A replaced block goes into the editor as it is exactly when it has no
    // lone line break: the check must agree with the normalising.
    void loneLineBreaks_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("lone");
        QTest::newRow("none") << u8("кот") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("CR LF") << u8("a\r\nb\r\n") << false;
        QTest::newRow("LF first") << u8("\nb") << true;
        QTest::newRow("LF later") << u8("a\r\nb\nc") << true;
        QTest::newRow("CR last") << u8("a\r") << true;
        // A lone CR comes before the pair.
        QTest::newRow("CR CR LF") << u8("a\r\r\n") << true;
        // LF followed by CR is not a CR LF pair, so both breaks are lone.
        QTest::newRow("LF CR") << u8("a\n\r") << true;
    }
    void loneLineBreaks()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, lone);
        // HasLoneLineBreak must be true exactly when NormaliseLineEnds changes the bytes.
        QCOMPARE(HasLoneLineBreak(text), lone);
        QCOMPARE(NormaliseLineEnds(text) != text, lone);
    }

    void parseLineNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("line"); // 0: refused
        // 40 is passed as the last line, so 40 is taken and 41 is refused.
        QTest::newRow("first") << QStringLiteral("1") << 1ll;
        QTest::newRow("last") << QStringLiteral("40") << 40ll;
        QTest::newRow("spaces around") << QStringLiteral(" 7 ") << 7ll;
        QTest::newRow("leading zeros") << QStringLiteral("007") << 7ll;
        QTest::newRow("zero") << QStringLiteral("0") << 0ll;
        QTest::newRow("past the end") << QStringLiteral("41") << 0ll;
        // Only ASCII digits, with spaces around them allowed, give a line. Signs, fractions, inner
        // spaces, other digit sets and words are refused.
        QTest::newRow("negative") << QStringLiteral("-3") << 0ll;
        QTest::newRow("plus sign") << QStringLiteral("+3") << 0ll;
        QTest::newRow("fraction") << QStringLiteral("3.5") << 0ll;
        QTest::newRow("words") << QStringLiteral("три") << 0ll;
        QTest::newRow("empty") << QString() << 0ll;
        QTest::newRow("space inside") << QStringLiteral("1 2") << 0ll;
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("٣") << 0ll;
        // Too large even for a 64-bit number, and refused rather than wrapped round.
        QTest::newRow("huge") << QStringLiteral("99999999999999999999999") << 0ll;
    }
    void parseLineNumber()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, line);
        // value_or(0) turns a refusal, nullopt, into the 0 the rows use.
        QCOMPARE(ParseLineNumber(typed, 40).value_or(0), line);
    }

    void goToLine()
    {
        Run run(u8("один\r\nдва\r\nтри"));
        run.window->box.setCaret(3);
        run.tk.lineNumbers = {std::nullopt, 2};
        run.logic.goToLine(); // cancelled
        QCOMPARE(run.selection(), (Selection{3, 3}));
        run.logic.goToLine();
        // Each prompt is told the document has 3 lines.
        QCOMPARE(run.tk.lineCountsAsked, (QList<qint64>{3, 3}));
        QCOMPARE(run.selection(), (Selection{10, 10}));
        // The prompt shows the range from 1 to the line count.
        QCOMPARE(LineNumberPrompt(3), QStringLiteral("Номер строки (1–3):"));
    }
};

// Runs every slot in order under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TestFindCommands)
#include "test_find_commands.moc"
