// Undo and redo, find and replace, and go to line through the real main
// window offscreen: the menu items and their keys, undo steps in the real
// editor, the find window's buttons, history, marks and keys, and the
// go-to-line dialog's refusals.

#include "find_form.h"
#include "go_to_line_form.h"
#include "main_form_fixture.h"
#include "pcre2_one_pass.h"
#include "russian.h"
#include "sci_editor.h"
#include "test_helpers.h"
#include "widget_test.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// A program with one new text window holding text, its keys on the text box.
struct Editing : Program {
    explicit Editing(const QByteArray &text = {}) : Program("10")
    {
        if (!text.isEmpty())
            active()->textBox().setText(text);
        active()->editor()->setFocus();
    }
    SciEditor *editor() const { return active()->editor(); }
    // Undo or redo from the menu, once the item says there is something to
    // undo or redo (it learns that as soon as the event loop runs).
    void undo() const { triggerWhenEnabled("mnuEditUndo"); }
    void redo() const { triggerWhenEnabled("mnuEditRedo"); }
    void triggerWhenEnabled(const char *name) const
    {
        QAction *item = action(name);
        QTRY_VERIFY2(item->isEnabled(), name);
        item->trigger();
    }
    QByteArray text() const { return active()->textBox().text(); }
    FindForm *openFind()
    {
        action("mnuEditFind")->trigger();
        return form->findForm();
    }
    // The search marks drawn over the text, as byte ranges.
    QList<std::pair<qint64, qint64>> marks() const
    {
        QList<std::pair<qint64, qint64>> found;
        SciEditor *e = editor();
        const qint64 length = e->textLength();
        for (qint64 at = 0; at < length;) {
            const qint64 end = e->indicatorEnd(Indicator::SearchMatch, at);
            if (e->indicatorValueAt(Indicator::SearchMatch, at))
                found.append({at, end});
            if (end <= at)
                break;
            at = end;
        }
        return found;
    }
};

void press(QWidget *widget, QKeyCombination key)
{
    QTest::keyClick(widget, key.key(), key.keyboardModifiers());
}

} // namespace

