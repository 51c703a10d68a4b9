// Spelling without windows: which words of a text are looked at (plain text
// and HTML, the text split in two at every byte as the editor's buffer may
// split it), the verdicts of the system's Russian and English dictionaries,
// "е" for "ё", and the user's own word list on disk.

#include "html_scan.h"
#include "spell_checker.h"
#include "spell_words.h"
#include "test_helpers.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Reads back the words SpellWords finds in [from, to) as strings. Positions are absolute, counted
// from begin, so each range is turned into an index into the joined bytes by subtracting begin.
// For example, with begin 100, a word at 103..113 is whole.mid(3, 10).
QStringList wordsOf(const TextPieces &pieces, qint64 begin, qint64 from, qint64 to, bool html)
{
    const HtmlText text(pieces, begin);
    QByteArray whole;
    // The pieces are joined so that a word the split runs through still reads back as one string.
    for (const QByteArrayView piece : pieces)
        whole += piece.toByteArray();
    QStringList words;
    for (const SpellWordRange &word : SpellWords(text, from, to, html))
        words << QString::fromUtf8(whole.mid(word.start - begin, word.end - word.start));
    return words;
}

// Looks through the system's folders in their order. Tests that depend on these dictionaries fail,
// or get unexpected verdicts, when the hunspell Russian and English packages are absent.
SpellDictionaries systemDictionaries()
{
    return FindDictionaries(SystemDictionaryFolders());
}

} // namespace

// Under QtTest each *_data slot fills a table of rows, and the slot of the same name without the
// suffix runs once for every row.
class TestSpellCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void words_data();
    void words();
    void wordsFromInsideMarkup_data();
    void wordsFromInsideMarkup();
    void wordsInRange();
    void verdicts_data();
    void verdicts();
    void yoWrittenAsYe_data();
    void yoWrittenAsYe();
    void dictionaryFolders();
    void suggestions();
    void personalList();
    void personalListUnwritable();
    void skipForgetsVerdicts();
};

