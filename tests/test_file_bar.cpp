// The bar above a document window's text when another program changes its
// file, through the real windows: it shows while the user types without
// taking the keyboard, and its buttons read the file again or keep the text.

#include "file_bar.h"
#include "main_form_fixture.h"
#include "sci_editor.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

namespace {

// Upper bound in milliseconds for the waits on the window noticing that its file changed on disk,
// which happens some time after the write rather than at once.
constexpr int kWatchBoundMs = 10000;

// A running program whose active window has doc.txt from the program's folder open, holding the
// bytes given to the constructor.
struct Watched : Program {
    QString file;
    // The file is written before it is opened, so the window starts out with exactly these bytes.
    explicit Watched(const QByteArray &bytes) : file(dir.path() + QStringLiteral("/doc.txt"))
    {
        writeFile(file, bytes);
        form->logic().openFiles({file});
    }
    // Each helper finds its widget afresh by object name inside the active window's bar, so a
    // missing widget yields a null pointer.
    FileBarWidget *bar() const { return active()->findChild<FileBarWidget *>(QStringLiteral("fileBar")); }
    QString barText() const { return bar()->findChild<QLabel *>(QStringLiteral("fileBarText"))->text(); }
    QPushButton *button(const char *name) const { return bar()->findChild<QPushButton *>(QString::fromLatin1(name)); }
};

} // namespace

class TestFileBar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void barTakesNoFocusAndAnswers_data();
    void barTakesNoFocusAndAnswers();
    void goneFileOffersOnlyKeep();
    void untouchedWindowFollowsAndSaysSo();
};

// Each row is named after the button it presses; reload true clicks the reread button and false
// the keep button.
void TestFileBar::barTakesNoFocusAndAnswers_data()
{
    QTest::addColumn<bool>("reload");
    QTest::newRow("Перечитать") << true;
    QTest::newRow("Оставить мой текст") << false;
}

void TestFileBar::barTakesNoFocusAndAnswers()
{
    QFETCH(bool, reload);
    Watched p("first\r\n");
    QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
    SciEditor *editor = p.active()->editor();
    editor->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), editor);
    // This edit is why the bar appears at all: the window in untouchedWindowFollowsAndSaysSo has
    // no edits and rereads the file without asking.
    typeText(editor, QStringLiteral("мой "));
    const QByteArray mine = p.active()->textBox().text();
    // The caret starts at the beginning of the text, so "мой " lands before "first".
    QCOMPARE(mine, u8("мой first\r\n"));
    writeFile(p.file, "theirs\r\n");
    // The change is noticed after some delay, so this waits up to kWatchBoundMs rather than
    // checking at once.
    QTRY_VERIFY_WITH_TIMEOUT(p.bar()->isVisible(), kWatchBoundMs);
    QCOMPARE(p.barText(), QStringLiteral("Файл изменен другой программой."));
    QCOMPARE(p.button("fileBarReload")->text(), QStringLiteral("Перечитать"));
    QCOMPARE(p.button("fileBarKeep")->text(), QStringLiteral("Оставить мой текст"));
    QVERIFY(p.button("fileBarReload")->isVisible());
    QVERIFY(p.button("fileBarKeep")->isVisible());
    // It stands above the text, and the keyboard stays where the user typed.
    QVERIFY(p.bar()->geometry().bottom() <= editor->geometry().top());
    QCOMPARE(QApplication::focusWidget(), editor);
    QCOMPARE(p.active()->textBox().text(), mine);
    // An empty messages list shows that no message box went up alongside the bar.
    QCOMPARE(p.form->messages, QStringList());

    QTest::mouseClick(p.button(reload ? "fileBarReload" : "fileBarKeep"), Qt::LeftButton);
    QVERIFY(!p.bar()->isVisible());
    QCOMPARE(QApplication::focusWidget(), editor);
    QCOMPARE(p.form->messages, QStringList());
    if (reload) {
        QCOMPARE(p.active()->textBox().text(), QByteArray("theirs\r\n"));
        // One Ctrl+Z brings the edits back.
        p.action("mnuEditUndo")->trigger();
        QCOMPARE(p.active()->textBox().text(), mine);
    } else {
        QCOMPARE(p.active()->textBox().text(), mine);
        // Keeping the text touches only the window; the file on disk still holds what the other
        // program wrote.
        QCOMPARE(readFile(p.file), QByteArray("theirs\r\n"));
    }
}

// A deleted file has nothing to read back, so only the keep button is shown.
void TestFileBar::goneFileOffersOnlyKeep()
{
    Watched p("first\r\n");
    QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
    typeText(p.active()->editor(), QStringLiteral("x"));
    QVERIFY(QFile::remove(p.file));
    QTRY_VERIFY_WITH_TIMEOUT(p.bar()->isVisible(), kWatchBoundMs);
    QCOMPARE(p.barText(), QStringLiteral("Файл удален или перемещен другой программой."));
    QVERIFY(!p.button("fileBarReload")->isVisible());
    QVERIFY(p.button("fileBarKeep")->isVisible());
    QTest::mouseClick(p.button("fileBarKeep"), Qt::LeftButton);
    QVERIFY(!p.bar()->isVisible());
    QCOMPARE(p.active()->textBox().text(), QByteArray("xfirst\r\n"));
}

// With no edits in the window, the new file contents replace its text, and the status bar reports
// the reread instead of the bar appearing.
void TestFileBar::untouchedWindowFollowsAndSaysSo()
{
    Watched p("first\r\n");
    QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
    writeFile(p.file, "theirs\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(p.active()->textBox().text(), QByteArray("theirs\r\n"), kWatchBoundMs);
    QCOMPARE(p.form->statusBar()->currentMessage(), QStringLiteral("Файл изменен другой программой и перечитан."));
    QVERIFY(!p.bar()->isVisible());
    QCOMPARE(p.form->messages, QStringList());
}

QTEST_MAIN(TestFileBar)
#include "test_file_bar.moc"