class TestEditCommands : public QObject {
    Q_OBJECT
    ModalGuard guard;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(InstallRussianTranslation());
        // The keyboard the find window's keys are read from.
        UseUsRuKeyboard();
    }

    // The second keys, and the items only in the Edit menu, shown with it.
    void newItemsKeysAndPlace()
    {
        Program p("40");
        QCOMPARE(p.action("mnuEditRedo")->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
        QCOMPARE(p.action("mnuEditFind")->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::CTRL | Qt::Key_H)}));
        QMenu *edit = p.form->findChild<QMenu *>(QStringLiteral("mnuEdit"));
        for (const char *name : {"mnuEditUndo", "mnuEditRedo", "mnuEditFind", "mnuEditFindNext", "mnuEditFindPrevious",
                                 "mnuEditGoToLine"})
            QCOMPARE(p.action(name)->parent(), edit);
        // The last document closed: the Edit menu is hidden, and so are they;
        // a new one shows it again.
        p.action("mnuFileCreateText")->trigger();
        p.action("mnuFileClose")->trigger();
        QVERIFY(!edit->menuAction()->isVisible());
        p.action("mnuFileCreateText")->trigger();
        QVERIFY(edit->menuAction()->isVisible());
    }

    // Enabled only when the active window has something to undo or redo.
    void undoRedoEnabled()
    {
        Editing p;
        QAction *undo = p.action("mnuEditUndo");
        QAction *redo = p.action("mnuEditRedo");
        QVERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        typeText(p.editor(), QStringLiteral("ёж"));
        QTRY_VERIFY(undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        // The key reaches the menu, not only the editor's own key map.
        press(p.editor(), Qt::CTRL | Qt::Key_Z);
        QCOMPARE(p.text(), QByteArray());
        QTRY_VERIFY(redo->isEnabled());
        QVERIFY(!undo->isEnabled());
        press(p.editor(), Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
        QCOMPARE(p.text(), u8("ёж"));
        // Another window, with nothing done in it.
        p.action("mnuFileCreateText")->trigger();
        QTRY_VERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        // Undo's key straight after the first keystroke, before the event
        // loop could tell the item there is something to undo.
        typeText(p.editor(), QStringLiteral("й"));
        QVERIFY(!undo->isEnabled());
        press(p.editor(), Qt::CTRL | Qt::Key_Z);
        QCOMPARE(p.text(), QByteArray());
    }

    // Each command is one step of undo, apart from the typing before and
    // after it; a load cannot be undone.
    void eachCommandOneUndoStep_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("bold") << "mnuInsertBold" << u8("аб<b></b>вг");
        QTest::newRow("break") << "mnuInsertBreak" << u8("аб<br>вг");
        QTest::newRow("rule") << "mnuInsertHor" << u8("аб<hr>вг");
        QTest::newRow("paste") << "mnuEditInsert" << u8("абвставкавг");
        QTest::newRow("clear") << "mnuEditClear" << u8("вг");
    }
    void eachCommandOneUndoStep()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, after);
        Editing p;
        QGuiApplication::clipboard()->setText(QStringLiteral("вставка"));
        typeText(p.editor(), QStringLiteral("аб"));
        p.action(command.toLatin1().constData())->trigger();
        typeText(p.editor(), QStringLiteral("вг"));
        QCOMPARE(p.text(), after);
        p.undo();
        const QByteArray commandDone = after.chopped(4);
        QCOMPARE(p.text(), commandDone);
        p.undo();
        QCOMPARE(p.text(), u8("аб"));
        p.undo();
        QCOMPARE(p.text(), QByteArray());
        QVERIFY(!p.active()->textBox().canUndo());
        p.redo();
        p.redo();
        QCOMPARE(p.text(), commandDone);
    }

    void loadCannotBeUndone()
    {
        Editing p;
        typeText(p.editor(), QStringLiteral("x"));
        p.active()->textBox().setText(u8("загружено"));
        QTRY_VERIFY(!p.action("mnuEditUndo")->isEnabled());
        p.active()->textBox().undo();
        QCOMPARE(p.text(), u8("загружено"));
    }

    // The find window: opened with the selection, its buttons, its status
    // line, and no message box at any time (the guard would fail the test).
    void findWindowButtons()
    {
        Editing p(u8("Кот и кот.\r\nКОТ!"));
        p.active()->textBox().select(10, 16);
        FindForm *find = p.openFind();
        QVERIFY(find && find->isVisible());
        QCOMPARE(find->windowTitle(), QStringLiteral("Поиск и замена"));
        auto *findBox = child<QComboBox>(*find, QStringLiteral("FindText"));
        auto *replaceBox = child<QComboBox>(*find, QStringLiteral("ReplaceText"));
        auto *status = child<QLabel>(*find, QStringLiteral("FindStatus"));
        QCOMPARE(findBox->currentText(), QStringLiteral("кот"));
        replaceBox->setEditText(QStringLiteral("пёс"));
        QTest::mouseClick(child<QPushButton>(*find, QStringLiteral("FindNext")), Qt::LeftButton);
        QCOMPARE(p.active()->textBox().selectionStart(), 19);
        QCOMPARE(status->text(), QString());
        QTest::mouseClick(child<QPushButton>(*find, QStringLiteral("FindNext")), Qt::LeftButton);
        QCOMPARE(status->text(), QStringLiteral("Достигнут конец документа, поиск продолжен с начала."));
        QCOMPARE(p.active()->textBox().selectionStart(), 0);
        QTest::mouseClick(child<QPushButton>(*find, QStringLiteral("Replace")), Qt::LeftButton);
        QCOMPARE(p.text(), u8("пёс и кот.\r\nКОТ!"));
        QTest::mouseClick(child<QPushButton>(*find, QStringLiteral("ReplaceAll")), Qt::LeftButton);
        QCOMPARE(status->text(), QStringLiteral("Заменено: 2"));
        QCOMPARE(p.text(), u8("пёс и пёс.\r\nпёс!"));
        QVERIFY(p.active()->modified());
        // Replace all is one step of undo; the single replacement another.
        p.undo();
        QCOMPARE(p.text(), u8("пёс и кот.\r\nКОТ!"));
        p.undo();
        QCOMPARE(p.text(), u8("Кот и кот.\r\nКОТ!"));
        // Upward, with the case counted.
        child<QCheckBox>(*find, QStringLiteral("MatchCase"))->setChecked(true);
        child<QRadioButton>(*find, QStringLiteral("Up"))->setChecked(true);
        findBox->setEditText(QStringLiteral("КОТ"));
        p.active()->textBox().select(0, 0);
        QTest::mouseClick(child<QPushButton>(*find, QStringLiteral("FindNext")), Qt::LeftButton);
        QCOMPARE(status->text(), QStringLiteral("Достигнуто начало документа, поиск продолжен с конца."));
        QCOMPARE(p.active()->textBox().selectionStart(), 19);
        findBox->setEditText(QStringLiteral("пёс"));
        QTest::mouseClick(child<QPushButton>(*find, QStringLiteral("FindNext")), Qt::LeftButton);
        QCOMPARE(status->text(), QStringLiteral("Не найдено: «пёс»"));
        QCOMPARE(guard.unanswered, QStringList());
    }

    // Regular expressions in the real editor, on a file with LF line ends
    // that the editor holds with CR LF: a line break is one whatever the
    // pattern calls it, upward finds what downward finds, and "Заменить"
    // replaces a match that a lookahead ends.
    void regularExpressionsInTheEditor_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<qint64>("caret");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("replaceWith");
        QTest::addColumn<bool>("upward");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("selStart");
        QTest::addColumn<qint64>("selEnd");
        QTest::addColumn<QString>("status");

        const QByteArray prices = u8("Цена 1500 руб., скидка 250 руб.\n");
        const QByteArray pricesHeld = u8("Цена 1500 руб., скидка 250 руб.\r\n");
        const QStringList all{QStringLiteral("ReplaceAll")};
        const QStringList find{QStringLiteral("FindNext")};
        QTest::newRow("\\s+$ takes the spaces at line ends")
            << u8("аб  \nвг \t\nд") << 0ll << QStringLiteral("\\s+$") << QString() << false << all
            << u8("аб\r\nвг\r\nд") << 0ll << 0ll << QStringLiteral("Заменено: 2");
        QTest::newRow("\\n joins lines") << u8("а\nб\nв") << 0ll << QStringLiteral("\\n") << QStringLiteral(" ") << false
                                         << all << u8("а б в") << 0ll << 0ll << QStringLiteral("Заменено: 2");
        QTest::newRow("\\n finds a line break whole") << u8("аб\nвг") << 0ll << QStringLiteral("\\n") << QString() << false
                                                      << find << u8("аб\r\nвг") << 4ll << 6ll << QString();
        QTest::newRow("\\d+ upward finds the last number")
            << prices << 49ll << QStringLiteral("\\d+") << QString() << true << find << pricesHeld << 36ll << 39ll << QString();
        QTest::newRow("\\d+ upward, then the one before")
            << prices << 49ll << QStringLiteral("\\d+") << QString() << true << find + find << pricesHeld << 9ll << 13ll
            << QString();
        QTest::newRow("\\d+ upward, replaced whole")
            << prices << 49ll << QStringLiteral("\\d+") << QStringLiteral("XXX") << true
            << QStringList{QStringLiteral("Replace"), QStringLiteral("Replace")}
            << u8("Цена 1500 руб., скидка XXX руб.\r\n") << 9ll << 13ll << QString();
        QTest::newRow("lookahead replaced") << prices << 0ll << QStringLiteral("\\d+(?= руб)") << QStringLiteral("N") << false
                                            << QStringList{QStringLiteral("Replace"), QStringLiteral("Replace")}
                                            << u8("Цена N руб., скидка 250 руб.\r\n") << 33ll << 36ll << QString();
    }
    void regularExpressionsInTheEditor()
    {
        QFETCH(QByteArray, file);
        QFETCH(qint64, caret);
        QFETCH(QString, pattern);
        QFETCH(QString, replaceWith);
        QFETCH(bool, upward);
        QFETCH(QStringList, buttons);
        QFETCH(QByteArray, text);
        QFETCH(qint64, selStart);
        QFETCH(qint64, selEnd);
        QFETCH(QString, status);
        Program p;
        const QString path = p.dir.path() + QStringLiteral("/lf.txt");
        writeFile(path, file);
        p.form->logic().openFiles({path});
        QCOMPARE(child<QLabel>(*p.form, QStringLiteral("formatPanel"))->text(), QStringLiteral("UTF-8, LF"));
        p.active()->textBox().select(caret, caret);
        p.action("mnuEditFind")->trigger();
        FindForm *find = p.form->findForm();
        QVERIFY(find);
        child<QCheckBox>(*find, QStringLiteral("RegularExpression"))->setChecked(true);
        child<QRadioButton>(*find, upward ? QStringLiteral("Up") : QStringLiteral("Down"))->setChecked(true);
        child<QComboBox>(*find, QStringLiteral("FindText"))->setEditText(pattern);
        child<QComboBox>(*find, QStringLiteral("ReplaceText"))->setEditText(replaceWith);
        for (const QString &button : buttons)
            QTest::mouseClick(child<QPushButton>(*find, button), Qt::LeftButton);
        QCOMPARE(p.active()->textBox().text(), text);
        QCOMPARE(p.active()->textBox().selectionStart(), selStart);
        QCOMPARE(p.active()->textBox().selectionEnd(), selEnd);
        QCOMPARE(child<QLabel>(*find, QStringLiteral("FindStatus"))->text(), status);
        QCOMPARE(guard.unanswered, QStringList());
    }

    // A pattern that does not compile is named in the window, and nothing moves.
    void invalidPatternNamed()
    {
        Editing p(u8("кот (кот)"));
        p.active()->textBox().select(2, 2);
        FindForm *find = p.openFind();
        child<QCheckBox>(*find, QStringLiteral("RegularExpression"))->setChecked(true);
        child<QComboBox>(*find, QStringLiteral("FindText"))->setEditText(QStringLiteral("(кот"));
        child<QComboBox>(*find, QStringLiteral("ReplaceText"))->setEditText(QStringLiteral("x"));
        for (const char *button : {"FindNext", "Replace", "ReplaceAll", "ReplaceInAllDocuments"}) {
            QTest::mouseClick(child<QPushButton>(*find, QString::fromLatin1(button)), Qt::LeftButton);
            const QString said = child<QLabel>(*find, QStringLiteral("FindStatus"))->text();
            QVERIFY2(said.startsWith(QStringLiteral("Ошибка в регулярном выражении (знак ")), qPrintable(said));
            QCOMPARE(p.active()->textBox().selectionStart(), 2);
            QCOMPARE(p.text(), u8("кот (кот)"));
        }
        QCOMPARE(guard.unanswered, QStringList());
    }

    // Each box keeps its last ten entries, the latest first, each once.
    void history()
    {
        Editing p(u8("a"));
        FindForm *find = p.openFind();
        auto *findBox = child<QComboBox>(*find, QStringLiteral("FindText"));
        auto *replaceBox = child<QComboBox>(*find, QStringLiteral("ReplaceText"));
        for (int i = 1; i <= 12; ++i) {
            findBox->setEditText(QStringLiteral("слово%1").arg(i));
            replaceBox->setEditText(QStringLiteral("замена%1").arg(i));
            QTest::mouseClick(child<QPushButton>(*find, QStringLiteral("ReplaceAll")), Qt::LeftButton);
        }
        findBox->setEditText(QStringLiteral("слово5"));
        QTest::mouseClick(child<QPushButton>(*find, QStringLiteral("FindNext")), Qt::LeftButton);
        QStringList kept;
        for (int i = 0; i < findBox->count(); ++i)
            kept << findBox->itemText(i);
        QCOMPARE(kept, (QStringList{"слово5", "слово12", "слово11", "слово10", "слово9", "слово8", "слово7", "слово6",
                                    "слово4", "слово3"}));
        QCOMPARE(replaceBox->count(), 10);
        QCOMPARE(replaceBox->itemText(0), QStringLiteral("замена12"));
        // Find Next never adds to the replacement's list.
        QCOMPARE(replaceBox->itemText(9), QStringLiteral("замена3"));
    }

    // While the window is open the matches in sight are marked; closed, the
    // marks go and the keys go to the document again.
    void marksAndKeysAfterClosing()
    {
        Editing p(u8("ёж и ЁЖ, ёжик"));
        FindForm *find = p.openFind();
        child<QComboBox>(*find, QStringLiteral("FindText"))->setEditText(QStringLiteral("ёж"));
        using Marks = QList<std::pair<qint64, qint64>>;
        QTRY_COMPARE(p.marks(), (Marks{{0, 4}, {8, 12}, {14, 18}}));
        child<QCheckBox>(*find, QStringLiteral("WholeWord"))->setChecked(true);
        QTRY_COMPARE(p.marks(), (Marks{{0, 4}, {8, 12}}));
        // An edit moves them with the text.
        p.active()->textBox().select(0, 0);
        p.active()->textBox().replaceSelection(u8("и "));
        QTRY_COMPARE(p.marks(), (Marks{{3, 7}, {11, 15}}));
        QTest::mouseClick(child<QPushButton>(*find, QStringLiteral("Close")), Qt::LeftButton);
        QVERIFY(!find->isVisible());
        QCOMPARE(p.marks(), Marks());
        QTRY_COMPARE(QApplication::focusWidget(), p.editor());
        p.active()->textBox().select(0, 0);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("z"));
        QCOMPARE(p.text().left(1), u8("z"));
    }

    // F3 searches what the find box shows, typed there without a button
    // pressed, with the window open or closed again.
    void findNextSearchesTheBoxText_data()
    {
        QTest::addColumn<bool>("closeFirst");
        QTest::newRow("window open") << false;
        QTest::newRow("window closed") << true;
    }
    void findNextSearchesTheBoxText()
    {
        QFETCH(bool, closeFirst);
        Editing p(u8("кот пёс кот пёс"));
        FindForm *find = p.openFind();
        auto *findBox = child<QComboBox>(*find, QStringLiteral("FindText"));
        findBox->setEditText(QStringLiteral("кот"));
        QTest::mouseClick(child<QPushButton>(*find, QStringLiteral("FindNext")), Qt::LeftButton);
        QCOMPARE(p.active()->textBox().selectionStart(), 0);
        findBox->setEditText(QStringLiteral("пёс"));
        if (closeFirst)
            QTest::mouseClick(child<QPushButton>(*find, QStringLiteral("Close")), Qt::LeftButton);
        p.action("mnuEditFindNext")->trigger();
        QCOMPARE(p.active()->textBox().selectionStart(), qint64(u8("кот ").size()));
        QCOMPARE(p.active()->textBox().selectedText(), u8("пёс"));
        p.action("mnuEditFindNext")->trigger();
        QCOMPARE(p.active()->textBox().selectedText(), u8("пёс"));
        QCOMPARE(p.active()->textBox().selectionStart(), qint64(u8("кот пёс кот ").size()));
        QCOMPARE(find->isVisible(), !closeFirst);
        // What was searched joins the box's list.
        QCOMPARE(findBox->itemText(0), QStringLiteral("пёс"));
    }

    // Every control of the find window has an access key of its own.
    void findWindowAccessKeys()
    {
        Editing p(u8("a"));
        FindForm *find = p.openFind();
        QStringList captions;
        QList<QChar> letters;
        for (QWidget *child : find->findChildren<QWidget *>()) {
            QString caption;
            if (auto *button = qobject_cast<QAbstractButton *>(child))
                caption = button->text();
            else if (auto *label = qobject_cast<QLabel *>(child); label && label->buddy())
                caption = label->text();
            if (caption.isEmpty())
                continue;
            captions << caption;
            const QKeySequence key = QKeySequence::mnemonic(caption);
            QVERIFY2(!key.isEmpty(), qPrintable(caption));
            const QChar letter = QChar(char16_t(key[0].key() & 0xFFFF)).toUpper();
            QVERIFY2(!letters.contains(letter), qPrintable(caption));
            letters << letter;
        }
        captions.sort();
        QStringList expected{"&Вниз", "&Е и Ё не различать", "&Заменить на:", "&Найти:",
                                        "&Слово целиком", "&Только в выделенном", "Ввер&х", "За&крыть", "За&менить",
                                        "Заменить во всех д&окументах", "З&аменить все", "Найти &далее",
                                        "Регулярное в&ыражение", "С учетом &регистра"};
        expected.sort();
        QCOMPARE(captions, expected);
    }

    // Alt with the Latin letter on the key of a Cyrillic access key does what
    // that access key does; Alt with any letter never types into a box.
    void findWindowKeysOnALatinLayout()
    {
        Editing p(u8("кот и кот"));
        FindForm *find = p.openFind();
        auto *findBox = child<QComboBox>(*find, QStringLiteral("FindText"));
        auto *replaceBox = child<QComboBox>(*find, QStringLiteral("ReplaceText"));
        QTRY_COMPARE(QApplication::focusWidget(), findBox);
        findBox->setEditText(QStringLiteral("кот"));
        // З is on the key of P: Alt+P takes the replacement box.
        QTest::keyClick(findBox, Qt::Key_P, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), replaceBox);
        typeText(replaceBox, QStringLiteral("пёс"));
        // Р is on H: "С учетом &регистра" is checked.
        auto *matchCase = child<QCheckBox>(*find, QStringLiteral("MatchCase"));
        QTest::keyClick(replaceBox, Qt::Key_H, Qt::AltModifier);
        QVERIFY(matchCase->isChecked());
        // Й is on Q: no control has it, and nothing is typed.
        findBox->setFocus();
        QTest::keyClick(findBox, Qt::Key_Q, Qt::AltModifier);
        QCOMPARE(findBox->currentText(), QStringLiteral("кот"));
        // А is on F: replace all.
        QTest::keyClick(findBox, Qt::Key_F, Qt::AltModifier);
        QCOMPARE(p.text(), u8("пёс и пёс"));
        QCOMPARE(child<QLabel>(*find, QStringLiteral("FindStatus"))->text(), QStringLiteral("Заменено: 2"));
    }

    // The document's undo, redo and find again work with the find window active.
    void documentKeysFromTheFindWindow()
    {
        Editing p(u8("кот и кот"));
        FindForm *find = p.openFind();
        child<QComboBox>(*find, QStringLiteral("FindText"))->setEditText(QStringLiteral("кот"));
        child<QComboBox>(*find, QStringLiteral("ReplaceText"))->setEditText(QStringLiteral("пёс"));
        auto *replaceAll = child<QPushButton>(*find, QStringLiteral("ReplaceAll"));
        QTest::mouseClick(replaceAll, Qt::LeftButton);
        QCOMPARE(p.text(), u8("пёс и пёс"));
        QVERIFY(QTest::qWaitForWindowActive(find));
        replaceAll->setFocus();
        QTRY_VERIFY(p.action("mnuEditUndo")->isEnabled());
        QTest::keyClick(replaceAll, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.text(), u8("кот и кот"));
        QTRY_VERIFY(p.action("mnuEditRedo")->isEnabled());
        QTest::keyClick(replaceAll, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(p.text(), u8("пёс и пёс"));
        QTRY_VERIFY(p.action("mnuEditUndo")->isEnabled());
        QTest::keyClick(replaceAll, Qt::Key_Z, Qt::ControlModifier);
        p.active()->textBox().select(0, 0);
        QTest::keyClick(replaceAll, Qt::Key_F3);
        QCOMPARE(p.active()->textBox().selectionStart(), 0);
        QCOMPARE(p.active()->textBox().selectedText(), u8("кот"));
        QTest::keyClick(replaceAll, Qt::Key_F3);
        QCOMPARE(p.active()->textBox().selectionStart(), qint64(u8("кот и ").size()));
        QTest::keyClick(replaceAll, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(p.active()->textBox().selectionStart(), 0);
        QVERIFY(find->isVisible());
        // Go to line: its dialog opens over the find window.
        QString opened;
        guard.expect([&](QWidget *modal) {
            opened = modal->objectName();
            modal->close();
        });
        QTest::keyClick(replaceAll, Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(guard.unanswered, QStringList());
        QCOMPARE(opened, QStringLiteral("go_to_line_form"));
    }

    // F3 and Shift+F3 repeat the last search with the window closed, and say
    // what happened in the status bar; before any search F3 opens the window.
    void findNextWithWindowClosed()
    {
        Editing p(u8("кот кот"));
        p.action("mnuEditFindNext")->trigger();
        QVERIFY(p.form->findForm() && p.form->findForm()->isVisible());
        FindForm *find = p.form->findForm();
        child<QComboBox>(*find, QStringLiteral("FindText"))->setEditText(QStringLiteral("кот"));
        QTest::mouseClick(child<QPushButton>(*find, QStringLiteral("FindNext")), Qt::LeftButton);
        find->close();
        p.action("mnuEditFindNext")->trigger();
        QCOMPARE(p.active()->textBox().selectionStart(), 7);
        p.action("mnuEditFindNext")->trigger();
        QCOMPARE(p.active()->textBox().selectionStart(), 0);
        auto *note = child<QLabel>(*p.form, QStringLiteral("findNote"));
        QCOMPARE(note->text(), QStringLiteral("Достигнут конец документа, поиск продолжен с начала."));
        QVERIFY(note->isVisible());
        QCOMPARE(note->focusPolicy(), Qt::NoFocus);
        p.action("mnuEditFindPrevious")->trigger();
        QCOMPARE(p.active()->textBox().selectionStart(), 7);
        QVERIFY(!find->isVisible());
    }

    // Replace all in the real editor, over blocks: the very bytes of one pass,
    // undone in one step to the very bytes before.
    void replaceAllInTheRealEditor()
    {
        QByteArray text;
        for (int i = 0; text.size() < 3 * 1024 * 1024; ++i)
            text += u8("Ёлка, ёлка; ") + QByteArray::number(i) + (i % 5 ? " " : "\r\n");
        Editing p(text);
        FindRequest request;
        request.findText = QStringLiteral("ёлка");
        request.replaceText = QStringLiteral("ель");
        request.options.yoAsYe = true;
        const FindOutcome outcome = p.form->logic().find().replaceAll(request);
        QByteArray expected = text;
        expected.replace(u8("Ёлка"), u8("ель")).replace(u8("ёлка"), u8("ель"));
        QCOMPARE(outcome.message, FindCommands::replacedText(text.count(u8("Ёлка")) + text.count(u8("ёлка"))));
        QVERIFY(p.text() == expected);
        QVERIFY(p.active()->modified());
        p.undo();
        QVERIFY(p.text() == text);
        QVERIFY(!p.active()->textBox().canUndo());
    }

    // Replacing with nothing, where all that is replaced comes out empty: the
    // editor is handed an empty block, and the text loses just the matches.
    void replaceAllWithNothing_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("said");

        const QString all = QStringLiteral("ReplaceAll");
        const QString everywhere = QStringLiteral("ReplaceInAllDocuments");
        const QString one = QStringLiteral("Заменено: 1");
        const QString oneInOne = QStringLiteral("Заменено: 1 (документов: 1)");
        QTest::newRow("one word") << u8("один кот тут") << QStringLiteral("кот") << false << all << u8("один  тут")
                                  << one;
        QTest::newRow("one word, every document")
            << u8("один кот тут") << QStringLiteral("кот") << false << everywhere << u8("один  тут") << oneInOne;
        QTest::newRow("the last line break") << u8("один\r\n") << QStringLiteral("\\s+$") << true << all << u8("один")
                                             << one;
        QTest::newRow("the last line break, every document")
            << u8("один\r\n") << QStringLiteral("\\s+$") << true << everywhere << u8("один") << oneInOne;
        QTest::newRow("the whole text") << u8("кот") << QStringLiteral("кот") << false << all << u8("") << one;
    }
    void replaceAllWithNothing()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, pattern);
        QFETCH(bool, regex);
        QFETCH(QString, button);
        QFETCH(QByteArray, expected);
        QFETCH(QString, said);

        Editing p(text);
        FindForm *find = p.openFind();
        child<QCheckBox>(*find, QStringLiteral("RegularExpression"))->setChecked(regex);
        child<QComboBox>(*find, QStringLiteral("FindText"))->setEditText(pattern);
        child<QComboBox>(*find, QStringLiteral("ReplaceText"))->setEditText(QString());
        QTest::mouseClick(child<QPushButton>(*find, button), Qt::LeftButton);
        QCOMPARE(child<QLabel>(*find, QStringLiteral("FindStatus"))->text(), said);
        QCOMPARE(p.text(), expected);
        p.undo();
        QCOMPARE(p.text(), text);
        QCOMPARE(guard.unanswered, QStringList());
    }

    // Replace all over the blocks the editor is given, each about a MiB of
    // new text: the very text of one pass of PCRE2 over the text as it was,
    // however a block ends (after a match that an empty one follows, before
    // a match that looks behind, or a word edge, into the text replaced).
    void replaceAllAcrossBlocks_data()
    {
        QTest::addColumn<QString>("findText");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QString>("replaceText");
        QTest::addColumn<QByteArray>("letters"); // the text is made of
        QTest::addColumn<int>("kib"); // its size: new text for at least two blocks

        const auto row = [](const char *name, const char *find, bool regex, bool wholeWord, const char *replace,
                            const char *letters, int kib) {
            QTest::newRow(name) << QString::fromUtf8(find) << regex << wholeWord << QString::fromUtf8(replace)
                                << QByteArray(letters) << kib;
        };
        const char *ab = "aab \r\n";
        row("a or empty before b", "a|(?=b)", true, false, "<$0>", ab, 1500);
        row("a or empty before b, nothing", "a|(?=b)", true, false, "", ab, 3000);
        row("a or b after a", "a|(?<=a)b", true, false, "<$0>", ab, 1500);
        row("a or b after a, a and b alone", "a|(?<=a)b", true, false, "<$0>", "ab", 1000);
        row("a or b after a, a and b alone, longer", "a|(?<=a)b", true, false, "($0)", "ab", 1000);
        row("word edges", "\\b", true, false, "|", ab, 2000);
        row("line starts", "^", true, false, "> ", ab, 2000);
        // In a text of dashes and spaces every dash is a whole word, and the
        // expression "-" (the model's) finds them all.
        row("dash, whole word, after a letter put in", "-", false, true, "x", "- ", 2200);
    }
    void replaceAllAcrossBlocks()
    {
        QFETCH(QString, findText);
        QFETCH(bool, regex);
        QFETCH(bool, wholeWord);
        QFETCH(QString, replaceText);
        QFETCH(QByteArray, letters);
        QFETCH(int, kib);

        QRandomGenerator random(20261213);
        QByteArray text;
        while (text.size() < kib * 1024) {
            const char c = letters[int(random.bounded(letters.size()))];
            text += c == '\r' ? QByteArray("\r\n") : c == '\n' ? QByteArray("a") : QByteArray(1, c);
        }
        const Pcre2Replaced expected = ReplacedByPcre2(text, findText, false, replaceText.toUtf8());
        QVERIFY(expected.valid);

        Editing p(text);
        FindRequest request;
        request.findText = findText;
        request.replaceText = replaceText;
        request.options.regex = regex;
        request.options.wholeWord = wholeWord;
        const FindOutcome outcome = p.form->logic().find().replaceAll(request);
        QCOMPARE(outcome.message, FindCommands::replacedText(expected.count));
        const QByteArray replaced = p.text();
        qsizetype same = 0;
        while (same < replaced.size() && same < expected.text.size() && replaced[same] == expected.text[same])
            ++same;
        QVERIFY2(replaced == expected.text, qPrintable(QStringLiteral("first difference at byte %1 of %2: «%3» where one pass gives «%4»")
                                                           .arg(same)
                                                           .arg(replaced.size())
                                                           .arg(QString::fromUtf8(replaced.mid(same - 10, 30)),
                                                                QString::fromUtf8(expected.text.mid(same - 10, 30)))));
        p.undo();
        QVERIFY(p.text() == text);
    }

    // Anything but a whole number in range is refused in the dialog, which
    // stays open; a number puts the caret at its line's start.
    void goToLine()
    {
        Editing p(u8("один\r\nдва\r\nтри\r\nчетыре"));
        QStringList refusals;
        guard.expect([&](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Перейти к строке"));
            QCOMPARE(child<QLabel>(*dialog, QStringLiteral("LineNumberLabel"))->text(), QStringLiteral("Номер строки (1–4):"));
            auto *number = child<QLineEdit>(*dialog, QStringLiteral("LineNumber"));
            auto *refusal = child<QLabel>(*dialog, QStringLiteral("LineNumberRefusal"));
            for (const QString &typed : {QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("2,5"), QStringLiteral("два")}) {
                number->setText(typed);
                QTest::mouseClick(child<QPushButton>(*dialog, QStringLiteral("LineNumberOk")), Qt::LeftButton);
                if (dialog->isVisible() && refusal->isVisible())
                    refusals << refusal->text();
            }
            number->setText(QStringLiteral("3"));
            QTest::mouseClick(child<QPushButton>(*dialog, QStringLiteral("LineNumberOk")), Qt::LeftButton);
        });
        p.action("mnuEditGoToLine")->trigger();
        QCOMPARE(refusals, QStringList(4, QStringLiteral("Введите целое число от 1 до 4.")));
        QCOMPARE(p.active()->textBox().selectionStart(), 18);
        QCOMPARE(p.active()->textBox().selectionEnd(), 18);
        QCOMPARE(guard.unanswered, QStringList());
    }
};

QTEST_MAIN(TestEditCommands)
#include "test_edit_commands.moc"