void TestSpellCheck::words_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("html");
    QTest::addColumn<QStringList>("words");

    // Keeps each row on one line; the C strings become the QByteArray the "text" column expects.
    const auto row = [](const char *name, const char *text, bool html, const QStringList &words) {
        QTest::newRow(name) << QByteArray(text) << html << words;
    };
    row("punctuation glued to words", "«Сдесь», сказал он: сдесь! (Да?)", false,
        {"Сдесь", "сказал", "он", "сдесь", "Да"});
    row("hyphenated words whole", "кто-нибудь из-за по-русски", false, {"кто-нибудь", "из-за", "по-русски"});
    row("a hyphen that joins nothing", "из- за -то слово--слово", false, {"из", "за", "то", "слово", "слово"});
    row("a dash between words", "слово — слово – слово", false, {"слово", "слово", "слово"});
    // Anything with a digit in it (mp3, 2-й, COVID-19, x2) and bare numbers give no word; only
    // "слово" is left.
    row("numbers and words with digits", "mp3 2-й 100 COVID-19 3,14 слово x2", false, {"слово"});
    // One-letter words are never returned, which also drops "т" and "е" from "т.е.".
    row("single letters", "т.е. и в I a", false, {});
    row("web addresses", "см. https://example.com/путь, http://пример.рф ftp://host/файл www.пример.рф (www.site.org).", false,
        {"см"});
    // A host name with a path or a known domain is dropped whole, but "конец.Начало" splits at the
    // dot into two words.
    row("host names with a path or a known domain", "example.com/page или yandex.ru, а не конец.Начало", false,
        {"или", "не", "конец", "Начало"});
    row("e-mail addresses", "пишите ivan.petrov@mail.ru или <anna@example.com>, mailto:x@y.z сегодня", false,
        {"пишите", "или", "сегодня"});
    // A straight or typographic apostrophe inside a word is kept, while one at a word's edge is
    // dropped: "students'" gives "students", and "'quoted'" gives "quoted".
    row("apostrophes", "don't rock\xE2\x80\x99n\xE2\x80\x99roll students' 'quoted'", false,
        {"don't", "rock\xE2\x80\x99n\xE2\x80\x99roll", "students", "quoted"});
    row("stress mark and soft hyphen inside a word", "за\xCC\x81мок при\xC2\xADвет", false,
        {"за\xCC\x81мок", "при\xC2\xADвет"});
    // The invalid byte inside "сло\xFFво" cuts it into two words. The other invalid bytes stand
    // alone and give none.
    row("invalid bytes split a word", "сло\xFFво \xD0 текст \xC0\xAF", false, {"сло", "во", "текст"});
    row("line ends, tabs and no-break spaces", "раз\r\nдва\tтри\xC2\xA0четыре", false, {"раз", "два", "три", "четыре"});
    row("Latin and Cyrillic", "Hello мир, ПРИВЕТ", false, {"Hello", "мир", "ПРИВЕТ"});
    // With html false the markup is plain text: "class" and "nbsp" are words, and "p" and "x" are
    // dropped as single letters.
    row("a text window reads markup as text", "<p class=\"x\">текст &nbsp;</p>", false, {"class", "текст", "nbsp"});

    row("HTML: tags and attribute values", "<p class=\"заголовок\" title='подсказка' data-x=ошибка>Текст абзаца</p>", true,
        {"Текст", "абзаца"});
    row("HTML: comments", "до <!-- коментарий\r\nна две строки --> после", true, {"до", "после"});
    row("HTML: script and style", "<script>var ошибка = \"</p>\";</script><style>p { colour: red }</style>текст", true,
        {"текст"});
    // In HTML mode a character reference is neither a word nor part of one, so "&#1234;буква"
    // still gives "буква".
    row("HTML: character references", "слово&nbsp;другое &#1234;буква &#x4A;конец &amp; всё", true,
        {"слово", "другое", "буква", "конец", "всё"});
    row("HTML: declarations", "<!DOCTYPE html><?xml version=\"1.0\"?><![CDATA[ нечто ]]><html>тело</html>", true, {"тело"});
    row("HTML: a tag ends a word", "<b>жирный</b>обычный", true, {"жирный", "обычный"});
    // "а" and "б" are single letters, so the stray "<" leaves only "если" and "то".
    row("HTML: a '<' that opens nothing is text", "если а < б то", true, {"если", "то"});
    row("HTML: an address in text", "<a href=\"https://x.ru\">https://x.ru/страница</a> ссылка", true, {"ссылка"});
}

void TestSpellCheck::words()
{
    // Each row is scanned once per split point, from 0 to text.size() inclusive, so both the
    // all-in-second-piece and the all-in-first-piece cases run. The text is placed at 100 rather
    // than 0 so that ranges measured from the wrong origin would show up. The qWarning names the
    // split before QCOMPARE stops the row, since the comparison itself does not report it.
    QFETCH(QByteArray, text);
    QFETCH(bool, html);
    QFETCH(QStringList, words);
    // The same words wherever the buffer's gap splits the text.
    for (qsizetype split = 0; split <= text.size(); ++split) {
        const TextPieces pieces(QByteArrayView(text).first(split), QByteArrayView(text).sliced(split));
        const QStringList found = wordsOf(pieces, 100, 100, 100 + text.size(), html);
        if (found != words)
            qWarning("split at byte %lld", qint64(split));
        QCOMPARE(found, words);
    }
}

// The stretch checked starts at a line inside markup: the scan from the
// context before it knows, and finds no words there.
void TestSpellCheck::wordsFromInsideMarkup_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("inside a tag") << QByteArray("слово <p\r\ntitle=\"ошибка сдесь\">текст</p>") << QStringList{"текст"};
    QTest::newRow("inside a comment") << QByteArray("слово <!--\r\nкоментарий -->текст") << QStringList{"текст"};
    QTest::newRow("inside a script") << QByteArray("слово <script>\r\nvar ошибка;</script>текст") << QStringList{"текст"};
    QTest::newRow("inside text") << QByteArray("<p>слово\r\nтекст</p>") << QStringList{"текст"};
}

