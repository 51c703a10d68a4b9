// The View menu's line numbers, word wrap and zoom: one choice for every
// document window, open or opened later, its keys from the editor on both
// keyboard layouts, the zoom of the mouse wheel, and view.ini kept across
// starts, damaged, or impossible to write.

#include "document_form.h"
#include "main_form.h"
#include "main_form_fixture.h"
#include "russian.h"
#include "sci_editor.h"
#include "settings.h"
#include "test_helpers.h"
#include "view_options.h"
#include "view_settings.h"
#include "widget_test.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QWheelEvent>
#include <QtTest>

Q_DECLARE_METATYPE(ViewSettings)

namespace {

constexpr int kWait = 10000;

QString viewIni(const Program &p)
{
    return SettingsFilePath(p.dir.path(), kViewFile);
}

SciEditor *editorOf(DocumentWindow *window)
{
    return static_cast<DocumentForm *>(window)->editor();
}

// What an editor shows, as the settings say it.
ViewSettings shownBy(SciEditor *editor)
{
    return {editor->lineNumbersShown(), editor->wordWrap(), editor->zoomLevel()};
}

QByteArray describe(const ViewSettings &view)
{
    return "lineNumbers " + QByteArray::number(view.lineNumbers) + ", wrap " + QByteArray::number(view.wrap)
           + ", zoom " + QByteArray::number(view.zoom);
}

} // namespace

namespace QTest {
template<>
char *toString(const ViewSettings &view)
{
    return qstrdup(describe(view).constData());
}
} // namespace QTest

