// The PDF of a 10 MB text (some thousands of pages), and of a text of about
// a hundred pages: the time to lay it out alone (counting its pages), the
// time of the whole export, the pages, and the peak memory of the process.
// Run by scripts/bench, offscreen.

#include "document_form.h"
#include "document_io.h"
#include "page_printer.h"
#include "pdf_export.h"
#include "print_preview_form.h"
#include "print_runner.h"
#include "settings.h"
#include "text_maker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>

namespace {

// The largest the process has been in memory, in MiB.
double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Exports a generated text of about that size into the folder; false when
// it fails.
bool exportRow(const QString &folder, const QString &name, qint64 bytes)
{
    const QString source = folder + QLatin1Char('/') + name + QStringLiteral(".txt");
    if (!makeFile(source, bytes))
        return false;
    DocumentForm window(DocumentKind::Text, DocumentForm::MayClose());
    window.applyFont(EditorFont{});
    if (!LoadDocument(source, window.textBox()).whole())
        return false;
    const double loadedMiB = peakMiB();

    const QString target = folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
    QElapsedTimer clock;
    clock.start();
    double laidOutMs = -1;
    const PrintResult result = ExportPdf(target, {window.editor(), source, DocumentKind::Text, {}, {}}, {},
                                         [&](int, int total) {
                                             // The first page painted: the layout is done.
                                             if (total > 0 && laidOutMs < 0)
                                                 laidOutMs = double(clock.nsecsElapsed()) / 1e6;
                                             return true;
                                         });
    const double wholeMs = double(clock.nsecsElapsed()) / 1e6;
    if (!result.ok()) {
        std::printf("PDF of %s: failed: %s\n", qUtf8Printable(name), qUtf8Printable(result.reason));
        return false;
    }
    std::printf("PDF of %s (%lld lines of 80 characters), A4, DejaVu Sans Mono 10 pt:\n", qUtf8Printable(name),
                bytes / kLineBytes);
    std::printf("  laid out alone (pages counted)   %8.0f ms\n", laidOutMs);
    std::printf("  whole export                      %8.0f ms\n", wholeMs);
    std::printf("  pages                             %8d\n", result.pages);
    std::printf("  PDF                               %8.1f MiB\n", double(QFileInfo(target).size()) / (1 << 20));
    std::printf("  peak memory, text loaded          %8.0f MiB\n", loadedMiB);
    std::printf("  peak memory, after the export     %8.0f MiB\n", peakMiB());
    return true;
}

// The preview of the text of about a hundred pages: from the command to
// the pages on screen (laid out, recorded and the first drawn).
bool previewRow(const QString &folder)
{
    constexpr double kPreviewGoalMs = 1000.0;
    const QString source = folder + QStringLiteral("/preview.txt");
    if (!makeFile(source, qint64(6100) * kLineBytes))
        return false;
    DocumentForm window(DocumentKind::Text, DocumentForm::MayClose());
    window.applyFont(EditorFont{});
    if (!LoadDocument(source, window.textBox()).whole())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer);
    QElapsedTimer clock;
    clock.start();
    PrintPreviewForm preview(printer, {window.editor(), source, DocumentKind::Text, {}, {}}, {});
    preview.show();
    // Drawn once the preview widget has its pages and has painted them.
    while (preview.pages()->pageCount() == 0 && clock.elapsed() < 60000)
        QCoreApplication::processEvents();
    preview.repaint();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    std::printf("Preview of %d pages, to the first page on screen  %8.0f ms   [%s] under %.0f ms\n",
                preview.pages()->pageCount(), ms, ms < kPreviewGoalMs ? "PASS" : "MISS", kPreviewGoalMs);
    return preview.pages()->pageCount() > 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // With a folder named, the PDF files are left there to look at.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.path();
    if (!dir.isValid())
        return 1;
    // About 61 lines a page: what a preview of a hundred pages lays out.
    if (!exportRow(folder, QStringLiteral("100-pages"), qint64(6100) * kLineBytes))
        return 1;
    if (!previewRow(folder))
        return 1;
    return exportRow(folder, QStringLiteral("10-MB"), qint64(10) << 20) ? 0 : 1;
}