void TestSpellCheck::wordsFromInsideMarkup()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, words);
    // The stretch starts just past the first CRLF, which every row has; "слово" lies before it and
    // is never returned.
    const qint64 from = text.indexOf("\r\n") + 2;
    QCOMPARE(wordsOf({text}, 0, from, text.size(), true), words);
}

// Words that start in the stretch are found whole, even past its end; those
// that start before it or at its end are not.
void TestSpellCheck::wordsInRange()
{
    // Each Cyrillic letter takes two bytes in UTF-8, so "два" starts at byte 9 and "три" at 16.
    // With to = 18, both start inside [9, 18), and "три" comes back whole although it ends at 22.
    // With to = 16, "три" starts exactly at the end and is left out.
    const QByteArray text = "один два три четыре";
    const qint64 from = text.indexOf("два");
    const qint64 to = text.indexOf("три") + 2;
    QCOMPARE(wordsOf({text}, 0, from, to, false), (QStringList{"два", "три"}));
    QCOMPARE(wordsOf({text}, 0, from, text.indexOf("три"), false), QStringList{"два"});
}

void TestSpellCheck::verdicts_data()
{
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<bool>("correct");

    // Every word is checked with the system dictionaries, so rows of either alphabet go through
    // one checker.
    const auto row = [](const char *name, const char *word, bool correct) {
        QTest::newRow(name) << QByteArray(word) << correct;
    };
    row("Russian, right", "здесь", true);
    row("Russian, wrong", "сдесь", false);
    row("Russian, a letter left out", "приветсвие", false);
    row("Russian, right, long", "приветствие", true);
    row("ё written", "ещё", true);
    row("ё as е", "еще", true);
    row("ё as е, capital", "Елка", true);
    row("proper name", "Москва", true);
    row("proper name in small letters", "москва", false);
    row("capitals", "ПРИВЕТ", true);
    row("capitals, wrong", "ПРИВЕТСВИЕ", false);
    row("hyphenated", "кто-нибудь", true);
    row("hyphenated, a part wrong", "кто-нибуть", false);
    row("hyphenated preposition", "из-за", true);
    // The bytes between the parts are a non-breaking hyphen, expected to join the parts as a plain
    // hyphen does.
    row("hyphenated with non-breaking hyphen", "из\xE2\x80\x91за", true);
    row("English, right", "Hello", true);
    row("English, capitals", "HELLO", true);
    row("English, wrong", "teh", false);
    row("English apostrophe", "don't", true);
    row("English typographic apostrophe", "don\xE2\x80\x99t", true);
    row("stress mark", "за\xCC\x81мок", true);
    row("soft hyphen", "при\xC2\xADвет", true);
    row("Latin o in a Russian word", "слoво", false);
    row("Cyrillic о in an English word", "hellо", false);
    row("hyphenated parts, each right in its alphabet", "hello-мир", true);
    row("another alphabet: no dictionary", "λόγος", true);
    // A run of 300 letters is expected to be called correct.
    row("letters beyond any word's length", QByteArray(300, 'z').constData(), true);
}

void TestSpellCheck::verdicts()
{
    QFETCH(QByteArray, word);
    QFETCH(bool, correct);
    const SpellDictionaries found = systemDictionaries();
    // Stops with a message naming the needed packages instead of failing every row on a wrong
    // verdict.
    QVERIFY2(found.russian.found() && found.english.found(),
             "the hunspell-ru and hunspell-en-us dictionaries are needed (scripts/setup installs them)");
    // A function-local static is built on the first row and lives across all rows. The repeated
    // call below, and any word met in an earlier row, are therefore answered from the verdicts it
    // keeps.
    static SpellChecker checker(found, QString());
    QCOMPARE(checker.isCorrect(word), correct);
    // Again, from the verdicts kept.
    QCOMPARE(checker.isCorrect(word), correct);
}

