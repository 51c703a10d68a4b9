// The real main window offscreen: the menu tree, start-up, typing, the edits
// told to the journal, Modified, closing, the question boxes, Exit, the status
// bar, the window list and arrangement, the about box.

#include "codec.h"
#include "document_form.h"
#include "document_io.h"
#include "journal.h"
#include "recovery.h"
#include "file_dialog.h"
#include "file_links.h"
#include "main_form.h"
#include "russian.h"
#include "sci_editor.h"
#include "test_helpers.h"
#include "main_form_fixture.h"
#include "widget_test.h"

#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QFileDialog>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

namespace {

// Which menu items the rules have hidden, by objectName, in the order of the
// rules' table (as the logic's tests name them).
const QStringList kNothingHidden;
const QStringList kInformationHidden{"mnuFileLine4", "mnuFileInfo"};
const QStringList kInformationAndConvertHidden{"mnuFileLine4", "mnuFileInfo", "mnuEditConvert"};
const QStringList kConvertHidden{"mnuEditConvert"};
const QStringList kDocumentMenusHidden{"mnuFileClose", "mnuFileLine2", "mnuFileSave", "mnuFileSaveAs", "mnuFileLine4",
                                       "mnuFileInfo",  "mnuEdit",      "mnuView",     "mnuInsert",
                                       // Printing: after the table's older rows.
                                       "mnuFilePrint", "mnuFilePreview", "mnuFileExportPdf"};

// Drags text from elsewhere into the editor and drops it before byte position `at`.
void dropText(SciEditor *editor, const QString &text, long at)
{
    // The drop data lives on the stack and is handed to every event by address, so it must outlive
    // all three sendEvent calls.
    QMimeData data;
    data.setText(text);
    // One pixel right and two down from the position's top-left corner puts the point inside the
    // character cell, so the editor maps it back to `at` and not to the position before.
    const QPoint point = editor->pointFromPosition(at) + QPoint(1, 2);
    QWidget *view = editor->viewport();
    // Enter, move and drop are sent in the order a real drag delivers them; a viewport that never
    // saw the enter and move events may refuse the drop.
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
}

// Collects the objectNames of a menu's actions in menu order and skips unnamed ones, so menuTree
// can compare the whole sequence, separators included, against its table.
QStringList actionNames(QMenu *menu)
{
    QStringList names;
    for (QAction *a : menu->actions())
        if (!a->objectName().isEmpty())
            names << a->objectName();
    return names;
}

} // namespace

// Drives the real main window offscreen. The ModalGuard field answers the modal boxes that a test
// has announced with expect() and records in `unanswered` any that no test answered.
class TestMainForm : public QObject {
    Q_OBJECT
    ModalGuard guard;

private Q_SLOTS:
    // The captions, buttons and messages compared below are Russian, so every test depends on the
    // translation being installed first.
    void initTestCase() { QVERIFY(InstallRussianTranslation()); }

