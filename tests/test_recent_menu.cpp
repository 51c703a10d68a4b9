// File > Последние файлы in the real main window: where it stands, its items
// and their keys, and what choosing one opens.

#include "main_form_fixture.h"
#include "recent_files.h"
#include "sci_editor.h"
#include "settings.h"

#include <QMenu>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The real program on a settings folder whose recent.ini holds the list.
struct Start {
    // form is declared after dir, so it is destroyed before the folder it reads and writes is
    // removed.
    QTemporaryDir dir;
    std::unique_ptr<ScriptedMainForm> form;
    // The list builder is optional; when given, it is called with the folder so entries can name
    // files inside it, and its format() becomes recent.ini before the form is built.
    explicit Start(const std::function<RecentFiles(const QTemporaryDir &)> &list = {})
    {
        // Written before the form exists, so the form finds it when it is constructed.
        writeFile(dir.filePath(kPreferencesFile), "40");
        if (list)
            writeFile(dir.filePath(kRecentFile), list(dir).format());
        form = std::make_unique<ScriptedMainForm>(dir.path());
        form->resize(900, 700);
        form->show();
        // startUp runs after show, so the list is read and the menu filled with the window already
        // visible.
        form->logic().startUp();
    }
    // The submenu and the File menu item share the objectName "mnuFileRecent"; findChild by type
    // tells them apart.
    QMenu *menu() const { return form->findChild<QMenu *>(u"mnuFileRecent"_s); }
    QAction *item() const { return form->findChild<QAction *>(u"mnuFileRecent"_s); }
    DocumentForm *active() const { return static_cast<DocumentForm *>(form->activeDocumentWindow()); }
    // Each item as "objectName=text", so one comparison checks both the numbered name and the
    // caption.
    QStringList captions() const
    {
        QStringList out;
        for (QAction *a : menu()->actions())
            out << a->objectName() + u'=' + a->text();
        return out;
    }
};

} // namespace

