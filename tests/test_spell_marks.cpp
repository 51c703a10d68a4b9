// Spelling in the real windows, offscreen, with the system's dictionaries:
// the red underlines of text and HTML windows, the context menu's
// corrections, "Добавить в словарь" and "Пропустить", the Tools menu's item
// and its state across starts, no dictionaries, and a personal list that
// cannot be written.

#include "main_form_fixture.h"
#include "sci_editor.h"
#include "spell_marks.h"
#include "spelling.h"
#include "test_helpers.h"
#include "widget_test.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

namespace {

using Sci = QsciScintillaBase;

// The words under the underline of the window's editor.
QStringList markedWords(DocumentForm *form)
{
    QStringList words;
    for (const SpellWordRange &mark : form->spellMarks()->marks())
        words << QString::fromUtf8(form->editor()->textRange(mark.start, mark.end));
    return words;
}

// Waits for the dictionaries, read in their own thread.
void waitLoaded(Spelling &spelling)
{
    spelling.load();
    QTRY_VERIFY_WITH_TIMEOUT(spelling.isReady(), 20000);
}

// The context menu of the editor for the text at position, as it would be
// shown; captions in order, "" for a separator.
QStringList captions(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        texts << (action->isSeparator() ? QString() : action->text());
    return texts;
}

QAction *itemNamed(const QMenu &menu, const QString &name, const QString &text = {})
{
    for (QAction *action : menu.actions())
        if (action->objectName() == name && (text.isEmpty() || action->text() == text))
            return action;
    return nullptr;
}

// A program with a text window and the spell checker ready.
struct Checking : Program {
    explicit Checking() : Program("10")
    {
        active()->editor()->setFocus();
    }
    SciEditor *editor() const { return active()->editor(); }
    Spelling &spelling() const { return form->spelling(); }
    // A window of that kind holding the text, as a file's text comes in.
    DocumentForm *open(DocumentKind kind, const QByteArray &text)
    {
        auto *window = static_cast<DocumentForm *>(kind == DocumentKind::Html ? form->logic().LoadHtm() : form->logic().LoadTxt());
        window->textBox().setText(text);
        return window;
    }
};

const QStringList kEditingItems = {QStringLiteral("Отменить"), QStringLiteral("Повторить"), QString(),
                                   QStringLiteral("Вырезать"), QStringLiteral("Копировать"), QStringLiteral("Вставить"),
                                   QStringLiteral("Удалить"), QString(), QStringLiteral("Выделить все")};

} // namespace

class TestSpellMarks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void underlines_data();
    void underlines();
    void typedWordsChecked();
    void longLineInSight();
    void contextMenu_data();
    void contextMenu();
    void contextMenuFromKeyboard();
    void suggestionReplacesWord();
    void addAndSkip_data();
    void addAndSkip();
    void personalListUnwritable();
    void itemStateAcrossStarts();
    void stateUnwritable();
    void noDictionaries();

private:
    ModalGuard m_guard;
};

// The words underlined once the window shows its text: in an HTML window
// only those of its text between tags.
void TestSpellMarks::underlines_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("marked");

    QTest::newRow("text window") << int(DocumentKind::Text)
                                 << u8("Он сдесь, а приветсвие ПРИВЕТ ещё еще teh mp3 www.пример.рф.\r\nкто-нибудь кто-нибуть\r\n")
                                 << QStringList{"сдесь", "приветсвие", "teh", "кто-нибуть"};
    QTest::newRow("HTML window") << int(DocumentKind::Html)
                                 << u8("<!DOCTYPE html>\r\n<html><head><title>Заголовок сдесь</title>\r\n"
                                       "<style>p.ошибка { colour: red }</style>\r\n"
                                       "<script>var приветсвие = \"сдесь\";</script></head>\r\n"
                                       "<body class=\"сдесь\" data-x=приветсвие><!-- сдесь -->\r\n"
                                       "<p title='приветсвие'>Текст&nbsp;сдесь &amp; приветсвие&#1234;</p>\r\n</body></html>\r\n")
                                 << QStringList{"сдесь", "сдесь", "приветсвие"};
}

