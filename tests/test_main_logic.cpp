// The main window's logic against the scripted toolkit: start-up, the count
// and activation rules, the close path, open, save, edit and tag commands.

#include "fake_toolkit.h"

#include "codec.h"
#include "line_length.h"
#include "test_helpers.h"

#include <QFile>
#include <sys/stat.h>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Which menu items the rules have hidden, by objectName.
const QStringList kNothingHidden;
// Expected hidden set while an untitled text window is active: only the two information items. The
// saveUntitled test shows both become visible once the window is saved under a name.
const QStringList kInformationHidden{"mnuFileLine4", "mnuFileInfo"};
// An HTML window also hides mnuEditConvert; openKinds checks that the convert item is visible only
// for text windows.
const QStringList kInformationAndConvertHidden{"mnuFileLine4", "mnuFileInfo", "mnuEditConvert"};
// Hidden once no document window is open. QCOMPARE on a QStringList is order-sensitive, so this
// list must follow the order that tk.hiddenItems() reports.
const QStringList kDocumentMenusHidden{"mnuFileClose", "mnuFileLine2", "mnuFileSave", "mnuFileSaveAs", "mnuFileLine4",
                                       "mnuFileInfo",  "mnuEdit",      "mnuView",     "mnuInsert",
                                       // Printing: after the table's older rows.
                                       "mnuFilePrint", "mnuFilePreview", "mnuFileExportPdf"};

// One program run, with the menu flags readable by name.
struct Run : LogicRun {
    using LogicRun::LogicRun;
    // The hidden items; "<disagree>" when the logic's state and the state
    // it last told the toolkit differ.
    QStringList hidden() const
    {
        // Each menu row is checked in both places first. A test that read only the toolkit could
        // pass even when the logic holds a state it never sent, and the reverse.
        for (const MenuItemRow &row : kMenuItems)
            if (tk.visible(row.item) != logic.menuVisible(row.item))
                return {QStringLiteral("<disagree>")};
        // The two sides agree, so the toolkit's list stands for both of them.
        return tk.hiddenItems();
    }
};

// A window holding a file at path, opened as the user opens one. With
// folderGone the file's folder then vanishes, so that a save there fails.
FakeWindow *openFileThere(Run &run, const QString &path, bool folderGone = false)
{
    // The folder is made first so that nested names such as "no/such/folder/doc.txt" can be
    // written before the open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The "old" content lets callers tell afterwards whether a save reached the file, because
    // every save writes a trailing CR LF.
    writeFile(path, "old");
    // Opening through openFiles gives the window the path as its caption, so later saves need no
    // dialog.
    run.logic.openFiles({path});
    // The folder is removed only after the open has succeeded. The window is titled, but a later
    // write to that path fails.
    if (folderGone)
        QDir(QFileInfo(path).absolutePath()).removeRecursively();
    // The window just opened is the active one.
    return run.tk.activeFake();
}

// The exact refusal shown when a save would land on one of the program's settings files. The tests
// compare it word for word.
const QString kRefusal = QStringLiteral("Не возможно сохранить текстовой документ в этот файл!\rЭтот файл используется этой программой!");

} // namespace

