// The menus' Cyrillic access keys on any keyboard layout: the letters that
// share a key, read from keymaps compiled from layout names; and through the
// real main window offscreen (its keyboard "us,ru", set here), Alt with the
// Latin or the Cyrillic letter opening each menu, menus on one letter taking
// turns, hidden menus staying shut, Alt with a letter typing nothing, F10 and
// a lone Alt putting the keys on the menu bar.

#include "main_form_fixture.h"
#include "menu_keys.h"
#include "russian.h"
#include "sci_editor.h"
#include "test_helpers.h"
#include "widget_test.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

constexpr int kWait = 10000;

// The main window with one text document open at start, and its menus.
struct MenuProgram : Program {
    explicit MenuProgram(const QByteArray &preferences = "10") : Program(preferences) {}
    QMenuBar *bar() const { return form->menuBar(); }
    QMenu *menu(const QString &name) const { return child<QMenu>(*form, name); }
    MenuKeys *keys() const { return child<MenuKeys>(*form, QStringLiteral("menuKeys")); }
};

// Where the keyboard's keys go: an open menu takes them all.
QWidget *keyTarget()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget *focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeWindow();
}

// A key with the text it types, as the window system sends it (QTest makes
// no text for a key beyond ASCII).
void click(int key, const QString &text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = keyTarget();
    QVERIFY(target);
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key(key), text, modifiers);
}

QString popupName()
{
    QWidget *popup = QApplication::activePopupWidget();
    return popup ? popup->objectName() : QStringLiteral("(no menu open)");
}

// Closes what is open, as the user does: Escape leaves the menu for the menu
// bar, Escape again gives the keys back.
void closeMenus(QMenuBar *bar)
{
    for (int i = 0; i < 10 && QApplication::activePopupWidget(); ++i)
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), kWait);
    if (bar->activeAction() || bar->hasFocus())
        QTest::keyClick(bar, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!bar->activeAction(), kWait);
    // The offscreen platform activates each window it shows, a menu too, and
    // may do so once the menu has closed: the main window is made active
    // again, as it is on a desktop.
    QCoreApplication::processEvents();
    QWidget *window = bar->window();
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
}

// Alt pressed or released, as X11 sends it: with the modifiers held before
// the key (a QKeyEvent of a modifier key turns its own modifier over).
void altKey(QWidget *target, bool press)
{
    QTest::simulateEvent(target, press, Qt::Key_Alt, press ? Qt::NoModifier : Qt::AltModifier, QString(), false);
}

QString sorted(QList<QChar> letters)
{
    std::sort(letters.begin(), letters.end());
    return QString(letters.constData(), letters.size());
}

} // namespace

