#pragma once

#include "print_source.h"

class QPrinter;
class QWidget;

// The print dialog over the printer, with the document's own options (line
// numbers, an HTML window's page or markup) in a tab of their own and the
// selection alone offered when the window has one; then the pages, behind
// the progress of long work. A printer that prints to a PDF file writes it
// as the export does: whole or not at all. options: those shown first, and
// those chosen when it returns. No printer installed: the dialog still
// prints to a file, and its tab says so.
PrintResult PrintWithDialog(QWidget *parent, QPrinter &printer, const PrintSource &source, PrintOptions &options);

// The program's printer as it starts: A4 with margins of 15 mm.
void SetUpPrinter(QPrinter &printer);

// The progress of long printing, for the window's caption or the PDF's
// path: "Печать документа <name>…", "Разметка страниц документа <name>…"
// (the preview) and "Экспорт в PDF: <name>…".
QString PrintingProgressText(const QString &caption);
QString LayingOutProgressText(const QString &caption);
QString ExportingProgressText(const QString &path);