void TestSpellMarks::underlines()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, marked);
    Checking p;
    waitLoaded(p.spelling());
    QVERIFY(p.spelling().isReady());
    DocumentForm *window = p.open(DocumentKind(kind), text);
    QTRY_COMPARE_WITH_TIMEOUT(markedWords(window), marked, 5000);
    // The underline is the red squiggle of its own indicator.
    QCOMPARE(window->editor()->indicatorStyle(Indicator::Spelling), int(Sci::INDIC_SQUIGGLEPIXMAP));
    const long bgr = window->editor()->indicatorFore(Indicator::Spelling);
    QVERIFY2((bgr & 0xFF) > 0xC0 && ((bgr >> 8) & 0xFF) < 0x40 && ((bgr >> 16) & 0xFF) < 0x40,
             qPrintable(QString::number(bgr, 16)));
}

// What is typed is looked at once the typing stops, and an underline does
// not run on over what is typed after its word.
void TestSpellMarks::typedWordsChecked()
{
    Checking p;
    waitLoaded(p.spelling());
    QVERIFY(p.spelling().isReady());
    typeText(p.editor(), QStringLiteral("Он сдесь"));
    QTRY_COMPARE_WITH_TIMEOUT(markedWords(p.active()), QStringList{"сдесь"}, 5000);
    typeText(p.editor(), QStringLiteral(" был"));
    QCOMPARE(markedWords(p.active()), QStringList{"сдесь"});
    // Corrected by hand: the underline goes.
    p.active()->textBox().select(5, 7);
    p.active()->textBox().replaceSelection(u8("з"));
    QTRY_COMPARE_WITH_TIMEOUT(markedWords(p.active()), QStringList(), 5000);
}

// A line longer than SpellMarks::kLongLine is looked at about the columns in
// sight only: the word in its middle, never in sight, is never underlined.
void TestSpellMarks::longLineInSight()
{
    Checking p;
    waitLoaded(p.spelling());
    QVERIFY(p.spelling().isReady());
    QByteArray line = "сдесь ";
    for (int i = 0; i < 20000; ++i)
        line += i == 10000 ? "ошибкаа " : "слово ";
    line += "приветсвие";
    QVERIFY(line.size() > 2 * SpellMarks::kLongLine);
    p.active()->textBox().setText(line);
    QTRY_COMPARE_WITH_TIMEOUT(markedWords(p.active()), QStringList{"сдесь"}, 5000);
    p.editor()->goToPosition(line.size());
    QTRY_COMPARE_WITH_TIMEOUT(markedWords(p.active()), (QStringList{"сдесь", "приветсвие"}), 5000);
    const auto [from, to] = p.active()->spellMarks()->checkedRange();
    QVERIFY2(to - from < SpellMarks::kLongLine, qPrintable(QStringLiteral("%1..%2").arg(from).arg(to)));
}

// On an underlined word the corrections come first, then the user's list
// and skipping, then the editing items as they were; elsewhere only those.
void TestSpellMarks::contextMenu_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("at");
    QTest::addColumn<QByteArray>("word");

    QTest::newRow("misspelt word") << u8("Он сдесь был") << u8("де") << u8("сдесь");
    QTest::newRow("just after the misspelt word") << u8("Он сдесь был") << u8(" был") << u8("сдесь");
    QTest::newRow("English word") << u8("Он teh был") << u8("eh") << u8("teh");
    QTest::newRow("no corrections") << u8("это жжжжжжжжжжжж") << u8("жжж") << u8("жжжжжжжжжжжж");
    QTest::newRow("a right word") << u8("Он сдесь был") << u8("ыл") << QByteArray();
    QTest::newRow("no text there") << u8("Он сдесь был") << QByteArray() << QByteArray();
}