class TestMenuKeys : public QObject {
    Q_OBJECT
    ModalGuard guard;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(InstallRussianTranslation());
        UseUsRuKeyboard();
        QVERIFY2(CompileKeymap("us,ru"), "the system's keyboard layouts (xkb-data) are missing");
    }

    void init() { QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), kWait); }

    void latinKeysOfLayouts_data()
    {
        QTest::addColumn<QByteArray>("layouts");
        QTest::addColumn<bool>("completed"); // through CompletedLatinKeysForCyrillic
        QTest::addColumn<QString>("cyrillic");
        QTest::addColumn<QString>("latin"); // all of them, sorted
        const struct {
            const char *cyrillic, *latin;
        } usRu[] = {{"Ф", "A"}, {"П", "G"}, {"В", "D"}, {"О", "J"}, {"С", "C"}, {"Я", "Z"}, {"Н", "Y"}};
        for (const auto &pair : usRu)
            QTest::addRow("us,ru: %s on %s", pair.cyrillic, pair.latin)
                << QByteArray("us,ru") << false << QString::fromUtf8(pair.cyrillic) << QString::fromUtf8(pair.latin);
        QTest::newRow("ru,us, Russian first: Ф on A") << QByteArray("ru,us") << false << "Ф" << "A";
        // German swaps Y and Z: the pairs follow the keys, not the letters.
        QTest::newRow("de,ru: Я on the German Y") << QByteArray("de,ru") << false << "Я" << "Y";
        QTest::newRow("de,ru: Н on the German Z") << QByteArray("de,ru") << false << "Н" << "Z";
        QTest::newRow("de,ru: Х beside Ü") << QByteArray("de,ru") << false << "Х" << "Ü";
        // Letters on keys that carry no Latin letter pair with nothing.
        QTest::newRow("us,ru: Ё on the ` key") << QByteArray("us,ru") << false << "Ё" << "";
        QTest::newRow("us,ru: Ж on the ; key") << QByteArray("us,ru") << false << "Ж" << "";
        QTest::newRow("us alone: nothing of its own") << QByteArray("us") << false << "Ф" << "";
        QTest::newRow("us alone, completed from ru: Ф on A") << QByteArray("us") << true << "Ф" << "A";
        QTest::newRow("us alone, completed from ru: С on C") << QByteArray("us") << true << "С" << "C";
        QTest::newRow("ru alone, completed from us: О on J") << QByteArray("ru") << true << "О" << "J";
        QTest::newRow("us,ru, complete already: Ф on A") << QByteArray("us,ru") << true << "Ф" << "A";
        QTest::newRow("us,fr: no Cyrillic of its own") << QByteArray("us,fr") << false << "Ф" << "";
        // French puts Q where US has A: both share the key of Ф.
        QTest::newRow("us,fr, completed from ru: Ф on A and Q") << QByteArray("us,fr") << true << "Ф" << "AQ";
    }
    void latinKeysOfLayouts()
    {
        QFETCH(QByteArray, layouts);
        QFETCH(bool, completed);
        QFETCH(QString, cyrillic);
        QFETCH(QString, latin);
        const Keymap keymap = CompileKeymap(layouts);
        QVERIFY(keymap);
        const QMultiHash<QChar, QChar> pairs =
            completed ? CompletedLatinKeysForCyrillic(keymap.get()) : LatinKeysForCyrillic(keymap.get());
        QCOMPARE(sorted(pairs.values(cyrillic.at(0))), latin);
    }

    // Only letters pair, only Cyrillic with Latin, only capitals, and on
    // "us,ru" each Latin letter with one Cyrillic letter at most: a pairing
    // that mixed in shifted levels, digits or lower case would break these.
    void pairsAreCapitalLettersOneToOne_data()
    {
        QTest::addColumn<QByteArray>("layouts");
        QTest::addColumn<int>("count");
        // The 26 Latin letters each under one of 26 of the 33 Cyrillic ones
        // (Ё Х Ъ Ж Э Б Ю sit on punctuation keys).
        QTest::newRow("us,ru") << QByteArray("us,ru") << 26;
        QTest::newRow("ru,us") << QByteArray("ru,us") << 26;
        QTest::newRow("us,fr: no Cyrillic, no pairs") << QByteArray("us,fr") << 0;
        QTest::newRow("de: no Cyrillic, no pairs") << QByteArray("de") << 0;
    }
    void pairsAreCapitalLettersOneToOne()
    {
        QFETCH(QByteArray, layouts);
        QFETCH(int, count);
        const Keymap keymap = CompileKeymap(layouts);
        QVERIFY(keymap);
        const QMultiHash<QChar, QChar> pairs = LatinKeysForCyrillic(keymap.get());
        QStringList seen;
        QSet<QChar> latinSeen;
        for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
            seen << QString(it.key()) + it.value();
            QVERIFY2(it.key().isUpper() && it.key().script() == QChar::Script_Cyrillic, qPrintable(seen.last()));
            QVERIFY2(it.value().isUpper() && it.value().script() == QChar::Script_Latin, qPrintable(seen.last()));
            QVERIFY2(!latinSeen.contains(it.value()), qPrintable(seen.join(QLatin1Char(' '))));
            latinSeen.insert(it.value());
        }
        QCOMPARE(pairs.size(), count);
    }

    void noKeymapNoPairs()
    {
        QVERIFY(!CompileKeymap("no-such-layout"));
        QVERIFY(LatinKeysForCyrillic(nullptr).isEmpty());
        QVERIFY(CompletedLatinKeysForCyrillic(nullptr).isEmpty());
    }

    // Each menu opens on Alt with the Latin letter on its access key's key,
    // and still on its own Cyrillic access key, with its first item lit and
    // the keys in the menu.
    void altOpensEachMenu_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        const struct {
            const char *menu, *latin, *cyrillic;
        } menus[] = {{"mnuFile", "a", "ф"}, {"mnuEdit", "g", "п"}, {"mnuView", "d", "в"}, {"mnuWindow", "j", "о"},
                     {"mnuInsert", "c", "с"}};
        for (const auto &m : menus) {
            const QString latin = QString::fromUtf8(m.latin), cyrillic = QString::fromUtf8(m.cyrillic);
            QTest::addRow("%s, Alt+%s", m.menu, m.latin) << QString::fromLatin1(m.menu) << int(latin.at(0).toUpper().unicode()) << latin;
            QTest::addRow("%s, Alt+%s", m.menu, m.cyrillic) << QString::fromLatin1(m.menu) << int(cyrillic.at(0).toUpper().unicode()) << cyrillic;
        }
    }
    void altOpensEachMenu()
    {
        QFETCH(QString, menu);
        QFETCH(int, key);
        QFETCH(QString, text);
        MenuProgram p;
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        SciEditor *editor = p.active()->editor();
        editor->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), editor, kWait);
        QMenu *expected = p.menu(menu);
        const QByteArray before = p.active()->textBox().text();

        click(key, text, Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(popupName(), menu, kWait);
        QCOMPARE(p.bar()->activeAction(), expected->menuAction());
        QVERIFY(expected->activeAction());
        QCOMPARE(expected->activeAction(), expected->actions().constFirst());
        // The keys are the menu's: Down lights the next item.
        QList<QAction *> items = expected->actions();
        items.removeIf([](const QAction *a) { return a->isSeparator() || !a->isVisible() || !a->isEnabled(); });
        click(Qt::Key_Down, QString());
        QCOMPARE(expected->activeAction(), items.value(1, items.constFirst()));
        QCOMPARE(p.active()->textBox().text(), before);

        closeMenus(p.bar());
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), editor, kWait);
        click(Qt::Key_X, QStringLiteral("x"));
        QCOMPARE(p.active()->textBox().text(), before + "x");
    }

    // Three menus share С: each press of the key opens the next of them, and
    // the fourth the first again, on the Latin key as on the Cyrillic one.
    // With no document the Insert menu is hidden and drops out of the turn.
    void menusOnOneLetterTakeTurns_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("document");
        QTest::addColumn<QStringList>("opened");
        const QStringList all{"mnuInsert", "mnuTool", "mnuHelp", "mnuInsert"};
        const QStringList shown{"mnuTool", "mnuHelp", "mnuTool"};
        QTest::newRow("Alt+C") << int(Qt::Key_C) << "c" << true << all;
        QTest::newRow("Alt+С") << 0x0421 << "с" << true << all;
        QTest::newRow("Alt+C, Insert hidden") << int(Qt::Key_C) << "c" << false << shown;
        QTest::newRow("Alt+С, Insert hidden") << 0x0421 << "с" << false << shown;
    }
    void menusOnOneLetterTakeTurns()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(bool, document);
        QFETCH(QStringList, opened);
        MenuProgram p;
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        if (!document) {
            p.form->logic().closeActive();
            QTRY_VERIFY_WITH_TIMEOUT(p.form->mdiArea()->subWindowList().isEmpty(), kWait);
            QVERIFY(!p.menu(QStringLiteral("mnuInsert"))->menuAction()->isVisible());
        }
        QStringList seen;
        for (int i = 0; i < opened.size(); ++i) {
            click(key, text, Qt::AltModifier);
            QTRY_COMPARE_WITH_TIMEOUT(popupName(), opened.at(i), kWait);
            seen << popupName();
        }
        QCOMPARE(seen, opened);
        closeMenus(p.bar());
    }

    // A hidden menu does not open on its key, Latin or Cyrillic, and has none
    // while hidden; shown again, it has its key back.
    void aHiddenMenuStaysShut_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("Alt+G") << int(Qt::Key_G) << "g";
        QTest::newRow("Alt+П") << 0x041F << "п";
    }
    void aHiddenMenuStaysShut()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        MenuProgram p;
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        QMenu *edit = p.menu(QStringLiteral("mnuEdit"));
        QCOMPARE(p.keys()->keysOf(edit), QList<QKeySequence>{QKeySequence(Qt::ALT | Qt::Key_G)});
        p.form->logic().closeActive();
        QTRY_VERIFY_WITH_TIMEOUT(!edit->menuAction()->isVisible(), kWait);
        QVERIFY(p.keys()->keysOf(edit).isEmpty());
        p.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        click(key, text, Qt::AltModifier);
        // Given time to open, it must not have.
        QTest::qWait(200);
        QCOMPARE(popupName(), QStringLiteral("(no menu open)"));
        QVERIFY(!p.bar()->activeAction());

        edit->menuAction()->setVisible(true);
        click(key, text, Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(popupName(), QStringLiteral("mnuEdit"), kWait);
        closeMenus(p.bar());
    }

    // A menu's keys follow its title.
    void aRetitledMenuTakesItsNewKey()
    {
        MenuProgram p;
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        QMenu *view = p.menu(QStringLiteral("mnuView"));
        view->setTitle(QStringLiteral("В&ыд"));
        // Ы is on the S key.
        QCOMPARE(p.keys()->keysOf(view), QList<QKeySequence>{QKeySequence(Qt::ALT | Qt::Key_S)});
        click(Qt::Key_S, QStringLiteral("s"), Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(popupName(), QStringLiteral("mnuView"), kWait);
        closeMenus(p.bar());
        click(Qt::Key_D, QStringLiteral("d"), Qt::AltModifier);
        QTest::qWait(200);
        QCOMPARE(popupName(), QStringLiteral("(no menu open)"));
    }

    // Alt with a letter is a menu's key or nothing: never text, in either
    // alphabet. AltGr's characters, which come without Alt, still type.
    void altWithALetterTypesNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        QTest::newRow("Alt+F") << int(Qt::Key_F) << int(Qt::AltModifier) << "f" << "";
        QTest::newRow("Alt+А") << 0x0410 << int(Qt::AltModifier) << "а" << "";
        QTest::newRow("Alt+Shift+F") << int(Qt::Key_F) << int(Qt::AltModifier | Qt::ShiftModifier) << "F" << "";
        QTest::newRow("Alt+1") << int(Qt::Key_1) << int(Qt::AltModifier) << "1" << "";
        QTest::newRow("AltGr as group switch: ß") << int(Qt::Key_ssharp) << int(Qt::GroupSwitchModifier) << "ß" << "ß";
        QTest::newRow("AltGr as a level: €") << 0x20AC << int(Qt::NoModifier) << "€" << "€";
        QTest::newRow("plain f") << int(Qt::Key_F) << int(Qt::NoModifier) << "f" << "f";
        QTest::newRow("plain а") << 0x0410 << int(Qt::NoModifier) << "а" << "а";
    }
    void altWithALetterTypesNothing()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QString, typed);
        MenuProgram p;
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        DocumentForm *document = p.active();
        document->textBox().setText("ab");
        document->editor()->setEmptySelection(1);
        document->editor()->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), document->editor(), kWait);
        click(key, text, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(QString::fromUtf8(document->textBox().text()), QStringLiteral("a") + typed + QStringLiteral("b"));
        QCOMPARE(document->modified(), !typed.isEmpty());
        QCOMPARE(popupName(), QStringLiteral("(no menu open)"));
    }

    // F10 opens the first menu shown, from the editor or with no document;
    // with File hidden, Edit.
    void f10OpensTheFirstMenu_data()
    {
        QTest::addColumn<bool>("document");
        QTest::addColumn<bool>("hideFile");
        QTest::addColumn<QString>("opened");
        QTest::newRow("from the editor") << true << false << "mnuFile";
        QTest::newRow("no document") << false << false << "mnuFile";
        QTest::newRow("File hidden") << true << true << "mnuEdit";
    }
    void f10OpensTheFirstMenu()
    {
        QFETCH(bool, document);
        QFETCH(bool, hideFile);
        QFETCH(QString, opened);
        MenuProgram p;
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        if (!document) {
            p.form->logic().closeActive();
            QTRY_VERIFY_WITH_TIMEOUT(p.form->mdiArea()->subWindowList().isEmpty(), kWait);
            p.form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        } else {
            p.active()->editor()->setFocus();
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), p.active()->editor(), kWait);
        }
        if (hideFile)
            p.menu(QStringLiteral("mnuFile"))->menuAction()->setVisible(false);
        QTest::keyClick(keyTarget(), Qt::Key_F10);
        QTRY_COMPARE_WITH_TIMEOUT(popupName(), opened, kWait);
        QCOMPARE(p.menu(opened)->activeAction(), p.menu(opened)->actions().constFirst());
        closeMenus(p.bar());
    }

    // The window's own keys, F10 and any other in no menu, are the window's
    // even when the editor's key map has them too (Ctrl+D duplicates a line).
    void aKeyOfTheWindowReachesItFromTheEditor()
    {
        MenuProgram p;
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        DocumentForm *document = p.active();
        document->textBox().setText("ab");
        document->editor()->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), document->editor(), kWait);
        auto *action = new QAction(p.form.get());
        action->setShortcut(Qt::CTRL | Qt::Key_D);
        p.form->addAction(action);
        const QSignalSpy triggered(action, &QAction::triggered);
        QTest::keyClick(document->editor(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(triggered.size(), 1);
        QCOMPARE(document->textBox().text(), QByteArray("ab"));
    }

    // A lone Alt lights the first menu in the menu bar and gives it the
    // keys, as on Windows; Escape gives them back to the editor. Alt with a
    // letter between press and release does not.
    void aLoneAltPutsTheKeysOnTheMenuBar()
    {
        MenuProgram p;
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        DocumentForm *document = p.active();
        SciEditor *editor = document->editor();
        editor->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), editor, kWait);

        QAction *file = p.menu(QStringLiteral("mnuFile"))->menuAction();
        const QRect fileItem = p.bar()->actionGeometry(file);
        const QImage unlit = p.bar()->grab(fileItem).toImage();

        altKey(editor, true);
        altKey(editor, false);
        QTRY_VERIFY_WITH_TIMEOUT(p.bar()->activeAction(), kWait);
        QCOMPARE(p.bar()->activeAction(), file);
        QVERIFY(p.bar()->hasFocus());
        QCOMPARE(popupName(), QStringLiteral("(no menu open)"));
        // Lit where the keys are, though no menu is open.
        QVERIFY2(p.bar()->grab(fileItem).toImage() != unlit, "the item the keys are on looks as before");
        // Right moves along the bar, Down opens the lit menu.
        QTest::keyClick(p.bar(), Qt::Key_Right);
        QCOMPARE(p.bar()->activeAction(), p.menu(QStringLiteral("mnuEdit"))->menuAction());
        QTest::keyClick(p.bar(), Qt::Key_Down);
        QTRY_COMPARE_WITH_TIMEOUT(popupName(), QStringLiteral("mnuEdit"), kWait);

        closeMenus(p.bar());
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), editor, kWait);
        QVERIFY(!p.bar()->hasFocus());
        QCOMPARE(p.bar()->grab(fileItem).toImage(), unlit);
        click(Qt::Key_X, QStringLiteral("x"));
        QCOMPARE(document->textBox().text(), QByteArray("x"));

        // Alt held for a letter with no menu: no menu lit on the release.
        altKey(editor, true);
        QTest::simulateEvent(editor, true, Qt::Key_Q, Qt::AltModifier, QStringLiteral("q"), false);
        QTest::simulateEvent(editor, false, Qt::Key_Q, Qt::AltModifier, QStringLiteral("q"), false);
        altKey(editor, false);
        QTest::qWait(200);
        QVERIFY(!p.bar()->activeAction());
        QCOMPARE(QApplication::focusWidget(), editor);
        QCOMPARE(document->textBox().text(), QByteArray("x"));
    }

    // On the menu bar lit by a lone Alt, a Latin letter opens the menu whose
    // Cyrillic access key shares its key, as that letter would.
    void aLatinLetterOnTheLitMenuBarOpensItsMenu_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("opened");
        QTest::newRow("J: Окно") << int(Qt::Key_J) << "j" << "mnuWindow";
        QTest::newRow("о: Окно") << 0x041E << "о" << "mnuWindow";
        // Three menus on С: the first of them, though File is lit.
        QTest::newRow("C: Вставка") << int(Qt::Key_C) << "c" << "mnuInsert";
        QTest::newRow("с: Вставка") << 0x0421 << "с" << "mnuInsert";
    }
    void aLatinLetterOnTheLitMenuBarOpensItsMenu()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QString, opened);
        MenuProgram p;
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        SciEditor *editor = p.active()->editor();
        editor->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), editor, kWait);
        altKey(editor, true);
        altKey(editor, false);
        QTRY_VERIFY_WITH_TIMEOUT(p.bar()->hasFocus(), kWait);
        click(key, text);
        QTRY_COMPARE_WITH_TIMEOUT(popupName(), opened, kWait);
        QCOMPARE(p.active()->textBox().text(), QByteArray());
        closeMenus(p.bar());
    }

    // In an open menu, a Latin letter with no item of its own picks the item
    // whose Cyrillic access key shares its key; one of its own keeps it.
    void aLatinLetterPicksTheItemInAnOpenMenu_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("triggered");
        QTest::newRow("File, J: Открыть") << "mnuFile" << int(Qt::Key_J) << "j" << "mnuFileOpen";
        QTest::newRow("File, о: Открыть") << "mnuFile" << 0x041E << "о" << "mnuFileOpen";
        QTest::newRow("Window, Y: Новое") << "mnuWindow" << int(Qt::Key_Y) << "y" << "mnuWindowNew";
        QTest::newRow("Insert, Shift+P: Закладка") << "mnuInsert" << int(Qt::Key_P) << "P" << "mnuInsertWatermark";
    }
    void aLatinLetterPicksTheItemInAnOpenMenu()
    {
        QFETCH(QString, menu);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QString, triggered);
        MenuProgram p;
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        auto *item = child<QAction>(*p.form, triggered);
        QObject::disconnect(item, &QAction::triggered, nullptr, nullptr);
        const QSignalSpy spy(item, &QAction::triggered);
        p.bar()->setActiveAction(p.menu(menu)->menuAction());
        QTRY_COMPARE_WITH_TIMEOUT(popupName(), menu, kWait);
        click(key, text, text.at(0).isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
        QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, kWait);
        closeMenus(p.bar());
    }

    // An item whose own access key is the Latin letter keeps it.
    void aMenusOwnLatinItemKeepsItsLetter()
    {
        MenuProgram p;
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        QMenu *file = p.menu(QStringLiteral("mnuFile"));
        QAction *own = file->addAction(QStringLiteral("&Journal"));
        const QSignalSpy ownSpy(own, &QAction::triggered);
        auto *open = child<QAction>(*p.form, QStringLiteral("mnuFileOpen"));
        QObject::disconnect(open, &QAction::triggered, nullptr, nullptr);
        const QSignalSpy openSpy(open, &QAction::triggered);
        p.bar()->setActiveAction(file->menuAction());
        QTRY_COMPARE_WITH_TIMEOUT(popupName(), QStringLiteral("mnuFile"), kWait);
        click(Qt::Key_J, QStringLiteral("j"));
        QTRY_COMPARE_WITH_TIMEOUT(ownSpy.size(), 1, kWait);
        QCOMPARE(openSpy.size(), 0);
        closeMenus(p.bar());
    }

    // With no pairs (no keymap) nothing is added: the Cyrillic access keys
    // work as before and the Latin ones open nothing.
    void noPairsChangeNothing()
    {
        QMainWindow window;
        QMenu *file = window.menuBar()->addMenu(QStringLiteral("&Файл"));
        file->setObjectName(QStringLiteral("file"));
        file->addAction(QStringLiteral("&Открыть"));
        const MenuKeys keys(&window, {});
        QCOMPARE(keys.keysOf(file), QList<QKeySequence>());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        click(Qt::Key_A, QStringLiteral("a"), Qt::AltModifier);
        QTest::qWait(200);
        QCOMPARE(popupName(), QStringLiteral("(no menu open)"));
        click(0x0424, QStringLiteral("ф"), Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(popupName(), QStringLiteral("file"), kWait);
        closeMenus(window.menuBar());
    }
};

QTEST_MAIN(TestMenuKeys)
#include "test_menu_keys.moc"
