#pragma once

#include "print_source.h"

#include <QPageLayout>

// A4, upright, with margins of 15 mm.
QPageLayout DefaultPageLayout();

// Writes the window as a PDF file: A4 with margins of 15 mm, in the screen's
// colours, its text kept as text (fonts embedded, so that it copies out as
// it reads). The file is written under a temporary name beside the target
// and takes the target's name only when whole: stopped or failed, nothing
// is left of it and a file of that name stays as it was. The print dialog's
// printing to a file comes here too, with the pages and colours chosen there.
// Failed: the system's words for why, or these of the target.
inline const QString kPdfTargetIsFolderText = QStringLiteral("это папка, а не файл.");
PrintResult ExportPdf(const QString &path, const PrintSource &source, const PrintOptions &options,
                      const PrintProgress &progress = {}, const QPageLayout &layout = DefaultPageLayout(),
                      bool colour = true);