class TestViewMenu : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        UseUsRuKeyboard();
        QVERIFY(InstallRussianTranslation());
    }

    // After View's own items, behind a separator, in the View menu, so that
    // they show and hide with it.
    void itemsStandAfterViewsOwn()
    {
        Program p("10");
        QCOMPARE(p.subs().size(), 1);
        auto *view = p.form->findChild<QMenu *>(QStringLiteral("mnuView"));
        QVERIFY(view);
        QStringList names;
        for (QAction *action : view->actions())
            names << action->objectName();
        const QStringList expected{"mnuViewStatus",      "mnuViewLine1", "mnuViewPreview", "mnuViewBrowser",  "mnuViewLine2",
                                   "mnuViewLineNumbers", "mnuViewWrap",  "mnuViewZoomIn",  "mnuViewZoomOut", "mnuViewZoomReset"};
        QCOMPARE(names, expected);
        QVERIFY(p.action("mnuViewLine2")->isSeparator());
        // Hidden with the menu once the last document window is gone.
        QVERIFY(p.action("mnuView")->isVisible());
        p.form->logic().closeActive();
        QTRY_VERIFY_WITH_TIMEOUT(p.subs().isEmpty(), kWait);
        QVERIFY(!p.action("mnuView")->isVisible());
    }

    void items_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QKeySequence>>("keys");
        QTest::addColumn<bool>("checkable");
        QTest::newRow("line numbers") << "mnuViewLineNumbers" << "Номера &строк" << QList<QKeySequence>{} << true;
        QTest::newRow("wrap") << "mnuViewWrap" << "&Перенос по словам" << QList<QKeySequence>{} << true;
        QTest::newRow("zoom in") << "mnuViewZoomIn" << "&Увеличить"
                                 << QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}
                                 << false;
        QTest::newRow("zoom out") << "mnuViewZoomOut" << "&Уменьшить" << QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Minus)}
                                  << false;
        QTest::newRow("zoom reset") << "mnuViewZoomReset" << "&Обычный размер"
                                    << QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_0)} << false;
    }
    void items()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QList<QKeySequence>, keys);
        QFETCH(bool, checkable);
        Program p;
        auto *action = p.form->findChild<QAction *>(name);
        QVERIFY(action);
        QCOMPARE(action->text(), text);
        QCOMPARE(action->shortcuts(), keys);
        QCOMPARE(action->isCheckable(), checkable);
        QCOMPARE(action->isChecked(), false);
    }

    // Each item changes the window open and any window opened after, and
    // view.ini with them.
    void itemsApplyToEveryWindow_data()
    {
        QTest::addColumn<QStringList>("triggered");
        QTest::addColumn<ViewSettings>("expected");
        QTest::newRow("line numbers") << QStringList{"mnuViewLineNumbers"} << ViewSettings{true, false, 0};
        QTest::newRow("line numbers off again") << QStringList{"mnuViewLineNumbers", "mnuViewLineNumbers"} << ViewSettings{};
        QTest::newRow("wrap") << QStringList{"mnuViewWrap"} << ViewSettings{false, true, 0};
        QTest::newRow("zoom in twice") << QStringList{"mnuViewZoomIn", "mnuViewZoomIn"} << ViewSettings{false, false, 2};
        QTest::newRow("zoom out") << QStringList{"mnuViewZoomOut"} << ViewSettings{false, false, -1};
        QTest::newRow("zoom in, then normal size") << QStringList{"mnuViewZoomIn", "mnuViewZoomReset"} << ViewSettings{};
        QTest::newRow("all three") << QStringList{"mnuViewWrap", "mnuViewZoomOut", "mnuViewLineNumbers"}
                                   << ViewSettings{true, true, -1};
    }
    void itemsApplyToEveryWindow()
    {
        QFETCH(QStringList, triggered);
        QFETCH(ViewSettings, expected);
        Program p("10");
        QCOMPARE(p.subs().size(), 1);
        SciEditor *first = editorOf(p.active());
        QCOMPARE(shownBy(first), ViewSettings{});
        for (const QString &name : triggered)
            p.form->findChild<QAction *>(name)->trigger();
        QCOMPARE(shownBy(first), expected);
        p.form->logic().LoadHtm();
        QCOMPARE(p.subs().size(), 2);
        SciEditor *second = editorOf(p.active());
        QVERIFY(second != first);
        QCOMPARE(shownBy(second), expected);
        QCOMPARE(p.form->viewOptions().settings(), expected);
        QCOMPARE(p.action("mnuViewLineNumbers")->isChecked(), expected.lineNumbers);
        QCOMPARE(p.action("mnuViewWrap")->isChecked(), expected.wrap);
        QCOMPARE(ParseViewSettings(readFile(viewIni(p))), expected);
    }

    // The zoom stays within what the widget allows, however often it is asked.
    void zoomStopsAtItsBounds()
    {
        Program p("10");
        SciEditor *editor = editorOf(p.active());
        for (int i = 0; i < 40; ++i)
            p.action("mnuViewZoomIn")->trigger();
        QCOMPARE(editor->zoomLevel(), kMaxZoom);
        for (int i = 0; i < 80; ++i)
            p.action("mnuViewZoomOut")->trigger();
        QCOMPARE(editor->zoomLevel(), kMinZoom);
        QCOMPARE(p.form->viewOptions().settings().zoom, kMinZoom);
    }

    // The margin is as wide as the largest line number needs: wider with
    // the tenth line, narrower again without it, and gone when turned off.
    void lineNumberMarginFollowsTheLineCount()
    {
        Program p("10");
        QVERIFY(QTest::qWaitForWindowExposed(p.form.get()));
        DocumentForm *form = p.active();
        SciEditor *editor = form->editor();
        QCOMPARE(editor->lineNumberMarginWidth(), 0);
        form->textBox().setText("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9");
        p.action("mnuViewLineNumbers")->trigger();
        const int oneDigit = editor->lineNumberMarginWidth();
        QVERIFY2(oneDigit > 0, qPrintable(QString::number(oneDigit)));
        // The tenth line typed at the end.
        editor->setFocus();
        editor->setEmptySelection(editor->textLength());
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(editor->lineCount(), 10);
        QTRY_VERIFY2_WITH_TIMEOUT(editor->lineNumberMarginWidth() > oneDigit,
                                  qPrintable(QStringLiteral("%1 then %2").arg(oneDigit).arg(editor->lineNumberMarginWidth())),
                                  kWait);
        const int twoDigits = editor->lineNumberMarginWidth();
        // A line more with as many digits: the same width.
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(editor->lineCount(), 11);
        QTest::qWait(50);
        QCOMPARE(editor->lineNumberMarginWidth(), twoDigits);
        // Both taken away again.
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClick(editor, Qt::Key_Backspace);
        QCOMPARE(editor->lineCount(), 9);
        QTRY_COMPARE_WITH_TIMEOUT(editor->lineNumberMarginWidth(), oneDigit, kWait);
        // Zoomed, the digits are larger and so is the margin.
        p.action("mnuViewZoomIn")->trigger();
        p.action("mnuViewZoomIn")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(editor->lineNumberMarginWidth() > oneDigit, kWait);
        p.action("mnuViewLineNumbers")->trigger();
        QCOMPARE(editor->lineNumberMarginWidth(), 0);
    }

    // The menu's keys pressed in the editor zoom through the menu, not
    // through the widget's own key map, and type nothing. On the Russian
    // layout these keys send the same codes as on the US one ("=", "-", "0",
    // Shift+"=" for "+"); the keypad's + and - too.
    void zoomKeysFromTheEditor_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        const int ctrl = int(Qt::ControlModifier);
        const int shift = int(Qt::ShiftModifier);
        const int keypad = int(Qt::KeypadModifier);
        QTest::newRow("Ctrl+=") << int(Qt::Key_Equal) << ctrl << "=" << 1;
        QTest::newRow("Ctrl+Shift+= (Ctrl++)") << int(Qt::Key_Plus) << (ctrl | shift) << "+" << 1;
        QTest::newRow("Ctrl++ without Shift") << int(Qt::Key_Plus) << ctrl << "+" << 1;
        QTest::newRow("Ctrl+keypad +") << int(Qt::Key_Plus) << (ctrl | keypad) << "+" << 1;
        QTest::newRow("Ctrl+-") << int(Qt::Key_Minus) << ctrl << "-" << -1;
        QTest::newRow("Ctrl+keypad -") << int(Qt::Key_Minus) << (ctrl | keypad) << "-" << -1;
        QTest::newRow("Ctrl+0") << int(Qt::Key_0) << ctrl << "0" << 0;
    }
    void zoomKeysFromTheEditor()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(int, expected);
        Program p("10");
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        // A zoom of 3 first, so that Ctrl+0 has something to undo.
        p.form->viewOptions().setZoom(3);
        SciEditor *editor = editorOf(p.active());
        editor->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), editor, kWait);
        const QByteArray before = p.active()->textBox().text();
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
        const int zoom = expected == 0 ? 0 : 3 + expected;
        QCOMPARE(editor->zoomLevel(), zoom);
        QCOMPARE(p.form->viewOptions().settings().zoom, zoom);
        QCOMPARE(p.active()->textBox().text(), before);
    }

    // Ctrl with the mouse wheel zooms the editor by itself: the program
    // follows, every window and view.ini with it.
    void wheelZoomIsTheProgramsZoom()
    {
        Program p("10");
        SciEditor *first = editorOf(p.active());
        p.form->logic().LoadTxt();
        SciEditor *second = editorOf(p.active());
        QVERIFY(first != second);
        QWidget *view = second->viewport();
        const QPointF at(view->width() / 2.0, view->height() / 2.0);
        QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        QVERIFY2(second->zoomLevel() > 0, qPrintable(QString::number(second->zoomLevel())));
        const int zoom = second->zoomLevel();
        QCOMPARE(first->zoomLevel(), zoom);
        QCOMPARE(p.form->viewOptions().settings().zoom, zoom);
        QCOMPARE(ParseViewSettings(readFile(viewIni(p))).zoom, zoom);
    }

    // The choice comes back at the next start; zooming never touches font.ini.
    void keptForTheNextStart()
    {
        Program p("10");
        const QString fontIni = SettingsFilePath(p.dir.path(), kFontFile);
        writeFile(fontIni, "DejaVu Sans Mono\r\n12\r\n");
        const QByteArray font = readFile(fontIni);
        p.action("mnuViewLineNumbers")->trigger();
        p.action("mnuViewWrap")->trigger();
        for (int i = 0; i < 3; ++i)
            p.action("mnuViewZoomIn")->trigger();
        QCOMPARE(readFile(viewIni(p)), QByteArray("lineNumbers=1\r\nwrap=1\r\nzoom=3\r\n"));
        QCOMPARE(readFile(fontIni), font);
        // No temporary file left beside it.
        QCOMPARE(QDir(p.dir.path()).entryList({QStringLiteral("view*")}, QDir::Files), QStringList{kViewFile});

        ScriptedMainForm again(p.dir.path());
        again.logic().startUp();
        QVERIFY(again.findChild<QAction *>(QStringLiteral("mnuViewLineNumbers"))->isChecked());
        QVERIFY(again.findChild<QAction *>(QStringLiteral("mnuViewWrap"))->isChecked());
        QCOMPARE(shownBy(editorOf(again.activeDocumentWindow())), (ViewSettings{true, true, 3}));
        QCOMPARE(readFile(fontIni), font);
    }

    // A damaged, missing or strange view.ini is the defaults, value by
    // value, and no message.
    void damagedViewIni_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // "<dir>": a folder of that name
        QTest::addColumn<ViewSettings>("expected");
        QTest::newRow("missing") << QByteArray("<missing>") << ViewSettings{};
        QTest::newRow("empty") << QByteArray() << ViewSettings{};
        QTest::newRow("a folder") << QByteArray("<dir>") << ViewSettings{};
        QTest::newRow("garbage") << QByteArray("\xff\xfe\x00\x01zoom", 9) << ViewSettings{};
        QTest::newRow("LF, no last line end") << QByteArray("lineNumbers=1\nwrap=1\nzoom=-4") << ViewSettings{true, true, -4};
        QTest::newRow("spaces and unknown lines") << QByteArray("colour=red\r\n wrap = 1 \r\n[x]\r\n") << ViewSettings{false, true, 0};
        QTest::newRow("not 0 or 1") << QByteArray("lineNumbers=yes\r\nwrap=2\r\nzoom=5\r\n") << ViewSettings{false, false, 5};
        QTest::newRow("zoom above bounds") << QByteArray("zoom=21\r\n") << ViewSettings{};
        QTest::newRow("zoom below bounds") << QByteArray("zoom=-11\r\n") << ViewSettings{};
        QTest::newRow("zoom not a number") << QByteArray("zoom=3x\r\nwrap=1\r\n") << ViewSettings{false, true, 0};
        QTest::newRow("zoom overflowing int") << QByteArray("zoom=99999999999999999999\r\n") << ViewSettings{};
        QTest::newRow("cut short") << QByteArray("lineNumbers=1\r\nwra") << ViewSettings{true, false, 0};
        QTest::newRow("larger than any settings file")
            << QByteArray("lineNumbers=1\r\n") + QByteArray(kMaxSmallFileBytes, ' ') << ViewSettings{};
    }
    void damagedViewIni()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ViewSettings, expected);
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("prefences.ini")), "10");
        const QString path = SettingsFilePath(dir.path(), kViewFile);
        if (bytes == "<dir>")
            QVERIFY(QDir(dir.path()).mkdir(kViewFile));
        else if (bytes != "<missing>")
            writeFile(path, bytes);
        ScriptedMainForm form(dir.path());
        form.logic().startUp();
        QCOMPARE(form.viewOptions().settings(), expected);
        QCOMPARE(shownBy(editorOf(form.activeDocumentWindow())), expected);
        QCOMPARE(form.messages, QStringList{});
    }

    // view.ini that cannot be written: the choice holds for this run, and
    // the status bar says so without taking the keys from the editor.
    void unwritableViewIniIsTold()
    {
        Program p("10");
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        // A folder where the file should be: no rename can replace it.
        QVERIFY(QDir(p.dir.path()).mkdir(kViewFile));
        SciEditor *editor = editorOf(p.active());
        editor->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), editor, kWait);
        auto *note = p.form->findChild<QLabel *>(QStringLiteral("viewNote"));
        QVERIFY(note);
        QVERIFY(note->isHidden());
        p.action("mnuViewWrap")->trigger();
        QVERIFY(editor->wordWrap());
        QVERIFY(!note->isHidden());
        QVERIFY2(note->text().startsWith(QStringLiteral("Вид документов не сохранен до следующего запуска: Не удалось записать файл ")),
                 qPrintable(note->text()));
        QVERIFY2(note->text().contains(viewIni(p)), qPrintable(note->text()));
        QCOMPARE(note->focusPolicy(), Qt::NoFocus);
        QCOMPARE(QApplication::focusWidget(), editor);
        QCOMPARE(p.form->messages, QStringList{});
    }
};

QTEST_MAIN(TestViewMenu)
#include "test_view_menu.moc"