// A dictionary that spells ё only: the words written with е are right too.
void TestSpellCheck::yoWrittenAsYe_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("correct");

    QTest::newRow("ё written") << QStringLiteral("ёлка") << true;
    QTest::newRow("ё as е") << QStringLiteral("елка") << true;
    QTest::newRow("ё as е, capital first") << QStringLiteral("Елка") << true;
    QTest::newRow("ё as е, all capitals") << QStringLiteral("ЕЛКА") << true;
    QTest::newRow("ё as е, with another е") << QStringLiteral("зеленый") << true;
    QTest::newRow("ё as е, at the end") << QStringLiteral("еще") << true;
    QTest::newRow("another word with е") << QStringLiteral("ель") << false;
    QTest::newRow("е where the word has none") << QStringLiteral("елки") << false;
}

void TestSpellCheck::yoWrittenAsYe()
{
    QFETCH(QString, word);
    QFETCH(bool, correct);
    // The test data folder holds only a Russian dictionary, which the two checks below confirm
    // before any verdict is trusted. A fresh checker is built for each row.
    const SpellDictionaries found = FindDictionaries({QStringLiteral(QUILLORA_TEST_DATA "/spelling_yo")});
    QVERIFY(found.russian.found());
    QVERIFY(!found.english.found());
    SpellChecker checker(found, QString());
    QCOMPARE(checker.isCorrect(word.toUtf8()), correct);
}

// The folders are looked through in order; an empty one has no dictionaries,
// and a checker without any calls nothing wrong.
void TestSpellCheck::dictionaryFolders()
{
    QTemporaryDir empty;
    const QString yo = QStringLiteral(QUILLORA_TEST_DATA "/spelling_yo");
    // An empty folder yields no dictionary of either language.
    QVERIFY(!FindDictionaries({empty.path()}).any());
    QCOMPARE(FindDictionaries({empty.path(), yo}).russian.affix, yo + QStringLiteral("/ru_RU.aff"));
    // Folders are looked through in order and the first one holding a language wins. Russian
    // therefore comes from the test folder, and English, which that folder lacks, from the system
    // folder.
    QCOMPARE(FindDictionaries({yo, QStringLiteral("/usr/share/hunspell")}).russian.words, yo + QStringLiteral("/ru_RU.dic"));
    QCOMPARE(FindDictionaries({yo, QStringLiteral("/usr/share/hunspell")}).english.affix,
             QStringLiteral("/usr/share/hunspell/en_US.aff"));

    // Without dictionaries every word counts as right and nothing is suggested.
    SpellChecker none(FindDictionaries({empty.path()}), QString());
    QVERIFY(!none.hasDictionaries());
    QCOMPARE(none.isCorrect("сдесь"), true);
    QCOMPARE(none.suggestions("сдесь"), QStringList());

    // The variable is saved and put back before the comparison, so a failed QCOMPARE does not
    // leave it changed for later tests.
    const QByteArray before = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", "/opt/a:/opt/b/");
    const QStringList folders = SystemDictionaryFolders();
    qputenv("XDG_DATA_DIRS", before);
    // The system folder comes first, then "hunspell" under each XDG entry; the trailing slash of
    // "/opt/b/" does not double.
    QCOMPARE(folders, (QStringList{"/usr/share/hunspell", "/opt/a/hunspell", "/opt/b/hunspell"}));
}

// Corrections in the word's own language, five at most, the word itself never.
void TestSpellCheck::suggestions()
{
    SpellChecker checker(systemDictionaries(), QString());
    // With no count given, at most five corrections come back. The misspelt word itself is never
    // one of them, as the "teh" check shows.
    const QStringList russian = checker.suggestions("сдесь");
    QVERIFY2(russian.contains(QStringLiteral("здесь")), qPrintable(russian.join(QLatin1Char(' '))));
    QVERIFY(russian.size() <= 5);
    const QStringList english = checker.suggestions("teh", 3);
    QVERIFY2(english.contains(QStringLiteral("the")), qPrintable(english.join(QLatin1Char(' '))));
    QVERIFY(english.size() <= 3);
    QVERIFY(!english.contains(QStringLiteral("teh")));
}

