// The program's real file dialog offscreen, as a user works it: a name typed
// into the file-name line and Enter, or a file clicked in the list and the
// accept button. A file name may hold double quotes; whatever the user typed
// or clicked is the one file handed back.

#include "file_dialog.h"
#include "main_logic.h"
#include "test_helpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

constexpr int kPatience = 20000; // ms: a loaded machine lists a folder slowly

QFileDialog *openDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QFileDialog *>(w))
            if (dialog->objectName() == QLatin1String("dialog") && dialog->isVisible())
                return dialog;
    return nullptr;
}

// What the dialog shows, for failure messages.
QString describe(QFileDialog *dialog)
{
    if (!dialog)
        return QStringLiteral("no dialog");
    const auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    return QStringLiteral("folder %1, name line \"%2\", selected %3, active window %4")
        .arg(dialog->directory().absolutePath(), name ? name->text() : QStringLiteral("<none>"),
             dialog->selectedFiles().join(QLatin1String(" | ")),
             QApplication::activeWindow() ? QApplication::activeWindow()->objectName() : QStringLiteral("<none>"));
}

// Types as a keyboard does, one character with its text at a time (QTest's
// keyClicks sends Latin-1 only).
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// The view that shows the files (list or details, whichever is on screen).
QAbstractItemView *fileView(QFileDialog *dialog)
{
    for (const char *name : {"listView", "treeView"})
        if (auto *view = dialog->findChild<QAbstractItemView *>(QLatin1String(name)); view && view->isVisible())
            return view;
    return nullptr;
}

QModelIndex rowNamed(QAbstractItemView *view, const QString &name)
{
    const QAbstractItemModel *model = view->model();
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row) {
        const QModelIndex index = model->index(row, 0, root);
        if (index.data().toString() == name)
            return index;
    }
    return {};
}

// Runs RunFileDialog in folder; drive works the shown dialog and must close
// it. After a failed check any dialog still open is cancelled, so that the
// failure is reported instead of the test hanging.
Toolkit::FileChoice runDialog(bool forSaving, int filter, const QString &folder,
                              const std::function<void(QFileDialog *)> &drive)
{
    QTimer::singleShot(0, [&] {
        [&] {
            QTRY_VERIFY2_WITH_TIMEOUT(openDialog(), "the file dialog (objectName \"dialog\") was not shown", kPatience);
            QFileDialog *dialog = openDialog();
            dialog->setDirectory(folder);
            QTRY_VERIFY2_WITH_TIMEOUT(QApplication::activeWindow() == dialog, qPrintable(describe(dialog)), kPatience);
            drive(dialog);
        }();
        if (QTest::currentTestFailed())
            if (QFileDialog *dialog = openDialog())
                dialog->reject();
    });
    const QString title = forSaving ? QStringLiteral("Сохранить файл") : QStringLiteral("Открыть файл");
    return RunFileDialog(nullptr, title, ParseFilterString(kDocumentFilter), filter, forSaving);
}

} // namespace

class TestFileDialog : public QObject {
    Q_OBJECT

    // The folder the dialog shows ("shown") and another beside it ("other").
    QTemporaryDir m_root;

    QString shown() const { return m_root.filePath(QStringLiteral("shown")); }