// A QtTest driver: each private slot is one test, and a slot ending in _data supplies that test's
// rows through QTest::addColumn and newRow.
class TestMainLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The first character of the preference bytes picks the start-up action, as the row names
    // show: 1 a text window, 2 an HTML window, 3 the open dialog, 4 nothing.
    void startUp_data()
    {
        QTest::addColumn<QByteArray>("preferences");
        QTest::addColumn<QString>("openedFile"); // for "3": a file name chosen, with filter index
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<int>("windows");
        QTest::addColumn<QStringList>("messages");
        const QStringList &none = kNothingHidden;
        // A first character outside the known actions and an empty preferences file both give the
        // same settings error, SettingsErrorText(1).
        const QString bad = SettingsErrorText(1);
        QTest::newRow("4 nothing") << QByteArray("40") << QString() << 1 << none << 0 << QStringList();
        QTest::newRow("bad character 1") << QByteArray("90") << QString() << 1 << none << 0 << QStringList{bad};
        QTest::newRow("empty file") << QByteArray("") << QString() << 1 << none << 0 << QStringList{bad};
        // With '3' and no queued file choice, the open dialog returns nothing, so no window opens
        // and no message is shown.
        QTest::newRow("3 cancelled") << QByteArray("30") << QString() << 1 << none << 0 << QStringList();
        QTest::newRow("1 text: information hidden") << QByteArray("10") << QString() << 1 << kInformationHidden << 1
                                                    << QStringList();
        QTest::newRow("2 html: information and convert hidden")
            << QByteArray("20") << QString() << 1 << kInformationAndConvertHidden << 1 << QStringList();
        QTest::newRow("3 text file: information hidden")
            << QByteArray("30") << QStringLiteral("a.txt") << 1 << kInformationHidden << 1 << QStringList();
        // The name ends in .txt but filter index 2 was chosen, and the window is HTML. The kind
        // follows the chosen filter, not the suffix.
        QTest::newRow("3 html file: information and convert hidden")
            << QByteArray("31") << QStringLiteral("a.txt") << 2 << kInformationAndConvertHidden << 1 << QStringList();
        // Choosing the font settings file in the start-up dialog shows the options instead of a
        // window; the final check expects optionsShown to hold one entry.
        QTest::newRow("3 settings file") << QByteArray("30") << kFontFile << 1 << none << 0 << QStringList();
    }
    void startUp()
    {
        QFETCH(QByteArray, preferences);
        QFETCH(QString, openedFile);
        QFETCH(int, filterIndex);
        QFETCH(QStringList, hidden);
        QFETCH(int, windows);
        QFETCH(QStringList, messages);
        // Run is built from the preference bytes. The settingsFilesAreRefused test later reads
        // those same bytes back from kPreferencesFile.
        Run run(preferences);
        if (!openedFile.isEmpty()) {
            // a.txt is written for every row that names a file, including the font-file row, where
            // it is simply left unused.
            writeFile(run.path(QStringLiteral("a.txt")), "x");
            // The queued choice is what the next open dialog returns, with the filter index the
            // user picked.
            run.tk.fileChoices << Toolkit::FileChoice{run.path(openedFile), filterIndex};
        }
        run.logic.startUp();
        QCOMPARE(run.hidden(), hidden);
        QCOMPARE(run.tk.openWindows(), windows);
        QStringList shown;
        // Every message shown at start-up must be an error with the error title and icon. Only the
        // texts are then compared, in order.
        for (const auto &m : run.tk.messages) {
            shown << m.text;
            QCOMPARE(m.title, QStringLiteral("Ошибка"));
            QCOMPARE(m.icon, Toolkit::Icon::Error);
        }
        QCOMPARE(shown, messages);
        // Every row starting with '3' shows exactly one open dialog, and it starts on filter 1
        // whatever filter the user ends up choosing.
        if (preferences.startsWith('3')) {
            QCOMPARE(run.tk.openDialogs.size(), 1);
            QCOMPARE(run.tk.openDialogs[0].title, QStringLiteral("Открыть файл"));
            QCOMPARE(run.tk.openDialogs[0].filterIndex, 1);
        }
        QCOMPARE(run.tk.optionsShown.size(), openedFile == kFontFile ? 1 : 0);
    }

    // The open count drives one set of menu items and the active window's kind drives the rest.
    // This test walks the count from 0 to 3 and back to 1.
    void countRule()
    {
        // "40" makes start-up open nothing, so the count starts at zero.
        Run run("40");
        run.logic.startUp();
        run.logic.LoadTxt();
        QCOMPARE(run.logic.openCount(), qint16(1));
        QCOMPARE(run.hidden(), kInformationHidden);
        run.logic.closeActive();
        QCOMPARE(run.logic.openCount(), qint16(0));
        // Closing the last window takes the count to zero and hides every document menu, the
        // printing items included.
        QCOMPARE(run.hidden(), kDocumentMenusHidden);

        // Two open, one closed: the count rule shows the nine items, then the
        // remaining window's activation sets the other three.
        run.logic.LoadHtm();
        // The HTML window is kept aside: after the two text windows over it close, it must be the
        // active one again.
        FakeWindow *html = run.tk.activeFake();
        // The HTML window is given a path caption before the others open. The final check then
        // expects only mnuEditConvert hidden once that window is reactivated.
        html->setCaption(QStringLiteral("/x/page.html"));
        run.logic.LoadTxt();
        run.logic.LoadTxt();
        // LoadHtm and two LoadTxt calls raise the count by one each, to 3.
        QCOMPARE(run.logic.openCount(), qint16(3));
        run.logic.closeActive();
        run.logic.closeActive();
        QCOMPARE(run.logic.openCount(), qint16(1));
        // After the top two windows close, activation falls back to the HTML window opened first.
        QCOMPARE(run.tk.active, static_cast<DocumentWindow *>(html));
        QCOMPARE(run.hidden(), QStringList{"mnuEditConvert"});
    }

    // The part of the menu state read from the active window as it is now:
    // its kind, and whether it has an edit to undo or to redo.
    void menuStateFollowsTheActiveWindow_data()
    {
        QTest::addColumn<QString>("steps"); // "text", "html", "type", "undo", "close", in order
        QTest::addColumn<int>("active");    // -1: none; otherwise a DocumentKind
        QTest::addColumn<bool>("canUndo");
        QTest::addColumn<bool>("canRedo");
        // With no window, active is empty and both undo flags are false.
        QTest::newRow("no window") << "" << -1 << false << false;
        QTest::newRow("a new text window") << "text" << int(DocumentKind::Text) << false << false;
        QTest::newRow("a new HTML window") << "html" << int(DocumentKind::Html) << false << false;
        // replaceRange is a real edit, so it leaves something to undo; a new window starts with
        // nothing to undo or redo.
        QTest::newRow("typed into") << "html type" << int(DocumentKind::Html) << true << false;
        QTest::newRow("typed, then undone") << "text type undo" << int(DocumentKind::Text) << false << true;
        // The flags come from the active window only. The HTML window has an edit to undo, but the
        // fresh text window over it has none.
        QTest::newRow("HTML typed into, a text window over it") << "html type text" << int(DocumentKind::Text) << false << false;
        // Closing the top window hands activation back to the HTML window, and its undoable edit
        // shows again.
        QTest::newRow("that text window closed") << "html type text close" << int(DocumentKind::Html) << true << false;
        // The flags are cleared with the last window rather than left from the closed one.
        QTest::newRow("the last window closed") << "text type close" << -1 << false << false;
    }
    void menuStateFollowsTheActiveWindow()
    {
        QFETCH(QString, steps);
        QFETCH(int, active);
        QFETCH(bool, canUndo);
        QFETCH(bool, canRedo);
        Run run("40");
        run.logic.startUp();
        // SkipEmptyParts makes the empty "no window" row run no steps at all.
        for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("text"))
                run.logic.LoadTxt();
            else if (step == QLatin1String("html"))
                run.logic.LoadHtm();
            else if (step == QLatin1String("type"))
                run.tk.activeFake()->box.replaceRange(0, 0, "x");
            else if (step == QLatin1String("undo"))
                run.logic.undo();
            else if (step == QLatin1String("close"))
                run.logic.closeActive();
        }
        // menuState is read after all steps, so it reflects whichever window is active at the end.
        const MenuState state = run.logic.menuState();
        // A missing active window is mapped to -1 so that a plain int can be compared with the
        // row.
        QCOMPARE(state.active.has_value() ? int(*state.active) : -1, active);
        QCOMPARE(state.canUndo, canUndo);
        QCOMPARE(state.canRedo, canRedo);
    }

    // Untitled captions number each kind separately. An opened file still uses up a text number:
    // the window after it is "Текстовой документ 3", not 2.
    void captionsAndCounters()
    {
        Run run("40");
        writeFile(run.path(QStringLiteral("f.txt")), "abc");
        run.logic.LoadTxt();
        // Filter index 3 is the all-files filter, and it gives a text window, so the open takes
        // the next text number.
        run.tk.fileChoices << Toolkit::FileChoice{run.path(QStringLiteral("f.txt")), 3};
        run.logic.openCommand();
        run.logic.LoadTxt();
        run.logic.LoadHtm();
        run.logic.LoadHtm();
        run.logic.LoadHtm();
        QStringList captions;
        for (const auto &w : run.tk.windows)
            captions << w->caption();
        QCOMPARE(captions, (QStringList{QStringLiteral("Текстовой документ 1"), run.path(QStringLiteral("f.txt")),
                                        QStringLiteral("Текстовой документ 3"), QStringLiteral("HTML документ 1"),
                                        QStringLiteral("HTML документ 2"), QStringLiteral("HTML документ 3")}));
        // A new text window starts empty.
        QCOMPARE(run.tk.window(0)->box.text(), QByteArray());
        // A new HTML window starts with the template: 145 UTF-16 characters once the UTF-8 bytes
        // are decoded.
        QCOMPARE(QString::fromUtf8(run.tk.window(3)->box.text()).size(), 145);
        // The template uses CR LF line ends, including a line holding only a space.
        QVERIFY(run.tk.window(3)->box.text().startsWith("<html>\r\n \r\n<head>\r\n<title>Заголовок документа</title>"));
        // A file whose last line has no line end is shown with CR LF added: "abc" reads as
        // "abc\r\n".
        QCOMPARE(run.tk.window(1)->box.text(), QByteArray("abc\r\n"));
        // Loading a file does not count as a modification.
        QVERIFY(!run.tk.window(1)->modified());
    }

    // The font file is written before any window opens, and each new window takes its fields from
    // it.
    void newWindowsTakeTheStoredFont()
    {
        Run run("40");
        // The stored format is a quoted family name, a size and three #TRUE#/#FALSE# flags, then a
        // second line with two numbers. The expected EditorFont holds all seven in that order.
        writeFile(SettingsFilePath(run.dir.path(), kFontFile), "\"Courier New CYR\",12,#TRUE#,#FALSE#,#TRUE#\r\n9,7\r\n");
        run.logic.LoadTxt();
        QCOMPARE(run.tk.window(0)->font, (EditorFont{QStringLiteral("Courier New CYR"), 12, true, false, true, 9, 7}));
    }

    // What closing a modified window does, by the autosave character. When
    // the save it asked for does not happen, the window stays with its text.
    void closePath_data()
    {
        QTest::addColumn<QByteArray>("preferences");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("titled");
        // The queued answers to the Yes/No prompt; an empty list means no prompt is expected.
        QTest::addColumn<QList<Toolkit::Answer>>("answers");
        // Whether a file name is queued for the save dialog; without one the dialog returns
        // nothing and counts as cancelled.
        QTest::addColumn<bool>("chooseFile"); // in the save dialog
        QTest::addColumn<int>("prompts");
        QTest::addColumn<int>("saveDialogs");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<bool>("stays");
        using A = Toolkit::Answer;
        // Without the modified flag, closing neither prompts nor saves, and the file keeps its
        // "old" bytes.
        QTest::newRow("not modified: no prompt") << QByteArray("40") << false << true << QList<A>{} << false << 0 << 0 << QByteArray("old") << false;
        QTest::newRow("ask, No") << QByteArray("40") << true << true << QList<A>{A::No} << false << 1 << 0 << QByteArray("old") << false;
        // Yes on a titled window writes straight to its file, with CR LF added to "text".
        QTest::newRow("ask, Yes, titled") << QByteArray("40") << true << true << QList<A>{A::Yes} << false << 1 << 0 << QByteArray("text\r\n") << false;
        QTest::newRow("ask, Yes, untitled, file chosen") << QByteArray("40") << true << false << QList<A>{A::Yes} << true << 1 << 1 << QByteArray("text\r\n") << false;
        // Yes on an untitled window opens the save dialog. Cancelling it aborts the close, and the
        // window stays open with its text.
        QTest::newRow("ask, Yes, untitled, dialog cancelled: stays") << QByteArray("40") << true << false << QList<A>{A::Yes} << false << 1 << 1 << QByteArray("old") << true;
        // A second preference character of '1' saves without asking.
        QTest::newRow("autosave titled") << QByteArray("41") << true << true << QList<A>{} << false << 0 << 0 << QByteArray("text\r\n") << false;
        // Autosave on an untitled window still needs a name. The cancelled dialog keeps the window
        // open, as in the asking case.
        QTest::newRow("autosave untitled, dialog cancelled: stays") << QByteArray("41") << true << false << QList<A>{} << false << 0 << 1 << QByteArray("old") << true;
        // With the second character missing or unknown, closing neither prompts nor saves: the
        // window closes and the file stays "old".
        QTest::newRow("autosave character missing: neither") << QByteArray("4") << true << true << QList<A>{} << false << 0 << 0 << QByteArray("old") << false;
        QTest::newRow("autosave character bad: neither") << QByteArray("47") << true << true << QList<A>{} << false << 0 << 0 << QByteArray("old") << false;
    }
    void closePath()
    {
        QFETCH(QByteArray, preferences);
        QFETCH(bool, modified);
        QFETCH(bool, titled);
        QFETCH(QList<Toolkit::Answer>, answers);
        QFETCH(bool, chooseFile);
        QFETCH(int, prompts);
        QFETCH(int, saveDialogs);
        QFETCH(QByteArray, written);
        QFETCH(bool, stays);
        Run run(preferences);
        run.logic.startUp();
        const QString file = run.path(QStringLiteral("doc.txt"));
        // The file exists with "old" in both cases, so that an unwanted write would show up in the
        // final comparison.
        writeFile(file, "old");
        // A titled window comes from opening the file; an untitled one from LoadTxt, which leaves
        // the file unused.
        if (titled)
            run.logic.openFiles({file});
        else
            run.logic.LoadTxt();
        FakeWindow *w = run.tk.activeFake();
        // setText does not set the modified flag (see commandsSetModifiedWhenTheyChangeTheText),
        // so the flag is set directly from the row.
        w->box.setText("text");
        w->isModified = modified;
        if (chooseFile)
            run.tk.fileChoices << Toolkit::FileChoice{file, 1};
        run.tk.answers = answers;
        // The caption is read before closing because a save under a chosen name would change it,
        // and the prompt names the window as it was.
        const QString caption = w->caption();
        run.logic.closeActive();
        // The fake's open flag shows whether the close went through; the open count must agree
        // with it.
        QCOMPARE(w->open, stays);
        QCOMPARE(run.logic.openCount(), qint16(stays ? 1 : 0));
        QCOMPARE(run.tk.messages.size(), prompts);
        if (prompts) {
            // The prompt text is the fixed prefix, the caption and a question mark, shown with Yes
            // and No buttons and no icon.
            QCOMPARE(run.tk.messages[0].text, QStringLiteral("Сохранить изменения в ") + caption + QLatin1Char('?'));
            QCOMPARE(run.tk.messages[0].title, QStringLiteral("Kestrova Quillora"));
            QCOMPARE(run.tk.messages[0].icon, Toolkit::Icon::None);
            QCOMPARE(run.tk.messages[0].buttons, Toolkit::Buttons::YesNo);
        }
        QCOMPARE(run.tk.saveDialogs.size(), saveDialogs);
        QCOMPARE(readFile(file), written);
        // The window text stays "text" in every row: a save-on-close writes CR LF to the file but
        // not back into the window.
        QCOMPARE(w->box.text(), QByteArray("text"));
    }

    // The prompt names and saves the closing window even when another one was active.
    void closingAnInactiveWindowSavesThatWindow()
    {
        // "41" makes closing save without a prompt, so the test sees only which file the save went
        // to.
        Run run("41");
        run.logic.startUp();
        const QString a = run.path(QStringLiteral("a.txt")), b = run.path(QStringLiteral("b.txt"));
        FakeWindow *first = openFileThere(run, a);
        first->box.setText("first");
        first->isModified = true;
        FakeWindow *second = openFileThere(run, b);
        second->box.setText("second");
        second->isModified = true;
        // closeDocumentWindow closes the first window while the second one is active. The save
        // must use the closing window's text and path, not those of the active window.
        run.tk.closeDocumentWindow(first);
        QCOMPARE(readFile(a), QByteArray("first\r\n"));
        // The active window's file is left untouched.
        QCOMPARE(readFile(b), QByteArray("old"));
    }

    void failedSaveKeepsClosingWindowOpen()
    {
        // Autosave with the file's folder removed after the open makes the save on close fail.
        Run run("41");
        run.logic.startUp();
        FakeWindow *w = openFileThere(run, run.path(QStringLiteral("no/such/folder/doc.txt")), true);
        w->box.setText("precious");
        w->isModified = true;
        run.logic.closeActive();
        // A failed save keeps the window open with its text, so the edit is not lost.
        QVERIFY(w->open);
        QCOMPARE(run.logic.openCount(), qint16(1));
        QCOMPARE(w->box.text(), QByteArray("precious"));
        // The one message is the failed-save report, and it names the window by its caption.
        QCOMPARE(run.tk.messages.size(), 1);
        QVERIFY(run.tk.messages[0].text.contains(w->caption()));
    }

    // Saving an untitled HTML window opens the save dialog once and writes the file; after that,
    // Save writes straight to the file.
    void saveUntitled()
    {
        Run run("40");
        run.logic.startUp();
        run.logic.LoadHtm();
        FakeWindow *w = run.tk.activeFake();
        // A folder with a Cyrillic name and a file name with a space check that paths pass through
        // unchanged.
        const QString file = run.path(QStringLiteral("Мои документы/new file.txt"));
        QVERIFY(QDir(run.dir.path()).mkdir(QStringLiteral("Мои документы")));
        // The user picks filter index 2, while the dialog itself is expected to open on filter 1.
        run.tk.fileChoices << Toolkit::FileChoice{file, 2};
        QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Saved);
        QCOMPARE(run.tk.saveDialogs.size(), 1);
        QCOMPARE(run.tk.saveDialogs[0].title, QStringLiteral("Сохранить файл"));
        QCOMPARE(run.tk.saveDialogs[0].filters, ParseFilterString(kDocumentFilter));
        // The dialog starts on filter 1 even for an HTML window.
        QCOMPARE(run.tk.saveDialogs[0].filterIndex, 1);
        QByteArray expected;
        // The file holds the template plus CR LF, converted from UTF-8 to code page 1251 by the
        // codec.
        cp1251::fromUtf8(HtmlTemplate() + "\r\n", expected);
        QCOMPARE(readFile(file), expected);
        QCOMPARE(w->caption(), file);
        // Saving under a name keeps the window's kind; the chosen filter does not change it.
        QCOMPARE(w->kind(), DocumentKind::Html);
        // The information items become visible once the window has been saved under a name.
        QVERIFY(run.logic.menuVisible(MenuItem::FileInfo));
        QVERIFY(run.logic.menuVisible(MenuItem::FileLine4));
        QCOMPARE(w->box.text(), HtmlTemplate()); // Save keeps the window's text
        QCOMPARE(run.logic.openCount(), qint16(1));

        // titled now: no dialog, the file replaced
        w->box.setText("changed");
        // The window is titled now, so the second Save shows no dialog; the dialog count stays at
        // one.
        QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Saved);
        QCOMPARE(run.tk.saveDialogs.size(), 1);
        QCOMPARE(readFile(file), QByteArray("changed\r\n"));
    }

    // Save As appends CR LF to the file and also to the window's text, so each call adds one more:
    // "abc" becomes "abc\r\n", then "abc\r\n\r\n".
    void saveAsTwiceAddsALineEndEachTime()
    {
        Run run("40");
        run.logic.startUp();
        run.logic.LoadTxt();
        FakeWindow *w = run.tk.activeFake();
        w->box.setText("abc");
        const QString file = run.path(QStringLiteral("abc.txt"));
        run.tk.fileChoices << Toolkit::FileChoice{file, 1} << Toolkit::FileChoice{file, 1};
        run.logic.saveAs();
        run.logic.saveAs();
        QCOMPARE(readFile(file), QByteArray("abc\r\n\r\n"));
        // Unlike Save (see saveUntitled), Save As leaves the line end in the window as well.
        QCOMPARE(w->box.text(), QByteArray("abc\r\n\r\n"));
        QCOMPARE(run.tk.saveDialogs[0].title, QStringLiteral("Сохранить файл как..."));
        QCOMPARE(w->caption(), file);
    }

    void settingsFilesAreRefused_data()
    {
        // An empty entry queues an empty path, which the save dialog treats as cancel.
        QTest::addColumn<QStringList>("choices"); // relative to the program folder; "" = cancel
        QTest::addColumn<int>("refusals");
        QTest::addColumn<QString>("savedTo");
        QTest::newRow("font.ini, then cancel") << QStringList{kFontFile, QString()} << 1 << QString();
        QTest::newRow("prefences.ini, then a document") << QStringList{kPreferencesFile, QStringLiteral("doc.txt")} << 1 << QStringLiteral("doc.txt");
        // A refused name reopens the dialog each time, so two refusals in a row give two messages
        // before the document name is accepted.
        QTest::newRow("twice in a row") << QStringList{kFontFile, kFontFile, QStringLiteral("doc.txt")} << 2 << QStringLiteral("doc.txt");
        // A path written another way that resolves to the font file is refused the same way.
        QTest::newRow("other written form") << QStringList{QStringLiteral("sub/../font.ini"), QString()} << 1 << QString();
        // A symbolic link to the font file is refused as well.
        QTest::newRow("symbolic link") << QStringList{QStringLiteral("link.ini"), QString()} << 1 << QString();
    }
    void settingsFilesAreRefused()
    {
        QFETCH(QStringList, choices);
        QFETCH(int, refusals);
        QFETCH(QString, savedTo);
        Run run("40");
        // The font file holds "font" so the test can show at the end that it was not written over.
        writeFile(SettingsFilePath(run.dir.path(), kFontFile), "font");
        QDir(run.dir.path()).mkdir(QStringLiteral("sub"));
        // The link points at the font file; the "symbolic link" row chooses it.
        QFile::link(SettingsFilePath(run.dir.path(), kFontFile), run.path(QStringLiteral("link.ini")));
        run.logic.startUp();
        run.logic.LoadTxt();
        run.tk.activeFake()->box.setText("doc");
        for (const QString &c : choices)
            run.tk.fileChoices << Toolkit::FileChoice{c.isEmpty() ? QString() : run.path(c), 1};
        // Save on the untitled window opens the dialog and keeps going through the queued choices
        // until one is accepted or cancelled.
        run.logic.save();
        QCOMPARE(run.tk.messages.size(), refusals);
        for (const auto &m : run.tk.messages) {
            QCOMPARE(m.text, kRefusal);
            QCOMPARE(m.title, QStringLiteral("Ошибка!"));
            QCOMPARE(m.icon, Toolkit::Icon::Error);
        }
        QCOMPARE(readFile(SettingsFilePath(run.dir.path(), kFontFile)), QByteArray("font"));
        // The preferences file still holds the bytes the run started with.
        QCOMPARE(readFile(SettingsFilePath(run.dir.path(), kPreferencesFile)), QByteArray("40"));
        // After a cancel the window is still untitled; otherwise the document holds the text plus
        // CR LF.
        if (savedTo.isEmpty())
            QVERIFY(IsUntitledCaption(run.tk.activeFake()->caption()));
        else
            QCOMPARE(readFile(run.path(savedTo)), QByteArray("doc\r\n"));
    }

    // A titled window is written to its file, except over a settings file
    // reached another way or over a file that could not be read whole: then
    // Save asks for a name instead.
    void titledSaveThatMustNotOverwrite_data()
    {
        // The name opened is relative to the program folder and may reach a settings file
        // indirectly.
        QTest::addColumn<QString>("opened");  // relative to the program folder
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("openMessage"); // what the open said, for a file not read
        // Opening through the link succeeds, but a later Save must not write through it.
        QTest::newRow("settings file through a symbolic link") << "link.ini" << false << kRefusal << QString();
        QTest::newRow("settings file through ./") << "./font.ini" << false << kRefusal << QString();
        // A file too large to open gets a window with no text; saving it in place would replace
        // the file, so Save asks for a name instead.
        QTest::newRow("file too large to open") << "huge.txt" << true << "не был прочитан полностью"
                                                << QStringLiteral("слишком большой");
        QTest::newRow("file with a line too long to show") << "long.txt" << true << "не был прочитан полностью"
                                                           << QStringLiteral("не открыт:\rв нем есть строка длиннее 4 МБ");
    }
    void titledSaveThatMustNotOverwrite()
    {
        QFETCH(QString, opened);
        QFETCH(bool, unreadable);
        QFETCH(QString, message);
        QFETCH(QString, openMessage);
        Run run("40");
        writeFile(SettingsFilePath(run.dir.path(), kFontFile), "font");
        QFile::link(SettingsFilePath(run.dir.path(), kFontFile), run.path(QStringLiteral("link.ini")));
        // sparse: takes no room on the disk
        writeFile(run.path(QStringLiteral("huge.txt")), "x");
        // QFile::resize makes a sparse file of 3 GiB (3 << 30 = 3,221,225,472 bytes), above the 2
        // GB limit named in the open message.
        QVERIFY(QFile::resize(run.path(QStringLiteral("huge.txt")), qint64(3) << 30));
        // one line, a byte longer than the editor shows
        writeFile(run.path(QStringLiteral("long.txt")), QByteArray(kMaxLineBytes + 1, 'x'));
        // The long file's bytes are kept so the test can show afterwards that the file is
        // unchanged.
        const QByteArray longBytes = readFile(run.path(QStringLiteral("long.txt")));
        run.tk.fileChoices << Toolkit::FileChoice{run.path(opened), 1};
        run.logic.openCommand();
        FakeWindow *w = run.tk.activeFake();
        // Even a file that could not be read gets a window captioned with its path.
        QCOMPARE(w->caption(), run.path(opened));
        if (unreadable) {
            QCOMPARE(run.tk.messages.size(), 1);
            QVERIFY2(run.tk.messages[0].text.contains(openMessage), qPrintable(run.tk.messages[0].text));
            // An unreadable file leaves the window empty, and the open has already said why.
            QCOMPARE(w->box.text(), QByteArray());
        }
        // The open's message is dropped so that only the save's message is counted.
        run.tk.messages.clear();
        w->box.setText("typed");
        // A default FileChoice has no path, so the dialog counts as cancelled.
        run.tk.fileChoices << Toolkit::FileChoice{}; // the save dialog cancelled
        // Save on this titled window goes to the dialog instead of the file. With the dialog
        // cancelled the outcome is Cancelled, not Failed.
        QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Cancelled);
        QCOMPARE(run.tk.saveDialogs.size(), 1);
        QCOMPARE(run.tk.saveDialogs[0].title, QStringLiteral("Сохранить файл"));
        QCOMPARE(run.tk.messages.size(), 1);
        QVERIFY2(run.tk.messages[0].text.contains(message), qPrintable(run.tk.messages[0].text));
        QCOMPARE(readFile(SettingsFilePath(run.dir.path(), kFontFile)), QByteArray("font"));
        // The huge file keeps its 3 GiB size, so nothing truncated it.
        QCOMPARE(QFileInfo(run.path(QStringLiteral("huge.txt"))).size(), qint64(3) << 30);
        QCOMPARE(readFile(run.path(QStringLiteral("long.txt"))), longBytes);
        // a name chosen now is where it goes
        const QString other = run.path(QStringLiteral("other.txt"));
        run.tk.fileChoices << Toolkit::FileChoice{other, 1};
        // A name chosen in the dialog is accepted, and the window is titled with it from then on.
        QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Saved);
        QCOMPARE(readFile(other), QByteArray("typed\r\n"));
        QCOMPARE(w->caption(), other);
    }

    // What an open that could not read the file says, word for word: the
    // read reports what happened, the logic words it.
    void openThatCannotReadSays_data()
    {
        QTest::addColumn<QString>("name");
        // Where a message ends in "\r", the system's reason follows it; only the prefix is fixed.
        QTest::addColumn<QString>("said"); // %1: the path; an open end after the last "\r" is the system's reason
        QTest::newRow("missing") << "missing.txt" << QStringLiteral("Не удалось открыть файл %1:\r");
        // A folder named like a text file cannot be opened, and gets the same message as a missing
        // file.
        QTest::newRow("a folder") << "folder.txt" << QStringLiteral("Не удалось открыть файл %1:\r");
        QTest::newRow("too large") << "huge.txt"
                                   << QStringLiteral("Файл %1 слишком большой:\rредактор открывает только файлы меньше 2 ГБ.");
        QTest::newRow("a line too long")
            << "long.txt"
            << QStringLiteral("Файл %1 не открыт:\rв нем есть строка длиннее 4 МБ, а редактор показывает строки не длиннее 4 МБ.");
    }
    void openThatCannotReadSays()
    {
        QFETCH(QString, name);
        QFETCH(QString, said);
        Run run("40");
        // The folder is named folder.txt so that only its being a folder can explain the refusal.
        QVERIFY(QDir(run.dir.path()).mkdir(QStringLiteral("folder.txt")));
        writeFile(run.path(QStringLiteral("huge.txt")), "x");
        QVERIFY(QFile::resize(run.path(QStringLiteral("huge.txt")), qint64(3) << 30));
        writeFile(run.path(QStringLiteral("long.txt")), QByteArray(kMaxLineBytes + 1, 'x'));
        run.tk.fileChoices << Toolkit::FileChoice{run.path(name), 1};
        run.logic.openCommand();
        QCOMPARE(run.tk.messages.size(), 1);
        const QString text = run.tk.messages[0].text;
        const QString expected = said.arg(run.path(name));
        // With a system reason after the "\r", the message must start with the expected text and
        // carry some reason after it.
        if (expected.endsWith(QLatin1Char('\r'))) {
            QVERIFY2(text.startsWith(expected), qPrintable(text));
            QVERIFY2(text.size() > expected.size(), qPrintable(text));
        } else {
            QCOMPARE(text, expected);
        }
        // Every open failure is shown with the error icon.
        QCOMPARE(run.tk.messages[0].icon, Toolkit::Icon::Error);
    }

    // Reading stopped with the progress's Отмена keeps what was read, and
    // the file, not read whole, is not written over by Save.
    void cancelledReadKeepsWhatWasRead()
    {
        Run run("40");
        // Each line is 80 bytes plus CR LF: 82 bytes, times 40000 lines = 3,280,000 bytes.
        QByteArray line(80, 'a');
        line += "\r\n";
        const QByteArray bytes = line.repeated(40000); // 3.2 MB: four pieces
        writeFile(run.path(QStringLiteral("big.txt")), bytes);
        // The first half of the progress is the pass that measures the file;
        // Отмена comes after the first piece of the second.
        run.tk.cancelProgressAt = bytes.size() / 2 + 1;
        run.tk.fileChoices << Toolkit::FileChoice{run.path(QStringLiteral("big.txt")), 1};
        run.logic.openCommand();
        FakeWindow *w = run.tk.activeFake();
        // One progress covers both passes, and its total is the file's size.
        QCOMPARE(run.tk.progresses.size(), 1);
        QCOMPARE(run.tk.progresses[0].text, QStringLiteral("Чтение файла big.txt…"));
        QCOMPARE(run.tk.progresses[0].total, bytes.size());
        // A cancelled read shows no message.
        QCOMPARE(run.tk.messages.size(), 0);
        const QByteArray read = w->box.text();
        // At least one piece, 1 << 20 = 1,048,576 bytes, was read, but not the whole file.
        QVERIFY2(read.size() >= 1 << 20 && read.size() < bytes.size(), qPrintable(QString::number(read.size())));
        // The text up to its last CR LF must be the start of the file; the last line may stop in
        // the middle.
        QVERIFY(bytes.startsWith(read.left(read.lastIndexOf("\r\n"))));
        // The furthest progress is 1,640,000 + 524,288 = 2,164,288. Reading reports half a unit
        // per byte, so one full piece moves the bar 524,288 past the halfway mark.
        QCOMPARE(run.tk.progresses[0].furthest, bytes.size() / 2 + (1 << 20) / 2);
        run.tk.fileChoices << Toolkit::FileChoice{}; // the save dialog cancelled
        // A file that was read only in part is not written over: Save asks for a name, and with
        // the dialog cancelled the outcome is Cancelled.
        QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Cancelled);
        QCOMPARE(run.tk.messages.size(), 1);
        QVERIFY2(run.tk.messages[0].text.contains(QStringLiteral("не был прочитан полностью")), qPrintable(run.tk.messages[0].text));
        // The file on disk still holds all of its bytes.
        QCOMPARE(readFile(run.path(QStringLiteral("big.txt"))), bytes);
    }

    // Saving stopped with Отмена leaves the old file as it was, and says nothing.
    void cancelledSaveLeavesTheFile()
    {
        Run run("40");
        writeFile(run.path(QStringLiteral("doc.txt")), "old\r\n");
        run.tk.fileChoices << Toolkit::FileChoice{run.path(QStringLiteral("doc.txt")), 1};
        run.logic.openCommand();
        FakeWindow *w = run.tk.activeFake();
        // 3 << 20 = 3,145,728 bytes, large enough that the save reports progress.
        w->box.setText(QByteArray(3 << 20, 'b'));
        // Cancel at the first progress report.
        run.tk.cancelProgressAt = 1;
        QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Cancelled);
        // The progress text names the file by name only, without its folder.
        QCOMPARE(run.tk.progresses.last().text, QStringLiteral("Сохранение файла doc.txt…"));
        QCOMPARE(run.tk.messages.size(), 0);
        // The cancelled save leaves the old bytes in place and shows no message.
        QCOMPARE(readFile(run.path(QStringLiteral("doc.txt"))), QByteArray("old\r\n"));
        // With -1 the fake never cancels, so the next save runs to the end.
        run.tk.cancelProgressAt = -1;
        QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Saved);
        // The saved size is 3,145,728 + 2 for the added CR LF.
        QCOMPARE(QFileInfo(run.path(QStringLiteral("doc.txt"))).size(), (3 << 20) + 2);
    }

    void failedWritesChangeNothing_data()
    {
        QTest::addColumn<bool>("saveAs");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("messagePart");
        // A save into a missing folder fails, and the message names the path that could not be
        // written.
        QTest::newRow("save into a missing folder") << false << "missing/doc.txt" << u8("abc") << "missing/doc.txt";
        QTest::newRow("save as onto a folder") << true << "folder" << u8("abc") << "это папка";
        QTest::newRow("save a character outside the code page") << false << "doc.txt" << u8("ab\r\nc中") << "строке 2, столбце 2";
        // A character outside the code page is reported by its code point, here U+1F600.
        QTest::newRow("save as a character outside the code page") << true << "doc.txt" << u8("😀") << "U+1F600";
    }
    void failedWritesChangeNothing()
    {
        QFETCH(bool, saveAs);
        QFETCH(QString, target);
        QFETCH(QByteArray, text);
        QFETCH(QString, messagePart);
        Run run("40");
        // The folder that the "save as onto a folder" row targets.
        QDir(run.dir.path()).mkdir(QStringLiteral("folder"));
        writeFile(run.path(QStringLiteral("doc.txt")), "old");
        run.logic.startUp();
        run.logic.LoadTxt();
        FakeWindow *w = run.tk.activeFake();
        w->box.setText(text);
        run.tk.fileChoices << Toolkit::FileChoice{run.path(target), 1};
        // Each row queues one name and calls Save or Save As; every one must fail.
        const auto outcome = saveAs ? run.logic.saveAs() : run.logic.save();
        QCOMPARE(outcome, MainLogic::SaveOutcome::Failed);
        // A failed save leaves the caption untitled, the text unchanged, the information items
        // hidden and doc.txt holding "old".
        QCOMPARE(w->caption(), QStringLiteral("Текстовой документ 1"));
        QCOMPARE(w->box.text(), text);
        QVERIFY(!run.logic.menuVisible(MenuItem::FileInfo));
        QCOMPARE(readFile(run.path(QStringLiteral("doc.txt"))), QByteArray("old"));
        QCOMPARE(run.tk.messages.size(), 1);
        QVERIFY2(run.tk.messages[0].text.contains(messagePart), qPrintable(run.tk.messages[0].text));
    }

    // Open in Browser hands the browser the file, so the file must hold the
    // window's text: saved first when the window has no file or has edits.
    void openInBrowser_data()
    {
        // "untitled" is a new HTML window, "opened" an opened HTML file; any other value gives a
        // text window.
        QTest::addColumn<QString>("start");   // "untitled", "opened" or "opened html" first
        QTest::addColumn<QByteArray>("typed"); // typed into the window before the command
        QTest::addColumn<QString>("saveAs");  // the save dialog's answer: a name, or empty to cancel
        QTest::addColumn<bool>("browserFound");
        QTest::addColumn<bool>("opened");     // the browser was handed the file
        QTest::addColumn<QByteArray>("file"); // the file's bytes afterwards
        QTest::addColumn<int>("saveDialogs");
        QTest::addColumn<int>("messages");
        QTest::newRow("opened, no edit: not saved again") << "opened" << u8("") << "" << true << true << u8("<p>old</p>") << 0 << 0;
        // "<b>" is inserted before the loaded "<p>old</p>\r\n", and the save adds CR LF:
        // "<b><p>old</p>\r\n\r\n".
        QTest::newRow("opened with an edit: saved first") << "opened" << u8("<b>") << "" << true << true << u8("<b><p>old</p>\r\n\r\n") << 0 << 0;
        // An untitled window is named through the save dialog and saved before the browser is
        // called.
        QTest::newRow("untitled: named and saved first") << "untitled" << u8("") << "page.htm" << true << true << QByteArray() << 1 << 0;
        // A cancelled dialog means nothing is handed to the browser.
        QTest::newRow("untitled, dialog cancelled: nothing opens") << "untitled" << u8("x") << "" << true << false << QByteArray() << 1 << 0;
        // The file is still handed over when no browser answers; one message then says so.
        QTest::newRow("no browser: told") << "opened" << u8("") << "" << false << true << u8("<p>old</p>") << 0 << 1;
        // A text window: no dialog, no browser call.
        QTest::newRow("a text window: nothing") << "text" << u8("x") << "" << true << false << QByteArray() << 0 << 0;
    }
    void openInBrowser()
    {
        QFETCH(QString, start);
        QFETCH(QByteArray, typed);
        QFETCH(QString, saveAs);
        QFETCH(bool, browserFound);
        QFETCH(bool, opened);
        QFETCH(QByteArray, file);
        QFETCH(int, saveDialogs);
        QFETCH(int, messages);
        Run run("40");
        // The page has a Cyrillic file name.
        const QString page = run.path(QStringLiteral("страница.html"));
        writeFile(page, "<p>old</p>");
        run.logic.startUp();
        if (start == QLatin1String("opened"))
            run.logic.openFiles({page});
        else if (start == QLatin1String("untitled"))
            run.logic.LoadHtm();
        else
            run.logic.LoadTxt();
        FakeWindow *w = run.tk.activeFake();
        QVERIFY(w);
        // replaceRange counts as an edit, so the window is modified before the command runs.
        if (!typed.isEmpty())
            w->box.replaceRange(0, 0, typed);
        if (!saveAs.isEmpty())
            run.tk.fileChoices << Toolkit::FileChoice{run.path(saveAs), 1};
        // Whether the fake reports that a browser was found for the path it is handed.
        run.tk.browserAnswers = browserFound;
        run.logic.openInBrowser();
        QCOMPARE(run.tk.saveDialogs.size(), saveDialogs);
        // The browser gets the chosen name when a name was chosen, otherwise the opened page.
        const QString expectedPath = saveAs.isEmpty() ? page : run.path(saveAs);
        QCOMPARE(run.tk.browserPaths, opened ? QStringList{expectedPath} : QStringList{});
        // An empty expected value means the page file's content is not checked.
        if (!file.isEmpty())
            QCOMPARE(readFile(page), file);
        if (opened && !saveAs.isEmpty())
            QCOMPARE(w->caption(), expectedPath);
        QCOMPARE(run.tk.messages.size(), messages);
        if (messages)
            QVERIFY2(run.tk.messages[0].text.contains(QStringLiteral("в браузере")), qPrintable(run.tk.messages[0].text));
        // Asked again with nothing changed since, the file is not written again.
        if (opened) {
            QFile::remove(expectedPath);
            run.logic.openInBrowser();
            QVERIFY(!QFile::exists(expectedPath));
            QCOMPARE(run.tk.browserPaths.size(), 2);
        }
    }

    void openKinds_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<DocumentKind>("kind");
        // The kind follows the filter, not the suffix: filter 2 gives HTML for a .txt file.
        QTest::newRow("html filter, txt file") << "a.txt" << 2 << DocumentKind::Html;
        // The all-files filter gives a text window even for an .html file.
        QTest::newRow("all files filter, html file") << "a.html" << 3 << DocumentKind::Text;
        QTest::newRow("text filter") << "a.txt" << 1 << DocumentKind::Text;
    }
    void openKinds()
    {
        QFETCH(QString, file);
        QFETCH(int, filterIndex);
        QFETCH(DocumentKind, kind);
        Run run("40");
        writeFile(run.path(file), "a\r\nb");
        run.tk.fileChoices << Toolkit::FileChoice{run.path(file), filterIndex};
        run.logic.openCommand();
        FakeWindow *w = run.tk.activeFake();
        QCOMPARE(w->kind(), kind);
        // "a\r\nb" is read as "a\r\nb\r\n": a last line without a line end gets CR LF.
        QCOMPARE(w->box.text(), QByteArray("a\r\nb\r\n"));
        QCOMPARE(w->caption(), run.path(file));
        // An opened file keeps the information items hidden, and the convert item is visible only
        // for text windows.
        QVERIFY(!run.logic.menuVisible(MenuItem::FileInfo));
        QCOMPARE(run.logic.menuVisible(MenuItem::EditConvert), kind == DocumentKind::Text);
    }

    void openOddFiles_data()
    {
        // An empty name means nothing is written, so the open meets a missing file.
        QTest::addColumn<QString>("file"); // "" = make nothing
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("messages");
        // An empty file stays empty; no CR LF is added to it.
        QTest::newRow("empty file") << "e.txt" << QByteArray() << QByteArray() << 0;
        // Bare CR and bare LF line ends are both read as CR LF.
        QTest::newRow("only CR") << "cr.txt" << QByteArray("a\rb\r") << QByteArray("a\r\nb\r\n") << 0;
        QTest::newRow("only LF") << "lf.txt" << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n") << 0;
        // NUL and other control bytes pass through; the last line gets CR LF.
        QTest::newRow("NUL bytes") << "bin.dat" << QByteArray("\0\x01\0", 3) << QByteArray("\0\x01\0\r\n", 5) << 0;
        // A single non-ASCII byte is converted from the code page into the UTF-8 the box holds.
        QTest::newRow("Cyrillic name with spaces") << "Новый документ 1.txt" << QByteArray("\xdf") << QStringLiteral("Я\r\n").toUtf8() << 0;
        // A missing file still opens a window titled with its path, with one message that names
        // the path.
        QTest::newRow("missing file") << "" << QByteArray() << QByteArray() << 1;
    }
    void openOddFiles()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, text);
        QFETCH(int, messages);
        Run run("40");
        const QString path = run.path(file.isEmpty() ? QStringLiteral("missing.txt") : file);
        if (!file.isEmpty())
            writeFile(path, bytes);
        // Every row opens through filter 2.
        run.tk.fileChoices << Toolkit::FileChoice{path, 2};
        run.logic.openCommand();
        FakeWindow *w = run.tk.activeFake();
        QCOMPARE(w->box.text(), text);
        QCOMPARE(w->caption(), path);
        QCOMPARE(run.tk.messages.size(), messages);
        if (messages)
            QVERIFY(run.tk.messages[0].text.contains(path));
    }

    // Anything that is not a regular file is refused at once: a device never
    // ends and a pipe waits for a writer, so reading either would freeze.
    void openWhatIsNotAFile_data()
    {
        // Relative entries are made inside the program folder; absolute ones are used as they are.
        QTest::addColumn<QString>("path"); // "fifo" and "folder" are made in the program folder
        QTest::addColumn<QString>("reason");
        // A folder gets its own reason; devices and pipes share another.
        QTest::newRow("folder") << "folder" << "это папка, а не файл.";
        QTest::newRow("endless device") << "/dev/zero" << "это не обычный файл";
        QTest::newRow("empty device") << "/dev/null" << "это не обычный файл";
        QTest::newRow("pipe without a writer") << "fifo" << "это не обычный файл";
    }
    void openWhatIsNotAFile()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        Run run("40");
        QDir(run.dir.path()).mkdir(QStringLiteral("folder"));
        // mkfifo comes from POSIX sys/stat.h. The pipe has no writer, so a blocking read of it
        // would never return.
        QCOMPARE(mkfifo(QFile::encodeName(run.path(QStringLiteral("fifo"))).constData(), 0600), 0);
        // Absolute device paths are kept, and the rest are placed in the run folder.
        if (!path.startsWith(QLatin1Char('/')))
            path = run.path(path);
        run.tk.fileChoices << Toolkit::FileChoice{path, 1};
        run.logic.openCommand();
        FakeWindow *w = run.tk.activeFake();
        // The refused path still gets a window with that caption and no text.
        QCOMPARE(w->caption(), path);
        QCOMPARE(w->box.text(), QByteArray());
        QCOMPARE(run.tk.messages.size(), 1);
        QVERIFY2(run.tk.messages[0].text.contains(path) && run.tk.messages[0].text.contains(reason),
                 qPrintable(run.tk.messages[0].text));
        // Save does not write over it: it asks for a name
        run.tk.messages.clear();
        // Save on that window opens the dialog rather than writing to the path; the empty queue
        // then cancels it.
        QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Cancelled);
        QCOMPARE(run.tk.saveDialogs.size(), 1);
    }

    // A name that does not exist yet: the window opens with a message, and
    // Save creates the file under that name without asking for another.
    void openMissingThenSaveCreatesIt()
    {
        // A name that does not exist yet opens a window and one message, and Save later writes to
        // that name directly.
        Run run("40");
        const QString path = run.path(QStringLiteral("new page.txt"));
        run.tk.fileChoices << Toolkit::FileChoice{path, 1};
        run.logic.openCommand();
        QCOMPARE(run.tk.messages.size(), 1);
        run.tk.messages.clear();
        run.tk.activeFake()->box.setText("typed");
        QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Saved);
        // No save dialog is shown, which sets a missing file apart from one that exists but could
        // not be read.
        QCOMPARE(run.tk.saveDialogs.size(), 0);
        QCOMPARE(run.tk.messages.size(), 0);
        QCOMPARE(readFile(path), QByteArray("typed\r\n"));
    }

    // Choosing a settings file in the open dialog shows the options, opens no window and uses no
    // counter number.
    void openSettingsFiles()
    {
        Run run("40");
        run.tk.fileChoices << Toolkit::FileChoice{SettingsFilePath(run.dir.path(), kPreferencesFile), 1};
        run.logic.openCommand();
        QCOMPARE(run.tk.optionsShown.size(), 1);
        QCOMPARE(run.tk.openWindows(), 0);
        QCOMPARE(run.logic.textDocCounter(), 0);
        // cancel changes nothing either
        run.logic.openCommand();
        QCOMPARE(run.tk.openWindows(), 0);
        QCOMPARE(run.logic.textDocCounter(), 0);
        QCOMPARE(run.logic.openCount(), qint16(0));
        // another letter case is another file
        writeFile(run.path(QStringLiteral("FONT.INI")), "x");
        run.tk.fileChoices << Toolkit::FileChoice{run.path(QStringLiteral("FONT.INI")), 1};
        run.logic.openCommand();
        QCOMPARE(run.tk.openWindows(), 1);
    }

    // Every byte value but the line ends opens and saves back unchanged, plus
    // the CR LF that every save adds.
    void everyByteSurvivesOpenAndSave()
    {
        Run run("40");
        QByteArray bytes;
        // Byte values 1 to 255 except CR and LF, 253 bytes, followed by one CR LF.
        for (int b = 1; b < 256; ++b)
            if (b != '\r' && b != '\n')
                bytes.append(char(b));
        bytes += "\r\n";
        const QString file = run.path(QStringLiteral("bytes.txt"));
        writeFile(file, bytes);
        run.tk.fileChoices << Toolkit::FileChoice{file, 1};
        run.logic.openCommand();
        QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Saved);
        // The save adds one more CR LF and leaves every other byte as it was.
        QCOMPARE(readFile(file), bytes + "\r\n");
    }

    void editCommands()
    {
        Run run("40");
        run.logic.startUp();
        // A known clipboard value shows whether the commands touched it while no window was open.
        run.tk.clipboard = QStringLiteral("before");
        // no window: nothing happens, the clipboard included
        run.logic.cut();
        run.logic.copy();
        run.logic.paste();
        run.logic.clearDocument();
        QCOMPARE(run.tk.clipboard, QStringLiteral("before"));

        run.logic.LoadTxt();
        FakeWindow *w = run.tk.activeFake();
        w->box.setText("xx abc yy");
        w->box.selectText("abc");
        // Cut moves "abc" to the clipboard and leaves the spaces on both sides of it.
        run.logic.cut();
        QCOMPARE(run.tk.clipboard, QStringLiteral("abc"));
        QCOMPARE(w->box.text(), QByteArray("xx  yy"));
        // The cut left nothing selected, and copy then empties the clipboard.
        run.logic.copy(); // nothing selected: the clipboard is emptied
        QCOMPARE(run.tk.clipboard, QString());
        w->box.setText("one abc two");
        w->box.selectText("abc");
        // The LF in the clipboard is pasted as CR LF.
        run.tk.clipboard = QStringLiteral("xyz\nЖ");
        run.logic.paste();
        QCOMPARE(w->box.qtext(), QStringLiteral("one xyz\r\nЖ two"));
        w->box.selectText("xyz");
        // An empty clipboard stands for content with no text. Paste then only deletes the
        // selection.
        run.tk.clipboard.clear(); // a picture: no text
        run.logic.paste();
        QCOMPARE(w->box.qtext(), QStringLiteral("one \r\nЖ two"));
        w->box.selectText("two");
        run.logic.copy();
        QCOMPARE(run.tk.clipboard, QStringLiteral("two"));
        // clearDocument empties the whole text.
        run.logic.clearDocument();
        QCOMPARE(w->box.text(), QByteArray());
    }

    // Any command that changes the text sets Modified, and closing then asks;
    // one that leaves the text as it was, a load and a replay do not.
    void commandsSetModifiedWhenTheyChangeTheText_data()
    {
        // Selections are made in "one abc two"; with none, the caret goes to offset 4, after "one
        // ".
        QTest::addColumn<QByteArray>("selected"); // of "one abc two"; empty: the caret after "one "
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("changes"); // the text
        QTest::addColumn<bool>("modified");
        QTest::newRow("cut") << QByteArray("abc") << QString() << "cut" << true << true;
        // Cut with nothing selected leaves the text as it was and does not set Modified.
        QTest::newRow("cut, nothing selected") << QByteArray() << QString() << "cut" << false << false;
        QTest::newRow("copy") << QByteArray("abc") << QString() << "copy" << false << false;
        QTest::newRow("paste") << QByteArray() << QStringLiteral("xyz") << "paste" << true << true;
        QTest::newRow("paste over a selection") << QByteArray("abc") << QStringLiteral("xyz") << "paste" << true << true;
        // Pasting no text over a selection deletes the selection, which changes the text.
        QTest::newRow("paste of no text over a selection") << QByteArray("abc") << QString() << "paste" << true << true;
        QTest::newRow("paste of no text, nothing selected") << QByteArray() << QString() << "paste" << false << false;
        QTest::newRow("clear") << QByteArray() << QString() << "clear" << true << true;
        QTest::newRow("bold") << QByteArray("abc") << QString() << "bold" << true << true;
        // With no queued input answer the bookmark prompt is cancelled and nothing is inserted.
        QTest::newRow("bookmark cancelled") << QByteArray() << QString() << "bookmark" << false << false;
        // setText changes the text without setting Modified, like the text of a new window.
        QTest::newRow("text set, as a new window's") << QByteArray() << QString() << "setText" << true << false;
        // A replayed edit changes the text without setting Modified either.
        QTest::newRow("a replayed edit") << QByteArray() << QString() << "replay" << true << false;
        // A load through beginLoad, appendLoaded and endLoad replaces the text without setting
        // Modified.
        QTest::newRow("a file loaded") << QByteArray() << QString() << "load" << true << false;
    }
    void commandsSetModifiedWhenTheyChangeTheText()
    {
        QFETCH(QByteArray, selected);
        QFETCH(QString, clipboard);
        QFETCH(QString, command);
        QFETCH(bool, changes);
        QFETCH(bool, modified);
        Run run("40");
        run.logic.startUp();
        run.logic.LoadTxt();
        FakeWindow *w = run.tk.activeFake();
        w->box.setText("one abc two");
        // The window starts unmodified, so every change to the flag comes from the command.
        QVERIFY(!w->modified());
        if (selected.isEmpty())
            w->box.setCaret(4);
        else
            w->box.selectText(selected);
        run.tk.clipboard = clipboard;
        const QByteArray before = w->box.text();
        if (command == QLatin1String("cut"))
            run.logic.cut();
        else if (command == QLatin1String("copy"))
            run.logic.copy();
        else if (command == QLatin1String("paste"))
            run.logic.paste();
        else if (command == QLatin1String("clear"))
            run.logic.clearDocument();
        else if (command == QLatin1String("bold"))
            run.logic.wrap(QStringLiteral("<b>"), QStringLiteral("</b>"));
        else if (command == QLatin1String("bookmark"))
            run.logic.insertBookmark();
        else if (command == QLatin1String("setText"))
            w->box.setText("other");
        else if (command == QLatin1String("replay"))
            QVERIFY(w->box.replayEdit(0, 3, "два"));
        else if (command == QLatin1String("load")) {
            w->box.beginLoad(5);
            w->box.appendLoaded("fresh");
            w->box.endLoad();
        }
        // Each row states both whether the text changed and whether Modified was set; the two
        // differ for setText, replay and load.
        QCOMPARE(w->box.text() != before, changes);
        QCOMPARE(w->modified(), modified);
        run.logic.closeActive();
        // Closing prompts exactly when Modified was set, and names the untitled window.
        QCOMPARE(run.tk.messages.size(), modified ? 1 : 0);
        if (modified)
            QCOMPARE(run.tk.messages[0].text, QStringLiteral("Сохранить изменения в Текстовой документ 1?"));
    }

    void tagCommands_data()
    {
        QTest::addColumn<QByteArray>("text");
        // With no selection, the caret goes to the row's "caret" offset.
        QTest::addColumn<QByteArray>("selected"); // "" = caret after "caretAfter"
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("bold on a word") << u8("a word here") << u8("word") << 0 << "b" << "" << u8("a <b>word</b> here");
        // Wrapping at caret offset 2 of "abc" inserts an empty pair: "ab<b></b>c".
        QTest::newRow("bold at the caret") << u8("abc") << u8("") << 2 << "b" << "" << u8("ab<b></b>c");
        QTest::newRow("centre") << u8("Title") << u8("Title") << 0 << "center" << "" << u8("<center>Title</center>");
        QTest::newRow("indent over two lines") << u8("one\r\ntwo") << u8("one\r\ntwo") << 0 << "blockquote" << ""
                                               << u8("<blockquote>one\r\ntwo</blockquote>");
        // A single tag replaces the selection instead of wrapping it.
        QTest::newRow("line break replaces") << u8("a word") << u8("word") << 0 << "<br>" << "" << u8("a <br>");
        QTest::newRow("rule replaces") << u8("a word") << u8("word") << 0 << "<hr>" << "" << u8("a <hr>");
        // The bookmark name gets a '#' in front of it: "top" becomes name="#top". The selection is
        // wrapped in the anchor.
        QTest::newRow("bookmark on a selection") << u8("Chapter 1") << u8("Chapter 1") << 0 << "bookmark" << "top"
                                                 << u8("<a name=\"#top\">Chapter 1</a>");
        QTest::newRow("bookmark at the caret") << u8("") << u8("") << 0 << "bookmark" << "top" << u8("<a name=\"#top\"></a>");
        // A name with a space is inserted as typed.
        QTest::newRow("bookmark name verbatim") << u8("x") << u8("") << 1 << "bookmark" << "my mark" << u8("x<a name=\"#my mark\"></a>");
        // An empty answer cancels the bookmark, and the selected text stays as it was.
        QTest::newRow("bookmark cancelled") << u8("x") << u8("x") << 0 << "bookmark" << "" << u8("x");
    }
    void tagCommands()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, selected);
        QFETCH(int, caret);
        QFETCH(QString, command);
        QFETCH(QString, answer);
        QFETCH(QByteArray, result);
        // Each row runs once in a text window and once in an HTML window, and must give the same
        // result in both.
        for (const bool html : {false, true}) {
            Run run("40");
            html ? run.logic.LoadHtm() : run.logic.LoadTxt();
            FakeWindow *w = run.tk.activeFake();
            w->box.setText(text);
            if (selected.isEmpty())
                w->box.setCaret(caret);
            else
                w->box.selectText(selected);
            if (command == QLatin1String("bookmark")) {
                run.tk.inputAnswers << answer;
                run.logic.insertBookmark();
                // The prompt and its title are recorded as one string.
                QCOMPARE(run.tk.inputPrompts, QStringList{QStringLiteral("Введите имя закладки|Вставка закладки")});
            } else if (command.startsWith(QLatin1Char('<'))) {
                run.logic.insertTag(command);
            } else {
                run.logic.wrap(QLatin1Char('<') + command + QLatin1Char('>'), QStringLiteral("</") + command + QLatin1Char('>'));
            }
            QCOMPARE(w->box.text(), result);
            // Modified is set exactly when the text changed.
            QCOMPARE(w->modified(), result != text);
        }
    }

    // The insert dialogs hand back what the user chose; the logic builds the
    // markup from it and the selection it read before the dialog opened.
    void insertDialogCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("selected");
        QTest::addColumn<QByteArray>("result"); // empty: cancelled, nothing changes
        // The expected markup for FontTagInput{1, 4, 3} wraps the selection in a font tag with
        // face, color and size attributes.
        QTest::newRow("font around the selection") << "font" << u8("see Index here") << u8("Index")
                                                   << u8("see <font face=\"Arial\" color=\"#FF0000\" size=\"3\">Index</font> here");
        QTest::newRow("font cancelled") << "font-cancel" << u8("see Index") << u8("Index") << QByteArray();
        // The '#' in the paragraph text becomes <br>, and the paragraph replaces the selection.
        QTest::newRow("paragraph replaces the selection") << "paragraph" << u8("a old b") << u8("old")
                                                          << u8("a <p align=\"center\">one<br>two</p> b");
        QTest::newRow("paragraph cancelled") << "paragraph-cancel" << u8("a old b") << u8("old") << QByteArray();
        // The space in the image path is written as %20 in a file URL, and the tag is inserted at
        // the caret.
        QTest::newRow("image at the caret") << "image" << u8("ab") << u8("") << u8("<img src=\"file:///srv/a%20b.png\" border=\"0\">ab");
        QTest::newRow("image cancelled") << "image-cancel" << u8("ab") << u8("") << QByteArray();
        // A link to this document with the bookmark on gets an href of "#top", and the link text
        // replaces the selection.
        QTest::newRow("link from the selection") << "link" << u8("go Index") << u8("Index") << u8("go <a href=\"#top\">Главная</a>");
        QTest::newRow("link cancelled") << "link-cancel" << u8("go Index") << u8("Index") << QByteArray();
        // Percent and Pixels units add "%" and "px" to the numbers: "50%" and "20px".
        QTest::newRow("div around the selection") << "div" << u8("x body y") << u8("body")
                                                  << u8("x <div width=\"50%\" height=\"20px\">body</div> y");
        QTest::newRow("div cancelled") << "div-cancel" << u8("x body y") << u8("body") << QByteArray();
    }
    void insertDialogCommands()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, selected);
        QFETCH(QByteArray, result);
        Run run("40");
        run.logic.LoadHtm();
        FakeWindow *w = run.tk.activeFake();
        w->box.setText(text);
        if (selected.isEmpty())
            w->box.setCaret(0);
        else
            w->box.selectText(selected);
        // A trailing "-cancel" queues std::nullopt, the fake dialog's way of reporting a cancel.
        const bool cancel = command.endsWith(QLatin1String("-cancel"));
        const QString name = command.section(QLatin1Char('-'), 0, 0);
        if (name == QLatin1String("font")) {
            // Each fake dialog returns its queued answers in order and counts the times it was
            // shown.
            run.tk.fontTag.answers << (cancel ? std::nullopt : std::optional(FontTagInput{1, 4, 3}));
            run.logic.insertFontTag();
            QCOMPARE(run.tk.fontTag.shown, 1);
        } else if (name == QLatin1String("paragraph")) {
            run.tk.paragraph.answers << (cancel ? std::nullopt : std::optional(ParagraphInput{QStringLiteral("center"), QStringLiteral("one#two")}));
            run.logic.insertParagraph();
            QCOMPARE(run.tk.paragraph.shown, 1);
        } else if (name == QLatin1String("image")) {
            ImageTagInput image;
            image.path = QStringLiteral("/srv/a b.png");
            image.border = QStringLiteral("0");
            run.tk.image.answers << (cancel ? std::nullopt : std::optional(image));
            run.logic.insertImage();
            QCOMPARE(run.tk.image.shown, 1);
        } else if (name == QLatin1String("link")) {
            LinkTagInput link;
            link.fileText = kThisDocument;
            link.bookmarkOn = true;
            link.bookmarkName = QStringLiteral("top");
            link.linkText = QStringLiteral("Главная");
            run.tk.link.answers << (cancel ? std::nullopt : std::optional(link));
            run.logic.insertLink();
            // the selection is what the dialog offers as the link's text
            QCOMPARE(run.tk.offeredLinkTexts, QStringList{QString::fromUtf8(selected)});
        } else {
            run.tk.div.answers << (cancel ? std::nullopt
                                          : std::optional(DivInput{QStringLiteral("50"), DivUnit::Percent,
                                                                   QStringLiteral("20"), DivUnit::Pixels}));
            run.logic.insertDiv();
            QCOMPARE(run.tk.div.shown, 1);
        }
        // An empty result means the text is unchanged and Modified stays clear.
        QCOMPARE(w->box.text(), result.isEmpty() ? text : result);
        QCOMPARE(w->modified(), !result.isEmpty());
        // No command here shows a message, whether it completes or is cancelled.
        QVERIFY(run.tk.messages.isEmpty());
    }

    // An image with no file is refused: the notice, and the dialog stays open
    // for the user to choose one.
    void imageWithoutFileIsRefused()
    {
        Run run("40");
        run.logic.LoadHtm();
        FakeWindow *w = run.tk.activeFake();
        w->box.setText({});
        ImageTagInput none;
        none.border = QStringLiteral("0");
        ImageTagInput chosen = none;
        chosen.path = QStringLiteral("/p.gif");
        // The first answer has no path and the second has one. Both are consumed while the dialog
        // is shown only once.
        run.tk.image.answers << none << chosen;
        run.logic.insertImage();
        QCOMPARE(run.tk.image.shown, 1);
        QCOMPARE(run.tk.messages.size(), 1);
        // The refusal is an error message with its own title, shown between the two answers.
        QCOMPARE(run.tk.messages[0].text, QStringLiteral("Выберите рисунок!"));
        QCOMPARE(run.tk.messages[0].title, QStringLiteral("Вставка рисунка"));
        QCOMPARE(run.tk.messages[0].icon, Toolkit::Icon::Error);
        // The path is written as a file URL, with the border that was chosen.
        QCOMPARE(w->box.text(), u8("<img src=\"file:///p.gif\" border=\"0\">"));
        // refused and then cancelled: nothing is inserted
        run.tk.messages.clear();
        // A refused answer followed by a cancel shows the refusal and inserts nothing.
        run.tk.image.answers << none << std::nullopt;
        run.logic.insertImage();
        QCOMPARE(run.tk.messages.size(), 1);
        QCOMPARE(w->box.text(), u8("<img src=\"file:///p.gif\" border=\"0\">"));
    }

    // Closing the main window closes each document window through its own
    // close path; one whose save fails keeps itself and the main window open.
    void closeAll_data()
    {
        QTest::addColumn<bool>("saveFails");
        QTest::newRow("every window saved and closed") << false;
        QTest::newRow("a failed save stops the closing") << true;
    }
    void closeAll()
    {
        QFETCH(bool, saveFails);
        // "41" saves without asking, so closing triggers a save at once.
        Run run("41"); // save without asking
        run.logic.startUp();
        // In the failing case the file sits in a folder that is removed after the open, so its
        // save fails.
        FakeWindow *first =
            openFileThere(run, saveFails ? run.path(QStringLiteral("gone/a.txt")) : run.path(QStringLiteral("a.txt")),
                          saveFails);
        first->box.setText("typed");
        first->isModified = true;
        // The second window is untitled and unmodified, and would close without a save.
        run.logic.LoadTxt();
        // closeAll returns true only when every window closed.
        QCOMPARE(run.logic.closeAll(), !saveFails);
        // When the save fails, both windows stay open, and the open count agrees.
        QCOMPARE(run.tk.openWindows(), saveFails ? 2 : 0);
        QCOMPARE(run.logic.openCount(), qint16(saveFails ? 2 : 0));
        // The only message is the failed-save report.
        QCOMPARE(run.tk.messages.size(), saveFails ? 1 : 0);
        if (!saveFails)
            QCOMPARE(readFile(run.path(QStringLiteral("a.txt"))), QByteArray("typed\r\n"));
    }

    void commandsWithoutADocumentDoNothing()
    {
        Run run("40");
        run.logic.startUp();
        // With no window, none of these commands shows a prompt, a dialog or a message, and the
        // count stays at zero.
        run.logic.wrap(QStringLiteral("<b>"), QStringLiteral("</b>"));
        run.logic.insertTag(QStringLiteral("<br>"));
        run.logic.insertBookmark();
        run.logic.insertParagraph();
        run.logic.insertImage();
        run.logic.insertLink();
        run.logic.insertDiv();
        run.logic.insertFontTag();
        run.logic.convert();
        run.logic.save();
        run.logic.saveAs();
        run.logic.closeActive();
        QVERIFY(run.tk.inputPrompts.isEmpty());
        const int shown = run.tk.paragraph.shown + run.tk.image.shown + run.tk.link.shown + run.tk.div.shown
            + run.tk.fontTag.shown + run.tk.convertPage.shown;
        QCOMPARE(shown, 0);
        QVERIFY(run.tk.saveDialogs.isEmpty());
        QVERIFY(run.tk.messages.isEmpty());
        QCOMPARE(run.logic.openCount(), qint16(0));

        // showInfo with no window is the one command that still reports, with a critical error
        // title, and it opens no information dialog.
        run.logic.showInfo();
        QCOMPARE(run.tk.messages.size(), 1);
        QCOMPARE(run.tk.messages[0].text, QStringLiteral("Нет файла! Ошибка в программе! Таково не должно быть!"));
        QCOMPARE(run.tk.messages[0].title, QStringLiteral("Критическая ошибка!"));
        QCOMPARE(run.tk.messages[0].icon, Toolkit::Icon::Error);
        QVERIFY(run.tk.infoShown.isEmpty());
    }

    // The open and save dialogs' filters, shown exactly as written.
    void documentFilters()
    {
        // The labels are compared exactly as written, spacing before the brackets included,
        // together with the patterns of each filter.
        const QList<FileFilter> filters = ParseFilterString(kDocumentFilter);
        const QList<FileFilter> expected = {
            {QStringLiteral("Текстовые документы (*.txt, *.ini, *.inf, *.log)"), {"*.txt", "*.ini", "*.inf", "*.log"}},
            {QStringLiteral("HTML документы(*.html, *.htm, *.hta)"), {"*.html", "*.htm", "*.hta"}},
            {QStringLiteral("Все файлы(*.*)"), {"*.*"}},
        };
        QCOMPARE(filters, expected);
    }

    // Files named on the command line or dropped: each opens as the open
    // command opens it, in the kind its name gives; the start-up action is
    // not performed; one that cannot be read gets its own message.
    void startUpWithFiles()
    {
        // Start-up action '1' would make a new text window, but named files replace that action.
        Run run("10"); // a new text document at start, unless files are named
        QDir(run.dir.path()).mkdir(QStringLiteral("folder"));
        writeFile(run.path(QStringLiteral("page.html")), "<p>\r\n");
        // Two code-page bytes with no line end; the window holds their UTF-8 text plus CR LF.
        writeFile(run.path(QStringLiteral("Мой отчёт.txt")), "\xC0\xE1");
        // A name starting with a dash is opened as a file like any other.
        writeFile(run.path(QStringLiteral("-dash.hta")), "x");
        writeFile(run.path(QStringLiteral("big.txt")), "x");
        QVERIFY(QFile::resize(run.path(QStringLiteral("big.txt")), qint64(3) << 30)); // sparse
        // The current folder is switched so that relative names resolve in the run folder, then
        // restored so later tests are not affected.
        const QString previous = QDir::currentPath();
        QDir::setCurrent(run.dir.path());
        // Eight names. The settings file last opens the options, so seven windows are expected.
        run.logic.startUp({QStringLiteral("page.html"), QStringLiteral("./Мой отчёт.txt"), QStringLiteral("missing.htm"),
                           QStringLiteral("folder"), QStringLiteral("-dash.hta"), QStringLiteral("/dev/zero"),
                           QStringLiteral("big.txt"), SettingsFilePath(run.dir.path(), kFontFile)});
        QDir::setCurrent(previous);

        struct Opened {
            QString caption;
            DocumentKind kind;
            QByteArray text;
        };
        const QList<Opened> expected = {
            {run.path(QStringLiteral("page.html")), DocumentKind::Html, "<p>\r\n"},
            {run.path(QStringLiteral("Мой отчёт.txt")), DocumentKind::Text, QStringLiteral("Аб\r\n").toUtf8()},
            {run.path(QStringLiteral("missing.htm")), DocumentKind::Html, ""},
            {run.path(QStringLiteral("folder")), DocumentKind::Text, ""},
            {run.path(QStringLiteral("-dash.hta")), DocumentKind::Html, "x\r\n"},
            {QStringLiteral("/dev/zero"), DocumentKind::Text, ""},
            {run.path(QStringLiteral("big.txt")), DocumentKind::Text, ""},
        };
        QCOMPARE(int(run.tk.windows.size()), int(expected.size()));
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(run.tk.window(i)->caption(), expected[i].caption);
            QCOMPARE(run.tk.window(i)->kind(), expected[i].kind);
            QCOMPARE(run.tk.window(i)->box.text(), expected[i].text);
        }
        // each name that could not be read, once, by name
        QStringList named;
        // The part before the first "\r" carries the name, so filtering on it finds each failed
        // name.
        for (const auto &m : run.tk.messages)
            named << m.text.section(QLatin1Char('\r'), 0, 0);
        // Four names could not be read: the missing file, the folder, the device and the 3 GiB
        // file.
        QCOMPARE(run.tk.messages.size(), 4);
        for (const QString &bad : {QStringLiteral("missing.htm"), QStringLiteral("folder"), QStringLiteral("/dev/zero"),
                                   QStringLiteral("big.txt")})
            QCOMPARE(named.filter(bad).size(), 1);
        // the counters are consumed as by the open command; the settings file opened the options
        QCOMPARE(run.logic.textDocCounter(), 4);
        QCOMPARE(run.logic.htmlDocCounter(), 3);
        QCOMPARE(run.logic.openCount(), qint16(7));
        QCOMPARE(run.tk.optionsShown.size(), 1);
        // The menus end as after an open of a text file: only the information items hidden.
        QCOMPARE(run.hidden(), kInformationHidden); // as after an open
    }

    void kindForName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<DocumentKind>("kind");
        // The kind comes from the suffix of the last path part only, compared with letter case:
        // .html, .htm and .hta give HTML.
        QTest::newRow(".html") << "/a/b.html" << DocumentKind::Html;
        QTest::newRow(".htm") << "b.htm" << DocumentKind::Html;
        QTest::newRow(".hta") << "b.hta" << DocumentKind::Html;
        QTest::newRow(".txt") << "b.txt" << DocumentKind::Text;
        QTest::newRow("no suffix") << "README" << DocumentKind::Text;
        QTest::newRow(".asp is text") << "b.asp" << DocumentKind::Text;
        // An .html folder name does not make its file HTML.
        QTest::newRow(".html in the folder only") << "/x.html/b" << DocumentKind::Text;
        // An upper-case suffix does not match, so the file is text.
        QTest::newRow("capital suffix") << "B.HTML" << DocumentKind::Text;
    }
    void kindForName()
    {
        QFETCH(QString, name);
        QFETCH(DocumentKind, kind);
        QCOMPARE(KindForName(name), kind);
    }

    void kindForFilter()
    {
        QCOMPARE(KindForFilter(1), DocumentKind::Text);
        QCOMPARE(KindForFilter(2), DocumentKind::Html);
        // Filter 3, the all-files filter, gives text, as does index 0, which is outside the list.
        QCOMPARE(KindForFilter(3), DocumentKind::Text);
        QCOMPARE(KindForFilter(0), DocumentKind::Text);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(TestMainLogic)
#include "test_main_logic.moc"
