// A session of twenty documents, one of them 50 MB, brought back at the
// start: how soon the main window takes keys again, beside the read of the
// large file alone. Run by scripts/bench, offscreen.

#include "bench_window.h"
#include "document_form.h"
#include "figures.h"
#include "sci_editor.h"
#include "settings.h"
#include "text_maker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWindow>

#include <cstdio>
#include <memory>

namespace {

constexpr int kDocuments = 20;
constexpr qint64 kLargeBytes = qint64(50) << 20;
constexpr qint64 kSmallBytes = qint64(64) << 10;
constexpr double kKeysWithinMs = 1000.0; // from the start to a key typed into the active window
constexpr int kRounds = 3;

// A start of the program with the session of the last Exit: the time from
// the start to a key typed into the active window being in its text; 0 when
// the session did not come back whole.
double startWithSession(const QString &dir, double &windowShownMs)
{
    QElapsedTimer clock;
    clock.start();
    QuietWindow window(dir);
    showAndWait(window);
    windowShownMs = double(clock.nsecsElapsed()) / 1e6;
    window.logic().startUp();
    auto *active = dynamic_cast<DocumentForm *>(window.activeDocumentWindow());
    if (!active || window.documentWindows().size() != kDocuments)
        return 0;
    SciEditor *editor = active->editor();
    const qint64 before = editor->textLength();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("я"));
    QApplication::sendEvent(editor, &press);
    while (editor->textLength() == before && clock.elapsed() < 30000)
        QCoreApplication::processEvents();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    // The next round's session is this one, without the key.
    editor->undo();
    window.logic().prepareExit();
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    WriteWholeFile(SettingsFilePath(dir.path(), kPreferencesFile), "40");
    QStringList files;
    for (int i = 0; i < kDocuments; ++i) {
        const QString path = dir.filePath(QStringLiteral("doc%1.txt").arg(i, 2, 10, QLatin1Char('0')));
        if (!makeFile(path, i == kDocuments / 2 ? kLargeBytes : kSmallBytes))
            return 1;
        files << path;
    }
    // The large file read alone, as a floor for the whole start.
    std::vector<double> readAlone;
    for (int round = 0; round < kRounds; ++round) {
        QuietWindow window(dir.path() + QStringLiteral("/alone"));
        showAndWait(window);
        QElapsedTimer clock;
        clock.start();
        window.logic().openFiles({files[kDocuments / 2]});
        readAlone.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    {
        QuietWindow first(dir.path());
        showAndWait(first);
        first.logic().startUp(files);
        first.logic().prepareExit();
    }
    std::vector<double> keys;
    std::vector<double> shown;
    for (int round = 0; round < kRounds; ++round) {
        double shownMs = 0;
        const double ms = startWithSession(dir.path(), shownMs);
        if (ms <= 0) {
            std::printf("session of %d documents: did not come back whole [MISS]\n", kDocuments);
            return 0;
        }
        keys.push_back(ms);
        shown.push_back(shownMs);
    }
    const double keysMs = median(keys);
    std::printf("session of %d documents (one of 50 MB) back at the start, medians of %d:\n", kDocuments, kRounds);
    std::printf("  main window shown            %8.0f ms\n", median(shown));
    std::printf("  50 MB file read alone        %8.0f ms\n", median(readAlone));
    std::printf("  a key typed, in the text     %8.0f ms (target %.0f) [%s]\n", keysMs, kKeysWithinMs,
                verdict(keysMs <= kKeysWithinMs));
    return 0;
}