class TestRecentMenu : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Between the document information and Exit, which stays last; shown
    // with or without a document window, disabled while the list is empty.
    void placeInFileMenu()
    {
        Start run;
        QMenu *file = run.form->findChild<QMenu *>(u"mnuFile"_s);
        QStringList names;
        for (QAction *a : file->actions())
            names << a->objectName();
        const qsizetype info = names.indexOf(u"mnuFileInfo"_s);
        // From mnuFileInfo to the end, the actions must be exactly these: Recent comes after
        // Export PDF, followed by a separator and then Exit, which is last.
        QCOMPARE(names.mid(info), (QStringList{u"mnuFileInfo"_s, u"mnuFileLine6"_s, u"mnuFilePrint"_s, u"mnuFilePreview"_s,
                                               u"mnuFileExportPdf"_s, u"mnuFileRecent"_s, u"mnuFileLine5"_s,
                                               u"mnuFileExit"_s}));
        // The File menu item carries the submenu.
        QCOMPARE(run.item()->menu(), run.menu());
        QCOMPARE(run.menu()->title(), u"Последние &файлы"_s);
        QVERIFY(run.item()->isVisible());
        // Nothing is listed yet, so the item is disabled and the submenu empty.
        QVERIFY(!run.item()->isEnabled());
        QVERIFY(run.menu()->actions().isEmpty());

        const QString path = run.dir.filePath(u"a.txt"_s);
        writeFile(path, "a\r\n");
        run.form->logic().openFiles({path});
        QVERIFY(run.item()->isEnabled());
        // With no document window left, the document information item hides, while the recent item
        // stays visible and enabled because the file is now listed.
        run.form->logic().closeActive();
        QCOMPARE(run.form->mdiArea()->subWindowList().size(), 0);
        QVERIFY(!run.form->findChild<QAction *>(u"mnuFileInfo"_s)->isVisible());
        QVERIFY(run.item()->isVisible());
        QVERIFY(run.item()->isEnabled());
        QCOMPARE(run.captions(), QStringList{u"mnuFileRecent1=&1 "_s + path});
    }

    // Ten items, latest first: the first nine keyed 1 to 9, an "&" of a path shown.
    void tenItems()
    {
        // Adding 10 down to 1 leaves f1 first; the second file is "R&D.txt", to check that its
        // ampersand is doubled.
        Start run([](const QTemporaryDir &dir) {
            RecentFiles list;
            for (int i = 10; i >= 1; --i)
                list.add({dir.filePath(i == 2 ? u"R&D.txt"_s : u"f%1.txt"_s.arg(i)), DocumentKind::Text,
                          Encoding::Windows1251, {}});
            return list;
        });
        const QString d = run.dir.path() + u'/';
        // Items are named mnuFileRecent1 to 10; the tenth has no "&" key.
        QCOMPARE(run.captions(),
                 (QStringList{u"mnuFileRecent1=&1 "_s + d + u"f1.txt"_s, u"mnuFileRecent2=&2 "_s + d + u"R&&D.txt"_s,
                              u"mnuFileRecent3=&3 "_s + d + u"f3.txt"_s, u"mnuFileRecent4=&4 "_s + d + u"f4.txt"_s,
                              u"mnuFileRecent5=&5 "_s + d + u"f5.txt"_s, u"mnuFileRecent6=&6 "_s + d + u"f6.txt"_s,
                              u"mnuFileRecent7=&7 "_s + d + u"f7.txt"_s, u"mnuFileRecent8=&8 "_s + d + u"f8.txt"_s,
                              u"mnuFileRecent9=&9 "_s + d + u"f9.txt"_s, u"mnuFileRecent10="_s + d + u"f10.txt"_s}));
        QVERIFY(run.item()->isEnabled());
    }

    // Choosing an item opens its file in the encoding and at the place kept
    // for it; the menu, rebuilt as its item is handled, opens it again.
    void choosingOpens()
    {
        // Three hundred lines, so a kept place away from the start of the file can be restored and
        // checked.
        QByteArray text;
        for (int i = 0; i < 300; ++i)
            text += "line " + QByteArray::number(i) + "\r\n";
        const ViewPlace place{2010, 2005, 120};
        Start run([&](const QTemporaryDir &dir) {
            writeFile(dir.filePath(u"long.txt"_s), text);
            RecentFiles list;
            // long.txt is added first and other.txt second, so long.txt is item 2; other.txt is
            // never written.
            list.add({dir.filePath(u"long.txt"_s), DocumentKind::Text, Encoding::Koi8R, place});
            list.add({dir.filePath(u"other.txt"_s), DocumentKind::Text, Encoding::Windows1251, {}});
            return list;
        });
        const QString path = run.dir.filePath(u"long.txt"_s);
        run.form->findChild<QAction *>(u"mnuFileRecent2"_s)->trigger();
        // QTRY_VERIFY keeps running events, so the window may appear after trigger returns.
        QTRY_VERIFY(run.active());
        QCOMPARE(run.active()->caption(), path);
        QCOMPARE(run.form->logic().document(run.active())->format().encoding, Encoding::Koi8R);
        QCOMPARE(run.active()->place(), place);
        QCOMPARE(run.form->messages, QStringList());
        // Opening moved long.txt to the front of the menu.
        QCOMPARE(run.captions().first(), u"mnuFileRecent1=&1 "_s + path);

        // Wait for the rebuilt menu's two items; its first is now long.txt, and triggering it
        // opens a second window of the same file.
        QTRY_VERIFY(run.menu()->actions().size() == 2);
        run.menu()->actions().first()->trigger();
        QTRY_COMPARE(run.form->mdiArea()->subWindowList().size(), 2);
        QCOMPARE(run.active()->caption(), path);
    }

    // Exit leaves the windows open: as the main window goes, each keeps
    // where it stood in the list.
    void exitKeepsThePlace()
    {
        Start run;
        const QString path = run.dir.filePath(u"long.txt"_s);
        QByteArray text;
        for (int i = 0; i < 300; ++i)
            text += "line " + QByteArray::number(i) + "\r\n";
        writeFile(path, text);
        run.form->logic().openFiles({path});
        QTRY_VERIFY(run.active());
        const ViewPlace place{1510, 1500, 90};
        run.active()->setPlace(place);
        QCOMPARE(run.active()->place(), place);
        // prepareExit returns true and leaves the window open; the recorded place is expected in
        // recent.ini once reset destroys the main window.
        QVERIFY(run.form->logic().prepareExit());
        run.form.reset();
        // Read back only after the form is gone, so what is checked is what the main window's end
        // wrote.
        const RecentFiles kept = RecentFiles::parse(readFile(run.dir.filePath(kRecentFile)));
        QCOMPARE(kept.paths(), QStringList{path});
        QCOMPARE(kept.entries().first().place, place);
    }

    void goneFile()
    {
        // gone.txt is listed but never written, so choosing it finds no file.
        Start run([](const QTemporaryDir &dir) {
            RecentFiles list;
            list.add({dir.filePath(u"gone.txt"_s), DocumentKind::Text, Encoding::Windows1251, {}});
            return list;
        });
        QVERIFY(run.item()->isEnabled());
        run.menu()->actions().first()->trigger();
        // Each message is recorded as "title|text"; the text puts "\r" before the path.
        QCOMPARE(run.form->messages,
                 QStringList{u"Последние файлы|Файл не найден:\r"_s + run.dir.filePath(u"gone.txt"_s)});
        QCOMPARE(run.form->mdiArea()->subWindowList().size(), 0);
        // The entry is removed, the list is now empty, and the item is disabled again.
        QVERIFY(!run.item()->isEnabled());
        QVERIFY(run.menu()->actions().isEmpty());
    }
};

QTEST_MAIN(TestRecentMenu)
#include "test_recent_menu.moc"
