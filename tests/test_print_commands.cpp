// File > Печать, Предварительный просмотр and Экспорт в PDF in the main
// window's logic: which window goes to the toolkit, the name a PDF is written
// under, and what the user is told when it fails.

#include "fake_toolkit.h"
#include "settings.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A start with no document window (start-up action 4), on a folder of its own.
struct Run {
    QTemporaryDir dir;
    FakeToolkit tk;
    std::unique_ptr<MainLogic> logic;
    Run()
    {
        writeFile(SettingsFilePath(dir.path(), kPreferencesFile), "40");
        logic = std::make_unique<MainLogic>(tk, dir.path());
        tk.logic = logic.get();
        logic->startUp();
    }
    QString path(const QString &name) const { return dir.filePath(name); }
};

using Status = Toolkit::PrintOutcome::Status;

} // namespace

class TestPrintCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The name typed gets ".pdf" unless it ends so already.
    void exportedUnder_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no suffix") << u"отчет"_s << u"отчет.pdf"_s;
        QTest::newRow(".pdf") << u"отчет.pdf"_s << u"отчет.pdf"_s;
        QTest::newRow(".PDF") << u"Отчет.PDF"_s << u"Отчет.PDF"_s;
        QTest::newRow("another suffix") << u"page.html"_s << u"page.html.pdf"_s;
        QTest::newRow("a folder named .pdf on the way") << u"x.pdf/отчет"_s << u"x.pdf/отчет.pdf"_s;
    }
    void exportedUnder()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        Run run;
        run.logic->LoadTxt();
        run.tk.fileChoices << Toolkit::FileChoice{run.path(typed), 1};
        run.logic->exportPdf();
        QCOMPARE(run.tk.saveDialogs.size(), 1);
        QCOMPARE(run.tk.saveDialogs[0].title, u"Экспорт в PDF"_s);
        QCOMPARE(run.tk.saveDialogs[0].filters, (QList<FileFilter>{{u"Документы PDF (*.pdf)"_s, {u"*.pdf"_s}}}));
        QCOMPARE(run.tk.exported.size(), 1);
        QCOMPARE(run.tk.exported[0].first, run.tk.window(0));
        QCOMPARE(run.tk.exported[0].second, run.path(written));
        QVERIFY(run.tk.messages.isEmpty());
    }

    // A file already there under the name written: replaced only on Да.
    void existingFileAsked_data()
    {
        QTest::addColumn<Toolkit::Answer>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("Да") << Toolkit::Answer::Yes << true;
        QTest::newRow("Нет") << Toolkit::Answer::No << false;
    }
    void existingFileAsked()
    {
        QFETCH(Toolkit::Answer, answer);
        QFETCH(bool, written);
        Run run;
        run.logic->LoadTxt();
        const QString file = run.path(u"отчет.pdf"_s);
        writeFile(file, "%PDF-1.4 old");
        run.tk.fileChoices << Toolkit::FileChoice{run.path(u"отчет"_s), 1};
        run.tk.answers << answer;
        run.logic->exportPdf();
        QCOMPARE(run.tk.messages.size(), 1);
        QCOMPARE(run.tk.messages[0].text, u"Файл "_s + file + u" уже существует.\rЗаменить его?"_s);
        QCOMPARE(run.tk.messages[0].buttons, Toolkit::Buttons::YesNo);
        QCOMPARE(run.tk.exported.size(), written ? 1 : 0);
    }

    // What the toolkit reports: a failure in the words of a failed save, a
    // cancel and a cancelled dialog in none.
    void outcomeTold_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<Status>("status");
        QTest::addColumn<bool>("told");
        QTest::newRow("written") << true << Status::Done << false;
        QTest::newRow("failed") << true << Status::Failed << true;
        QTest::newRow("cancelled by Отмена") << true << Status::Cancelled << false;
        QTest::newRow("no name chosen") << false << Status::Done << false;
    }
    void outcomeTold()
    {
        QFETCH(bool, chosen);
        QFETCH(Status, status);
        QFETCH(bool, told);
        Run run;
        run.logic->LoadTxt();
        const QString file = run.path(u"нет/отчет.pdf"_s);
        if (chosen)
            run.tk.fileChoices << Toolkit::FileChoice{file, 1};
        run.tk.printOutcome = {status, u"Нет такого файла или каталога"_s};
        run.logic->exportPdf();
        QCOMPARE(run.tk.exported.size(), chosen ? 1 : 0);
        QCOMPARE(run.tk.messages.size(), told ? 1 : 0);
        if (told) {
            QCOMPARE(run.tk.messages[0].text, u"Не удалось сохранить файл "_s + file + u":\rНет такого файла или каталога"_s);
            QCOMPARE(run.tk.messages[0].title, u"Ошибка"_s);
            QCOMPARE(run.tk.messages[0].icon, Toolkit::Icon::Error);
        }
    }

    // Printing: the active window to the toolkit; a failure named with the window.
    void printTold_data()
    {
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("told");
        QTest::newRow("printed") << Status::Done << QString();
        QTest::newRow("cancelled") << Status::Cancelled << QString();
        QTest::newRow("failed") << Status::Failed
                                << u"Не удалось напечатать документ HTML документ 1:\rПринтер не отвечает"_s;
    }
    void printTold()
    {
        QFETCH(Status, status);
        QFETCH(QString, told);
        Run run;
        run.logic->LoadTxt();
        run.logic->LoadHtm();
        run.tk.printOutcome = {status, u"Принтер не отвечает"_s};
        run.logic->print();
        QCOMPARE(run.tk.printed, QList<DocumentWindow *>{run.tk.window(1)});
        QCOMPARE(run.tk.messages.size(), told.isEmpty() ? 0 : 1);
        if (!told.isEmpty())
            QCOMPARE(run.tk.messages[0].text, told);
    }

    // The preview's Печать: the same print dialog for the same window, after it.
    void printFromPreview_data()
    {
        QTest::addColumn<bool>("printChosen");
        QTest::newRow("closed") << false;
        QTest::newRow("Печать pressed") << true;
    }
    void printFromPreview()
    {
        QFETCH(bool, printChosen);
        Run run;
        run.logic->LoadTxt();
        run.logic->LoadHtm();
        run.tk.printFromPreview = printChosen;
        run.tk.printOutcome = {Status::Failed, u"Принтер не отвечает"_s};
        run.logic->printPreview();
        QCOMPARE(run.tk.previewed, QList<DocumentWindow *>{run.tk.window(1)});
        QCOMPARE(run.tk.printed, printChosen ? QList<DocumentWindow *>{run.tk.window(1)} : QList<DocumentWindow *>{});
        QCOMPARE(run.tk.messages.size(), printChosen ? 1 : 0);
    }

    // With no window the commands do nothing, as Save does; the items go
    // with the last window and come back with the first.
    void noWindow()
    {
        Run run;
        run.tk.fileChoices << Toolkit::FileChoice{run.path(u"отчет"_s), 1};
        run.logic->print();
        run.logic->printPreview();
        run.logic->exportPdf();
        QVERIFY(run.tk.printed.isEmpty());
        QVERIFY(run.tk.previewed.isEmpty());
        QVERIFY(run.tk.saveDialogs.isEmpty());
        QVERIFY(run.tk.exported.isEmpty());
        run.logic->LoadTxt();
        for (MenuItem item : {MenuItem::FilePrint, MenuItem::FilePreview, MenuItem::FileExportPdf})
            QVERIFY(run.tk.visible(item));
        run.logic->closeActive();
        for (MenuItem item : {MenuItem::FilePrint, MenuItem::FilePreview, MenuItem::FileExportPdf})
            QVERIFY2(!run.tk.visible(item), qPrintable(MenuItemName(item)));
    }
};

QTEST_GUILESS_MAIN(TestPrintCommands)
#include "test_print_commands.moc"