void TestSpellMarks::contextMenu()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, at);
    QFETCH(QByteArray, word);
    Checking p;
    waitLoaded(p.spelling());
    QVERIFY(p.spelling().isReady());
    p.active()->textBox().setText(text);
    QTRY_VERIFY_WITH_TIMEOUT(!p.active()->spellMarks()->marks().isEmpty(), 5000);
    QMenu menu;
    p.editor()->fillContextMenu(&menu, at.isEmpty() ? -1 : text.indexOf(at));
    QStringList expected;
    if (!word.isEmpty()) {
        const QStringList corrections = p.spelling().checker()->suggestions(word, 5);
        QVERIFY(corrections.size() <= 5);
        expected = corrections.isEmpty() ? QStringList{"Нет вариантов"} : corrections;
        expected << QStringLiteral("Добавить в словарь") << QStringLiteral("Пропустить") << QString();
    }
    QCOMPARE(captions(menu), expected + kEditingItems);
    if (word == "сдесь")
        QVERIFY(expected.contains(QStringLiteral("здесь")));
    if (word == "teh")
        QVERIFY(expected.contains(QStringLiteral("the")));
}

// The menu key opens the menu for the word at the caret.
void TestSpellMarks::contextMenuFromKeyboard()
{
    Checking p;
    waitLoaded(p.spelling());
    QVERIFY(p.spelling().isReady());
    p.active()->textBox().setText(u8("Он сдесь был"));
    QTRY_COMPARE_WITH_TIMEOUT(markedWords(p.active()), QStringList{"сдесь"}, 5000);
    p.editor()->setEmptySelection(5);
    QStringList shown;
    QTimer::singleShot(0, this, [&shown] {
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        shown = captions(*menu);
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Keyboard, p.editor()->pointFromPosition(5),
                            p.editor()->viewport()->mapToGlobal(p.editor()->pointFromPosition(5)));
    QApplication::sendEvent(p.editor()->viewport(), &event);
    const QStringList corrections = p.spelling().checker()->suggestions("сдесь", 5);
    QVERIFY(corrections.contains(QStringLiteral("здесь")));
    QCOMPARE(shown, (corrections + QStringList{"Добавить в словарь", "Пропустить", ""} + kEditingItems));
}

// A correction replaces the word and nothing else, as one step of undo, and
// is an edit like typing: the window is modified and the edit is told.
void TestSpellMarks::suggestionReplacesWord()
{
    Checking p;
    waitLoaded(p.spelling());
    QVERIFY(p.spelling().isReady());
    TextBox &box = p.active()->textBox();
    box.setText(u8("Он сдесь, был\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(markedWords(p.active()), QStringList{"сдесь"}, 5000);
    QVERIFY(!p.active()->modified());
    EditLog log;
    log.attach(box);
    QMenu menu;
    p.editor()->fillContextMenu(&menu, 6);
    QAction *correction = itemNamed(menu, QStringLiteral("spellSuggestion"), QStringLiteral("здесь"));
    QVERIFY(correction);
    correction->trigger();
    QCOMPARE(box.text(), u8("Он здесь, был\r\n"));
    QCOMPARE(p.editor()->currentPosition(), qint64(u8("Он здесь").size()));
    QVERIFY(p.active()->modified());
    QVERIFY(!log.told.isEmpty());
    QCOMPARE(log.mismatch(box), QString());
    QCOMPARE(markedWords(p.active()), QStringList());
    box.undo();
    QCOMPARE(box.text(), u8("Он сдесь, был\r\n"));
    QVERIFY(!box.canUndo());
    QCOMPARE(log.mismatch(box), QString());
}

// Added or skipped, a word loses its underline at once in every window; an
// added word is in dictionary.txt and right at the next start, a skipped one
// is not.
void TestSpellMarks::addAndSkip_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("rightNextTime");

    QTest::newRow("add to the dictionary") << QStringLiteral("spellAdd") << u8("сдесь\r\n") << true;
    QTest::newRow("skip") << QStringLiteral("spellSkip") << u8("<missing>") << false;
}

void TestSpellMarks::addAndSkip()
{
    QFETCH(QString, item);
    QFETCH(QByteArray, file);
    QFETCH(bool, rightNextTime);
    Checking p;
    waitLoaded(p.spelling());
    QVERIFY(p.spelling().isReady());
    DocumentForm *text = p.active();
    text->textBox().setText(u8("Он сдесь, а ты не сдесь.\r\n"));
    DocumentForm *html = p.open(DocumentKind::Html, u8("<p>Сдесь приветсвие</p>\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(markedWords(text), (QStringList{"сдесь", "сдесь"}), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(markedWords(html), (QStringList{"Сдесь", "приветсвие"}), 5000);
    QMenu menu;
    text->editor()->fillContextMenu(&menu, 5);
    QAction *action = itemNamed(menu, item);
    QVERIFY(action);
    action->trigger();
    QCOMPARE(markedWords(text), QStringList());
    QCOMPARE(markedWords(html), QStringList{"приветсвие"});
    QCOMPARE(readFile(p.dir.filePath(kPersonalDictionaryFile)), file);
    QVERIFY(!p.form->findChild<QLabel *>(QStringLiteral("spellingNote"))->isVisible());

    Spelling next(p.dir.path());
    waitLoaded(next);
    QVERIFY(next.isReady());
    QCOMPARE(next.checker()->isCorrect("сдесь"), rightNextTime);
}

// dictionary.txt cannot be written (a folder of that name stands there):
// the status bar says so once, the keys stay in the text box, no dialog
// opens, and the word is right for this run.
void TestSpellMarks::personalListUnwritable()
{
    Checking p;
    QVERIFY(QDir(p.dir.path()).mkdir(kPersonalDictionaryFile));
    waitLoaded(p.spelling());
    QVERIFY(p.spelling().isReady());
    QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
    p.editor()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), p.editor());
    p.active()->textBox().setText(u8("сдесь приветсвие\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(markedWords(p.active()), (QStringList{"сдесь", "приветсвие"}), 5000);
    QSignalSpy notices(&p.spelling(), &Spelling::notice);
    for (const qint64 at : {1, 13}) {
        QMenu menu;
        p.editor()->fillContextMenu(&menu, at);
        QAction *add = itemNamed(menu, QStringLiteral("spellAdd"));
        QVERIFY(add);
        add->trigger();
    }
    QCOMPARE(markedWords(p.active()), QStringList());
    QCOMPARE(notices.size(), 1);
    auto *note = child<QLabel>(*p.form, QStringLiteral("spellingNote"));
    QVERIFY(note->isVisible());
    QVERIFY2(note->text().startsWith(QStringLiteral("Личный словарь не записан, слово «сдесь» пропускается до конца работы программы. "
                                                    "Не удалось записать файл ")),
             qPrintable(note->text()));
    QCOMPARE(note->focusPolicy(), Qt::NoFocus);
    QCOMPARE(QApplication::focusWidget(), p.editor());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(p.form->messages, QStringList());
    QCOMPARE(p.spelling().checker()->isCorrect("сдесь"), true);
    QCOMPARE(p.spelling().checker()->personalWords(), QStringList());
}

// Tools > Проверка орфографии: on at the first start, kept in spelling.ini
// for the next, the other settings files untouched; off, every underline
// goes, and on again they come back.
void TestSpellMarks::itemStateAcrossStarts()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("prefences.ini")), "10");
    writeFile(dir.filePath(QStringLiteral("font.ini")), "\"DejaVu Sans Mono\",10,#FALSE#,#FALSE#,#FALSE#,0,15\r\n");
    const QByteArray preferences = readFile(dir.filePath(QStringLiteral("prefences.ini")));
    const QByteArray font = readFile(dir.filePath(QStringLiteral("font.ini")));
    const QString state = dir.filePath(Spelling::kStateFile);
    {
        ScriptedMainForm form(dir.path());
        form.logic().startUp();
        form.show();
        QAction *item = child<QAction>(form, QStringLiteral("mnuToolSpelling"));
        QVERIFY(item->isCheckable());
        QVERIFY(item->isChecked());
        QVERIFY(item->isEnabled());
        waitLoaded(form.spelling());
        QVERIFY(form.spelling().isReady());
        auto *window = static_cast<DocumentForm *>(form.activeDocumentWindow());
        window->textBox().setText(u8("Он сдесь был\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(markedWords(window), QStringList{"сдесь"}, 5000);
        item->trigger();
        QVERIFY(!item->isChecked());
        QCOMPARE(markedWords(window), QStringList());
        QCOMPARE(readFile(state), u8("0\r\n"));
        // Nothing is looked at while it is off.
        window->textBox().setText(u8("Он сдесь был\r\n"));
        QTest::qWait(SpellMarks::kTypingDelayMs * 3);
        QCOMPARE(markedWords(window), QStringList());
    }
    {
        ScriptedMainForm form(dir.path());
        form.logic().startUp();
        QAction *item = child<QAction>(form, QStringLiteral("mnuToolSpelling"));
        QVERIFY(!item->isChecked());
        // Off, the dictionaries are not read until it is turned on.
        form.spelling().load();
        QTest::qWait(SpellMarks::kTypingDelayMs * 3);
        QVERIFY(!form.spelling().isReady());
        QCOMPARE(form.spelling().checker(), nullptr);
        auto *window = static_cast<DocumentForm *>(form.activeDocumentWindow());
        window->textBox().setText(u8("Он сдесь был\r\n"));
        form.show();
        item->trigger();
        QVERIFY(item->isChecked());
        QTRY_COMPARE_WITH_TIMEOUT(markedWords(window), QStringList{"сдесь"}, 5000);
        QCOMPARE(readFile(state), u8("1\r\n"));
    }
    QCOMPARE(readFile(dir.filePath(QStringLiteral("prefences.ini"))), preferences);
    QCOMPARE(readFile(dir.filePath(QStringLiteral("font.ini"))), font);
}

// spelling.ini cannot be written (a folder of that name stands there): the
// choice holds for this run, and the status bar says so.
void TestSpellMarks::stateUnwritable()
{
    Checking p;
    QVERIFY(QDir(p.dir.path()).mkdir(Spelling::kStateFile));
    QAction *item = p.action("mnuToolSpelling");
    QVERIFY(item->isChecked());
    item->trigger();
    QVERIFY(!p.spelling().isEnabled());
    auto *note = child<QLabel>(*p.form, QStringLiteral("spellingNote"));
    QVERIFY(note->isVisible());
    QVERIFY2(note->text().startsWith(QStringLiteral("Проверка орфографии выключена только до конца работы программы: "
                                                    "Не удалось записать файл ")),
             qPrintable(note->text()));
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(p.form->messages, QStringList());
}

// No dictionaries in the folders looked through: the item cannot be chosen
// and says why, nothing is read, nothing is underlined.
void TestSpellMarks::noDictionaries()
{
    QTemporaryDir empty;
    Checking p;
    QAction *item = p.action("mnuToolSpelling");
    QVERIFY(item->isEnabled());
    p.spelling().setDictionaryFolders({empty.path()});
    QVERIFY(!item->isEnabled());
    QCOMPARE(item->statusTip(), QStringLiteral("Словари не найдены: установите пакеты hunspell-ru и hunspell-en-us."));
    p.spelling().load();
    QTest::qWait(SpellMarks::kTypingDelayMs * 3);
    QVERIFY(!p.spelling().isReady());
    QCOMPARE(p.spelling().checker(), nullptr);
    typeText(p.editor(), QStringLiteral("Он сдесь"));
    QTest::qWait(SpellMarks::kTypingDelayMs * 3);
    QCOMPARE(markedWords(p.active()), QStringList());
    QMenu menu;
    p.editor()->fillContextMenu(&menu, 4);
    QCOMPARE(captions(menu), kEditingItems);
}

QTEST_MAIN(TestSpellMarks)
#include "test_spell_marks.moc"
