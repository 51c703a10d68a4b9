// The PDF of a 10 MB text (some thousands of pages): the time to lay it out
// alone (counting its pages), the time of the whole export, the pages, and
// the peak memory of the process. Run by scripts/bench, offscreen.

#include "document_form.h"
#include "document_io.h"
#include "page_printer.h"
#include "pdf_export.h"
#include "settings.h"
#include "text_maker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>

namespace {

constexpr qint64 kTextBytes = qint64(10) << 20;

// The largest the process has been in memory, in MiB.
double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // With a folder named, the PDF is left there to look at.
    const QString keepIn = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString source = dir.filePath(QStringLiteral("text.txt"));
    if (!dir.isValid() || !makeFile(source, kTextBytes))
        return 1;
    DocumentForm window(DocumentKind::Text, DocumentForm::MayClose());
    window.applyFont(EditorFont{});
    if (!LoadDocument(source, window.textBox()).whole())
        return 1;
    const double loadedMiB = peakMiB();

    const QString target = (keepIn.isEmpty() ? dir.path() : keepIn) + QStringLiteral("/text.pdf");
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
        std::printf("PDF of the 10 MB text: failed: %s\n", qUtf8Printable(result.reason));
        return 1;
    }
    std::printf("PDF of the 10 MB text (%lld lines of 80 characters), A4, DejaVu Sans Mono 10 pt:\n",
                kTextBytes / kLineBytes);
    std::printf("  laid out alone (pages counted)   %8.0f ms\n", laidOutMs);
    std::printf("  whole export                      %8.0f ms\n", wholeMs);
    std::printf("  pages                             %8d\n", result.pages);
    std::printf("  PDF                               %8.1f MiB\n", double(QFileInfo(target).size()) / (1 << 20));
    std::printf("  peak memory, text loaded          %8.0f MiB\n", loadedMiB);
    std::printf("  peak memory, after the export     %8.0f MiB\n", peakMiB());
    return 0;
}