// Added words are written to the list at once, one a line, and read back by
// the next checker, which takes them in capitals too.
void TestSpellCheck::personalList()
{
    // The inner scope destroys the first checker before the second one reads the same file.
    QTemporaryDir dir;
    const QString path = dir.filePath(kPersonalDictionaryFile);
    {
        SpellChecker checker(systemDictionaries(), path);
        QCOMPARE(checker.isCorrect("Квиллора"), false);
        QCOMPARE(checker.isCorrect("quillora"), false);
        // An empty string means the word was written. The repeated add of "Квиллора" writes no
        // second line, so the file holds two lines, each ending in CRLF.
        QCOMPARE(checker.add("Квиллора"), QString());
        QCOMPARE(checker.add("quillora"), QString());
        QCOMPARE(checker.add("Квиллора"), QString());
        QCOMPARE(checker.isCorrect("Квиллора"), true);
        QCOMPARE(readFile(path), QByteArray("Квиллора\r\nquillora\r\n"));
    }
    SpellChecker next(systemDictionaries(), path);
    QCOMPARE(next.personalWords(), (QStringList{"Квиллора", "quillora"}));
    QCOMPARE(next.isCorrect("Квиллора"), true);
    // A word saved with a capital first is also right in all capitals. One saved in small letters
    // is also right with a capital first.
    QCOMPARE(next.isCorrect("КВИЛЛОРА"), true);
    QCOMPARE(next.isCorrect("Quillora"), true);
    QCOMPARE(next.isCorrect("сдесь"), false);
}

// A list that cannot be written (its folder is a file): the error is told,
// the word is right for this run, and neither it nor the file is kept.
void TestSpellCheck::personalListUnwritable()
{
    QTemporaryDir dir;
    // A plain file named "file" stands where the list's folder would have to be, so the list
    // cannot be created under it.
    const QString notAFolder = dir.filePath(QStringLiteral("file"));
    writeFile(notAFolder, "x");
    const QString path = notAFolder + QLatin1Char('/') + kPersonalDictionaryFile;
    SpellChecker checker(systemDictionaries(), path);
    const QString error = checker.add("Квиллора");
    // On failure add returns a message naming the path. The word is still right for this checker
    // but is not in personalWords, and the file standing in the way keeps its content.
    QVERIFY(error.contains(path));
    QCOMPARE(checker.isCorrect("Квиллора"), true);
    QCOMPARE(checker.personalWords(), QStringList());
    QCOMPARE(readFile(notAFolder), QByteArray("x"));
    SpellChecker next(systemDictionaries(), path);
    // A later checker reads nothing back, so the word is wrong again.
    QCOMPARE(next.isCorrect("Квиллора"), false);
}

// A skipped word is right from then on, in every form it was written in;
// the verdicts given before are forgotten, not answered from.
void TestSpellCheck::skipForgetsVerdicts()
{
    QTemporaryDir dir;
    SpellChecker checker(systemDictionaries(), dir.filePath(kPersonalDictionaryFile));
    QCOMPARE(checker.isCorrect("сдесь"), false);
    QCOMPARE(checker.isCorrect("здесь"), true);
    // One verdict is kept for each distinct word checked, here two.
    QCOMPARE(checker.verdictCount(), 2);
    // Skipping clears all kept verdicts, not just the skipped word's. It writes nothing to disk,
    // so the list stays empty and its file is never created.
    checker.skip("сдесь");
    QCOMPARE(checker.verdictCount(), 0);
    QCOMPARE(checker.isCorrect("сдесь"), true);
    QCOMPARE(checker.personalWords(), QStringList());
    QVERIFY(!QFile::exists(dir.filePath(kPersonalDictionaryFile)));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, since no widgets are used. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSpellCheck)
#include "test_spell_check.moc"
