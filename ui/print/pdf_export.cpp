#include "pdf_export.h"

#include "page_printer.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

PrintResult failed(const QString &reason)
{
    return {PrintResult::Status::Failed, reason, 0};
}

} // namespace

QPageLayout DefaultPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                       QPageLayout::Millimeter);
}

PrintResult ExportPdf(const QString &path, const PrintSource &source, const PrintOptions &options,
                      const PrintProgress &progress, const QPageLayout &layout, bool colour)
{
    if (QFileInfo(path).isDir())
        return failed(kPdfTargetIsFolderText);
    // As a Save writes: a temporary file beside the target, renamed over it
    // by commit(); never written in place, or a failure would leave half a file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    PrintResult result;
    {
        QPdfWriter writer(&file);
        // What a printer's high resolution is for a PDF.
        writer.setResolution(1200);
        writer.setPageLayout(layout);
        writer.setTitle(source.caption);
        writer.setCreator(QStringLiteral("Kestrova Quillora"));
        QPainter painter;
        if (!painter.begin(&writer))
            return failed(file.errorString());
        PagePrinter pages(source, options, colour);
        result = pages.print(painter, writer, progress);
        // Ends the PDF's last page and writes its tables.
        painter.end();
    }
    if (!result.ok()) {
        file.cancelWriting();
        return result;
    }
    // commit() writes what is buffered without telling of a failure (a full
    // disk): flush and check first, or a cut file would pass as written.
    if (!file.flush() || !file.commit())
        return failed(file.errorString());
    return result;
}