    // One row per top-level menu: its objectName, its caption with the mnemonic ampersand, and
    // every item in order as "name=caption=shortcut". A separator has an empty caption and no
    // shortcut, for example "mnuFileLine1==".
    void menuTree_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("items"); // name=caption=shortcut
        QTest::newRow("file") << "mnuFile" << "&Файл"
                              << QStringList{"mnuFileCreateText=Создать &текстовой документ=Ctrl+N", "mnuFileCreateHTML=Создать HTML &документ=",
                                             "mnuFileLine1==", "mnuFileOpen=&Открыть...=Ctrl+O", "mnuFileClose=&Закрыть=Ctrl+W",
                                             "mnuFileLine2==", "mnuFileSave=&Сохранить=Ctrl+S", "mnuFileSaveAs=Сохранить &как...=",
                                             "mnuFileLine4==", "mnuFileInfo=&Информация о документе=F2",
                                             "mnuFileLine6==", "mnuFilePrint=&Печать...=Ctrl+P", "mnuFilePreview=Пред&варительный просмотр=",
                                             "mnuFileExportPdf=Экспорт в &PDF...=", "mnuFileRecent=Последние &файлы=", "mnuFileLine5==",
                                             "mnuFileExit=&Выход=Ctrl+Q"};
        QTest::newRow("edit") << "mnuEdit" << "&Правка"
                              << QStringList{"mnuEditCut=&Вырезать=Ctrl+X", "mnuFileCopy=&Копировать=Ctrl+C", "mnuEditInsert=В&ставить=Ctrl+V",
                                             "mnuEditLine1==", "mnuEditClear=О&чистить документ=F5", "mnuEditConvert=К&онвертировать в HTML=F7",
                                             "mnuEditLine2==", "mnuEditUndo=&Отменить=Ctrl+Z", "mnuEditRedo=&Повторить=Ctrl+Y",
                                             "mnuEditLine3==", "mnuEditFind=&Найти и заменить...=Ctrl+F",
                                             "mnuEditFindNext=Найти &далее=F3", "mnuEditFindPrevious=Найти &ранее=Shift+F3",
                                             "mnuEditGoToLine=Перейти к с&троке...=Ctrl+J"};
        QTest::newRow("view") << "mnuView" << "&Вид" << QStringList{"mnuViewStatus=&Статусная строка=", "mnuViewLine1==",
                                                                "mnuViewPreview=&Просмотр HTML=F9",
                                                                "mnuViewBrowser=Открыть в &браузере=F12", "mnuViewLine2==",
                                                                "mnuViewLineNumbers=Номера &строк=", "mnuViewWrap=&Перенос по словам=",
                                                                "mnuViewZoomIn=&Увеличить=Ctrl++", "mnuViewZoomOut=&Уменьшить=Ctrl+-",
                                                                "mnuViewZoomReset=&Обычный размер=Ctrl+0"};
        QTest::newRow("insert") << "mnuInsert" << "В&ставка"
                                << QStringList{"mnuInsertPhraph=&Абзац=", "mnuInsertImage=&Рисунок=", "mnuInsertLink=&Ссылка=",
                                               "mnuInsertDIV=DIV &поле=", "mnuInsertLine3==", "mnuInsertStrong=&Выделение текста=",
                                               "mnuInsertBold=&Жирное выделение=Ctrl+B", "mnuInserItalic=К&урсивное выделение=Ctrl+I",
                                               "mnuInsertUnerline=&Подчеркивание=Ctrl+U", "mnuInertFont=&Шрифт для тега=",
                                               "mnuInsertLine4==", "mnuInsertBlock=От&ступ=", "mnuInsertCentre=&Центровка=",
                                               "mnuInsertWatermark=&Закладка=Ctrl+G", "mnuInsertBreak=Р&азрыв строки=Ctrl+R",
                                               "mnuInsertHor=&Горизонтальная линия=Ctrl+L"};
        QTest::newRow("tools") << "mnuTool" << "&Сервис" << QStringList{"mnuToolOptions=&Параметры...=F8", "mnuToolLine1==",
                                                                   "mnuToolEncoding=&Кодировка=", "mnuToolLineEnds=Концы &строк=",
                                                                   "mnuToolLine2==", "mnuToolSpelling=Проверка &орфографии=F6"};
        QTest::newRow("window") << "mnuWindow" << "&Окно"
                                << QStringList{"mnuWindowNew=&Новое=", "mnuWindowLine1==", "mnuWinCascade=&Каскадом=",
                                               "mnuWindowTileVer=Упорядочить &вертикально=", "mnuWindowTitleHor=Упорядочить &горизонтально=",
                                               "mnuWindowArrange=Упорядочить &значки="};
        QTest::newRow("help") << "mnuHelp" << "&Справка" << QStringList{"mnuHelpAbout=&О программе=F1"};
    }
    void menuTree()
    {
        QFETCH(QString, menu);
        QFETCH(QString, caption);
        QFETCH(QStringList, items);
        Program p;
        QMenu *m = p.form->findChild<QMenu *>(menu);
        QVERIFY(m);
        QCOMPARE(m->title(), caption);
        QStringList expectedNames;
        for (const QString &item : items) {
            // "mnuFileOpen=&Открыть...=Ctrl+O" splits into three fields; "mnuFileLine1==" gives
            // {"mnuFileLine1", "", ""}, which must be a separator with an empty key. No caption or
            // shortcut in the table holds '=', so three fields always come back.
            const QStringList f = item.split(QLatin1Char('='));
            expectedNames << f[0];
            QAction *a = p.action(f[0].toLatin1().constData());
            QVERIFY2(a, qPrintable(f[0]));
            QCOMPARE(a->isSeparator(), f[1].isEmpty());
            if (!a->isSeparator())
                QCOMPARE(a->text(), f[1]);
            // QKeySequence of an empty string is the empty sequence, so items without a key are
            // checked to have none.
            QCOMPARE(a->shortcut(), QKeySequence(f[2]));
            // The default preferences hide nothing, so every item, separators too, must be visible
            // here.
            QVERIFY(a->isVisible());
        }
        // The menu's named actions must match the table exactly and in order; an item added,
        // dropped or moved fails here even if each item looks right on its own.
        QCOMPARE(actionNames(m), expectedNames);
    }

    // The status bar's second panel and the Tools menu's choices follow the
    // active document; choosing reads an unchanged file again.
    void formatPanelAndChoices()
    {
        // With preferences "40" no document window opens at start, so the only window is the UTF-8
        // file opened below.
        Program p("40");
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        const QString path = p.dir.path() + QStringLiteral("/utf8.txt");
        writeFile(path, QStringLiteral("Привет\n").toUtf8());
        p.form->logic().openFiles({path});
        auto *panel = child<QLabel>(*p.form, QStringLiteral("formatPanel"));
        // The second panel shows "encoding, line ends" of the active document; a file of UTF-8
        // bytes ending in a bare LF is read as "UTF-8, LF".
        QCOMPARE(panel->text(), QStringLiteral("UTF-8, LF"));
        QCOMPARE(panel->focusPolicy(), Qt::NoFocus);
        QCOMPARE(p.form->statusBar()->findChild<QLabel *>()->text(), QStringLiteral("Готово"));
        // The checked choice gets a trailing '*', so one list comparison checks both the order of
        // the encodings and which one is current.
        QStringList encodings;
        for (QAction *a : child<QMenu>(*p.form, QStringLiteral("mnuToolEncoding"))->actions())
            encodings << a->text() + (a->isChecked() ? QStringLiteral("*") : QString());
        QCOMPARE(encodings, (QStringList{"Windows-1251", "UTF-8*", "UTF-8 с BOM", "KOI8-R", "DOS (CP866)", "UTF-16 LE",
                                         "UTF-16 BE"}));
        QStringList lineEnds;
        for (QAction *a : child<QMenu>(*p.form, QStringLiteral("mnuToolLineEnds"))->actions())
            lineEnds << a->text() + (a->isChecked() ? QStringLiteral("*") : QString());
        QCOMPARE(lineEnds, (QStringList{"CR LF (Windows)", "LF (Linux)*", "CR"}));
        // Read again as Windows-1251: the file's bytes shown as that code page has them.
        p.action("mnuEncoding0")->trigger();
        QCOMPARE(panel->text(), QStringLiteral("Windows-1251, LF"));
        // The window holds CR LF even though the panel still reports LF: line ends are held as CR
        // LF in the editor and the panel keeps the file's own style.
        QCOMPARE(p.active()->textBox().text(), QStringLiteral("РџСЂРёРІРµС‚\r\n").toUtf8());
        // Reading again in another encoding is not an edit, so Modified stays off; only changing
        // the line-end style, below, sets it.
        QVERIFY(!p.active()->modified());
        // mnuLineEnds2 is the third line-end choice, CR, matching the order of the list compared
        // above.
        p.action("mnuLineEnds2")->trigger();
        QCOMPARE(panel->text(), QStringLiteral("Windows-1251, CR"));
        QVERIFY(p.active()->modified());
        // A new window: Windows-1251 with CR LF.
        p.action("mnuFileCreateText")->trigger();
        // A new text window does not inherit the open file's CR; it gets the default CR LF and
        // keeps the Windows-1251 just chosen.
        QCOMPARE(panel->text(), QStringLiteral("Windows-1251, CR LF"));
    }

    // Another encoding over unsaved edits asks first, in a box of its own
    // whose buttons say what each does; Escape is "Отмена".
    void encodingQuestionOverEdits_data()
    {
        // `clicked` names the objectName of the box's button to press; an empty name sends Escape.
        // `panel` and `text` are what the format panel and the editor must show afterwards.
        QTest::addColumn<QString>("clicked"); // empty: Escape
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QByteArray>("text");
        // The text the window holds after the file was read as Windows-1251 and an "x" was typed
        // at the start; a row that keeps the edits must still show exactly this.
        const QByteArray garbled = QStringLiteral("xРџСЂРёРІРµС‚\r\n").toUtf8();
        QTest::newRow("read again") << "choice0" << "UTF-8, LF" << QStringLiteral("Привет\r\n").toUtf8();
        QTest::newRow("kept for the next save") << "choice1" << "UTF-8, LF" << garbled;
        QTest::newRow("cancelled") << "choice2" << "Windows-1251, LF" << garbled;
        QTest::newRow("escape") << "" << "Windows-1251, LF" << garbled;
    }
    void encodingQuestionOverEdits()
    {
        QFETCH(QString, clicked);
        QFETCH(QString, panel);
        QFETCH(QByteArray, text);
        Program p("40");
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        const QString path = p.dir.path() + QStringLiteral("/utf8.txt");
        writeFile(path, QStringLiteral("Привет\n").toUtf8());
        p.form->logic().openFiles({path});
        // Reading the file as Windows-1251 first, then typing, leaves unsaved edits, so the switch
        // to UTF-8 below has something to lose and must ask.
        p.action("mnuEncoding0")->trigger();
        typeText(p.active()->editor(), QStringLiteral("x"));
        QString question;
        QStringList buttons;
        // The handler runs when the modal box appears; it records the question and the button
        // captions before answering, because the box is gone once trigger() returns.
        guard.expect([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            question = box->text();
            for (QAbstractButton *b : box->buttons())
                buttons << b->text();
            if (clicked.isEmpty())
                QTest::keyClick(box, Qt::Key_Escape);
            else
                QTest::mouseClick(child<QPushButton>(*box, clicked), Qt::LeftButton);
        });
        // mnuEncoding1 is UTF-8, the second entry in the encoding list.
        p.action("mnuEncoding1")->trigger();
        // An empty list means the box came up and the handler above answered it.
        QCOMPARE(guard.unanswered, QStringList());
        QCOMPARE(question, QStringLiteral("Перечитать файл в кодировке UTF-8? Несохраненные изменения будут потеряны."));
        // The buttons are sorted before the comparison, so only their captions are checked and not
        // their order in the box.
        std::sort(buttons.begin(), buttons.end());
        QCOMPARE(buttons, (QStringList{"Отмена", "Перечитать", "Сохранять в UTF-8"}));
        QCOMPARE(child<QLabel>(*p.form, QStringLiteral("formatPanel"))->text(), panel);
        QCOMPARE(p.active()->textBox().text(), text);
        // Whatever the answer, the file on disk is untouched: the "kept for the next save" choice
        // changes only the encoding the next save uses.
        QCOMPARE(readFile(path), QStringLiteral("Привет\n").toUtf8());
    }

    // A file that is not text opens read-only under a note that says why;
    // one whose lines end in mixed ways says so in the status bar.
    void binaryAndMixedFiles()
    {
        Program p("40");
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        const QString binary = p.dir.path() + QStringLiteral("/picture.png");
        // The length is given explicitly because the bytes contain zeros, and the QByteArray
        // constructor would otherwise stop at the first one.
        const QByteArray header("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
        writeFile(binary, header);
        p.form->logic().openFiles({binary});
        auto *notice = child<QLabel>(*p.active(), QStringLiteral("fileNotice"));
        // The notice may appear only after the open finishes, so the wait allows up to ten
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), 10000);
        QVERIFY(notice->text().startsWith(QStringLiteral("Файл похож на двоичный: сохранение изменило бы его")));
        QCOMPARE(notice->focusPolicy(), Qt::NoFocus);
        const QByteArray before = p.active()->textBox().text();
        // Typing into the read-only window must leave both the text and Modified untouched.
        typeText(p.active()->editor(), QStringLiteral("Ж"));
        QCOMPARE(p.active()->textBox().text(), before);
        QVERIFY(!p.active()->modified());
        // Save on a read-only binary window must not write; the bytes on disk are compared with
        // what was written.
        p.action("mnuFileSave")->trigger();
        QCOMPARE(readFile(binary), header);

        const QString mixed = p.dir.path() + QStringLiteral("/mixed.txt");
        // One CR LF and one bare LF, with no line end on the last line, is the mixed case the
        // panel reports as "смешанные".
        writeFile(mixed, QStringLiteral("ёж\r\nуж\nкот").toUtf8());
        p.form->logic().openFiles({mixed});
        // The notice belongs to each document window: the mixed text file is text, so its own
        // notice stays hidden.
        QVERIFY(!child<QLabel>(*p.active(), QStringLiteral("fileNotice"))->isVisible());
        auto *panel = child<QLabel>(*p.form, QStringLiteral("formatPanel"));
        QCOMPARE(panel->text(), QStringLiteral("UTF-8, смешанные"));
        // No line-end choice is checked while the lines are mixed; choosing one, here LF, makes
        // them uniform and the panel says so.
        for (QAction *a : child<QMenu>(*p.form, QStringLiteral("mnuToolLineEnds"))->actions())
            QVERIFY2(!a->isChecked(), qPrintable(a->text()));
        p.action("mnuLineEnds1")->trigger();
        QCOMPARE(panel->text(), QStringLiteral("UTF-8, LF"));
    }

    // The refusal of a character the encoding cannot hold offers its ways
    // on by their captions; references only in an HTML window.
    void unencodableBox_data()
    {
        // `name` decides the window type by its suffix, `buttons` are the captions the refusal
        // must offer, `clicked` is the objectName of the button to press, and `saved` is the
        // file's bytes afterwards.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("text window, UTF-8") << "doc.txt" << QStringList{"Сохранить в UTF-8", "Отмена"} << "SaveInUtf8"
                                            << QStringLiteral("中\r\n").toUtf8();
        QTest::newRow("HTML window, references")
            << "page.html" << QStringList{"Сохранить в UTF-8", "Записать как &#NNNN;", "Отмена"} << "WriteReferences"
            << QByteArray("&#20013;\r\n");
        QTest::newRow("cancelled") << "doc.txt" << QStringList{"Сохранить в UTF-8", "Отмена"} << "CancelSave"
                                   << QByteArray("old\r\n");
    }
    void unencodableBox()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, buttons);
        QFETCH(QString, clicked);
        QFETCH(QByteArray, saved);
        Program p("40");
        const QString path = p.dir.path() + QLatin1Char('/') + name;
        // The file starts as "old\r\n", so the cancelled row can show that a refused save left it
        // unchanged.
        writeFile(path, "old\r\n");
        p.form->logic().openFiles({path});
        // The character put in place of the text is one the file's Windows-1251 code page cannot
        // hold, which forces the refusal box on Save.
        p.active()->textBox().setText(QStringLiteral("中").toUtf8());
        QStringList shown;
        guard.expect([&](QWidget *box) {
            for (QPushButton *b : box->findChildren<QPushButton *>())
                shown << b->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
            QTest::mouseClick(child<QPushButton>(*box, clicked), Qt::LeftButton);
        });
        p.action("mnuFileSave")->trigger();
        // The captions are sorted on both sides, so the button order in the box is not part of the
        // check.
        std::sort(shown.begin(), shown.end());
        std::sort(buttons.begin(), buttons.end());
        QCOMPARE(shown, buttons);
        QCOMPARE(readFile(path), saved);
        QCOMPARE(guard.unanswered, QStringList());
    }

    // With the default preferences the menu bar holds the seven menus in this order, the status
    // bar is on, and its first label reads "Готово".
    void menuBarOrderAndCaption()
    {
        Program p;
        QStringList names;
        for (QAction *a : p.form->menuBar()->actions())
            names << a->objectName();
        QCOMPARE(names, (QStringList{"mnuFile", "mnuEdit", "mnuView", "mnuInsert", "mnuTool", "mnuWindow", "mnuHelp"}));
        QCOMPARE(p.form->windowTitle(), QStringLiteral("Kestrova Quillora"));
        QVERIFY(p.action("mnuViewStatus")->isChecked());
        auto *ready = p.form->statusBar()->findChild<QLabel *>();
        QCOMPARE(ready->text(), QStringLiteral("Готово"));
    }

    // `preferences` is passed to Program as the preferences text; "10" starts with one text
    // window, "20" with one HTML window, "40" with none, and the malformed "x0" with none plus one
    // message.
    void startUpAndCountWithRealWindows_data()
    {
        QTest::addColumn<QByteArray>("preferences");
        QTest::addColumn<int>("windows");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("hiddenOnceClosed"); // after its window is closed
        QTest::addColumn<QString>("caption");
        // While a text window is active the rules hide only the document information; once it
        // closes, every document menu is hidden as well.
        QTest::newRow("1") << QByteArray("10") << 1 << kInformationHidden << kDocumentMenusHidden
                           << QStringLiteral("Текстовой документ 1");
        // Convert stays as the last window left it.
        QTest::newRow("2") << QByteArray("20") << 1 << kInformationAndConvertHidden
                           << kDocumentMenusHidden + kConvertHidden << QStringLiteral("HTML документ 1");
        // With no window at start, nothing is hidden, and no close is tried.
        QTest::newRow("4") << QByteArray("40") << 0 << kNothingHidden << QStringList() << QString();
        QTest::newRow("bad") << QByteArray("x0") << 0 << kNothingHidden << QStringList() << QString();
    }
    void startUpAndCountWithRealWindows()
    {
        QFETCH(QByteArray, preferences);
        QFETCH(int, windows);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, hiddenOnceClosed);
        QFETCH(QString, caption);
        Program p(preferences);
        QCOMPARE(p.subs().size(), windows);
        QCOMPARE(p.hidden(), hidden);
        // Closing the only window has to bring both counts, the MDI sub-windows and the logic's
        // openCount, to zero before the rule for no document is applied.
        if (windows) {
            QCOMPARE(p.active()->windowTitle(), caption);
            // closing the last window hides the document menus
            p.action("mnuFileClose")->trigger();
            QCOMPARE(p.subs().size(), 0);
            QCOMPARE(p.form->logic().openCount(), qint16(0));
            QCOMPARE(p.hidden(), hiddenOnceClosed);
        } else {
            // Only the malformed preferences produce a message; the good "40" must start silently.
            QCOMPARE(p.form->messages.size(), preferences == "x0" ? 1 : 0);
        }
    }

    // What the items allow follows the active window: the encoding and
    // line-end choices need a document, the page beside it and the browser
    // an HTML one. Read after a menu has been opened too, which brings the
    // items up to date again.
    void enabledItemsFollowTheActiveWindow_data()
    {
        // Steps are run left to right, so "html text close" creates an HTML window, then a text
        // window, then closes the text one and leaves the HTML window active.
        QTest::addColumn<QString>("steps"); // "text", "html", "close", in order
        QTest::addColumn<QStringList>("enabled");
        const QStringList document{"mnuToolEncoding", "mnuToolLineEnds"};
        const QStringList html{"mnuViewPreview", "mnuViewBrowser"};
        QTest::newRow("no window") << "" << QStringList();
        QTest::newRow("a text window") << "text" << document;
        QTest::newRow("an HTML window") << "html" << document + html;
        QTest::newRow("a text window over an HTML one") << "html text" << document;
        QTest::newRow("back to the HTML one") << "html text close" << document + html;
        QTest::newRow("the last window closed") << "html close" << QStringList();
    }
    void enabledItemsFollowTheActiveWindow()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, enabled);
        Program p;
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        // SkipEmptyParts turns the empty "no window" row into no steps at all.
        for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("text"))
                p.action("mnuFileCreateText")->trigger();
            else if (step == QLatin1String("html"))
                p.action("mnuFileCreateHTML")->trigger();
            else if (step == QLatin1String("close"))
                p.action("mnuFileClose")->trigger();
        }
        // Reads the enabled state of just these four items, in this fixed order, so the rows can
        // list them in the same order.
        const auto enabledNow = [&p] {
            QStringList names;
            for (const char *name : {"mnuToolEncoding", "mnuToolLineEnds", "mnuViewPreview", "mnuViewBrowser"})
                if (p.action(name)->isEnabled())
                    names << QString::fromLatin1(name);
            return names;
        };
        // Activation after a create or close may be settled through queued events, so the first
        // reading waits for the expected state.
        QTRY_COMPARE(enabledNow(), enabled);
        // Emitting aboutToShow imitates opening the menu, which refreshes the items; the second
        // comparison proves the refresh gives the same answer as the activation.
        for (const char *menu : {"mnuTool", "mnuView"})
            Q_EMIT p.form->findChild<QMenu *>(QString::fromLatin1(menu))->aboutToShow();
        QCOMPARE(enabledNow(), enabled);
    }

    void activationRuleFollowsTheActiveWindow()
    {
        Program p;
        p.action("mnuFileCreateHTML")->trigger();
        DocumentForm *html = p.active();
        // Giving the HTML window a path caption makes it look like a saved file before the new
        // window is opened.
        html->setCaption(QStringLiteral("/tmp/page.html"));
        // The new window is a text one, so while it is active the rules hide the document
        // information and not Convert.
        p.action("mnuWindowNew")->trigger();
        QCOMPARE(p.active()->windowTitle(), QStringLiteral("Текстовой документ 1"));
        QCOMPARE(p.hidden(), kInformationHidden);
        // Activating the HTML window switches the hidden set to Convert only, proving the rule
        // follows the active window.
        p.form->activateDocumentWindow(html);
        QCOMPARE(p.hidden(), kConvertHidden);
        // the close box of the active text window: the HTML one remains
        p.form->activateDocumentWindow(p.subs()[1]->widget() == html ? static_cast<DocumentForm *>(p.subs()[0]->widget())
                                                                    : static_cast<DocumentForm *>(p.subs()[1]->widget()));
        // Closing through the sub-window, as the close box does, must update openCount and leave
        // the rules of the remaining HTML window in force.
        p.form->mdiArea()->currentSubWindow()->close();
        QCOMPARE(p.subs().size(), 1);
        QCOMPARE(p.form->logic().openCount(), qint16(1));
        QCOMPARE(p.hidden(), kConvertHidden);
    }

    // A key sets Modified exactly when it changes the text, whether the
    // editor or a menu makes the change.
    void keysSetModifiedWhenTheyChangeTheText_data()
    {
        // `key` and `modifiers` are ints because Qt enums are stored in the test table as ints;
        // `modified` says whether the key changes the text.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("modified");
        QTest::newRow("letter") << int(Qt::Key_A) << 0 << true;
        QTest::newRow("Shift+letter") << int(Qt::Key_A) << int(Qt::ShiftModifier) << true;
        QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << true;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << true;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << true;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << true;
        QTest::newRow("Ctrl+B, a tag inserted") << int(Qt::Key_B) << int(Qt::ControlModifier) << true;
        QTest::newRow("F5, the text cleared") << int(Qt::Key_F5) << 0 << true;
        QTest::newRow("Ctrl+X, nothing selected") << int(Qt::Key_X) << int(Qt::ControlModifier) << false;
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << false;
        QTest::newRow("Left arrow") << int(Qt::Key_Left) << 0 << false;
        QTest::newRow("Down arrow") << int(Qt::Key_Down) << 0 << false;
        QTest::newRow("Shift+End, a selection") << int(Qt::Key_End) << int(Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+Z, nothing to undo") << int(Qt::Key_Z) << int(Qt::ControlModifier) << false;
    }
    void keysSetModifiedWhenTheyChangeTheText()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, modified);
        Program p("10");
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        DocumentForm *w = p.active();
        // The editor holds line ends as CR LF; setText is not a user edit, and the check on the
        // next line shows it leaves Modified off.
        w->textBox().setText("ab\r\ncd");
        QVERIFY(!w->modified());
        // The cursor sits between "a" and "b", so Backspace removes "a", Delete removes "b", and
        // Ctrl+X, with nothing selected, has nothing to cut.
        w->editor()->setCursorPosition(0, 1);
        w->editor()->setFocus();
        const QByteArray before = w->textBox().text();
        // The text before and after is compared too, so a row that changed the text without
        // setting Modified, or the other way round, fails on its own check.
        QTest::keyClick(w->editor(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(w->textBox().text() != before, modified);
        QCOMPARE(w->modified(), modified);
    }

    // Cyrillic typed through key events must arrive as UTF-8 bytes, Enter must give CR LF, and the
    // Insert menu's keys must insert their tags where the cursor is.
    void typedCyrillicAndMenuShortcutsReachTheirTargets()
    {
        Program p("10");
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        DocumentForm *w = p.active();
        w->editor()->setFocus();
        typeText(w->editor(), QStringLiteral("Жё"));
        QCOMPARE(w->textBox().text(), QStringLiteral("Жё").toUtf8());
        QTest::keyClick(w->editor(), Qt::Key_Return);
        QCOMPARE(w->textBox().text(), QStringLiteral("Жё\r\n").toUtf8());
        // Ctrl+B belongs to the Insert menu, not to the editor's key map
        QTest::keyClick(w->editor(), Qt::Key_B, Qt::ControlModifier);
        // The tag is inserted at the cursor after the line end, with nothing between the opening
        // and closing tag because nothing was selected.
        QCOMPARE(w->textBox().text(), QStringLiteral("Жё\r\n<b></b>").toUtf8());
        QTest::keyClick(w->editor(), Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(w->textBox().text(), QStringLiteral("Жё\r\n<b></b><hr>").toUtf8());
    }

    // Keys of the File and Edit menus pressed in the editor reach their commands.
    void menuKeysInTheEditor()
    {
        Program p("10");
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        p.active()->editor()->setFocus();
        typeText(p.active()->editor(), QStringLiteral("hello"));
        QTest::keyClick(p.active()->editor(), Qt::Key_F5);
        QCOMPARE(p.active()->textBox().text(), QByteArray());
        // clearing is an ordinary edit: undo brings the text back
        QTest::keyClick(p.active()->editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.active()->textBox().text(), QByteArray("hello"));
        // Ctrl+N and Ctrl+W are File menu keys: the first opens a second text window numbered 2,
        // the second closes the active one and leaves openCount at one.
        QTest::keyClick(p.active()->editor(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(p.subs().size(), 2);
        QCOMPARE(p.active()->windowTitle(), QStringLiteral("Текстовой документ 2"));
        QTest::keyClick(p.active()->editor(), Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(p.subs().size(), 1);
        QCOMPARE(p.form->logic().openCount(), qint16(1));
    }

    // Every key of the menu table, pressed in the editor, reaches its item
    // once, and the editor does nothing with it (a text and a selection
    // that its own key map would change); while the item is hidden the key
    // does nothing at all. Only the keys are tested here: the items' commands
    // are held back.
    void everyMenuKeyReachesItsItemFromTheEditor_data()
    {
        // Built from the real menu bar, so every item that carries a key gets a row and a key
        // added to the menus is tested without editing this table.
        QTest::addColumn<QString>("item");
        Program p;
        QList<QAction *> actions = p.form->menuBar()->actions();
        // Breadth-first walk: a submenu's actions are appended to the queue, and only leaf actions
        // with a non-empty shortcut become rows, named by key and objectName to keep row names
        // unique.
        while (!actions.isEmpty()) {
            QAction *action = actions.takeFirst();
            if (QMenu *menu = action->menu())
                actions += menu->actions();
            else if (!action->shortcut().isEmpty())
                QTest::newRow(qPrintable(action->shortcut().toString() + QLatin1Char(' ') + action->objectName()))
                    << action->objectName();
        }
    }
    void everyMenuKeyReachesItsItemFromTheEditor()
    {
        QFETCH(QString, item);
        Program p("10");
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        // The page beside the document and the web browser are an HTML window's.
        if (item == QLatin1String("mnuViewPreview") || item == QLatin1String("mnuViewBrowser"))
            p.form->logic().LoadHtm();
        DocumentForm *w = p.active();
        SciEditor *editor = w->editor();
        QAction *action = p.action(qPrintable(item));
        // Disconnecting every slot stops the item's command from running, so the spy counts only
        // that the key arrived and any change to the text would come from the editor itself.
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        const QSignalSpy triggered(action, &QAction::triggered);
        const QByteArray text("AB cd\r\nEF");
        // "AB cd\r\nEF" has letters of both cases and two lines, so case changes, line swaps,
        // deletions and line joins by the editor's own key map would all show up.
        w->textBox().setText(text);
        // Undo and redo take keys only when there is something to undo or
        // redo: an edit and its undoing give the same text either way.
        const bool undoing = item == QLatin1String("mnuEditUndo") || item == QLatin1String("mnuEditRedo");
        // For redo, "x" is inserted and undone, leaving redo available; for undo, "x" is inserted
        // and removed, leaving undo available. Either way the text ends as it began, which the
        // comparisons below rely on.
        if (undoing) {
            w->textBox().replaceRange(0, 0, "x");
            if (item == QLatin1String("mnuEditRedo"))
                w->textBox().undo();
            else
                w->textBox().replaceRange(0, 1, "");
        }
        // Bytes 1 to 4 select "B c"; a key the editor handled would most likely move or replace
        // this selection.
        editor->setSelectionRange(1, 4);
        editor->setFocus();
        // A known clipboard text shows whether Cut or Copy wrongly ran in the editor.
        QApplication::clipboard()->setText(QStringLiteral("буфер"));
        // The rules may have hidden the item for this window type; it is made visible so that its
        // key is live.
        action->setVisible(true);
        // keySequence sends every chord of the shortcut, so multi-key shortcuts are covered as
        // well.
        QTest::keySequence(editor, action->shortcut());
        QCOMPARE(triggered.size(), 1);
        QCOMPARE(w->textBox().text(), text);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("буфер"));
        QCOMPARE(editor->selectionStart(), 1);
        QCOMPARE(editor->selectionEnd(), 4);

        // A hidden action's shortcut stays unused, and the editor must not take the key over
        // either, so the count stays one and the text is unchanged.
        action->setVisible(false);
        QTest::keySequence(editor, action->shortcut());
        QCOMPARE(triggered.size(), 1);
        QCOMPARE(w->textBox().text(), text);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("буфер"));
        // Only the extra edits made for the undo and redo rows set Modified; every other row must
        // leave it off.
        QCOMPARE(w->modified(), undoing);
    }

    // A menu item added while the program runs, after the document window,
    // with a key of QScintilla's own key map: the key reaches the item, not
    // the editor, and goes back to the editor once the item is gone.
    void aMenuKeyAddedLaterReachesItsItem_data()
    {
        // Each key is one the editor's own key map handles, so a key that reached the editor
        // instead of the item changes the text visibly.
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("menu"); // objectName of the menu it joins; empty: a menu of its own
        QTest::newRow("Ctrl+D, the editor's duplicate") << QKeySequence(Qt::CTRL | Qt::Key_D) << QStringLiteral("mnuEdit");
        QTest::newRow("Ctrl+T, the editor's line swap") << QKeySequence(Qt::CTRL | Qt::Key_T) << QStringLiteral("mnuInsert");
        QTest::newRow("Ctrl+Shift+U, the editor's upper case")
            << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U) << QStringLiteral("mnuEdit");
        QTest::newRow("Ctrl+Shift+L, the editor's line delete, in a new menu")
            << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L) << QString();
    }
    void aMenuKeyAddedLaterReachesItsItem()
    {
        QFETCH(QKeySequence, key);
        QFETCH(QString, menu);
        Program p("10");
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        DocumentForm *w = p.active();
        SciEditor *editor = w->editor();
        const QByteArray text("ab\r\ncd\r\n");
        // The key, pressed with "cd" selected: whether it changed the text.
        const auto pressChanges = [&] {
            w->textBox().setText(text);
            editor->setSelectionRange(4, 6);
            editor->setFocus();
            QTest::keySequence(editor, key);
            return w->textBox().text() != text;
        };
        // Before any item has the key, the editor's own handling must change the text, or the
        // later check that it does not would prove nothing.
        QVERIFY2(pressChanges(), "the editor's own key map has the key");

        // An empty `menu` row adds a brand-new menu to the menu bar, covering keys in menus that
        // did not exist when the document window was made.
        QMenu *owner = menu.isEmpty() ? p.form->menuBar()->addMenu(QStringLiteral("Новое меню"))
                                      : p.form->findChild<QMenu *>(menu);
        QVERIFY(owner);
        auto *added = new QAction(QStringLiteral("Новая команда"), owner);
        added->setShortcut(key);
        owner->addAction(added);
        const QSignalSpy triggered(added, &QAction::triggered);
        // With the item in place the editor must not act on the key, and the item is triggered
        // exactly once.
        QVERIFY(!pressChanges());
        QCOMPARE(triggered.size(), 1);

        // Deleting the action removes its shortcut; the key must go back to the editor, as the
        // first check showed.
        delete added;
        QVERIFY(pressChanges());
    }

    // A command that reads the selection replaces exactly what it read, however
    // the user selected: with the block-selection keys or an Alt+drag too.
    void selectionCommandsReplaceWhatTheyRead_data()
    {
        // `dragModifier` is the keyboard modifier held during a mouse drag, or -1 to select with
        // Alt+Shift and the arrow keys instead.
        QTest::addColumn<int>("dragModifier"); // -1: select with the keys
        QTest::addColumn<QString>("command");
        // Four ways to select, each crossed with two commands, gives eight rows.
        const std::pair<int, const char *> ways[] = {
            {-1, "block keys"}, {int(Qt::AltModifier), "Alt+drag"}, {int(Qt::ControlModifier), "Ctrl+drag"},
            {int(Qt::AltModifier | Qt::ControlModifier), "Ctrl+Alt+drag"}};
        for (const auto &[modifier, name] : ways) {
            QTest::addRow("%s, bold", name) << modifier << "mnuInsertBold";
            QTest::addRow("%s, cut and paste", name) << modifier << "cut-paste";
        }
    }
    void selectionCommandsReplaceWhatTheyRead()
    {
        QFETCH(int, dragModifier);
        QFETCH(QString, command);
        // For the mouse rows the same modifiers go on the press, the move and the release, as a
        // real drag holds them throughout.
        const bool mouse = dragModifier >= 0;
        const auto modifiers = Qt::KeyboardModifiers(mouse ? dragModifier : 0);
        Program p("10");
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        SciEditor *editor = p.active()->editor();
        editor->setFocus();
        typeText(editor, QStringLiteral("abc"));
        QTest::keyClick(editor, Qt::Key_Return);
        typeText(editor, QStringLiteral("def"));
        const QByteArray before = p.active()->textBox().text();
        // Ctrl+Home puts the cursor at position 0 of "abc\r\ndef" before either way of selecting
        // starts.
        QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
        if (mouse) {
            const auto at = [editor](long pos) {
                return editor->pointFromPosition(pos) + QPoint(1, 2);
            };
            QWidget *view = editor->viewport();
            const QPoint from = at(1), to = at(7); // "a|bc" to "de|f"
            QMouseEvent press(QEvent::MouseButtonPress, from, view->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, modifiers);
            QApplication::sendEvent(view, &press);
            QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, modifiers);
            QApplication::sendEvent(view, &move);
            QMouseEvent release(QEvent::MouseButtonRelease, to, view->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, modifiers);
            QApplication::sendEvent(view, &release);
        } else {
            // Right moves to position 1; Alt+Shift+Down and Alt+Shift+Right are the
            // block-selection keys, which would otherwise make a rectangle over both lines.
            QTest::keyClick(editor, Qt::Key_Right);
            QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
            QTest::keyClick(editor, Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
        }
        // The selection as the commands read it; the checks after it require a single stream range
        // so that what is read is exactly what is replaced.
        const QByteArray selected = p.active()->textBox().selectedText();
        QVERIFY(!selected.isEmpty());
        // one plain range, never a block or several ranges
        QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONS), 1L);
        QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_SELECTIONISRECTANGLE), 0L);
        if (command == QLatin1String("cut-paste")) {
            p.action("mnuEditCut")->trigger();
            QCOMPARE(QApplication::clipboard()->text().toUtf8(), selected);
            // Pasting what was cut back at the cursor restores the original text only if the cut
            // removed exactly the range that went to the clipboard.
            p.action("mnuEditInsert")->trigger();
            QCOMPARE(p.active()->textBox().text(), before);
        } else {
            p.action(qPrintable(command))->trigger();
            const QByteArray after = p.active()->textBox().text();
            // "<b>" is three bytes and "</b>" four, hence the offsets: the bytes between the tags
            // must be the selection, and removing the tags must give back the text as it was
            // before.
            const qsizetype open = after.indexOf("<b>");
            const qsizetype close = after.indexOf("</b>");
            QVERIFY(open >= 0 && close > open);
            QCOMPARE(after.mid(open + 3, close - open - 3), selected);
            QCOMPARE(after.left(open) + selected + after.mid(close + 4), before);
        }
    }

    // Any change to the text counts, however it was made: closing the window
    // then asks whether to save it. Creating or opening a window, or
    // anything that leaves the text as it is, does not.
    void closingAsksAfterAnyChange_data()
    {
        // `change` is a list of steps joined by ", ", run in order, for example "type, undo,
        // redo".
        QTest::addColumn<QString>("window"); // "text", "html" (a new one) or "file" (opened)
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("asks");
        // The helper turns C strings into a test row, so each case fits on one line.
        const auto row = [](const char *name, const char *window, const char *change, bool asks) {
            QTest::newRow(name) << QString::fromLatin1(window) << QString::fromLatin1(change) << asks;
        };
        row("new text window, untouched", "text", "", false);
        row("new HTML window, untouched", "html", "", false);
        row("opened file, untouched", "file", "", false);
        row("opened file, Ctrl+Z with nothing to undo", "file", "undo", false);
        row("opened file, all selected and copied", "file", "copy", false);
        row("typed letter", "text", "type", true);
        row("Правка > Вставить", "text", "paste", true);
        row("the editor's own Вставить", "text", "editor paste", true);
        row("Вставка > Жирное выделение", "text", "mnuInsertBold", true);
        row("Ctrl+L, a horizontal line", "text", "Ctrl+L", true);
        row("Вставка > Абзац, the dialog's Insert", "text", "paragraph", true);
        row("Правка > Очистить документ", "html", "mnuEditClear", true);
        row("Правка > Вырезать", "html", "cut", true);
        row("Delete", "file", "Delete", true);
        row("Backspace", "html", "Backspace", true);
        row("text dragged in", "text", "drop", true);
        row("undo of typed text", "text", "type, undo", true);
        row("opened file, a Delete undone", "file", "Delete, undo", true);
        row("redo", "text", "type, undo, redo", true);
    }
    void closingAsksAfterAnyChange()
    {
        QFETCH(QString, window);
        QFETCH(QString, change);
        QFETCH(bool, asks);
        Program p("40");
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        // The three ways to get a window: open a file from disk, press Ctrl+N on the main window,
        // or use the HTML create item.
        if (window == QLatin1String("file")) {
            const QString path = p.dir.filePath(QStringLiteral("notes.txt"));
            writeFile(path, "first line\r\nsecond");
            p.form->logic().openFiles({path});
        } else if (window == QLatin1String("text")) {
            QTest::keyClick(p.form.get(), Qt::Key_N, Qt::ControlModifier);
        } else {
            p.action("mnuFileCreateHTML")->trigger();
        }
        QCOMPARE(p.subs().size(), 1);
        DocumentForm *w = p.active();
        SciEditor *editor = w->editor();
        // The caption is read before any change, because the question names the window by the
        // caption it has when it closes.
        const QString caption = w->caption();
        editor->setFocus();
        // The clipboard gets known Cyrillic text so the paste steps insert something and change
        // the text.
        QApplication::clipboard()->setText(QStringLiteral("вставка"));
        for (const QString &step : change.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("type")) {
                typeText(editor, QStringLiteral("ж"));
            } else if (step == QLatin1String("undo")) {
                QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
            } else if (step == QLatin1String("redo")) {
                QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
            } else if (step == QLatin1String("copy")) {
                editor->selectAll(true);
                QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
            } else if (step == QLatin1String("paste")) {
                p.action("mnuEditInsert")->trigger();
            } else if (step == QLatin1String("editor paste")) {
                editor->paste();
            } else if (step == QLatin1String("Ctrl+L")) {
                QTest::keyClick(editor, Qt::Key_L, Qt::ControlModifier);
            } else if (step == QLatin1String("paragraph")) {
                // The paragraph dialog is modal; the handler presses its Insert button (objectName
                // "InsFillIn") as soon as it appears.
                guard.expect([](QWidget *dialog) { child<QPushButton>(*dialog, QStringLiteral("InsFillIn"))->click(); });
                p.action("mnuInsertPhraph")->trigger();
            } else if (step == QLatin1String("cut")) {
                editor->selectAll(true);
                p.action("mnuEditCut")->trigger();
            } else if (step == QLatin1String("Delete")) {
                editor->setCursorPosition(0, 0);
                QTest::keyClick(editor, Qt::Key_Delete);
            } else if (step == QLatin1String("Backspace")) {
                // Backspace at the very end of the text removes its last character, which changes
                // the text whatever the window holds.
                editor->goToPosition(editor->textLength());
                QTest::keyClick(editor, Qt::Key_Backspace);
            } else if (step == QLatin1String("drop")) {
                // The drop on position 0 of the still empty window must make the text exactly the
                // dropped word.
                dropText(editor, QStringLiteral("перетащено"), 0);
                QCOMPARE(w->textBox().text(), QStringLiteral("перетащено").toUtf8());
            } else {
                p.action(qPrintable(step))->trigger();
            }
        }
        // Back from any dialog: the main window active again, for its keys
        // (offscreen, no window manager gives the activation back).
        p.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        // Ctrl+W must work from the editor; each row closes the window, asking first only when the
        // text changed.
        QTest::keyClick(editor, Qt::Key_W, Qt::ControlModifier);
        // Questions are recorded as "title|text", so the expected record joins the program's title
        // and the save prompt with the caption.
        const QStringList asked{QStringLiteral("Kestrova Quillora|Сохранить изменения в ") + caption + QLatin1Char('?')};
        QCOMPARE(p.form->messages, asks ? asked : QStringList());
        QCOMPARE(p.subs().size(), 0);
    }

    void editorIsSetUpForHugeDocuments()
    {
        Program p("10");
        SciEditor *editor = p.active()->editor();
        // The notifications after a change and QScintilla's accessible object
        // each walk the whole document on every edit: only those before a
        // change are on, and the accessible object is our own, which reads
        // the text on demand.
        QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK),
                 long(QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(editor);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QVERIFY(iface->textInterface());
        QCOMPARE(editor->eolMode(), QsciScintilla::EolWindows);
        QCOMPARE(editor->wrapMode(), QsciScintilla::WrapNone);
        // No style byte beside each byte of text, and the document's own
        // settings made after it was put in place.
        QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_GETDOCUMENTOPTIONS),
                 long(QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE));
        QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_GETCODEPAGE), long(QsciScintillaBase::SC_CP_UTF8));
        QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_GETEOLMODE), long(QsciScintillaBase::SC_EOL_CRLF));
        QCOMPARE(editor->objectName(), QStringLiteral("text"));
        // a bare LF inserted becomes CR LF
        p.active()->textBox().replaceSelection("a\nb");
        QCOMPARE(p.active()->textBox().text(), QByteArray("a\r\nb"));
    }

    // Save reads the text either side of the widget's gap; a character that
    // the gap cuts, or one the code page lacks after it, must come out the
    // same as from the text in one piece.
    void savingReadsTheTextAroundTheGap_data()
    {
        // `bytesBeforeGap` splits the inserted UTF-8 bytes: that many go in last, ending just
        // before the gap. "ё" is two bytes and "№" three, so 1 or 2 leaves the gap inside a
        // character.
        QTest::addColumn<QByteArray>("inserted");
        QTest::addColumn<int>("bytesBeforeGap"); // where in the inserted text the gap ends up
        QTest::newRow("gap after a Cyrillic letter") << QStringLiteral("ё").toUtf8() << 2;
        QTest::newRow("gap inside a Cyrillic letter") << QStringLiteral("ё").toUtf8() << 1;
        QTest::newRow("gap inside a three-byte character") << QStringLiteral("№").toUtf8() << 2;
        QTest::newRow("gap after ASCII") << QByteArray("x") << 1;
    }
    void savingReadsTheTextAroundTheGap()
    {
        QFETCH(QByteArray, inserted);
        QFETCH(int, bytesBeforeGap);
        Program p("10");
        SciEditor *editor = p.active()->editor();
        TextBox &box = p.active()->textBox();
        // Each line is 80 bytes: 36 Cyrillic letters at two bytes each, six spaces and CR LF. 2000
        // lines make a text large enough for the editor to keep it in two pieces.
        const QByteArray line = QStringLiteral("Съешь же ещё этих мягких французских булок\r\n").toUtf8();
        box.setText(line.repeated(2000));
        const long middle = 1000 * line.size() + 4; // after "Съ"
        // Inserting straight through the editor, without the text box, leaves the editor's gap
        // where the last insertion ended.
        const auto insert = [editor](qint64 at, const QByteArray &text) { editor->replaceRange(at, at, text); };
        // The end of the character first, then its start before it: the gap
        // is left after the last insertion, here inside the character.
        const auto insertAroundGap = [&] {
            insert(middle, inserted.mid(bytesBeforeGap));
            insert(middle, inserted.left(bytesBeforeGap));
            QCOMPARE(editor->gapPosition(), middle + bytesBeforeGap);
        };
        // The whole text is read once, with the character in place, as the reference every
        // piece-wise result must match.
        insertAroundGap();
        // Reading the full text joins the pieces, so the reference is taken only while there
        // really are two pieces; otherwise `whole` stays empty and the next check fails.
        const QByteArray whole = box.textPieces().count() == 2 ? box.text() : QByteArray();
        QVERIFY(!whole.isEmpty());
        // Reading the whole text closed the gap: open it again.
        editor->replaceRange(middle, middle + inserted.size(), {});
        insertAroundGap();
        const TextPieces pieces = box.textPieces();
        QCOMPARE(pieces.count(), 2);
        QByteArray joined;
        for (const QByteArrayView piece : pieces) {
            // A piece that starts with a UTF-8 continuation byte (10xxxxxx) would mean the split
            // cut a character; textPieces must move the split to a character boundary.
            QVERIFY((static_cast<unsigned char>(piece.front()) & 0xC0) != 0x80);
            joined += piece;
        }
        QCOMPARE(joined, whole);
        const QString path = p.dir.filePath(QStringLiteral("saved.txt"));
        // WriteDocument takes the pieces as they are, so a save of a text with a gap inside a
        // character is tested without joining the text first.
        QVERIFY(WriteDocument(path, pieces).ok());
        QByteArray expected;
        // The expected file is the Windows-1251 form of the whole text plus the CR LF that the
        // save appends at the end, as the other save tests show.
        QVERIFY(!cp1251::fromUtf8(whole + "\r\n", expected));
        QCOMPARE(readFile(path), expected);

        // A character the code page lacks, after the gap: named by its line
        // and column in the whole text.
        insert(1500 * line.size() + inserted.size() + 4, QByteArray("\xe4\xb8\xad"));
        // The character at middle is taken out and put back around the gap again, because the
        // insertion just made moved the gap to the later position.
        editor->replaceRange(middle, middle + inserted.size(), {});
        insertAroundGap();
        const WriteResult refused = WriteDocument(path, box.textPieces());
        QCOMPARE(refused.status, WriteResult::Status::Unencodable);
        QVERIFY2(refused.message.contains(QStringLiteral("в строке 1501, столбце 3")), qPrintable(refused.message));
        // A refused save must leave the earlier good file on disk exactly as it was.
        QCOMPARE(readFile(path), expected);
    }

    // Every change of the real text box reaches its hook (the journal of
    // unsaved edits) once and in order, by the time the action that made it
    // returns to the event loop: an insertion held back until some later edit
    // would be lost to a kill meanwhile. The edits told, applied to a copy of
    // the text, give the text the window shows, before any event is processed
    // and after.
    void everyEditIsToldBeforeTheEventLoop_data()
    {
        // Each row is one user action whose edits must all reach the hook before control goes back
        // to the event loop.
        QTest::addColumn<QString>("action");
        for (const char *action : {"type a letter", "type over a selection", "Enter", "Backspace", "Delete",
                                   "undo of a clear", "redo of typing", "undo of a paste over a selection",
                                   "paste from the Edit menu", "paste from the editor's own menu",
                                   "Bold over a selection", "cut from the Edit menu", "drop text"})
            QTest::newRow(action) << QString::fromLatin1(action);
    }
    void everyEditIsToldBeforeTheEventLoop()
    {
        QFETCH(QString, action);
        // The log stands in for the journal: it records each edit the hook reports and, through
        // mismatch(), compares their replay with the text box's text.
        EditLog log;
        Program p("10");
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        DocumentForm *w = p.active();
        SciEditor *editor = w->editor();
        TextBox &box = w->textBox();
        editor->setFocus();
        typeText(editor, QStringLiteral("Привет, мир"));
        QApplication::clipboard()->setText(QStringLiteral("вставка\nв две строки"));
        // Byte length of "Привет", 12 (six Cyrillic letters at two bytes each), used to select the
        // word and to place the drop right after it.
        const long privet = QStringLiteral("Привет").toUtf8().size();
        // What comes before, each step let run out in the event loop.
        if (action == QLatin1String("undo of a clear")) {
            QCoreApplication::processEvents();
            QTest::keyClick(editor, Qt::Key_F5);
            QCOMPARE(box.text(), QByteArray());
        } else if (action == QLatin1String("redo of typing")) {
            QCoreApplication::processEvents();
            QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        } else if (action == QLatin1String("undo of a paste over a selection")) {
            editor->setSelectionRange(0, privet);
            p.action("mnuEditInsert")->trigger();
        } else if (action.endsWith(QLatin1String("selection")) || action.startsWith(QLatin1String("cut"))) {
            editor->setSelectionRange(0, privet);
        }
        // All events from the setup are let run out here, so nothing from typing the start text
        // reaches the log attached next.
        QCoreApplication::processEvents();
        const QByteArray before = box.text();
        // Attached only after `before` is read, so the log's replay starts from exactly that text.
        log.attach(box);

        if (action.startsWith(QLatin1String("type "))) {
            typeText(editor, QStringLiteral("ж"));
        } else if (action == QLatin1String("Enter")) {
            QTest::keyClick(editor, Qt::Key_Return);
        } else if (action == QLatin1String("Backspace")) {
            QTest::keyClick(editor, Qt::Key_Backspace);
        } else if (action == QLatin1String("Delete")) {
            editor->setCursorPosition(0, 0);
            QTest::keyClick(editor, Qt::Key_Delete);
        } else if (action.startsWith(QLatin1String("undo"))) {
            QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        } else if (action.startsWith(QLatin1String("redo"))) {
            QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
        } else if (action == QLatin1String("paste from the Edit menu")) {
            p.action("mnuEditInsert")->trigger();
        } else if (action == QLatin1String("paste from the editor's own menu")) {
            editor->paste();
        } else if (action.startsWith(QLatin1String("Bold"))) {
            p.action("mnuInsertBold")->trigger();
        } else if (action.startsWith(QLatin1String("cut"))) {
            p.action("mnuEditCut")->trigger();
        } else if (action == QLatin1String("drop text")) {
            dropText(editor, QStringLiteral("перетащено"), privet);
        } else {
            QFAIL("unknown action");
        }
        // A row that changed nothing would pass the log check trivially; this check makes each row
        // a real edit.
        QVERIFY2(box.text() != before, "the action changed nothing");
        // Checked right after the action, before any event runs: an edit reported only later, from
        // the event loop, fails here.
        QVERIFY2(log.mismatch(box).isEmpty(), qPrintable(log.mismatch(box)));
        // Nothing more later, and nothing twice.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QVERIFY2(log.mismatch(box).isEmpty(), qPrintable(log.mismatch(box)));
        // The hook is cleared so that nothing refers to the log once it goes out of scope at the
        // end of the test.
        box.setEditHook({});
    }

    // The journal of unsaved edits follows the real text box through typing,
    // Enter, Backspace, a paste, a menu command, undo and redo: replayed over
    // its start it gives the text the window shows. The widget tells an
    // insertion before it is made and without its text.
    void journalFollowsTheRealTextBox()
    {
        // The steps cover single letters, a CR LF, a deletion, a two-line paste, a menu command
        // over a selection, and undo and redo, so every kind of edit the journal records is
        // written out.
        Program p("10");
        DocumentForm *w = p.active();
        SciEditor *editor = w->editor();
        editor->setFocus();
        typeText(editor, QStringLiteral("Привет"));
        QTest::keyClick(editor, Qt::Key_Return);
        typeText(editor, QStringLiteral("мир!"));
        QTest::keyClick(editor, Qt::Key_Backspace);
        QApplication::clipboard()->setText(QStringLiteral("вставка\nв две строки"));
        p.action("mnuEditInsert")->trigger();
        editor->setSelectionRange(0, 6);
        p.action("mnuInsertBold")->trigger();
        editor->undo();
        editor->redo();
        editor->undo();
        typeText(editor, QStringLiteral("ё"));
        // flushAll(false) writes every window's pending journal entries so the file read below
        // holds all the edits.
        RecoveryStore &journals = p.form->logic().recovery();
        journals.flushAll(false);
        // Read back as recovery reads it, into another real text box: the
        // same text, with nothing for its own journal or its undo history,
        // and the window not counted as changed.
        DocumentForm *other = static_cast<DocumentForm *>(p.form->logic().LoadTxt());
        TextBox &box = other->textBox();
        // The callback hands RecoverJournal the text box to replay into; the window's own journal
        // file is read raw from disk.
        const RecoveredDocument back = RecoverJournal(readFile(journals.journalPath(w)), false,
                                                      [&box](const JournalStart &) -> TextBox & { return box; });
        QCOMPARE(back.failure, QString());
        QVERIFY(!back.unreadFile);
        QCOMPARE(back.start.caption, QStringLiteral("Текстовой документ 1"));
        QCOMPARE(box.text(), w->textBox().text());
        QVERIFY(w->textBox().text().contains(QStringLiteral("вставка\r\nв две строки").toUtf8()));
        QVERIFY(!other->editor()->isUndoAvailable());
        QVERIFY(!other->modified());
        // A replayed edit whose start or end lies past the end of the text must be refused,
        // returning false, rather than applied.
        QVERIFY(!box.replayEdit(box.textSize() + 1, 0, "x"));
        QVERIFY(!box.replayEdit(0, box.textSize() + 1, ""));
        journals.flushAll(false);
        // The recovered window got its text by replay, not by edits, so it has no journal file of
        // its own.
        QVERIFY(journals.journalPath(other).isEmpty());
    }

    void fontAndColoursFromFontIni()
    {
        QTemporaryDir dir;
        writeFile(dir.path() + QStringLiteral("/prefences.ini"), "20");
        // The first line gives font name, size and three flags; the second gives the foreground
        // and background colour numbers. The bold and underline checks below show that the first
        // and third flags are bold and underline.
        writeFile(dir.path() + QStringLiteral("/font.ini"), "\"Courier New CYR\",12,#TRUE#,#FALSE#,#TRUE#\r\n9,7\r\n");
        ScriptedMainForm form(dir.path());
        form.logic().startUp();
        auto *w = static_cast<DocumentForm *>(form.activeDocumentWindow());
        SciEditor *e = w->editor();
        // Preferences "20" start with an HTML window, which has its own objectName and an editor
        // named "Text".
        QCOMPARE(w->objectName(), QStringLiteral("html_form"));
        QCOMPARE(e->objectName(), QStringLiteral("Text"));
        QCOMPARE(e->SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZE, QsciScintillaBase::STYLE_DEFAULT), 12L);
        QCOMPARE(e->SendScintilla(QsciScintillaBase::SCI_STYLEGETBOLD, QsciScintillaBase::STYLE_DEFAULT), 1L);
        QCOMPARE(e->SendScintilla(QsciScintillaBase::SCI_STYLEGETUNDERLINE, 0), 1L);
        // colours are BGR in the editor: 9 is blue 0000FF, 7 light grey C0C0C0
        QCOMPARE(e->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, 0), 0xFF0000L);
        QCOMPARE(e->SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, 0), 0xC0C0C0L);
        // The HTML window starts with text of its own, and putting that text in place does not
        // count as a change.
        QCOMPARE(QString::fromUtf8(w->textBox().text()).size(), 145);
        QVERIFY(!w->modified());
    }

    void exitClosesNoWindow()
    {
        Program p("10");
        p.active()->editor()->setFocus();
        QTest::keyClicks(p.active()->editor(), QStringLiteral("x"));
        QVERIFY(p.active()->modified());
        int closeEvents = 0;
        // A local event filter that counts Close events on whatever it is installed on and lets
        // every event through.
        struct Counter : QObject {
            int *n;
            explicit Counter(int *count) : n(count) {}
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Close)
                    ++*n;
                return false;
            }
        } counter(&closeEvents);
        p.active()->installEventFilter(&counter);
        p.subs()[0]->installEventFilter(&counter);
        p.form->installEventFilter(&counter);
        // Exit is triggered from inside the event loop that exec() starts, so exec() must return
        // for the test to go on.
        QTimer::singleShot(0, p.form.get(), [&] { p.action("mnuFileExit")->trigger(); });
        QCOMPARE(QCoreApplication::exec(), 0);
        // Exit ends the program with 0, with no close event on the document, its sub-window or the
        // main window, and without asking about the unsaved "x".
        QCOMPARE(closeEvents, 0);
        QVERIFY(p.form->messages.isEmpty());
        QCOMPARE(p.subs().size(), 1);
    }

    void closingTheMainWindowClosesEveryDocument()
    {
        Program p("40");
        p.action("mnuFileCreateText")->trigger();
        p.action("mnuFileCreateHTML")->trigger();
        for (QMdiSubWindow *sub : p.subs()) {
            static_cast<DocumentForm *>(sub->widget())->editor()->setFocus();
            QTest::keyClicks(static_cast<DocumentForm *>(sub->widget())->editor(), QStringLiteral("x"));
        }
        // Both questions are answered No, one per modified window, so the close goes ahead without
        // any save.
        p.form->answers = {Toolkit::Answer::No, Toolkit::Answer::No};
        QVERIFY(p.form->close());
        QCOMPARE(p.form->messages,
                 (QStringList{QStringLiteral("Kestrova Quillora|Сохранить изменения в Текстовой документ 1?"),
                              QStringLiteral("Kestrova Quillora|Сохранить изменения в HTML документ 1?")}));
        // The sub-windows may be removed through queued events, so the count is awaited.
        QTRY_COMPARE(p.subs().size(), 0);
        QCOMPARE(p.form->logic().openCount(), qint16(0));
    }

    void statusBarToggle()
    {
        Program p;
        QAction *status = p.action("mnuViewStatus");
        status->trigger();
        QVERIFY(!status->isChecked());
        QVERIFY(!p.form->statusBar()->isVisible());
        status->trigger();
        QVERIFY(status->isChecked());
        QVERIFY(p.form->statusBar()->isVisible());
    }

    void activeDocumentWhileADialogIsOpen()
    {
        Program p("10");
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        DocumentWindow *seen = nullptr;
        QDialog dialog(p.form.get());
        // Queued before exec(), so the lambda runs inside the dialog's own event loop while it is
        // the active window.
        QTimer::singleShot(0, &dialog, [&] {
            QTRY_VERIFY(QApplication::activeWindow() == &dialog);
            seen = p.form->activeDocumentWindow();
            dialog.accept();
        });
        dialog.exec();
        // The main window's active document must still be the document, not null, while a dialog
        // owns the activation.
        QCOMPARE(seen, static_cast<DocumentWindow *>(p.active()));
        QVERIFY(seen);
    }

    void windowList()
    {
        Program p;
        p.action("mnuFileCreateText")->trigger();
        p.action("mnuFileCreateHTML")->trigger();
        QMenu *menu = p.form->findChild<QMenu *>(QStringLiteral("mnuWindow"));
        Q_EMIT menu->aboutToShow();
        QStringList listed;
        QAction *first = nullptr;
        for (QAction *a : menu->actions()) {
            // Only the window entries are checkable; the fixed items and separators are not, so
            // the checkable actions are exactly the listed windows, with the active one checked.
            if (a->isCheckable()) {
                listed << a->text() + (a->isChecked() ? QStringLiteral(" *") : QString());
                if (!first)
                    first = a;
            }
        }
        QCOMPARE(listed, (QStringList{QStringLiteral("Текстовой документ 1"), QStringLiteral("HTML документ 1 *")}));
        // The first entry is the text window; triggering it must activate that window.
        first->trigger();
        QCOMPARE(p.active()->windowTitle(), QStringLiteral("Текстовой документ 1"));
        Q_EMIT menu->aboutToShow(); // rebuilt, not appended
        // Two entries after a second aboutToShow: the list is made again from the open windows,
        // not added to.
        int count = 0;
        for (QAction *a : menu->actions())
            count += a->isCheckable();
        QCOMPARE(count, 2);
    }

    void arrange()
    {
        Program p;
        p.action("mnuFileCreateText")->trigger();
        p.action("mnuFileCreateText")->trigger();
        const QRect area = p.form->mdiArea()->viewport()->rect();
        // Two windows tiled horizontally: the first takes the full width and the top half, the
        // second starts at half the height.
        p.action("mnuWindowTitleHor")->trigger();
        QCOMPARE(p.subs()[0]->geometry(), QRect(0, 0, area.width(), area.height() / 2));
        QCOMPARE(p.subs()[1]->geometry().top(), area.height() / 2);
        QCOMPARE(p.subs()[1]->geometry().width(), area.width());
        p.action("mnuWindowTileVer")->trigger();
        QCOMPARE(p.subs()[0]->geometry(), QRect(0, 0, area.width() / 2, area.height()));
        QCOMPARE(p.subs()[1]->geometry().left(), area.width() / 2);
        QCOMPARE(p.subs()[1]->geometry().height(), area.height());
        // Minimized windows become icons, and Arrange lines them up along the bottom of the area,
        // the second starting one pixel right of the first.
        p.subs()[0]->showMinimized();
        p.subs()[1]->showMinimized();
        p.action("mnuWindowArrange")->trigger();
        QCOMPARE(p.subs()[0]->geometry().bottom(), area.bottom());
        QCOMPARE(p.subs()[1]->geometry().bottom(), area.bottom());
        QCOMPARE(p.subs()[0]->geometry().left(), 0);
        QCOMPARE(p.subs()[1]->geometry().left(), p.subs()[0]->geometry().right() + 1);
    }

    void aboutBox()
    {
        Program p;
        QString title, name, version, date, description;
        QTimer::singleShot(0, p.form.get(), [&] {
            QWidget *box = QApplication::activeModalWidget();
            QVERIFY(box);
            title = box->windowTitle();
            name = box->findChild<QLabel *>(QStringLiteral("pr_name"))->text();
            version = box->findChild<QLabel *>(QStringLiteral("Label2"))->text();
            date = box->findChild<QLabel *>(QStringLiteral("pr_date"))->text();
            description = box->findChild<QLabel *>(QStringLiteral("pr_description"))->text();
            QVERIFY(box->findChildren<QPushButton *>().isEmpty());
            // The box has no buttons, so it is closed by a click on its Label1 label, and no modal
            // widget may remain after trigger() returns.
            QTest::mouseClick(box->findChild<QLabel *>(QStringLiteral("Label1")), Qt::LeftButton);
        });
        p.action("mnuHelpAbout")->trigger();
        QCOMPARE(title, QStringLiteral("О программе"));
        QCOMPARE(name, QStringLiteral("Kestrova Quillora"));
        QCOMPARE(version, QStringLiteral("версия 2.7"));
        QCOMPARE(date, QStringLiteral("© 2026 Kestrova Quillora"));
        QVERIFY(description.startsWith(QStringLiteral("Мощный текстовой редактор")));
        QVERIFY(!QApplication::activeModalWidget());
    }

    void savePromptButtonsAreRussian()
    {
        QTemporaryDir dir;
        MainForm form(dir.path());
        QStringList buttons;
        QString shownText;
        QTimer::singleShot(0, &form, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            shownText = box->text();
            for (QAbstractButton *b : box->buttons())
                buttons << b->text().remove(QLatin1Char('&'));
            box->button(QMessageBox::No)->click();
        });
        // A message with a bare CR must be shown with LF, and the Yes/No buttons must carry the
        // Russian captions Да and Нет.
        const auto answer = form.messageBox(QStringLiteral("one\rtwo"), QStringLiteral("Kestrova Quillora"),
                                            Toolkit::Icon::None, Toolkit::Buttons::YesNo);
        QCOMPARE(answer, Toolkit::Answer::No);
        buttons.sort();
        QCOMPARE(buttons, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
        QCOMPARE(shownText, QStringLiteral("one\ntwo"));
    }

    // A Yes/No question cannot be escaped: Escape and the close box leave the
    // real box open, and only Да or Нет answers it. One that may be put off
    // takes Escape and the close box as Later. An OK box closes as before.
    void questionBoxEscapeAndCloseBox_data()
    {
        // `openAfter` has one digit per step, recording whether the box was still visible after
        // it; the real box is used, so Escape and the close box go through Qt itself.
        QTest::addColumn<int>("buttons");       // Toolkit::Buttons
        QTest::addColumn<QStringList>("steps"); // escape, close (the widget's), close window (the close box), yes, no
        QTest::addColumn<QString>("openAfter"); // after each step: 1 still open, 0 closed
        QTest::addColumn<int>("answer");        // Toolkit::Answer
        using B = Toolkit::Buttons;
        using A = Toolkit::Answer;
        // Four steps give "1110": Escape, close() and the window close each leave the Yes/No box
        // open, and only Да closes it.
        QTest::newRow("Yes/No: Escape and both closes, then Да") << int(B::YesNo) << QStringList{"escape", "close", "close window", "yes"} << "1110" << int(A::Yes);
        QTest::newRow("Yes/No: Escape, then Нет") << int(B::YesNo) << QStringList{"escape", "no"} << "10" << int(A::No);
        QTest::newRow("Yes/No: the close box twice, then Нет") << int(B::YesNo) << QStringList{"close window", "close window", "no"} << "110" << int(A::No);
        QTest::newRow("Yes/No: Да") << int(B::YesNo) << QStringList{"yes"} << "0" << int(A::Yes);
        QTest::newRow("or later: Escape") << int(B::YesNoOrLater) << QStringList{"escape"} << "0" << int(A::Later);
        QTest::newRow("or later: close") << int(B::YesNoOrLater) << QStringList{"close"} << "0" << int(A::Later);
        QTest::newRow("or later: the close box") << int(B::YesNoOrLater) << QStringList{"close window"} << "0" << int(A::Later);
        QTest::newRow("or later: Да") << int(B::YesNoOrLater) << QStringList{"yes"} << "0" << int(A::Yes);
        QTest::newRow("or later: Нет") << int(B::YesNoOrLater) << QStringList{"no"} << "0" << int(A::No);
        QTest::newRow("OK: Escape") << int(B::Ok) << QStringList{"escape"} << "0" << int(A::Ok);
    }
    void questionBoxEscapeAndCloseBox()
    {
        QFETCH(int, buttons);
        QFETCH(QStringList, steps);
        QFETCH(QString, openAfter);
        QFETCH(int, answer);
        QTemporaryDir dir;
        MainForm form(dir.path());
        QString seenOpen;
        QStringList shownButtons;
        QString shownText;
        guard.expect([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            // Any other modal widget is closed and noted, so the test fails on the comparison
            // instead of waiting.
            if (!box) {
                seenOpen = QStringLiteral("not a message box: ") + modal->windowTitle();
                modal->close();
                return;
            }
            shownText = box->text();
            for (QAbstractButton *b : box->buttons())
                shownButtons << b->text().remove(QLatin1Char('&'));
            shownButtons.sort();
            for (const QString &step : steps) {
                if (step == QLatin1String("escape")) {
                    // To the button that has the focus, as a key press goes.
                    QWidget *focus = QApplication::focusWidget();
                    QTest::keyClick(focus && box->isAncestorOf(focus) ? focus : box, Qt::Key_Escape);
                } else if (step == QLatin1String("close")) {
                    box->close();
                } else if (step == QLatin1String("close window")) {
                    box->windowHandle()->close();
                } else if (QAbstractButton *button = box->button(step == QLatin1String("yes") ? QMessageBox::Yes : QMessageBox::No)) {
                    button->click();
                } else {
                    seenOpen += QStringLiteral("no button for ") + step;
                    break;
                }
                // The digit is recorded before the early return, so the last digit shows the box
                // closed.
                seenOpen += box->isVisible() ? QLatin1Char('1') : QLatin1Char('0');
                if (!box->isVisible())
                    return;
            }
            box->done(0); // left open: the comparison below fails
        });
        // The text uses CR as the line break; the shown text checked below uses LF.
        const Toolkit::Answer got = form.messageBox(QStringLiteral("Сохранить изменения в\rТекстовой документ 1?"),
                                                    QStringLiteral("Kestrova Quillora"), Toolkit::Icon::None,
                                                    Toolkit::Buttons(buttons));
        QCOMPARE(seenOpen, openAfter);
        QCOMPARE(int(got), answer);
        QCOMPARE(shownText, QStringLiteral("Сохранить изменения в\nТекстовой документ 1?"));
        if (buttons == int(Toolkit::Buttons::Ok))
            QCOMPARE(shownButtons.size(), 1);
        else
            QCOMPARE(shownButtons, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
    }

    void fileDialogFilters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("filter");
        QTest::addColumn<bool>("shown");
        QTest::newRow("txt in text documents") << "a.txt" << 0 << true;
        // Patterns match regardless of case, so "B.LOG" is taken by "*.log".
        QTest::newRow("LOG in text documents") << "B.LOG" << 0 << true;
        QTest::newRow("html not in text documents") << "a.html" << 0 << false;
        QTest::newRow("hta in html documents") << "a.hta" << 1 << true;
        QTest::newRow("no suffix in all files") << "README" << 2 << true;
    }
    // `filter` is a zero-based index into the parsed list, and MatchesPatterns decides whether a
    // file of that name is listed under it.
    void fileDialogFilters()
    {
        QFETCH(QString, name);
        QFETCH(int, filter);
        QFETCH(bool, shown);
        const QList<FileFilter> filters = ParseFilterString(kDocumentFilter);
        QCOMPARE(filters.size(), 3);
        QCOMPARE(filters[0].description, QStringLiteral("Текстовые документы (*.txt, *.ini, *.inf, *.log)"));
        QCOMPARE(filters[1].description, QStringLiteral("HTML документы(*.html, *.htm, *.hta)"));
        QCOMPARE(filters[2].description, QStringLiteral("Все файлы(*.*)"));
        QCOMPARE(MatchesPatterns(name, filters[filter].patterns), shown);
    }

    void linkFilterHtmWithoutADot()
    {
        const QList<FileFilter> filters = ParseFilterString(QStringLiteral(
            "HTML документы (*.asp, *.htm, *.html, *.hta)|*.asp; *htm; *.html; *.hta|Все файлы (*.*)|*.*|"));
        // The trailing '|' adds no third filter: the two pairs of description and patterns give
        // exactly two.
        QCOMPARE(filters.size(), 2);
        QCOMPARE(filters[0].patterns, (QStringList{"*.asp", "*htm", "*.html", "*.hta"}));
        // "*htm" has no dot, so it matches any name ending in "htm", such as "pagexhtm", as
        // written.
        QVERIFY(MatchesPatterns(QStringLiteral("pagexhtm"), filters[0].patterns));
        QVERIFY(!MatchesPatterns(QStringLiteral("page.txt"), filters[0].patterns));
    }

    // The real dialog: choosing a filter changes neither the typed name nor
    // what Enter hands back, and the filter index handed back is the one chosen.
    void fileDialogKeepsTypedNameAndReportsFilter_data()
    {
        // `filter` is the one-based index handed to and expected back from the dialog; the combo
        // box index is one lower.
        QTest::addColumn<bool>("forSaving");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filter");
        for (const bool saving : {true, false})
            for (int filter = 1; filter <= 3; ++filter)
                QTest::addRow("%s, filter %d", saving ? "save" : "open", filter)
                    << saving << (saving ? "page.html" : "report.txt") << filter;
        QTest::newRow("save, no suffix typed, filter 2") << true << "notes" << 2;
        QTest::newRow("save, Cyrillic name with spaces, filter 3") << true << "Мой отчёт.txt" << 3;
    }
    void fileDialogKeepsTypedNameAndReportsFilter()
    {
        QFETCH(bool, forSaving);
        QFETCH(QString, typed);
        QFETCH(int, filter);
        QTemporaryDir dir;
        // An existing file, so the open rows name a file that is really there.
        writeFile(dir.filePath(QStringLiteral("report.txt")), "x");
        MainForm form(dir.path());
        QStringList namesSeen;
        QTimer::singleShot(0, &form, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            QVERIFY(name && types);
            dialog->setDirectory(dir.path());
            name->setFocus();
            typeText(name, typed);
            // through every filter, as a user trying them would, then to the chosen one
            types->setFocus();
            // From the first filter Down twice reaches the third; Up then comes back to the chosen
            // one, for example twice for filter 1. The typed name is recorded after every change.
            for (int i = 0; i < 2; ++i) {
                QTest::keyClick(types, Qt::Key_Down);
                namesSeen << name->text();
            }
            for (int i = 3; i > filter; --i) {
                QTest::keyClick(types, Qt::Key_Up);
                namesSeen << name->text();
            }
            QCOMPARE(types->currentIndex(), filter - 1);
            name->setFocus();
            QTest::keyClick(name, Qt::Key_Return);
        });
        // Both dialogs start on filter 1; the index returned must be the one chosen in the combo
        // box, not the starting one.
        const Toolkit::FileChoice choice = forSaving ? form.saveFileDialog(QStringLiteral("Сохранить файл"), ParseFilterString(kDocumentFilter), 1)
                                                     : form.openFileDialog(QStringLiteral("Открыть файл"), ParseFilterString(kDocumentFilter), 1);
        for (const QString &seen : namesSeen)
            QCOMPARE(seen, typed);
        QCOMPARE(choice.path, dir.filePath(typed));
        QCOMPARE(choice.filterIndex, filter);
    }

    // Browse in the image and link dialogs opens the file dialog titled
    // "Выбрать файл" with that dialog's own filters, the first selected.
    void browseUsesEachDialogsFilters_data()
    {
        // Both dialogs have their Browse button named "Command1"; `filterString` is the filter
        // text each dialog must show.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("filterString");
        QTest::addColumn<QString>("browseButton");
        QTest::newRow("image") << "mnuInsertImage" << kImageFilter << "Command1";
        QTest::newRow("link") << "mnuInsertLink" << kLinkFilter << "Command1";
    }
    void browseUsesEachDialogsFilters()
    {
        QFETCH(QString, command);
        QFETCH(QString, filterString);
        QFETCH(QString, browseButton);
        // the real main window with its real file dialog
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("prefences.ini")), "20");
        MainForm form(dir.path());
        form.logic().startUp();
        QString title;
        QStringList shown;
        QString selected;
        guard.expect([&](QWidget *insertDialog) {
            // Queued on the insert dialog, so it runs inside the file dialog's modal loop that the
            // click below starts.
            QTimer::singleShot(0, insertDialog, [&] {
                auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (!files)
                    return;
                title = files->windowTitle();
                shown = files->nameFilters();
                selected = files->selectedNameFilter();
                files->reject();
            });
            child<QPushButton>(*insertDialog, browseButton)->click();
            // Rejecting the insert dialog after the file dialog closes inserts nothing and ends
            // its modal loop.
            static_cast<QDialog *>(insertDialog)->reject();
        });
        form.findChild<QAction *>(command)->trigger();
        QStringList expected;
        for (const FileFilter &filter : ParseFilterString(filterString))
            expected << filter.description;
        QCOMPARE(title, QStringLiteral("Выбрать файл"));
        QCOMPARE(shown, expected);
        QCOMPARE(selected, expected.value(0));
    }

    // Files dropped from a file manager open one window each, as the open
    // command opens them; a drag over a document window passes the files on
    // to the main window instead of inserting their names; dropped text that
    // is not a file opens nothing.
    void dropFiles()
    {
        Program p("10");
        writeFile(p.dir.filePath(QStringLiteral("one.txt")), "first");
        writeFile(p.dir.filePath(QStringLiteral("two.html")), "<p>");
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(p.dir.filePath(QStringLiteral("one.txt"))),
                       QUrl::fromLocalFile(p.dir.filePath(QStringLiteral("two.html")))});
        // Text is set beside the URLs, so an editor taking the drop would insert the names as
        // text; the check below proves it does not.
        files.setText(QStringLiteral("file names as text"));
        SciEditor *editor = p.active()->editor();
        const QPoint at(10, 10);
        // the main window is where the drag must arrive
        struct Watch : QObject {
            int enters = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                enters += e->type() == QEvent::DragEnter;
                return false;
            }
        } watch;
        p.form->installEventFilter(&watch);
        // Sent to the editor's viewport: it must accept the drag and hand it to the main window
        // exactly once.
        QDragEnterEvent overEditor(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &overEditor);
        QVERIFY(overEditor.isAccepted());
        QCOMPARE(watch.enters, 1);
        p.form->removeEventFilter(&watch);
        // The drop goes to the main window, which opens each URL as a window of its own, one text
        // and one HTML, behind the first.
        QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(p.form.get(), &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(p.subs().size(), 3);
        // The first window started empty, so empty text after the drop proves no file name was
        // inserted.
        QCOMPARE(editor->text(), QString()); // nothing inserted into the first window
        QCOMPARE(p.subs()[1]->widget()->windowTitle(), p.dir.filePath(QStringLiteral("one.txt")));
        QCOMPARE(p.subs()[2]->widget()->objectName(), QStringLiteral("html_form"));
        QCOMPARE(static_cast<DocumentForm *>(p.subs()[2]->widget())->textBox().text(), QByteArray("<p>\r\n"));

        // Text without URLs: the main window refuses the drag, and the drop opens nothing and
        // reports nothing.
        QMimeData text;
        text.setText(QStringLiteral("just words"));
        QDragEnterEvent textOverWindow(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(p.form.get(), &textOverWindow);
        QVERIFY(!textOverWindow.isAccepted());
        QDropEvent textDrop(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(p.form.get(), &textDrop);
        QCOMPARE(p.subs().size(), 3);
        QVERIFY(p.form->messages.isEmpty());
    }

    // The main window and every document window wear the program's icon, in
    // every size it is drawn at.
    // Undo after Clear, each step written out before the next: the journal
    // ends with the text the window shows again.
    void undoAfterClearReachesTheJournal()
    {
        Program p("40");
        // Undo's key goes to the Edit menu, which hears the keys of the active window.
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        p.action("mnuFileCreateText")->trigger();
        DocumentForm *w = p.active();
        SciEditor *editor = w->editor();
        editor->setFocus();
        typeText(editor, QStringLiteral("stroka odin"));
        RecoveryStore &journals = p.form->logic().recovery();
        // A flush after each step writes that step's entries before the next; this order is what
        // the recovery below must replay.
        journals.flushAll(false);
        p.action("mnuEditClear")->trigger();
        journals.flushAll(false);
        // nothing reads the text before the journal is written
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w->textBox().text(), QByteArray("stroka odin"));
        journals.flushAll(false);
        // read back as the next start reads it, into another window
        auto *other = static_cast<DocumentForm *>(p.form->logic().LoadTxt());
        const RecoveredDocument doc = RecoverJournal(readFile(journals.journalPath(w)), false,
                                                     [other](const JournalStart &) -> TextBox & { return other->textBox(); });
        QVERIFY2(!doc.failed(), qPrintable(doc.failure));
        QCOMPARE(other->textBox().text(), QByteArray("stroka odin"));
        QCOMPARE(w->textBox().text(), QByteArray("stroka odin"));
    }

    // Да, then Отмена in the save dialog: the window stays with its text,
    // and closing the main window stops at it.
    void cancelledSaveKeepsTheWindow()
    {
        Program p("40");
        p.action("mnuFileCreateText")->trigger();
        DocumentForm *w = p.active();
        typeText(w->editor(), QStringLiteral("не терять"));
        // The first Yes answers the close question; the second answers the question raised when
        // the main window is closed below.
        p.form->answers << Toolkit::Answer::Yes << Toolkit::Answer::Yes;
        p.action("mnuFileClose")->trigger();
        QCOMPARE(p.subs().size(), 1);
        QCOMPARE(p.form->logic().openCount(), qint16(1));
        QCOMPARE(w->textBox().text(), QStringLiteral("не терять").toUtf8());
        // Closing the main window must stop at the unsaved window after the cancelled save and
        // stay visible.
        QVERIFY(!p.form->close());
        QVERIFY(p.form->isVisible());
        QCOMPARE(p.subs().size(), 1);
        // One question from the first close and one from the main window's close.
        QCOMPARE(p.form->messages.size(), 2);
    }

    // A journal that cannot be written is told by a warning above the
    // document windows that takes neither the focus nor the keys being
    // typed, and goes once the journal works again; Exit asks first.
    void journalTroubleTakesNoKeys()
    {
        Program p("40");
        const QString folder = p.dir.path() + QStringLiteral("/recovery");
        // A plain file where the journal folder would go makes every journal write fail.
        writeFile(folder, "a file where the folder would be");
        p.action("mnuFileCreateText")->trigger();
        DocumentForm *w = p.active();
        SciEditor *editor = w->editor();
        editor->setFocus();
        typeText(editor, QStringLiteral("a"));
        auto *warning = child<QLabel>(*p.form, QStringLiteral("recoveryWarning"));
        // The warning appears only once a journal write has failed, so up to twenty seconds are
        // allowed.
        QTRY_VERIFY_WITH_TIMEOUT(warning->isVisible(), 20000);
        QVERIFY2(warning->text().startsWith(QStringLiteral("Несохраненный текст документов (1) не защищен от сбоя")),
                 qPrintable(warning->text()));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(warning->focusPolicy(), Qt::NoFocus);
        // Typing goes to whatever has the focus; the text growing to "abc" shows the warning
        // neither took the focus nor ate the keys.
        typeText(QApplication::focusWidget(), QStringLiteral("bc"));
        QCOMPARE(w->textBox().text(), QByteArray("abc"));
        QVERIFY(p.form->messages.isEmpty());

        // Exit asks; "Нет" goes on with the program.
        p.form->answers << Toolkit::Answer::No;
        p.action("mnuFileExit")->trigger();
        QCOMPARE(p.form->messages.size(), 1);
        QVERIFY(p.form->messages[0].contains(QStringLiteral("не удалось записать в файл восстановления")));
        QVERIFY(p.form->isVisible());

        // Removing the file lets the folder be made; the warning goes and the window gets a
        // journal path.
        QVERIFY(QFile::remove(folder));
        QTRY_VERIFY_WITH_TIMEOUT(!warning->isVisible(), 20000);
        QVERIFY(!p.form->logic().recovery().journalPath(w).isEmpty());
    }

    void windowsWearTheProgramIcon()
    {
        Program p("10");
        p.action("mnuFileCreateHTML")->trigger();
        // Through a pixmap, as the icon's picture goes: the round trip through
        // premultiplied alpha rounds differently on different processors.
        const QImage picture(QStringLiteral(":/icons/kestrova-quillora-32.png"));
        QVERIFY(!picture.isNull());
        // The expected image makes the same pixmap round trip as the icon, so rounding by
        // processor does not affect the comparison.
        const QImage expected = QPixmap::fromImage(picture).toImage().convertToFormat(picture.format());
        const QList<QSize> sizes = {QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(64, 64), QSize(128, 128), QSize(256, 256)};
        QList<QWidget *> windows{p.form.get()};
        for (QMdiSubWindow *sub : p.subs())
            windows << sub;
        QCOMPARE(windows.size(), 3);
        for (QWidget *window : windows) {
            // Each window's icon must offer every size in the list, in order, and its 32 × 32
            // picture must be the resource image.
            QCOMPARE(window->windowIcon().availableSizes(), sizes);
            QCOMPARE(window->windowIcon().pixmap(QSize(32, 32)).toImage().convertToFormat(expected.format()), expected);
        }
    }

    // The bookmark prompt hands back a long pasted name whole.
    void inputBoxKeepsALongTextWhole()
    {
        QTemporaryDir dir;
        MainForm form(dir.path());
        // 40000 characters is longer than QLineEdit's default maximum length of 32767, so a box
        // left at that limit would cut the name.
        const QString pasted(40000, QLatin1Char('n'));
        QTimer::singleShot(0, &form, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto *edit = dialog->findChild<QLineEdit *>();
            QVERIFY(edit);
            edit->insert(pasted);
            dialog->accept();
        });
        QCOMPARE(form.inputBox(QStringLiteral("Введите имя закладки"), QStringLiteral("Вставка закладки")), pasted);
    }

    void fileDialogShowsDescriptionsExactly()
    {
        QTemporaryDir dir;
        MainForm form(dir.path());
        QStringList shown;
        QString title;
        QTimer::singleShot(0, &form, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            title = dialog->windowTitle();
            shown = dialog->nameFilters();
            QCOMPARE(dialog->selectedNameFilter(), shown.value(0));
            dialog->reject();
        });
        const Toolkit::FileChoice choice = form.openFileDialog(QStringLiteral("Открыть файл"), ParseFilterString(kDocumentFilter), 1);
        QCOMPARE(choice.path, QString());
        QCOMPARE(title, QStringLiteral("Открыть файл"));
        // The descriptions are shown exactly as given, including the missing space before the
        // parenthesis in the HTML and all-files entries.
        QCOMPARE(shown, (QStringList{QStringLiteral("Текстовые документы (*.txt, *.ini, *.inf, *.log)"),
                                     QStringLiteral("HTML документы(*.html, *.htm, *.hta)"), QStringLiteral("Все файлы(*.*)")}));
    }
};

// QTEST_MAIN makes a QApplication, which the widgets need, and runs every private slot of the
// class in order.
QTEST_MAIN(TestMainForm)
#include "test_main_form.moc"