    // Makes the files, named relative to the shown folder, each holding "keep".
    void makeFiles(const QStringList &files)
    {
        QDir(m_root.path()).removeRecursively();
        QVERIFY(QDir().mkpath(shown()));
        QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("other"))));
        for (const QString &file : files) {
            const QString path = QDir(shown()).filePath(file);
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            writeFile(path, "keep");
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The dialog remembers its folder and view in the user's settings.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_root.isValid());
    }

    // The name in the file-name line is the file, quotes and all, whether
    // Enter or the accept button takes it; the list highlights that file when
    // the shown folder holds it, and no file a quoted word names. "@" stands
    // for the absolute path of the folder that holds "shown" and "other";
    // "other" is the home folder.
    void typedNameIsTakenLiterally_data()
    {
        QTest::addColumn<bool>("forSaving");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byButton");
        QTest::addColumn<QString>("highlighted");
        const QString quoted = QStringLiteral("слова и \"кавычки\".txt");
        const QStringList quotedAndWord{quoted, QStringLiteral("кавычки")};
        QTest::newRow("save, a quoted word names an existing file")
            << true << 3 << QStringList{"final"} << QStringLiteral("report \"final\".txt") << false << QString();
        QTest::newRow("save, the whole name in quotes, the bare name exists")
            << true << 3 << QStringList{"final"} << QStringLiteral("\"final\"") << false << QString();
        QTest::newRow("save, an empty pair of quotes, the accept button")
            << true << 1 << QStringList{} << QStringLiteral("a \"\" b.txt") << true << QString();
        QTest::newRow("save, a quoted word names a folder")
            << true << 1 << QStringList{"sub/x.txt"} << QStringLiteral("notes \"sub\".txt") << false << QString();
        QTest::newRow("open, a quoted word names an existing file")
            << false << 3 << quotedAndWord << quoted << false << quoted;
        QTest::newRow("open, a quoted word names an existing file, the accept button")
            << false << 3 << quotedAndWord << quoted << true << quoted;
        QTest::newRow("open, a quoted name in a subfolder")
            << false << 3 << QStringList{"sub/\"x\" y.txt", "x"} << QStringLiteral("sub/\"x\" y.txt") << false << QString();
        QTest::newRow("save, a plain name") << true << 1 << QStringList{} << QStringLiteral("notes.txt") << false << QString();
        QTest::newRow("open, a plain Cyrillic name with spaces")
            << false << 1 << QStringList{QStringLiteral("мой отчёт.txt")} << QStringLiteral("мой отчёт.txt") << false
            << QStringLiteral("мой отчёт.txt");
        QTest::newRow("save, an absolute path")
            << true << 1 << QStringList{} << QStringLiteral("@/other/new.txt") << false << QString();
        QTest::newRow("open, an absolute path with quotes")
            << false << 3 << QStringList{"../other/a \"b\".txt", "b"} << QStringLiteral("@/other/a \"b\".txt") << false
            << QString();
        QTest::newRow("save, a quoted name in the home folder")
            << true << 3 << QStringList{"a"} << QStringLiteral("~/a \"b\".txt") << false << QString();
    }
    void typedNameIsTakenLiterally()
    {
        QFETCH(bool, forSaving);
        QFETCH(int, filter);
        QFETCH(QStringList, existing);
        QFETCH(QString, typed);
        QFETCH(bool, byButton);
        QFETCH(QString, highlighted);
        makeFiles(existing);
        if (QTest::currentTestFailed())
            return;
        const QString home = m_root.filePath(QStringLiteral("other"));
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home));
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
        if (typed.startsWith(QLatin1Char('@')))
            typed.replace(0, 1, m_root.path());
        const QString expected = typed.startsWith(QLatin1String("~/")) ? home + typed.mid(1)
            : QDir::isAbsolutePath(typed)                               ? typed
                                                                        : shown() + QLatin1Char('/') + typed;
        // The entries of the shown folder that the filter lets the list show.
        const QStringList patterns = ParseFilterString(kDocumentFilter).value(filter - 1).patterns;
        QStringList listed;
        for (const QString &file : existing) {
            const QString entry = file.section(QLatin1Char('/'), 0, 0);
            if (entry != QLatin1String("..") && !listed.contains(entry)
                && (entry != file || MatchesPatterns(entry, patterns)))
                listed << entry;
        }

        const Toolkit::FileChoice choice = runDialog(forSaving, filter, shown(), [&](QFileDialog *dialog) {
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY2(name, "the dialog has no line edit named fileNameEdit");
            QAbstractItemView *view = fileView(dialog);
            QVERIFY2(view, "the dialog shows no file view");
            // the folder is listed by a thread of its own
            for (const QString &entry : listed)
                QTRY_VERIFY2_WITH_TIMEOUT(rowNamed(view, entry).isValid(),
                                          qPrintable(QStringLiteral("%1 is not listed: ").arg(entry) + describe(dialog)),
                                          kPatience);
            name->setFocus();
            QTRY_VERIFY2_WITH_TIMEOUT(name->hasFocus(), qPrintable(describe(dialog)), kPatience);
            name->clear();
            typeText(name, typed);
            QCOMPARE(name->text(), typed);
            QStringList selected;
            for (const QModelIndex &row : view->selectionModel()->selectedRows())
                selected << row.data().toString();
            QCOMPARE(selected, highlighted.isEmpty() ? QStringList() : QStringList{highlighted});
            if (byButton) {
                auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
                QVERIFY2(buttons, "the dialog has no button box");
                QPushButton *accept = buttons->button(forSaving ? QDialogButtonBox::Save : QDialogButtonBox::Open);
                QVERIFY2(accept && accept->isEnabled(), qPrintable(QStringLiteral("no enabled accept button: ") + describe(dialog)));
                QTest::mouseClick(accept, Qt::LeftButton);
            } else {
                QTest::keyClick(name, Qt::Key_Return);
            }
            QTRY_VERIFY2_WITH_TIMEOUT(!dialog->isVisible(),
                                      qPrintable(QStringLiteral("the dialog stayed open: ") + describe(dialog)),
                                      kPatience);
        });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(choice.path, expected);
        QCOMPARE(choice.filterIndex, filter);
        // a dialog only chooses: every file is as it was
        for (const QString &file : existing)
            QCOMPARE(readFile(QDir(shown()).filePath(file)), QByteArray("keep"));
    }

    // A file clicked in the list fills the name line with its name, and the
    // accept button hands back that file, however its name reads, whether or
    // not the list shows a file named by its quoted word (filter 1 shows
    // text documents only, filter 3 every file).
    void clickedFileIsChosen_data()
    {
        QTest::addColumn<bool>("forSaving");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("clicked");
        const QString quoted = QStringLiteral("слова и \"кавычки\".txt");
        const QStringList both{quoted, QStringLiteral("кавычки")};
        for (const bool saving : {false, true})
            for (const int filter : {1, 3})
                QTest::addRow("%s, filter %d, quotes in the name, the quoted word exists", saving ? "save" : "open", filter)
                    << saving << filter << both << quoted;
        QTest::newRow("open, filter 3, a plain name") << false << 3 << QStringList{"a.txt", "b"} << QStringLiteral("b");
    }
    void clickedFileIsChosen()
    {
        QFETCH(bool, forSaving);
        QFETCH(int, filter);
        QFETCH(QStringList, existing);
        QFETCH(QString, clicked);
        makeFiles(existing);
        if (QTest::currentTestFailed())
            return;

        const Toolkit::FileChoice choice = runDialog(forSaving, filter, shown(), [&](QFileDialog *dialog) {
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY2(name, "the dialog has no line edit named fileNameEdit");
            QAbstractItemView *view = fileView(dialog);
            QVERIFY2(view, "the dialog shows no file view");
            // the folder is listed by a thread of its own
            QTRY_VERIFY2_WITH_TIMEOUT(rowNamed(view, clicked).isValid(),
                                      qPrintable(QStringLiteral("%1 is not listed: ").arg(clicked) + describe(dialog)),
                                      kPatience);
            const QModelIndex row = rowNamed(view, clicked);
            view->scrollTo(row);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(row).center());
            QTRY_VERIFY2_WITH_TIMEOUT(name->text() == clicked, qPrintable(describe(dialog)), kPatience);
            auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            QVERIFY2(buttons, "the dialog has no button box");
            QPushButton *accept = buttons->button(forSaving ? QDialogButtonBox::Save : QDialogButtonBox::Open);
            QVERIFY2(accept, "the dialog has no accept button");
            QVERIFY2(accept->isEnabled(), qPrintable(describe(dialog)));
            QTest::mouseClick(accept, Qt::LeftButton);
            QTRY_VERIFY2_WITH_TIMEOUT(!dialog->isVisible(),
                                      qPrintable(QStringLiteral("the accept button did not close the dialog: ")
                                                 + describe(dialog)),
                                      kPatience);
        });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(choice.path, shown() + QLatin1Char('/') + clicked);
        QCOMPARE(choice.filterIndex, filter);
    }
};

QTEST_MAIN(TestFileDialog)
#include "test_file_dialog.moc"
