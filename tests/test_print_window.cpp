// Printing through the real main window: Экспорт в PDF from the File menu,
// the preview with its pages and its options, and the print dialog.

#include "main_form_fixture.h"
#include "pdf_export.h"
#include "pdf_tools.h"
#include "print_options_panel.h"
#include "print_preview_form.h"
#include "print_runner.h"
#include "sci_editor.h"

#include <QCheckBox>
#include <QLabel>
#include <QPrintDialog>
#include <QRadioButton>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <functional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// Lines enough for several pages.
QByteArray manyLines(int count)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += "Строка " + QByteArray::number(i) + " текста для печати\r\n";
    return text;
}

// Answers the modal dialogs that open while open() runs: each handler runs
// once, on the first dialog of its type, which it must close. False when a
// handler's dialog never opened.
class DialogScript : public QObject {
public:
    template <typename T>
    void on(const std::function<void(T *)> &handle)
    {
        m_handlers.push_back({[](QWidget *w) { return qobject_cast<T *>(w) != nullptr; },
                              [handle](QWidget *w) { handle(qobject_cast<T *>(w)); }, false});
    }
    bool run(const std::function<void()> &open)
    {
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            for (Handler &h : m_handlers)
                if (modal && !h.done && h.matches(modal)) {
                    h.done = true;
                    h.handle(modal);
                    return;
                }
        });
        poll.start();
        open();
        poll.stop();
        return std::all_of(m_handlers.begin(), m_handlers.end(), [](const Handler &h) { return h.done; });
    }

private:
    struct Handler {
        std::function<bool(QWidget *)> matches;
        std::function<void(QWidget *)> handle;
        bool done;
    };
    std::vector<Handler> m_handlers;
};

} // namespace

class TestPrintWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Экспорт в PDF of a new text window: the name typed gets ".pdf"; the
    // text, the caption and the page count read back out of the file.
    void exportFromTheMenu()
    {
        Program p;
        p.action("mnuFileCreateText")->trigger();
        typeText(p.active()->editor(), u"Привет, мир! Ёлка\n\tвторая строка"_s);
        p.form->saveChoices << Toolkit::FileChoice{p.dir.filePath(u"отчет"_s), 1};
        p.action("mnuFileExportPdf")->trigger();
        QCOMPARE(p.form->messages, QStringList());
        const std::optional<QStringList> pages = pdfPages(p.dir.filePath(u"отчет.pdf"_s));
        QVERIFY(pages);
        QCOMPARE(pages->size(), 1);
        for (const QString &seen : {u"Привет, мир! Ёлка"_s, u"вторая строка"_s, u"Текстовой документ 1"_s, u"стр. 1 из 1"_s})
            QVERIFY2(pages->first().contains(seen), qPrintable(seen + u" is not in:\n"_s + pages->first()));
    }

    // An HTML window exports its page as the preview draws it: the text
    // without its tags.
    void exportOfAnHtmlPage()
    {
        Program p;
        p.action("mnuFileCreateHTML")->trigger();
        SciEditor *editor = p.active()->editor();
        editor->clearAll();
        typeText(editor, u"<html><body><h1>Заголовок страницы</h1><p>Абзац <b>жирный</b></p></body></html>"_s);
        p.form->saveChoices << Toolkit::FileChoice{p.dir.filePath(u"страница.pdf"_s), 1};
        p.action("mnuFileExportPdf")->trigger();
        QCOMPARE(p.form->messages, QStringList());
        const std::optional<QStringList> pages = pdfPages(p.dir.filePath(u"страница.pdf"_s));
        QVERIFY(pages);
        const QString text = pages->join(u'\n');
        QVERIFY2(text.contains(u"Заголовок страницы"_s) && text.contains(u"Абзац жирный"_s), qPrintable(text));
        QVERIFY2(!text.contains(u"<h1>"_s) && !text.contains(u"<b>"_s), qPrintable(text));
    }

    // The preview shows every page the export writes, follows the
    // orientation and the line numbers, and its Печать leads to the print dialog.
    void previewShowsEveryPage()
    {
        Program p;
        p.action("mnuFileCreateText")->trigger();
        SciEditor *editor = p.active()->editor();
        editor->appendText(manyLines(300));
        p.form->saveChoices << Toolkit::FileChoice{p.dir.filePath(u"все.pdf"_s), 1};
        p.action("mnuFileExportPdf")->trigger();
        const std::optional<QStringList> exported = pdfPages(p.dir.filePath(u"все.pdf"_s));
        QVERIFY(exported);
        QVERIFY2(exported->size() > 2, qPrintable(QString::number(exported->size())));

        int upright = 0;
        int turned = 0;
        DialogScript script;
        QStringList bar;
        script.on<PrintPreviewForm>([&](PrintPreviewForm *preview) {
            QCOMPARE(preview->windowTitle(), u"Предварительный просмотр: Текстовой документ 1"_s);
            for (QAction *action : preview->findChild<QToolBar *>(u"printPreviewBar"_s)->actions())
                if (!action->isSeparator())
                    bar << action->objectName() + u'=' + action->text() + u'=' + action->shortcut().toString();
            QTRY_VERIFY_WITH_TIMEOUT(preview->pages()->pageCount() > 0, 20000);
            upright = preview->pages()->pageCount();
            QTRY_COMPARE(preview->findChild<QLabel *>(u"printPreviewPageNumber"_s)->text(), u"Страниц: %1"_s.arg(upright));
            preview->findChild<QAction *>(u"previewLandscape"_s)->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(preview->pages()->pageCount() != upright, 20000);
            turned = preview->pages()->pageCount();
            auto *numbers = preview->findChild<QCheckBox *>(u"printLineNumbers"_s);
            QCOMPARE(numbers->text(), u"Номера &строк"_s);
            numbers->setChecked(true);
            QVERIFY(preview->laidOut().ok());
            preview->findChild<QAction *>(u"previewPortrait"_s)->trigger();
            // Печать closes the preview and opens the print dialog.
            preview->findChild<QAction *>(u"previewPrint"_s)->trigger();
        });
        bool numbered = false;
        script.on<QPrintDialog>([&](QPrintDialog *dialog) {
            numbered = dialog->findChild<QCheckBox *>(u"printLineNumbers"_s)->isChecked();
            dialog->reject();
        });
        QVERIFY(script.run([&] { p.action("mnuFilePreview")->trigger(); }));
        // Each with an access key of its own.
        QCOMPARE(bar, (QStringList{u"previewPrint=&Печать...=Ctrl+P"_s, u"previewPageSetup=Пара&метры страницы...="_s,
                                   u"previewZoomIn=&Увеличить=Ctrl+="_s, u"previewZoomOut=Уменьши&ть=Ctrl+-"_s,
                                   u"previewFitWidth=По &ширине="_s, u"previewFitPage=Страница &целиком="_s,
                                   u"previewOnePage=&Одна страница="_s, u"previewTwoPages=&Две страницы="_s,
                                   u"previewAllPages=&Все страницы="_s, u"previewPortrait=&Книжная="_s,
                                   u"previewLandscape=&Альбомная="_s}));
        QCOMPARE(upright, exported->size());
        QVERIFY2(turned > upright, qPrintable(u"%1 pages upright, %2 turned"_s.arg(upright).arg(turned)));
        // The line numbers chosen in the preview are the print dialog's.
        QVERIFY(numbered);
        QCOMPARE(p.form->messages, QStringList());
    }

    // An HTML window chooses its page or its markup; a page has no lines
    // to number.
    void htmlOptions()
    {
        PrintOptionsPanel panel({}, true);
        auto *page = panel.findChild<QRadioButton *>(u"printHtmlPage"_s);
        auto *markup = panel.findChild<QRadioButton *>(u"printHtmlMarkup"_s);
        auto *numbers = panel.findChild<QCheckBox *>(u"printLineNumbers"_s);
        QCOMPARE(page->text(), u"Ст&раницу"_s);
        QCOMPARE(markup->text(), u"Ра&зметку"_s);
        QVERIFY(panel.findChild<QLabel *>() && panel.findChild<QLabel *>()->text() == u"Печатать:"_s);
        QVERIFY(page->isChecked());
        QVERIFY(!numbers->isEnabled());
        markup->setChecked(true);
        QVERIFY(numbers->isEnabled());
        numbers->setChecked(true);
        QCOMPARE(panel.options().html, PrintOptions::Html::Markup);
        QVERIFY(panel.options().lineNumbers);
        QVERIFY(!PrintOptionsPanel({}, false).findChild<QRadioButton *>());
    }

    // What the progress of long printing says, for a file and for an
    // untitled window.
    void progressTexts_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("printing");
        QTest::addColumn<QString>("layingOut");
        QTest::newRow("a file") << u"/дом/Заметки.txt"_s << u"Печать документа Заметки.txt…"_s
                                << u"Разметка страниц документа Заметки.txt…"_s;
        QTest::newRow("untitled") << u"HTML документ 2"_s << u"Печать документа HTML документ 2…"_s
                                  << u"Разметка страниц документа HTML документ 2…"_s;
    }
    void progressTexts()
    {
        QFETCH(QString, caption);
        QFETCH(QString, printing);
        QFETCH(QString, layingOut);
        QCOMPARE(PrintingProgressText(caption), printing);
        QCOMPARE(LayingOutProgressText(caption), layingOut);
        QCOMPARE(ExportingProgressText(u"/дом/отчет.pdf"_s), u"Экспорт в PDF: отчет.pdf…"_s);
    }

    // The print dialog offers the selection when there is one, the
    // document's options in a tab, and printing to a PDF file even with no
    // printer, which it writes as the export does.
    void printDialogToAFile()
    {
        Program p;
        p.action("mnuFileCreateText")->trigger();
        SciEditor *editor = p.active()->editor();
        editor->appendText("первая строка\r\nвыделенная строка\r\nпоследняя строка\r\n");
        const qint64 second = editor->positionFromLine(1);
        editor->setSelectionRange(second, editor->positionFromLine(2));
        QPrinter printer(QPrinter::HighResolution);
        SetUpPrinter(printer);
        const QString file = p.dir.filePath(u"печать.pdf"_s);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        PrintSource source{editor, u"Текстовой документ 1"_s, DocumentKind::Text, {}, {}};
        PrintOptions options;
        options.selectionOnly = true;
        PrintResult result;
        DialogScript script;
        script.on<QPrintDialog>([&](QPrintDialog *dialog) {
            QVERIFY(dialog->testOption(QAbstractPrintDialog::PrintSelection));
            QVERIFY(dialog->findChild<PrintOptionsPanel *>());
            if (QPrinterInfo::availablePrinters().isEmpty()) {
                auto *none = dialog->findChild<QLabel *>(u"printNoPrinter"_s);
                QVERIFY(none);
                QCOMPARE(none->text(), u"Принтеры не найдены: документ можно напечатать в файл PDF."_s);
            }
            dialog->accept();
        });
        QVERIFY(script.run([&] { result = PrintWithDialog(p.form.get(), printer, source, options); }));
        QVERIFY2(result.ok(), qPrintable(result.reason));
        QVERIFY(options.selectionOnly);
        const std::optional<QStringList> pages = pdfPages(file);
        QVERIFY(pages);
        const QString text = pages->join(u'\n');
        QVERIFY2(text.contains(u"выделенная строка"_s) && !text.contains(u"первая строка"_s), qPrintable(text));
    }
};

QTEST_MAIN(TestPrintWindow)
#include "test_print_window.moc"
