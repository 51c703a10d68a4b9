/*
 * Holds the printing helpers: progress captions built from a file name, the printer's starting
 * page setup, and PrintWithDialog. PrintWithDialog shows the print dialog with the options panel
 * as an extra tab and writes the chosen options back into the caller's copy. It then sends the
 * pages either to ExportPdf, for a printer writing to a PDF file, or to PagePrinter.
 */
#include "print_runner.h"

#include "page_printer.h"
#include "pdf_export.h"
#include "print_options_panel.h"
#include "progress_box.h"
#include "sci_editor.h"

#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

QString PrintingProgressText(const QString &caption)
{
    // QFileInfo::fileName keeps only the part after the last slash, so a full path shows as its
    // file name.
    return QStringLiteral("Печать документа %1…").arg(QFileInfo(caption).fileName());
}

QString LayingOutProgressText(const QString &caption)
{
    return QStringLiteral("Разметка страниц документа %1…").arg(QFileInfo(caption).fileName());
}

QString ExportingProgressText(const QString &path)
{
    return QStringLiteral("Экспорт в PDF: %1…").arg(QFileInfo(path).fileName());
}

void SetUpPrinter(QPrinter &printer)
{
    // The paper of the program's users, whatever the system's locale says;
    // the print dialog and the page setup change it.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

PrintResult PrintWithDialog(QWidget *parent, QPrinter &printer, const PrintSource &source, PrintOptions &options)
{
    // A selection counts only when there is an editor and its start differs from its end.
    const bool selection = source.editor && source.editor->selectionStart() != source.editor->selectionEnd();
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("printDialog"));
    dialog.setWindowTitle(QStringLiteral("Печать"));
    auto *panel = new PrintOptionsPanel(options, source.kind == DocumentKind::Html);
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Принтеры не найдены: документ можно напечатать в файл PDF."), panel);
        none->setObjectName(QStringLiteral("printNoPrinter"));
        panel->layout()->addWidget(none);
    }
    dialog.setOptionTabs({panel});
    dialog.setOption(QAbstractPrintDialog::PrintSelection, selection);
    // Preselects the Selection range only when a selection exists and the last print was
    // selection-only.
    printer.setPrintRange(selection && options.selectionOnly ? QPrinter::Selection : QPrinter::AllPages);
    if (dialog.exec() != QDialog::Accepted)
        return {PrintResult::Status::Cancelled, {}, 0};
    // The options are written back before the printer check, so the caller keeps them even when
    // printing fails.
    options = panel->options();
    options.selectionOnly = printer.printRange() == QPrinter::Selection;
    // The range is this print's alone: the preview and the export that
    // follow show every page.
    PrintOptions printed = options;
    const bool range = printer.printRange() == QPrinter::PageRange;
    // A range of pages 3 to 5 gives fromPage 3 and toPage 5; any other range gives 0 and 0, the
    // whole document.
    printed.fromPage = range ? printer.fromPage() : 0;
    printed.toPage = range ? printer.toPage() : 0;
    if (!printer.isValid())
        return {PrintResult::Status::Failed, QStringLiteral("принтер недоступен."), 0};

    ProgressBox progress(PrintingProgressText(source.caption), 0, parent);
    const PrintProgress advance = [&progress](int done, int total) { return progress.advancePages(done, total); };
    // A PDF printer with a file name goes to ExportPdf with the printer's page layout and colour
    // mode instead of PagePrinter.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return ExportPdf(printer.outputFileName(), source, printed, advance, printer.pageLayout(),
                         printer.colorMode() == QPrinter::Color);
    // The progress box lives until the return, covering either call.
    return PagePrinter::print(printer, source, printed, advance);
}
