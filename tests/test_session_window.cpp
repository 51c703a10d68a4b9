// The session through the real windows: typed text, the caret, the frame of
// a window and the main window's size come back after Exit, and Ctrl+Z in
// the editor takes back what was typed before it.

#include "main_form_fixture.h"
#include "sci_editor.h"
#include "session.h"
#include "settings.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// One run of the real program on a settings folder.
struct Start {
    std::unique_ptr<ScriptedMainForm> form;
    Start(const QString &dir, const QStringList &files = {})
        : form(std::make_unique<ScriptedMainForm>(dir))
    {
        form->resize(900, 700);
        // As the program starts: where the last session left it, then shown.
        form->setMainWindowFrame(form->logic().sessionMainWindowFrame());
        form->show();
        form->logic().startUp(files);
    }
    DocumentForm *active() const { return static_cast<DocumentForm *>(form->activeDocumentWindow()); }
    SciEditor *editor() const { return active()->editor(); }
};

QByteArray textOf(SciEditor *editor)
{
    return editor->textRange(0, editor->textLength());
}

} // namespace

class TestSessionWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typedTextCaretAndFrameComeBack()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(kPreferencesFile), "40");
        const QString file = dir.filePath(u"заметки.txt"_s);
        writeFile(file, "line one\r\nline two\r\n");
        QRect mainGeometry;
        {
            Start run(dir.path(), {file});
            QMdiSubWindow *sub = run.form->mdiArea()->currentSubWindow();
            QVERIFY(sub);
            sub->showMaximized();
            run.form->resize(820, 640);
            mainGeometry = run.form->geometry();
            SciEditor *editor = run.editor();
            editor->setFocus();
            editor->goToPosition(4);
            // The journal takes its own copy of the text with the first key;
            // what is typed after it, undo takes back after the session.
            typeText(editor, u"Ё"_s);
            typeText(editor, u"Ж"_s);
            QCOMPARE(textOf(editor), u8("lineЁЖ one\r\nline two\r\n"));
            QVERIFY(run.form->logic().prepareExit());
        }
        Start back(dir.path());
        QCOMPARE(back.form->messages, QStringList());
        QTRY_VERIFY(back.active());
        SciEditor *editor = back.editor();
        QCOMPARE(textOf(editor), u8("lineЁЖ one\r\nline two\r\n"));
        QCOMPARE(editor->currentPosition(), qint64(4 + u8("ЁЖ").size()));
        QVERIFY(back.active()->modified());
        QVERIFY(back.form->mdiArea()->currentSubWindow()->isMaximized());
        QCOMPARE(back.form->size(), mainGeometry.size());
        // Ctrl+Z in the editor walks back through the typing before Exit.
        QVERIFY(QTest::qWaitForWindowActive(back.form.get()));
        editor->setFocus();
        QTRY_VERIFY(back.form->findChild<QAction *>(u"mnuEditUndo"_s)->isEnabled());
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(textOf(editor), u8("lineЁ one\r\nline two\r\n"));
    }
};

QTEST_MAIN(TestSessionWindow)
#include "test_session_window.moc"
