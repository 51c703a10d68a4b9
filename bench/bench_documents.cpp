// Speed and memory of the editor on large Windows-1251 documents: opening up
// to the first paint, typing in the middle, tagging a word and saving, each
// beside the floor that plain reading, decoding and copying set.
//
//   bench_documents          runs every size, each in a child process of its
//                            own, so that each peak memory figure is that size's
//   bench_documents 10       runs the 10 MB document in this process
//   bench_documents 100 --journal-paste
//                            pastes 100 MB into a new window, twice, and
//                            measures what journaling each paste costs
//   bench_documents 100 --find
//                            replaces a word with about a million matches,
//                            undoes it, and types with the find window open
//   bench_documents 50 --encodings
//                            opens the document in Windows-1251 and in UTF-8,
//                            and saves the UTF-8 one with LF
//   bench_documents 50 --html
//                            opens a 50 MB HTML document beside the same bytes
//                            in a text window, goes to its end, and types in
//                            the middle of a 10 MB one, its markup coloured
//   bench_documents 10 --preview
//                            types at a typist's pace, with pauses, in a
//                            100 KB page whose preview follows the text, and
//                            in the middle of a 10 MB one whose preview waits
//                            for its button
//   bench_documents 100 --spelling
//                            reads the dictionaries, opens the document with
//                            spelling on and off, types in its middle, and
//                            pages down through it, each page looked at
//   bench_documents 100 --wrap
//                            turns word wrap on in the document, types and
//                            pages down in it, and turns it off again
//   bench_documents 50 --one-line [--zeros] [--alone]
//                            opens a document that is one line (of zero bytes
//                            with --zeros), beside the same text with a line
//                            end every 80 characters (not with --alone): to
//                            its first paint, or to its refusal
//   bench_documents 100 --keys-only
//                            opens the 100 MB document and only types, without
//                            and with accessibility (scripts/bench runs this
//                            under a real AT-SPI bus with a listening client)
//
// Needs a window system; scripts/bench runs it with QT_QPA_PLATFORM=offscreen.
// It reports and never fails: the exit code is 0 whatever the figures.

#include "codec.h"
#include "document_form.h"
#include "document_io.h"
#include "bench_window.h"
#include "figures.h"
#include "find_form.h"
#include "html_markup.h"
#include "main_form.h"
#include "preview_pane.h"
#include "progress_box.h"
#include "journal.h"
#include "recovery.h"
#include "sci_accessible.h"
#include "sci_editor.h"
#include "sci_text_box.h"
#include "spell_checker.h"
#include "spell_marks.h"
#include "spelling.h"
#include "tag_match.h"
#include "text_maker.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr int kKeystrokes = 1000; // typing that lasts past the journal's one-second flush
constexpr int kBoldRuns = 21;
const QList<int> kSizesMiB = {1, 10, 100};

// Targets.
constexpr double kOpenVsFloor = 5.0;  // on the largest document
constexpr double kSaveVsFloor = 1.3;
constexpr double kKeystrokeP95Ms = 16.0;
constexpr double kBoldVsSmall = 3.0;
constexpr double kPeakVsFile = 4.5;   // on the largest document
constexpr double kJournalPauseOverWriteMs = 100.0; // the interface's longest pause while a paste is journaled, beyond writing its bytes
constexpr double kJournalExtraMemory = 0.10;       // extra peak memory while journaling a paste, as a share of the text
constexpr double kReplaceAllVsFloor = 3.0;    // replace all, beside building the replaced text in one pass
constexpr double kReplaceAllPeakVsText = 3.0; // replace all's extra peak memory, in texts
constexpr int kFindKeystrokes = 300;
constexpr double kUtf8OpenVsCp1251 = 1.1; // the same text opened from UTF-8, beside Windows-1251
constexpr double kProgressCost = 1.02;    // an open with its progress, beside one without
constexpr double kHtmlOpenVsText = 1.2;   // an HTML document opened, beside the same bytes in a text window
constexpr double kCtrlEndMs = 100.0;      // Ctrl+End in the large HTML document, to its repaint
constexpr int kHtmlTypingMiB = 10;        // the HTML document typed in
constexpr int kHtmlOpenRounds = 7;
constexpr double kTagMatchMs = 16.0;      // the partner of the tag at the caret found, within a frame
constexpr int kPreviewPageKiB = 100;      // the page typed in with its preview following
constexpr double kPreviewCatchUpMs = 300.0; // the preview drawn again after typing stops
constexpr int kPacedKeystrokes = 240;
constexpr int kPacedKeyMs = 80;   // a quick typist: twelve keys a second
constexpr int kPacedBurst = 20;   // keys between pauses
constexpr int kPacedPauseMs = 600; // a pause, long enough for the preview to follow
constexpr double kDictionariesMs = 150.0; // both spelling dictionaries read
constexpr double kSpellOpenCost = 1.02;   // an open with spelling on, beside one with it off
constexpr double kSpellCheckMs = 16.0;    // one look at the text in sight and a screen either side
constexpr double kSpellPageMs = 50.0;     // a page down to the new page looked at
constexpr double kWrapPaintMs = 100.0;    // word wrap turned on or off, to the first paint; the window's longest pause after
constexpr int kWrapPages = 50;
constexpr int kSpellOpenRounds = 5;
constexpr int kSpellChecks = 30;
constexpr int kSpellPages = 30;
constexpr double kLongLineMemory = 2.5; // a document of one line opened: the memory it takes, in its sizes
constexpr double kLongLineTime = 2.0;   // and its time, beside the same text with a line end every 80 characters
const QList<int> kLongLineSizesMiB = {50, 500};

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The writes to disk in particular vary from run to run: the median of three.
template<typename Work>
double medianOfThree(Work work)
{
    return medianMs(work, 3);
}

// A main window whose file dialogs answer at once and whose messages go to
// the output instead of waiting for a click.
class BenchWindow : public QuietWindow {
public:
    explicit BenchWindow(const QString &programDirectory) : QuietWindow(programDirectory) {}

    QString openPath;
    QString savePath;
    // The open dialog's filter: 1 text, 2 HTML, which makes the window's kind.
    int openFilter = 1;

    // With quietProgress a long read or save shows nothing: the open's
    // cost without its progress, to set beside the one with it.
    bool quietProgress = false;
    std::unique_ptr<Progress> startProgress(const QString &text, qint64 total) override
    {
        struct Quiet : Progress {
            bool advance(qint64) override { return true; }
        };
        if (quietProgress)
            return std::make_unique<Quiet>();
        return MainForm::startProgress(text, total);
    }

    FileChoice openFileDialog(const QString &, const QList<FileFilter> &, int) override { return {openPath, openFilter}; }
    FileChoice saveFileDialog(const QString &, const QList<FileFilter> &, int) override { return {savePath, 1}; }
};

class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

using Sci = QsciScintillaBase;

long sci(SciEditor *editor, unsigned int message, unsigned long wParam = 0, long lParam = 0)
{
    return editor->SendScintilla(message, wParam, lParam);
}

// Opens the file through the File menu's open command and returns its editor
// once it has painted, with the time that took.
SciEditor *openAndPaint(BenchWindow &window, const QString &path, double &ms)
{
    window.openPath = path;
    QElapsedTimer timer;
    timer.start();
    window.logic().openCommand();
    auto *form = dynamic_cast<DocumentForm *>(window.activeDocumentWindow());
    if (!form)
        return nullptr;
    SciEditor *editor = form->editor();
    PaintWatch watch;
    editor->viewport()->installEventFilter(&watch);
    // A read long enough to show its progress lets the editor paint while it
    // reads: the paint of the text as read is asked for, not waited on by luck.
    editor->viewport()->update();
    while (!watch.painted && timer.elapsed() < 120000)
        QCoreApplication::processEvents();
    ms = msSince(timer);
    editor->viewport()->removeEventFilter(&watch);
    if (!watch.painted)
        std::printf("  ! the editor never painted\n");
    return editor;
}

// Types kKeystrokes Cyrillic letters at the caret, each as a key press and
// release followed by a repaint and whatever the event loop then has to do.
std::vector<double> typeKeys(SciEditor *editor)
{
    const long before = sci(editor, Sci::SCI_GETLENGTH);
    const QString letters = QStringLiteral("жыпрокалдэ");
    std::vector<double> keys;
    keys.reserve(kKeystrokes);
    for (int i = 0; i < kKeystrokes; ++i) {
        const QString text = letters.mid(i % letters.size(), 1);
        // A Russian keyboard reports the capital letter's code as the key.
        const int key = text.toUpper().at(0).unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QElapsedTimer timer;
        timer.start();
        QApplication::sendEvent(editor, &press);
        QApplication::sendEvent(editor, &release);
        editor->viewport()->repaint();
        QCoreApplication::processEvents();
        keys.push_back(msSince(timer));
    }
    const long typed = sci(editor, Sci::SCI_GETLENGTH) - before;
    if (typed != 2 * kKeystrokes)
        std::printf("  ! %d keystrokes added %ld bytes, not %d\n", kKeystrokes, typed, 2 * kKeystrokes);
    return keys;
}

// One key pressed in the editor, timed to its repaint and to what settle
// waits for after it.
template <typename Settle>
double timedKey(SciEditor *editor, Qt::Key key, Qt::KeyboardModifiers modifiers, Settle settle)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QElapsedTimer timer;
    timer.start();
    QApplication::sendEvent(editor, &press);
    QApplication::sendEvent(editor, &release);
    editor->viewport()->repaint();
    settle();
    return msSince(timer);
}

// What reached the screen reader's side while accessibility was on.
struct Heard {
    int events = 0;
    int textEvents = 0;
    qsizetype longestText = 0;
    qint64 caretSum = 0;
};
Heard g_heard;

// Every event of the text boxes comes through here. Under a platform bridge
// it goes on to the bridge, and over the bus to the client; without one
// (offscreen) this does what the AT-SPI bridge does with it: takes the text the
// event carries, and asks the text box for the caret on every caret event.
void hear(QAccessibleEvent *event)
{
    ++g_heard.events;
    switch (event->type()) {
    case QAccessible::TextInserted:
        ++g_heard.textEvents;
        g_heard.longestText = std::max(g_heard.longestText, static_cast<QAccessibleTextInsertEvent *>(event)->textInserted().size());
        break;
    case QAccessible::TextRemoved:
        ++g_heard.textEvents;
        g_heard.longestText = std::max(g_heard.longestText, static_cast<QAccessibleTextRemoveEvent *>(event)->textRemoved().size());
        break;
    case QAccessible::TextCaretMoved:
        if (!QAccessible::isActive())
            if (QAccessibleInterface *iface = event->accessibleInterface())
                if (QAccessibleTextInterface *text = iface->textInterface())
                    g_heard.caretSum += text->cursorPosition();
        break;
    default:
        break;
    }
    if (QAccessible::isActive())
        QAccessible::updateAccessibility(event);
}

struct AccessibleTyping {
    bool bridge = false;
    double indexMs = 0;
    std::vector<double> keys;
};

// The same typing with accessibility on: the text box's change tracking, its
// index and its events, delivered to the platform bridge when there is one.
// The typed text is taken out again afterwards, outside the measured time.
AccessibleTyping typeWithAccessibility(SciEditor *editor)
{
    AccessibleTyping run;
    run.bridge = QAccessible::isActive();
    g_heard = {};
    const SciAccessible::EventSink previous = SciAccessible::setEventSink(hear);
    QAccessible::setActive(true);
    // The first question builds the index of the whole text, once.
    QElapsedTimer timer;
    timer.start();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(editor);
    QAccessibleTextInterface *text = iface ? iface->textInterface() : nullptr;
    if (!text || text->characterCount() <= 0)
        std::printf("  ! the text box answers no text\n");
    run.indexMs = msSince(timer);
    editor->viewport()->repaint();
    QCoreApplication::processEvents();
    run.keys = typeKeys(editor);
    if (g_heard.textEvents < kKeystrokes)
        std::printf("  ! %d keystrokes sent %d text events\n", kKeystrokes, g_heard.textEvents);
    QAccessible::setActive(false);
    SciAccessible::setEventSink(previous);

    const long caret = sci(editor, Sci::SCI_GETCURRENTPOS);
    sci(editor, Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(caret - 2 * kKeystrokes), caret);
    sci(editor, Sci::SCI_REPLACETARGET, 0, reinterpret_cast<long>(""));
    QCoreApplication::processEvents();
    return run;
}

// Bold on the first word of lines about the middle; the document is put back
// by undo after each run, outside the measured time.
std::vector<double> boldRuns(BenchWindow &window, SciEditor *editor)
{
    std::vector<double> runs;
    const long lines = sci(editor, Sci::SCI_GETLINECOUNT);
    for (int run = 0; run < kBoldRuns; ++run) {
        const long line = std::clamp<long>(lines / 2 + run - kBoldRuns / 2, 0, lines - 1);
        // The line's first word: skip the dashes, number signs and tags before it.
        long start = sci(editor, Sci::SCI_POSITIONFROMLINE, line);
        const long lineEnd = sci(editor, Sci::SCI_GETLINEENDPOSITION, line);
        while (start < lineEnd && sci(editor, Sci::SCI_WORDENDPOSITION, start, 1) == start)
            start = sci(editor, Sci::SCI_POSITIONAFTER, start);
        const long end = sci(editor, Sci::SCI_WORDENDPOSITION, start, 1);
        if (end <= start)
            continue;
        sci(editor, Sci::SCI_SETSEL, start, end);
        const long before = sci(editor, Sci::SCI_GETLENGTH);
        QElapsedTimer timer;
        timer.start();
        window.logic().wrap(QStringLiteral("<b>"), QStringLiteral("</b>"));
        runs.push_back(msSince(timer));
        if (sci(editor, Sci::SCI_GETLENGTH) != before + 7)
            std::printf("  ! bold did not add its 7 bytes\n");
        while (sci(editor, Sci::SCI_GETLENGTH) != before && sci(editor, Sci::SCI_CANUNDO))
            sci(editor, Sci::SCI_UNDO);
        QCoreApplication::processEvents();
    }
    return runs;
}

// One size, in this process; with keysOnly, only the open and the typing.
int runSize(int sizeMiB, bool keysOnly)
{
    const qint64 kibBefore = procStatusKiB(QStringLiteral("self"), "VmRSS");
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::printf("cannot create a temporary folder\n");
        return 0;
    }
    const QString source = dir.filePath(QStringLiteral("document.txt"));
    const QString small = dir.filePath(QStringLiteral("small.txt"));
    const QString saved = dir.filePath(QStringLiteral("saved.txt"));
    const QString floorCopy = dir.filePath(QStringLiteral("floor.txt"));
    if (!makeFile(source, sizeMiB * kMiB) || !makeFile(small, 1024)) {
        std::printf("cannot write the documents in %s\n", qUtf8Printable(dir.path()));
        return 0;
    }
    const qint64 fileBytes = QFileInfo(source).size();
    std::printf("== %d MB document: %lld bytes, %lld lines, Windows-1251, CR LF ==\n", sizeMiB, fileBytes,
                fileBytes / kLineBytes);

    // Under an AT-SPI bus the bridge connects shortly after the start, and
    // accessibility is on from then.
    if (qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")) {
        QElapsedTimer waiting;
        waiting.start();
        while (!QAccessible::isActive() && waiting.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!QAccessible::isActive())
            std::printf("  ! no accessibility bridge came up\n");
    }
    const bool bridge = QAccessible::isActive();

    BenchWindow window(dir.path());
    showAndWait(window);
    QCoreApplication::processEvents();
    const qint64 kibShown = procStatusKiB(QStringLiteral("self"), "VmHWM");

    // The editor first, so that the peak memory is its own and not the floors' buffers.
    double openMs = 0;
    SciEditor *editor = openAndPaint(window, source, openMs);
    if (!editor) {
        std::printf("the open command made no window\n");
        return 0;
    }
    const long length = sci(editor, Sci::SCI_GETLENGTH);

    // Typing in the middle.
    const long middleLine = sci(editor, Sci::SCI_LINEFROMPOSITION, length / 2);
    sci(editor, Sci::SCI_GOTOPOS, sci(editor, Sci::SCI_POSITIONFROMLINE, middleLine));
    editor->setFocus();
    // Under a bridge the text box tracks from the start: not for this row.
    if (bridge)
        QAccessible::setActive(false);
    editor->viewport()->repaint();
    QCoreApplication::processEvents();
    // Every edit is journaled for recovery after a crash, the typing below
    // included; the open itself records nothing.
    auto *typedIn = dynamic_cast<DocumentForm *>(window.activeDocumentWindow());
    RecoveryStore &journals = window.logic().recovery();
    journals.flushAll(false);
    if (!journals.journalPath(typedIn).isEmpty())
        std::printf("  ! opening the file wrote a journal\n");
    QElapsedTimer typing;
    typing.start();
    const std::vector<double> keys = typeKeys(editor);
    const double typingMs = msSince(typing);
    const qint64 flushedWhileTyping = QFileInfo(journals.journalPath(typedIn)).size();
    journals.flushAll(false);
    const qint64 journalBytes = QFileInfo(journals.journalPath(typedIn)).size();
    if (journalBytes <= 0)
        std::printf("  ! the typing was not journaled\n");
    // And again with accessibility on.
    const AccessibleTyping accessible = typeWithAccessibility(editor);
    const auto printKeys = [&] {
        const double p95 = percentile(keys, 0.95);
        const double a11yP95 = percentile(accessible.keys, 0.95);
        std::printf("  keystroke in the middle + repaint    %9.2f ms median, %.2f ms p95 of %d   [%s] p95 under %.0f ms%s\n",
                    median(keys), p95, kKeystrokes, verdict(p95 < kKeystrokeP95Ms), kKeystrokeP95Ms,
                    bridge ? " (bridge on, text box not tracking)" : "");
        std::printf("    (journal of unsaved edits on: %lld bytes for the %d keystrokes, %lld of them written by its timer during the %.0f ms of typing)\n",
                    journalBytes, kKeystrokes, flushedWhileTyping, typingMs);
        std::printf("  the same, accessibility active       %9.2f ms median, %.2f ms p95 of %d   [%s] p95 under %.0f ms\n",
                    median(accessible.keys), a11yP95, kKeystrokes, verdict(a11yP95 < kKeystrokeP95Ms), kKeystrokeP95Ms);
        std::printf("    (%s; text index built once, %.1f ms; %d events, %d of them text, the longest %lld characters)\n",
                    accessible.bridge ? "events through the AT-SPI bridge to a listening client"
                                      : "no platform bridge: each event taken as the AT-SPI bridge takes it",
                    accessible.indexMs, g_heard.events, g_heard.textEvents, qint64(g_heard.longestText));
    };
    if (keysOnly) {
        std::printf("  open command to first paint          %9.1f ms%s\n", openMs, bridge ? " (accessibility active)" : "");
        printKeys();
        std::fflush(stdout);
        return 0;
    }

    // Bold on one word.
    const std::vector<double> bold = boldRuns(window, editor);

    // Save, to another file so that the source stays as generated.
    auto *form = dynamic_cast<DocumentForm *>(window.activeDocumentWindow());
    form->setCaption(saved);
    auto outcome = MainLogic::SaveOutcome::Saved;
    const double saveMs = medianOfThree([&] {
        if (window.logic().save() != MainLogic::SaveOutcome::Saved)
            outcome = MainLogic::SaveOutcome::Failed;
    });
    if (outcome != MainLogic::SaveOutcome::Saved)
        std::printf("  ! the save did not report success\n");
    if (QFileInfo(saved).size() != fileBytes + kKeystrokes + 2)
        std::printf("  ! saved %lld bytes, expected %lld\n", QFileInfo(saved).size(), fileBytes + kKeystrokes + 2);

    const qint64 kibPeak = procStatusKiB(QStringLiteral("self"), "VmHWM");

    // Bold on a 1 KB document, for comparison.
    double smallOpenMs = 0;
    SciEditor *smallEditor = openAndPaint(window, small, smallOpenMs);
    const std::vector<double> smallBold = smallEditor ? boldRuns(window, smallEditor) : std::vector<double>{};

    // The floor of the open, what no open can beat: the file read into one
    // buffer and decoded by the codec into another, both already there and
    // the file in the page cache (as the codec row below decodes); a run
    // before the measured ones warms them.
    const qsizetype rawBytes = qsizetype(fileBytes);
    QByteArray raw(rawBytes, Qt::Uninitialized);
    QByteArray decodedFile(rawBytes * 3 + 1, Qt::Uninitialized);
    qsizetype decodedBytes = 0;
    const auto readAndDecode = [&] {
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file.read(raw.data(), rawBytes) != rawBytes)
            std::printf("  ! the floor's read failed\n");
        decodedBytes = cp1251::writeUtf8(raw, decodedFile.data()) - decodedFile.constData();
    };
    readAndDecode();
    const double floorMs = medianOfThree(readAndDecode);
    // Beside it, the open's own work on the text: the decoding with every
    // line end made CR LF (its LineReader), into a buffer already there ...
    QByteArray lined;
    lined.reserve(rawBytes * 3 + 3);
    const auto readLines = [&] {
        lined.resize(0);
        TextDecoder reader(Encoding::Windows1251);
        reader.feed(raw, lined);
        reader.finish(lined);
    };
    readLines();
    const double linesMs = medianOfThree(readLines);
    // ... and that text taken in by a bare editor, as the open hands it over:
    // its buffer filled and its line index built.
    std::vector<double> takeIns;
    for (int run = 0; run < 3; ++run) {
        SciEditor bare;
        SciTextBox box(bare);
        QElapsedTimer timer;
        timer.start();
        box.beginLoad(lined.size());
        box.appendLoaded(lined);
        box.endLoad();
        takeIns.push_back(msSince(timer));
        if (box.textSize() != lined.size())
            std::printf("  ! the bare editor holds %lld bytes, not %lld\n", qint64(box.textSize()), qint64(lined.size()));
    }
    const double takeInMs = median(takeIns);
    raw = {};
    decodedFile = {};
    lined = {};
    // The floor of Save: the document's text encoded by the codec into memory,
    // then those bytes written through a temporary file that is synced to
    // disk and renamed over the target, as Save writes.
    const QByteArray text = QByteArrayView(reinterpret_cast<const char *>(sci(editor, Sci::SCI_GETCHARACTERPOINTER)),
                                           sci(editor, Sci::SCI_GETLENGTH))
                                .toByteArray();
    QByteArray encoded;
    encoded.reserve(text.size());
    bool encodable = true;
    // Into memory already there, as Save's own buffer is.
    const double encodeMs = medianOfThree([&] {
        encoded.resize(0);
        encodable = !cp1251::appendFromUtf8(text, encoded);
    });
    if (!encodable)
        std::printf("  ! the codec refused the document's text\n");
    const double writeMs = medianOfThree([&] {
        QSaveFile out(floorCopy);
        if (!out.open(QIODevice::WriteOnly) || out.write(encoded) != encoded.size() || !out.commit())
            std::printf("  ! the floor's write failed\n");
    });
    const double saveFloorMs = encodeMs + writeMs;
    // The codec's own speed beside memcpy of the same bytes, in pieces of
    // the size the document's reads and writes use.
    QByteArray scratch(text.size() + 16, Qt::Uninitialized);
    const double copyTextMs = medianOfThree([&] { std::memcpy(scratch.data(), text.constData(), size_t(text.size())); });
    const QByteArray fileText(encoded);
    const double copyFileMs = medianOfThree([&] { std::memcpy(scratch.data(), fileText.constData(), size_t(fileText.size())); });
    QByteArray decoded(fileText.size() * 3 + 1, Qt::Uninitialized);
    qsizetype decodedSize = 0;
    const double decodeMs = medianOfThree([&] { decodedSize = cp1251::writeUtf8(fileText, decoded.data()) - decoded.constData(); });
    if (decodedSize != text.size() || scratch.at(0) != fileText.at(0))
        std::printf("  ! the codec did not give back the document's text\n");

    // The report.
    const double openRatio = openMs / std::max(floorMs, 1e-3);
    const double saveRatio = saveMs / std::max(saveFloorMs, 1e-3);
    const double boldMedian = median(bold);
    const double smallBoldMedian = median(smallBold);
    const double boldRatio = boldMedian / std::max(smallBoldMedian, 1e-6);
    const double peakMiB = double(kibPeak) / 1024;
    const double fileMiB = double(fileBytes) / kMiB;
    const double peakRatio = peakMiB / fileMiB;
    const bool largest = sizeMiB >= kSizesMiB.last();
    const auto judged = [largest](bool pass) { return largest ? verdict(pass) : "info"; };

    std::printf("  floor: read + decode to UTF-8        %9.1f ms  median of 3, warm (%.1f MiB read into one buffer, %.1f MiB of UTF-8 into another)\n",
                floorMs, double(rawBytes) / kMiB, double(decodedBytes) / kMiB);
    std::printf("    (the open's own work beside it: decoding with the line ends made CR LF %.1f ms; a bare editor taking that text in, its line index built, %.1f ms)\n",
                linesMs, takeInMs);
    std::printf("  open command to first paint          %9.1f ms  %5.1fx floor   [%s] within %.0fx%s\n", openMs,
                openRatio, judged(openRatio <= kOpenVsFloor), kOpenVsFloor, largest ? "" : " (judged at 100 MB)");
    printKeys();
    std::printf("  floor of save: encode + synced write %9.1f ms  (encode %.1f ms, write, sync and rename %.1f ms; medians of 3)\n",
                saveFloorMs, encodeMs, writeMs);
    std::printf("  save (median of 3)                   %9.1f ms  %5.2fx floor   [%s] within %.1fx\n", saveMs,
                saveRatio, verdict(saveRatio <= kSaveVsFloor), kSaveVsFloor);
    std::printf("  codec: encode to Windows-1251        %9.1f ms  %5.1fx memcpy of the same %lld MiB (%.1f ms)\n", encodeMs,
                encodeMs / std::max(copyTextMs, 1e-3), qint64(text.size() / kMiB), copyTextMs);
    std::printf("  codec: decode to UTF-8               %9.1f ms  %5.1fx memcpy of the same %lld MiB (%.1f ms)\n", decodeMs,
                decodeMs / std::max(copyFileMs, 1e-3), qint64(fileText.size() / kMiB), copyFileMs);
    std::printf("  bold on one word                     %9.3f ms median of %zu; 1 KB document %.3f ms: %.1fx   [%s] within %.0fx\n",
                boldMedian, bold.size(), smallBoldMedian, boldRatio, verdict(boldRatio <= kBoldVsSmall), kBoldVsSmall);
    std::printf("  peak memory (VmHWM)                  %9.1f MiB %5.1fx file    [%s] under %.1fx%s\n", peakMiB,
                peakRatio, judged(peakRatio < kPeakVsFile), kPeakVsFile, largest ? "" : " (judged at 100 MB)");
    std::printf("    (at start %.1f MiB, window shown %.1f MiB; peak taken after open, typing, bold and save)\n",
                double(kibBefore) / 1024, double(kibShown) / 1024);
    std::fflush(stdout);
    return 0;
}

// Pastes sizeMiB of text into a new window, twice, and writes each paste to
// the journal as its timer does, measuring how long that holds the interface
// and the peak memory it adds, beside a synced write of the same number of
// bytes and the checksum over them.
int runJournalPaste(int sizeMiB)
{
    QTemporaryDir dir;
    BenchWindow window(dir.path());
    showAndWait(window);
    window.logic().LoadTxt();
    auto *form = dynamic_cast<DocumentForm *>(window.activeDocumentWindow());
    RecoveryStore &journals = window.logic().recovery();
    QByteArray pasted;
    {
        QByteArray lines;
        TextMaker maker;
        while (lines.size() < sizeMiB * kMiB)
            maker.appendLine(lines);
        pasted = cp1251::toUtf8(lines);
    }
    std::printf("== journal of a %d MB paste (%lld MiB of UTF-8), pasted twice into a new window ==\n", sizeMiB,
                qint64(pasted.size() / kMiB));
    for (int round = 1; round <= 2; ++round) {
        form->textBox().replaceSelection(pasted);
        const qint64 textBytes = form->textBox().textSize();
        // The peak from here on is the journal's: VmHWM starts again from VmRSS.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        const bool peakReset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        clear.close();
        const qint64 kibBefore = procStatusKiB(QStringLiteral("self"), "VmRSS");
        // The paste took longer than the journal's interval: its timer is due,
        // and what it runs on the interface thread is this.
        QElapsedTimer clock;
        clock.start();
        journals.flushAll(false);
        const qint64 longestNs = clock.nsecsElapsed();
        const qint64 kibPeak = procStatusKiB(QStringLiteral("self"), "VmHWM");
        const qint64 journalBytes = QFileInfo(journals.journalPath(form)).size();
        if (journalBytes < textBytes)
            std::printf("  ! the journal holds %lld bytes, the text %lld\n", journalBytes, textBytes);
        // The floor: the same number of bytes written to a file and synced.
        const QString floorPath = dir.filePath(QStringLiteral("floor.bin"));
        QElapsedTimer writing;
        writing.start();
        {
            QFile out(floorPath);
            if (out.open(QIODevice::WriteOnly)) {
                for (qint64 left = journalBytes; left > 0; left -= pasted.size())
                    out.write(pasted.constData(), std::min<qint64>(left, pasted.size()));
                out.flush();
                ::fdatasync(out.handle());
            }
        }
        const double floorMs = msSince(writing);
        QFile::remove(floorPath);
        QElapsedTimer summing;
        summing.start();
        quint32 crc = 0;
        for (const QByteArrayView piece : form->textBox().textPieces())
            crc = Crc32c(piece, crc);
        const double crcMs = msSince(summing);
        const double pauseMs = double(longestNs) / 1e6;
        const double extraMiB = double(kibPeak - kibBefore) / 1024;
        const double share = extraMiB * kMiB / double(textBytes);
        std::printf("  paste %d: the journal holds the interface %8.1f ms; a synced write of its %lld MiB %.1f ms   [%s] under %.0f ms more\n",
                    round, pauseMs, journalBytes / kMiB, floorMs, verdict(pauseMs < floorMs + kJournalPauseOverWriteMs),
                    kJournalPauseOverWriteMs);
        std::printf("    (of which the checksum over the text %.1f ms)\n", crcMs);
        std::printf("  paste %d: extra peak memory             %8.1f MiB, %.1f%% of the %lld MiB text   [%s] under %.0f%%%s\n",
                    round, extraMiB, share * 100, textBytes / kMiB, verdict(peakReset && share < kJournalExtraMemory),
                    kJournalExtraMemory * 100, peakReset ? "" : " (the peak could not be reset)");
    }
    std::fflush(stdout);
    return 0;
}

// Replace all of a word with about a million matches in the document, beside
// the floor of building the replaced text in one pass; its undo; and typing
// in the middle with the find window open and marking the matches in sight.
int runFind(int sizeMiB)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("document.txt"));
    if (!dir.isValid() || !makeFile(source, sizeMiB * kMiB)) {
        std::printf("cannot write the document\n");
        return 0;
    }
    BenchWindow window(dir.path());
    showAndWait(window);
    double openMs = 0;
    SciEditor *editor = openAndPaint(window, source, openMs);
    auto *form = dynamic_cast<DocumentForm *>(window.activeDocumentWindow());
    if (!editor || !form) {
        std::printf("the open command made no window\n");
        return 0;
    }
    TextBox &box = form->textBox();
    const qint64 textBytes = box.textSize();
    const auto checksum = [&box] {
        quint32 crc = 0;
        for (const QByteArrayView piece : box.textPieces())
            crc = Crc32c(piece, crc);
        return crc;
    };
    const quint32 original = checksum();
    const QByteArray word = QStringLiteral("же").toUtf8();
    const QByteArray replacement = QStringLiteral("уже").toUtf8();
    std::printf("== find and replace in the %d MB document (%lld MiB of UTF-8) ==\n", sizeMiB, textBytes / kMiB);

    // The floor: the replaced text built in memory in one pass over the two
    // pieces, the matches found with memmem.
    qint64 matches = 0;
    const double floorMs = medianOfThree([&] {
        const TextPieces pieces = box.textPieces();
        QByteArray out;
        out.reserve(textBytes + textBytes / 8);
        matches = 0;
        for (const QByteArrayView piece : pieces) {
            const char *at = piece.data();
            const char *end = at + piece.size();
            while (const void *found = memmem(at, size_t(end - at), word.data(), size_t(word.size()))) {
                const char *hit = static_cast<const char *>(found);
                out.append(at, hit - at).append(replacement);
                at = hit + word.size();
                ++matches;
            }
            out.append(at, end - at);
        }
        if (out.size() < textBytes)
            std::printf("  ! the floor built %lld bytes\n", qint64(out.size()));
    });

    FindRequest request;
    request.findText = QString::fromUtf8(word);
    request.replaceText = QString::fromUtf8(replacement);
    request.options.matchCase = true;
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    const bool peakReset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    clear.close();
    const qint64 kibBefore = procStatusKiB(QStringLiteral("self"), "VmRSS");
    QElapsedTimer timer;
    timer.start();
    const FindOutcome outcome = window.logic().find().replaceAll(request);
    const double replaceMs = msSince(timer);
    const qint64 kibPeak = procStatusKiB(QStringLiteral("self"), "VmHWM");
    if (outcome.message != FindCommands::replacedText(matches))
        std::printf("  ! replace all said \"%s\", the floor found %lld\n", qUtf8Printable(outcome.message), matches);
    const double peakShare = double(kibPeak - kibBefore) * 1024 / double(textBytes);
    std::printf("  replace all, %lld matches: %8.1f ms; the floor %.1f ms: %.1fx   [%s] within %.0fx\n", matches,
                replaceMs, floorMs, replaceMs / floorMs, verdict(replaceMs <= kReplaceAllVsFloor * floorMs),
                kReplaceAllVsFloor);
    std::printf("  replace all, extra peak memory: %.0f MiB, %.2fx the text   [%s] under %.0fx%s\n",
                double(kibPeak - kibBefore) / 1024, peakShare, verdict(peakReset && peakShare < kReplaceAllPeakVsText),
                kReplaceAllPeakVsText, peakReset ? "" : " (the peak could not be reset)");
    timer.restart();
    box.undo();
    const double undoMs = msSince(timer);
    const bool restored = box.textSize() == textBytes && checksum() == original;
    std::printf("  its undo: %8.1f ms, %s   [%s] as fast as the replacement\n", undoMs,
                restored ? "the text exactly as before" : "THE TEXT DIFFERS", verdict(restored && undoMs <= replaceMs));

    // Patterns that match empty text, a match at every line or word edge:
    // replace all of them within the same bound, each undone again.
    for (const char *pattern : {"^", "\\b"}) {
        FindRequest edges;
        edges.findText = QString::fromLatin1(pattern);
        edges.replaceText = QStringLiteral("|");
        edges.options.regex = true;
        timer.restart();
        const FindOutcome said = window.logic().find().replaceAll(edges);
        const double edgesMs = msSince(timer);
        box.undo();
        const bool back = box.textSize() == textBytes && checksum() == original;
        std::printf("  replace all of %-2s (%s): %8.1f ms; %.1fx the floor   [%s] within %.0fx%s\n", pattern,
                    qUtf8Printable(said.message), edgesMs, edgesMs / floorMs,
                    verdict(back && edgesMs <= kReplaceAllVsFloor * floorMs), kReplaceAllVsFloor,
                    back ? "" : ", THE UNDO LEFT ANOTHER TEXT");
    }

    // Typing in the middle with the find window open: each key, then the
    // marks it brings about, are counted; the pause between them is not.
    const long middle = sci(editor, Sci::SCI_POSITIONFROMLINE, sci(editor, Sci::SCI_LINEFROMPOSITION, long(textBytes / 2)));
    editor->goToPosition(middle);
    editor->SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, sci(editor, Sci::SCI_LINEFROMPOSITION, middle) - 10);
    box.select(middle, middle);
    window.logic().openFind();
    FindForm *find = window.findForm();
    // The text is as it was again: the word replaced is there to mark.
    request.findText = QString::fromUtf8(word);
    find->findChild<QComboBox *>(QStringLiteral("FindText"))->setEditText(request.findText);
    editor->setFocus();
    QCoreApplication::processEvents();
    const QString letters = QStringLiteral("жыпрокалдэ");
    std::vector<double> keys;
    for (int i = 0; i < kFindKeystrokes; ++i) {
        const QString text = letters.mid(i % letters.size(), 1);
        const int key = text.toUpper().at(0).unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QElapsedTimer keyTimer;
        keyTimer.start();
        QApplication::sendEvent(editor, &press);
        QApplication::sendEvent(editor, &release);
        editor->viewport()->repaint();
        QCoreApplication::processEvents();
        double ms = msSince(keyTimer);
        // The marks are redrawn a moment after the typing stops.
        QThread::msleep(50);
        keyTimer.restart();
        QCoreApplication::processEvents();
        editor->viewport()->repaint();
        ms += msSince(keyTimer);
        keys.push_back(ms);
    }
    const auto [from, to] = editor->visibleRange();
    const qsizetype marked = FindCommands::matchesBetween(box, request, from, to).size();
    const double p95 = percentile(keys, 0.95);
    std::printf("  typing in the middle, the find window open (%lld matches marked in sight): keystroke p95 %.2f ms   [%s] under %.0f ms\n",
                qint64(marked), p95, verdict(p95 < kKeystrokeP95Ms), kKeystrokeP95Ms);
    std::fflush(stdout);
    return 0;
}

// The same text in Windows-1251 with CR LF and in UTF-8 with LF: opening each
// to the first paint (medians of 3), and saving the UTF-8 one beside the
// floor of writing its bytes.
int runEncodings(int sizeMiB)
{
    QTemporaryDir dir;
    const QString cp1251Path = dir.filePath(QStringLiteral("cp1251.txt"));
    const QString utf8Path = dir.filePath(QStringLiteral("utf8.txt"));
    const QString savedPath = dir.filePath(QStringLiteral("saved.txt"));
    if (!dir.isValid() || !makeFile(cp1251Path, sizeMiB * kMiB)) {
        std::printf("cannot write the documents\n");
        return 0;
    }
    {
        QFile in(cp1251Path);
        QFile out(utf8Path);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
            std::printf("cannot write the UTF-8 document\n");
            return 0;
        }
        out.write(cp1251::toUtf8(in.readAll()).replace("\r\n", "\n"));
    }
    const qint64 utf8Bytes = QFileInfo(utf8Path).size();
    std::printf("== the %d MB document in Windows-1251 with CR LF, and in UTF-8 with LF (%lld bytes) ==\n", sizeMiB,
                utf8Bytes);
    BenchWindow window(dir.path());
    showAndWait(window);
    std::vector<double> cp1251Opens;
    std::vector<double> utf8Opens;
    QString read;
    for (int round = 0; round < 3; ++round) {
        for (const auto &[path, opens] : {std::pair{cp1251Path, &cp1251Opens}, std::pair{utf8Path, &utf8Opens}}) {
            double ms = 0;
            if (!openAndPaint(window, path, ms))
                return 0;
            opens->push_back(ms);
            if (const Document *document = window.logic().document(window.activeDocumentWindow()))
                read = EncodingName(document->format().encoding) + QStringLiteral(", ")
                       + LineEndsName(document->format().lineEnds);
            window.logic().closeActive();
        }
    }
    // The same opens of the Windows-1251 file with no progress at all.
    std::vector<double> quietOpens;
    window.quietProgress = true;
    for (int round = 0; round < 3; ++round) {
        double ms = 0;
        if (!openAndPaint(window, cp1251Path, ms))
            return 0;
        quietOpens.push_back(ms);
        window.logic().closeActive();
    }
    window.quietProgress = false;
    const double cp1251Ms = median(cp1251Opens);
    const double quietMs = median(quietOpens);
    const double utf8Ms = median(utf8Opens);
    std::printf("  open, Windows-1251, no progress %9.1f ms; with its progress (shown after %d ms) %.2fx   [%s] within %.2fx\n",
                quietMs, ProgressBox::kShowAfterMs, cp1251Ms / quietMs,
                verdict(cp1251Ms <= kProgressCost * quietMs), kProgressCost);
    std::printf("  open, Windows-1251             %9.1f ms\n", cp1251Ms);
    std::printf("  open, UTF-8 (read as %s) %9.1f ms  %5.2fx   [%s] within %.1fx\n", qUtf8Printable(read), utf8Ms,
                utf8Ms / cp1251Ms, verdict(utf8Ms <= kUtf8OpenVsCp1251 * cp1251Ms), kUtf8OpenVsCp1251);

    // Save of the UTF-8 document, beside its bytes written as Save writes them.
    double ms = 0;
    openAndPaint(window, utf8Path, ms);
    auto *form = dynamic_cast<DocumentForm *>(window.activeDocumentWindow());
    form->setCaption(savedPath);
    const double saveMs = medianOfThree([&] {
        if (window.logic().save() != MainLogic::SaveOutcome::Saved)
            std::printf("  ! the save did not report success\n");
    });
    QFile original(utf8Path);
    original.open(QIODevice::ReadOnly);
    const QByteArray bytes = original.readAll();
    const double floorMs = medianOfThree([&] {
        QSaveFile out(dir.filePath(QStringLiteral("floor.txt")));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            std::printf("  ! the floor's write failed\n");
    });
    if (QFileInfo(savedPath).size() != utf8Bytes + 1)
        std::printf("  ! saved %lld bytes, expected %lld\n", QFileInfo(savedPath).size(), utf8Bytes + 1);
    std::printf("  save, UTF-8 with LF (median of 3) %9.1f ms; the bytes written %.1f ms: %.2fx   [%s] within %.1fx\n",
                saveMs, floorMs, saveMs / floorMs, verdict(saveMs <= kSaveVsFloor * floorMs), kSaveVsFloor);
    std::fflush(stdout);
    return 0;
}

// The text maker's lines as HTML: each a paragraph with attributes and an
// entity, under a head with a style sheet and a script, in Windows-1251 like
// the text documents (about `bytes` of it).
bool makeHtmlFile(const QString &path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray piece = "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<title>Document</title>\r\n"
                       "<style>\r\np.x { margin: 0 } /* paragraphs */\r\n</style>\r\n"
                       "<script>\r\nvar lines = \"</p>\"; // a string with a tag\r\n</script>\r\n</head>\r\n<body>\r\n";
    TextMaker maker;
    QByteArray line;
    for (qint64 written = 0, n = 0; written + piece.size() < bytes; ++n) {
        line.resize(0);
        maker.appendLine(line);
        line.chop(2);
        piece += "<p class=\"x\" id=\"p" + QByteArray::number(n) + "\">" + line + " &amp; &#8470;</p>\r\n";
        if (piece.size() >= (1 << 20)) {
            if (file.write(piece) != piece.size())
                return false;
            written += piece.size();
            piece.clear();
        }
    }
    piece += "</body>\r\n</html>\r\n";
    return file.write(piece) == piece.size();
}

// Runs the event loop until the text in sight is coloured (60 s at most);
// the time that took, and the longest the loop was held at once meanwhile.
std::pair<double, double> waitForColour(SciEditor *editor)
{
    QElapsedTimer timer;
    timer.start();
    double longest = 0;
    while (sci(editor, Sci::SCI_GETENDSTYLED) < editor->visibleRange().second && timer.elapsed() < 60000) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents();
        longest = std::max(longest, msSince(turn));
    }
    if (sci(editor, Sci::SCI_GETENDSTYLED) < editor->visibleRange().second)
        std::printf("  ! the text in sight was not coloured within 60 s\n");
    return {msSince(timer), longest};
}

// Closes the active window and frees it now, so that the next open starts
// from the same memory as the first (a closed window is deleted later).
void closeAndFree(BenchWindow &window)
{
    window.logic().closeActive();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// An HTML document of sizeMiB opened beside the same bytes in a text window
// (medians of 3); Ctrl+End in it; the partner of a tag found in its middle;
// and typing in the middle of a 10 MB HTML document once its markup in sight
// is coloured.
int runHtml(int sizeMiB)
{
    QTemporaryDir dir;
    const QString htmlPath = dir.filePath(QStringLiteral("document.html"));
    const QString textPath = dir.filePath(QStringLiteral("document.txt"));
    const QString typedPath = dir.filePath(QStringLiteral("typed.html"));
    if (!dir.isValid() || !makeHtmlFile(htmlPath, sizeMiB * kMiB) || !QFile::copy(htmlPath, textPath)
        || !makeHtmlFile(typedPath, kHtmlTypingMiB * kMiB)) {
        std::printf("cannot write the documents\n");
        return 0;
    }
    std::printf("== a %d MB HTML document (%lld bytes, Windows-1251, CR LF), and typing in a %d MB one ==\n", sizeMiB,
                QFileInfo(htmlPath).size(), kHtmlTypingMiB);
    BenchWindow window(dir.path());
    showAndWait(window);
    std::vector<double> htmlOpens;
    std::vector<double> textOpens;
    std::vector<double> ctrlEnds;
    std::vector<double> endColours;
    double longestTurn = 0;
    // The first open of a process pays for memory the later ones reuse:
    // one of each kind first, not counted.
    for (const int filter : {1, 2}) {
        double ms = 0;
        window.openFilter = filter;
        if (!openAndPaint(window, filter == 2 ? htmlPath : textPath, ms))
            return 0;
        closeAndFree(window);
    }
    // Rounds of both, the two kinds taking turns at opening first, so that
    // what the rest of the machine does falls on both alike.
    for (int round = 0; round < kHtmlOpenRounds; ++round) {
        for (const bool html : {round % 2 == 0, round % 2 != 0}) {
            double ms = 0;
            window.openFilter = html ? 2 : 1;
            SciEditor *editor = openAndPaint(window, html ? htmlPath : textPath, ms);
            auto *form = dynamic_cast<DocumentForm *>(window.activeDocumentWindow());
            if (!editor || !form || (form->markup() != nullptr) != html) {
                std::printf("the document did not open in a window of its kind\n");
                return 0;
            }
            (html ? htmlOpens : textOpens).push_back(ms);
            if (!html) {
                closeAndFree(window);
                continue;
            }
            // The text in sight and the next line or so, no more.
            if (sci(editor, Sci::SCI_GETENDSTYLED) > editor->visibleRange().second + 64 * 1024)
                std::printf("  ! the open coloured %ld bytes, far more than is in sight\n", sci(editor, Sci::SCI_GETENDSTYLED));
            // To the end, and the end drawn.
            editor->setFocus();
            ctrlEnds.push_back(timedKey(editor, Qt::Key_End, Qt::ControlModifier, [] {}));
            if (editor->currentPosition() != editor->textLength())
                std::printf("  ! Ctrl+End left the caret at %lld of %lld\n", editor->currentPosition(), editor->textLength());
            // Then the colour reaches the end while the program idles.
            const auto [colourMs, turnMs] = waitForColour(editor);
            endColours.push_back(colourMs);
            longestTurn = std::max(longestTurn, turnMs);
            closeAndFree(window);
        }
    }
    // Beside them, the text taken in by bare editors in 1 MiB pieces, as the
    // open hands it over: a text editor's document, a document with styles,
    // and one with styles and the HTML lexer on.
    {
        QFile file(htmlPath);
        QByteArray lined;
        if (file.open(QIODevice::ReadOnly)) {
            TextDecoder reader(Encoding::Windows1251);
            reader.feed(file.readAll(), lined);
            reader.finish(lined);
        }
        const auto takeIn = [&lined](DocumentKind kind, bool lexer) {
            std::vector<double> runs;
            for (int run = 0; run < 3; ++run) {
                SciEditor bare(kind);
                std::unique_ptr<HtmlMarkup> markup = lexer ? std::make_unique<HtmlMarkup>(bare) : nullptr;
                SciTextBox box(bare);
                QElapsedTimer timer;
                timer.start();
                box.beginLoad(lined.size());
                for (qsizetype at = 0; at < lined.size(); at += kMiB)
                    box.appendLoaded(QByteArrayView(lined).sliced(at, std::min<qsizetype>(kMiB, lined.size() - at)));
                box.endLoad();
                runs.push_back(msSince(timer));
            }
            return median(runs);
        };
        const double plainMs = takeIn(DocumentKind::Text, false);
        const double styledMs = takeIn(DocumentKind::Html, false);
        const double lexedMs = takeIn(DocumentKind::Html, true);
        std::printf("    (a bare editor taking the text in: without styles %.1f ms, with styles %.1f ms, with styles and the lexer %.1f ms)\n",
                    plainMs, styledMs, lexedMs);
    }
    const double htmlMs = median(htmlOpens);
    const double textMs = median(textOpens);
    std::printf("  open, text window                    %9.1f ms  median of %d\n", textMs, kHtmlOpenRounds);
    std::printf("  open, HTML window (lexer on)         %9.1f ms  %5.2fx   [%s] within %.1fx\n", htmlMs, htmlMs / textMs,
                verdict(htmlMs <= kHtmlOpenVsText * textMs), kHtmlOpenVsText);
    const double ctrlEndMs = median(ctrlEnds);
    std::printf("  Ctrl+End to its repaint              %9.1f ms median of %d   [%s] within %.0f ms\n", ctrlEndMs, kHtmlOpenRounds,
                verdict(ctrlEndMs <= kCtrlEndMs), kCtrlEndMs);
    std::printf("    (the end coloured while idle after %.0f ms; the event loop held at most %.1f ms at a time meanwhile)\n",
                median(endColours), longestTurn);

    // The partner of a tag in the middle, the caret in a paragraph's name:
    // the search reads up to its reach either side.
    window.openFilter = 2;
    {
        double ms = 0;
        SciEditor *html = openAndPaint(window, htmlPath, ms);
        auto *form = dynamic_cast<DocumentForm *>(window.activeDocumentWindow());
        TextBox &box = form->textBox();
        const qint64 length = box.textSize();
        const qint64 line = html->lineFromPosition(length / 2);
        const qint64 caret = html->positionFromLine(line) + 2;
        std::vector<double> searches;
        TagMatch match;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer timer;
            timer.start();
            const auto [from, to] = TagSearchWindow(caret, length);
            match = MatchTag(box.textPieces(from, to), from, length, caret);
            searches.push_back(msSince(timer));
        }
        if (match.pairing != TagPairing::Paired)
            std::printf("  ! the paragraph's tag found no partner\n");
        const double searchMs = median(searches);
        std::printf("  partner of the tag at the caret      %9.2f ms median of 5, reading %lld MiB either side   [%s] within %.0f ms\n",
                    searchMs, kTagSearchReach / kMiB, verdict(searchMs <= kTagMatchMs), kTagMatchMs);
        closeAndFree(window);
    }

    // Typing in the middle of the 10 MB one, in a paragraph's text, the
    // markup in sight coloured first.
    double ms = 0;
    SciEditor *typed = openAndPaint(window, typedPath, ms);
    if (!typed)
        return 0;
    const long middleLine = sci(typed, Sci::SCI_LINEFROMPOSITION, sci(typed, Sci::SCI_GETLENGTH) / 2);
    const long lineStart = sci(typed, Sci::SCI_POSITIONFROMLINE, middleLine);
    const long inText = sci(typed, Sci::SCI_FINDCOLUMN, middleLine, 30);
    typed->setFocus();
    typed->goToPosition(inText);
    QCoreApplication::processEvents();
    const auto [colourMs, turnMs] = waitForColour(typed);
    const long styleThere = sci(typed, Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(lineStart));
    if (styleThere != 1)
        std::printf("  ! the line's tag has style %ld, not a tag's\n", styleThere);
    const std::vector<double> keys = typeKeys(typed);
    const double p95 = percentile(keys, 0.95);
    std::printf("  keystroke in the middle of %d MB + repaint %6.2f ms median, %.2f ms p95 of %d   [%s] p95 under %.0f ms\n",
                kHtmlTypingMiB, median(keys), p95, kKeystrokes, verdict(p95 < kKeystrokeP95Ms), kKeystrokeP95Ms);
    std::printf("    (its middle coloured after %.0f ms of idle colouring, the loop held at most %.1f ms at a time)\n",
                colourMs, turnMs);
    // Again with accessibility on: the styles the lexer writes are changes
    // of the document too, and must not reach QScintilla's own hook.
    const AccessibleTyping accessible = typeWithAccessibility(typed);
    const double a11yP95 = percentile(accessible.keys, 0.95);
    std::printf("  the same, accessibility active       %9.2f ms median, %.2f ms p95 of %d   [%s] p95 under %.0f ms\n",
                median(accessible.keys), a11yP95, kKeystrokes, verdict(a11yP95 < kKeystrokeP95Ms), kKeystrokeP95Ms);
    std::fflush(stdout);
    return 0;
}

// Waits, running the program, until the clock reads `due` ms; late when the
// program was busy then, as a typist's key would be.
void waitUntil(const QElapsedTimer &clock, double due)
{
    for (double left = due - msSince(clock); left > 0; left = due - msSince(clock)) {
        QEventLoop loop;
        QTimer::singleShot(std::max(1, int(left)), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

struct PacedTyping {
    std::vector<double> keys;     // from when each key was due to its repaint
    std::vector<double> catchUps; // from the last key before a pause to the page drawn
    int pagesDrawn = 0;
};

// Types at kPacedKeyMs a key, with a pause after every kPacedBurst keys.
PacedTyping typePaced(SciEditor *editor, PreviewPane *pane)
{
    PacedTyping out;
    const QString letters = QStringLiteral("жыпрокалдэ");
    QElapsedTimer clock;
    clock.start();
    double lastKey = 0;
    bool waiting = false;
    const QMetaObject::Connection drawn = QObject::connect(pane, &PreviewPane::pageDrawn, [&] {
        ++out.pagesDrawn;
        if (waiting)
            out.catchUps.push_back(msSince(clock) - lastKey);
        waiting = false;
    });
    double due = 0;
    for (int i = 0; i < kPacedKeystrokes; ++i) {
        due += (i > 0 && i % kPacedBurst == 0) ? kPacedPauseMs : kPacedKeyMs;
        waitUntil(clock, due);
        const QString text = letters.mid(i % letters.size(), 1);
        const int key = text.toUpper().at(0).unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(editor, &press);
        QApplication::sendEvent(editor, &release);
        editor->viewport()->repaint();
        QCoreApplication::processEvents();
        lastKey = msSince(clock);
        out.keys.push_back(lastKey - due);
        waiting = true;
    }
    waitUntil(clock, due + kPacedPauseMs);
    QObject::disconnect(drawn);
    return out;
}

// The page beside the document while typing: a page small enough to follow
// the text, and a large document whose page waits for its button.
int runPreview(int sizeMiB)
{
    QTemporaryDir dir;
    const QString pagePath = dir.filePath(QStringLiteral("page.html"));
    const QString largePath = dir.filePath(QStringLiteral("large.html"));
    if (!dir.isValid() || !makeHtmlFile(pagePath, kPreviewPageKiB * 1024) || !makeHtmlFile(largePath, sizeMiB * kMiB)) {
        std::printf("cannot write the documents\n");
        return 0;
    }
    std::printf("== typing with the HTML preview on: a %d KB page, and the middle of a %d MB document ==\n", kPreviewPageKiB,
                sizeMiB);
    std::printf("  (a key every %d ms, a %d ms pause after every %d keys, %d keys; the page follows %d ms after the last key)\n",
                kPacedKeyMs, kPacedPauseMs, kPacedBurst, kPacedKeystrokes, PreviewPane::kFollowDelayMs);
    BenchWindow window(dir.path());
    showAndWait(window);
    window.openFilter = 2;
    window.findChild<QAction *>(QStringLiteral("mnuViewPreview"))->setChecked(true);
    for (const QString &path : {pagePath, largePath}) {
        double openMs = 0;
        SciEditor *editor = openAndPaint(window, path, openMs);
        if (!editor)
            return 0;
        PreviewPane *pane = window.preview();
        if (pane->isHidden() || pane->document() == nullptr) {
            std::printf("  ! the preview does not follow the document\n");
            return 0;
        }
        const bool large = path == largePath;
        const long middleLine = sci(editor, Sci::SCI_LINEFROMPOSITION, sci(editor, Sci::SCI_GETLENGTH) / 2);
        editor->setFocus();
        editor->goToPosition(sci(editor, Sci::SCI_FINDCOLUMN, middleLine, 30));
        QCoreApplication::processEvents();
        waitForColour(editor);
        const PacedTyping typed = typePaced(editor, pane);
        const double p95 = percentile(typed.keys, 0.95);
        if (large) {
            std::printf("  keystroke in the middle of %d MB, its preview on the button %6.2f ms median, %.2f ms p95, worst %.2f   [%s] p95 under %.0f ms\n",
                        sizeMiB, median(typed.keys), p95, *std::max_element(typed.keys.begin(), typed.keys.end()),
                        verdict(p95 < kKeystrokeP95Ms), kKeystrokeP95Ms);
            if (typed.pagesDrawn)
                std::printf("  ! the large document's page was drawn %d times while typing\n", typed.pagesDrawn);
            QElapsedTimer timer;
            timer.start();
            pane->refresh();
            std::printf("    (its page drawn on the button in %.0f ms)\n", msSince(timer));
        } else {
            std::printf("  keystroke in a %d KB page, live preview %6.2f ms median, %.2f ms p95, worst %.2f   [%s] p95 under %.0f ms\n",
                        kPreviewPageKiB, median(typed.keys), p95, *std::max_element(typed.keys.begin(), typed.keys.end()),
                        verdict(p95 < kKeystrokeP95Ms), kKeystrokeP95Ms);
            if (typed.catchUps.empty()) {
                std::printf("  ! the page was never drawn again while typing\n");
            } else {
                const double worst = *std::max_element(typed.catchUps.begin(), typed.catchUps.end());
                std::printf("  preview drawn after typing stops     %9.0f ms median, worst %.0f of %zu pauses   [%s] within %.0f ms\n",
                            median(typed.catchUps), worst, typed.catchUps.size(), verdict(worst <= kPreviewCatchUpMs),
                            kPreviewCatchUpMs);
                std::vector<double> draws;
                for (int run = 0; run < 5; ++run) {
                    QElapsedTimer timer;
                    timer.start();
                    pane->refresh();
                    draws.push_back(msSince(timer));
                }
                std::printf("    (drawing the page alone: %.0f ms median of 5)\n", median(draws));
            }
        }
        closeAndFree(window);
    }
    std::fflush(stdout);
    return 0;
}

// Runs the event loop until spelling has looked at the text in sight (10 s
// at most); how long that took.
double waitForSpelling(SciEditor *editor, SpellMarks *marks, std::pair<qint64, qint64> before)
{
    QElapsedTimer timer;
    timer.start();
    const auto done = [&] {
        const auto [from, to] = editor->visibleRange();
        const auto checked = marks->checkedRange();
        return checked != before && checked.first <= from && checked.second >= to;
    };
    while (!done() && timer.elapsed() < 10000)
        QCoreApplication::processEvents();
    if (!done())
        std::printf("  ! spelling did not look at the text in sight within 10 s\n");
    return msSince(timer);
}

// The dictionaries read; the document opened with spelling on and off
// (medians of rounds that take turns); typing in its middle and one look at
// the text in sight there; and pages down, each to the new page looked at.
int runSpelling(int sizeMiB)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("document.txt"));
    if (!dir.isValid() || !makeFile(source, sizeMiB * kMiB)) {
        std::printf("cannot write the document\n");
        return 0;
    }
    std::printf("== spelling in a %d MB document (%lld bytes, Windows-1251, CR LF) ==\n", sizeMiB, QFileInfo(source).size());
    const SpellDictionaries dictionaries = FindDictionaries(SystemDictionaryFolders());
    if (!dictionaries.russian.found() || !dictionaries.english.found()) {
        std::printf("  ! the Russian and English dictionaries are not installed (hunspell-ru, hunspell-en-us)\n");
        return 0;
    }
    std::vector<double> reads;
    qint64 dictionaryKiB = 0;
    for (int run = 0; run < 3; ++run) {
        const qint64 before = procStatusKiB(QStringLiteral("self"), "VmRSS");
        QElapsedTimer timer;
        timer.start();
        auto checker = std::make_unique<SpellChecker>(dictionaries, QString());
        reads.push_back(msSince(timer));
        // The first read's: later ones reuse the memory the first freed.
        if (run == 0)
            dictionaryKiB = procStatusKiB(QStringLiteral("self"), "VmRSS") - before;
    }
    const double readMs = median(reads);
    std::printf("  both dictionaries read               %9.1f ms  median of 3   [%s] under %.0f ms (%.1f MiB of memory)\n", readMs,
                verdict(readMs < kDictionariesMs), kDictionariesMs, double(dictionaryKiB) / 1024);

    BenchWindow window(dir.path());
    showAndWait(window);
    Spelling &spelling = window.spelling();
    QElapsedTimer loading;
    loading.start();
    spelling.load();
    while (!spelling.isReady() && loading.elapsed() < 10000)
        QCoreApplication::processEvents();
    if (!spelling.isReady()) {
        std::printf("  ! the dictionaries were not read within 10 s\n");
        return 0;
    }
    std::printf("    (read in their own thread after the window was shown, ready %.1f ms after)\n", msSince(loading));

    // Opens with spelling on and off, one of each first, not counted.
    std::vector<double> onOpens;
    std::vector<double> offOpens;
    std::vector<double> firstLooks;
    for (int round = -1; round < kSpellOpenRounds; ++round) {
        for (const bool on : {round % 2 == 0, round % 2 != 0}) {
            spelling.setEnabled(on);
            double ms = 0;
            SciEditor *editor = openAndPaint(window, source, ms);
            auto *form = dynamic_cast<DocumentForm *>(window.activeDocumentWindow());
            if (!editor || !form) {
                std::printf("the open command made no window\n");
                return 0;
            }
            if (on) {
                const double lookMs = waitForSpelling(editor, form->spellMarks(), {0, 0});
                if (round >= 0)
                    firstLooks.push_back(lookMs);
                if (form->spellMarks()->marks().isEmpty())
                    std::printf("  ! nothing was underlined in the document's first page\n");
            }
            if (round >= 0)
                (on ? onOpens : offOpens).push_back(ms);
            closeAndFree(window);
        }
    }
    const double onMs = median(onOpens);
    const double offMs = median(offOpens);
    std::printf("  open command to first paint, spelling off %6.1f ms  median of %d\n", offMs, kSpellOpenRounds);
    std::printf("  the same, spelling on                %9.1f ms  %5.3fx   [%s] within %.2fx\n", onMs, onMs / offMs,
                verdict(onMs <= kSpellOpenCost * offMs), kSpellOpenCost);
    std::printf("    (the opens ranged %.1f to %.1f ms off, %.1f to %.1f ms on; the first page looked at %.1f ms after the paint, median)\n",
                *std::min_element(offOpens.begin(), offOpens.end()), *std::max_element(offOpens.begin(), offOpens.end()),
                *std::min_element(onOpens.begin(), onOpens.end()), *std::max_element(onOpens.begin(), onOpens.end()),
                median(firstLooks));

    // Typing in the middle, spelling on.
    spelling.setEnabled(true);
    double ms = 0;
    SciEditor *editor = openAndPaint(window, source, ms);
    auto *form = dynamic_cast<DocumentForm *>(window.activeDocumentWindow());
    SpellMarks *marks = form->spellMarks();
    waitForSpelling(editor, marks, {0, 0});
    const qint64 middleLine = editor->lineFromPosition(editor->textLength() / 2);
    editor->setFocus();
    editor->goToLine(middleLine);
    waitForSpelling(editor, marks, marks->checkedRange());
    const std::vector<double> keys = typeKeys(editor);
    const double p95 = percentile(keys, 0.95);
    std::printf("  keystroke in the middle + repaint    %9.2f ms median, %.2f ms p95 of %d   [%s] p95 under %.0f ms\n",
                median(keys), p95, kKeystrokes, verdict(p95 < kKeystrokeP95Ms), kKeystrokeP95Ms);
    // What the look that follows a pause costs the event loop there.
    std::vector<double> checks;
    for (int run = 0; run < kSpellChecks; ++run) {
        QElapsedTimer timer;
        timer.start();
        marks->checkNow();
        checks.push_back(msSince(timer));
    }
    const double checkP95 = percentile(checks, 0.95);
    const auto [checkFrom, checkTo] = marks->checkedRange();
    std::printf("  one look at the text in sight +- a screen %4.2f ms median, %.2f ms p95 of %d   [%s] p95 under %.0f ms (%lld bytes, %lld underlined in the document)\n",
                median(checks), checkP95, kSpellChecks, verdict(checkP95 < kSpellCheckMs), kSpellCheckMs,
                checkTo - checkFrom, qint64(marks->marks().size()));

    // Pages down from the middle, each to the new page looked at.
    std::vector<double> pages;
    for (int page = 0; page < kSpellPages; ++page) {
        const auto before = marks->checkedRange();
        pages.push_back(timedKey(editor, Qt::Key_PageDown, Qt::NoModifier, [&] { waitForSpelling(editor, marks, before); }));
    }
    const double pageP95 = percentile(pages, 0.95);
    std::printf("  page down to the new page looked at  %9.1f ms median, %.1f ms p95 of %d   [%s] p95 within %.0f ms\n",
                median(pages), pageP95, kSpellPages, verdict(pageP95 <= kSpellPageMs), kSpellPageMs);
    std::fflush(stdout);
    return 0;
}

// About `bytes` of the text maker's lines, each followed by CR LF when
// `lineEnds`, or else one after the other on one line with no line end at
// all: the same characters either way.
bool makeLineFile(const QString &path, qint64 bytes, bool lineEnds)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    TextMaker maker;
    QByteArray piece;
    for (qint64 written = 0; written < bytes;) {
        const qsizetype before = piece.size();
        maker.appendLine(piece);
        if (!lineEnds)
            piece.chop(2);
        written += piece.size() - before;
        if (piece.size() >= (1 << 20)) {
            if (file.write(piece) != piece.size())
                return false;
            piece.clear();
        }
    }
    return file.write(piece) == piece.size();
}

// The peak memory (VmHWM) starts again from what is in use now (VmRSS).
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

struct LongLineOpen {
    double ms = 0;
    double addedMiB = 0; // the peak memory over what was in use before the open
    bool opened = false;
};

// Opens the file up to its first paint (or its refusal), and closes it again.
LongLineOpen openLongLine(BenchWindow &window, const QString &path)
{
    LongLineOpen open;
    closeAndFree(window);
    QCoreApplication::processEvents();
    if (!resetPeak())
        std::printf("  ! the peak memory cannot be reset\n");
    const qint64 kibBefore = procStatusKiB(QStringLiteral("self"), "VmRSS");
    open.opened = openAndPaint(window, path, open.ms) != nullptr
                  && window.activeDocumentWindow()->textBox().textSize() > 0;
    open.addedMiB = double(procStatusKiB(QStringLiteral("self"), "VmHWM") - kibBefore) / 1024;
    closeAndFree(window);
    return open;
}

// A document of sizeMiB that is one line, beside the same characters with a
// line end every 80 of them: either it opens within kLongLineTime times the
// time and kLongLineMemory times its size in memory, or it is refused.
// With --zeros the one line is zero bytes (as a sparse file is), and with
// --alone only the one line is opened.
int runLongLine(int sizeMiB, bool zeros, bool alone)
{
    QTemporaryDir dir;
    const QString linePath = dir.filePath(QStringLiteral("line.txt"));
    const QString linesPath = dir.filePath(QStringLiteral("lines.txt"));
    const qint64 bytes = sizeMiB * kMiB;
    bool made = dir.isValid();
    if (zeros) {
        QFile file(linePath);
        made = made && file.open(QIODevice::WriteOnly) && file.resize(bytes);
    } else {
        made = made && makeLineFile(linePath, bytes, false);
    }
    made = made && (alone || makeLineFile(linesPath, bytes, true));
    if (!made) {
        std::printf("cannot write the documents\n");
        return 0;
    }
    const qint64 lineBytes = QFileInfo(linePath).size();
    std::printf("== one line of %d MB (%lld bytes of %s, no line end)%s ==\n", sizeMiB, lineBytes,
                zeros ? "zero bytes" : "Windows-1251 text",
                alone ? "" : ", beside the same text with CR LF every 80 characters");
    BenchWindow window(dir.path());
    showAndWait(window);
    QCoreApplication::processEvents();

    // Each judged against the same bounds: the memory the open takes, in
    // sizes of its file, and the one line's time beside the lines'.
    const auto memory = [](const LongLineOpen &open, qint64 fileBytes) {
        const double ratio = open.addedMiB * kMiB / double(fileBytes);
        std::printf("peak memory %.1f MiB over the window's, %.2fx file   [%s] within %.1fx", open.addedMiB, ratio,
                    verdict(ratio <= kLongLineMemory), kLongLineMemory);
    };
    LongLineOpen lines;
    if (!alone) {
        lines = openLongLine(window, linesPath);
        std::printf("  open, CR LF every 80 characters  %9.1f ms; ", lines.ms);
        memory(lines, QFileInfo(linesPath).size());
        std::printf("\n");
    }
    const LongLineOpen line = openLongLine(window, linePath);
    std::printf("  %s, one line %s%9.1f ms; ", line.opened ? "open" : "refused", line.opened ? "   " : "",
                line.ms);
    memory(line, lineBytes);
    if (!alone)
        std::printf("; %.2fx the lines' time   [%s] within %.1fx", line.ms / lines.ms,
                    verdict(line.ms <= kLongLineTime * lines.ms), kLongLineTime);
    std::printf("\n");
    std::fflush(stdout);
    return 0;
}

// Every size, each in a child process.
// Word wrap turned on in the document of sizeMiB, its caret in the middle:
// the time to the first paint, the longest the window then stays deaf while
// the rest is wrapped, and typing and paging down with wrap on.
int runWrap(int sizeMiB)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("document.txt"));
    if (!dir.isValid() || !makeFile(source, sizeMiB * kMiB)) {
        std::printf("cannot write the document\n");
        return 0;
    }
    std::printf("== word wrap in the %d MB document ==\n", sizeMiB);
    BenchWindow window(dir.path());
    showAndWait(window);
    double openMs = 0;
    SciEditor *editor = openAndPaint(window, source, openMs);
    auto *wrap = window.findChild<QAction *>(QStringLiteral("mnuViewWrap"));
    if (!editor || !wrap) {
        std::printf("the open command made no window\n");
        return 0;
    }
    const long length = sci(editor, Sci::SCI_GETLENGTH);
    sci(editor, Sci::SCI_GOTOPOS, sci(editor, Sci::SCI_POSITIONFROMLINE, sci(editor, Sci::SCI_LINEFROMPOSITION, length / 2)));
    editor->setFocus();
    editor->viewport()->repaint();
    QCoreApplication::processEvents();

    // The longest the event loop is away, while it runs for this long.
    const auto longestStall = [](qint64 forMs) {
        QElapsedTimer clock;
        clock.start();
        double last = 0;
        double longest = 0;
        while (clock.elapsed() < forMs) {
            QCoreApplication::processEvents();
            const double now = msSince(clock);
            longest = std::max(longest, now - last);
            last = now;
        }
        return longest;
    };
    const auto toggleToPaint = [&](bool on) {
        PaintWatch watch;
        editor->viewport()->installEventFilter(&watch);
        QElapsedTimer timer;
        timer.start();
        wrap->setChecked(on);
        editor->viewport()->update();
        while (!watch.painted && timer.elapsed() < 120000)
            QCoreApplication::processEvents();
        const double ms = msSince(timer);
        editor->viewport()->removeEventFilter(&watch);
        if (!watch.painted)
            std::printf("  ! the editor never painted\n");
        return ms;
    };

    const double onMs = toggleToPaint(true);
    if (sci(editor, Sci::SCI_GETWRAPMODE) != Sci::SC_WRAP_WORD)
        std::printf("  ! wrap is not on\n");
    const double stallMs = longestStall(2000);
    std::printf("  wrap on to the first paint           %9.1f ms   [%s] under %.0f ms\n", onMs,
                verdict(onMs < kWrapPaintMs), kWrapPaintMs);
    std::printf("  longest pause in the next 2 s        %9.1f ms   [%s] under %.0f ms\n", stallMs,
                verdict(stallMs < kWrapPaintMs), kWrapPaintMs);
    const std::vector<double> keys = typeKeys(editor);
    const double keyP95 = percentile(keys, 0.95);
    std::printf("  keystroke in the middle, wrap on     %9.2f ms median, %.2f ms p95 of %d   [%s] p95 under %.0f ms\n",
                median(keys), keyP95, kKeystrokes, verdict(keyP95 < kKeystrokeP95Ms), kKeystrokeP95Ms);
    std::vector<double> pages;
    for (int i = 0; i < kWrapPages; ++i)
        pages.push_back(timedKey(editor, Qt::Key_PageDown, Qt::NoModifier, [] { QCoreApplication::processEvents(); }));
    const double pageP95 = percentile(pages, 0.95);
    std::printf("  page down, wrap on                   %9.2f ms median, %.2f ms p95 of %d   [%s] p95 under %.0f ms\n",
                median(pages), pageP95, kWrapPages, verdict(pageP95 < kKeystrokeP95Ms), kKeystrokeP95Ms);
    const double offMs = toggleToPaint(false);
    std::printf("  wrap off to the first paint          %9.1f ms   [%s] under %.0f ms\n", offMs,
                verdict(offMs < kWrapPaintMs), kWrapPaintMs);
    return 0;
}

int runAll(const QString &program)
{
    int misses = 0;
    int passes = 0;
    QList<QStringList> runs;
    for (const int size : kSizesMiB)
        runs << QStringList{QString::number(size)};
    runs << QStringList{QString::number(kSizesMiB.last()), QStringLiteral("--journal-paste")};
    runs << QStringList{QString::number(kSizesMiB.last()), QStringLiteral("--find")};
    runs << QStringList{QStringLiteral("50"), QStringLiteral("--encodings")};
    runs << QStringList{QStringLiteral("100"), QStringLiteral("--encodings")};
    runs << QStringList{QStringLiteral("50"), QStringLiteral("--html")};
    runs << QStringList{QString::number(kHtmlTypingMiB), QStringLiteral("--preview")};
    runs << QStringList{QString::number(kSizesMiB.last()), QStringLiteral("--spelling")};
    runs << QStringList{QString::number(kSizesMiB.last()), QStringLiteral("--wrap")};
    for (const int size : kLongLineSizesMiB)
        runs << QStringList{QString::number(size), QStringLiteral("--one-line")};
    runs << QStringList{QStringLiteral("1500"), QStringLiteral("--one-line"), QStringLiteral("--zeros"), QStringLiteral("--alone")};
    for (const QStringList &arguments : runs) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program, arguments);
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit) {
            std::printf("== %s: the child process failed (%s) ==\n", qUtf8Printable(arguments.join(QLatin1Char(' '))),
                        qUtf8Printable(child.errorString()));
            continue;
        }
        const QByteArray output = child.readAllStandardOutput();
        std::fwrite(output.constData(), 1, size_t(output.size()), stdout);
        std::fflush(stdout);
        misses += int(output.count("[MISS]"));
        passes += int(output.count("[PASS]"));
    }
    std::printf("== %d targets met, %d missed ==\n", passes, misses);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 1) {
        bool ok = false;
        const int size = args.at(1).toInt(&ok);
        if (!ok || size < 1 || size > 1500) {
            std::fprintf(stderr, "usage: %s [size in MB, 1..1500 [--keys-only | --journal-paste | --find | --encodings | --html | --preview | --spelling | --wrap | --one-line [--zeros] [--alone]]]\n", argv[0]);
            return 2;
        }
        if (args.contains(QLatin1String("--journal-paste")))
            return runJournalPaste(size);
        if (args.contains(QLatin1String("--find")))
            return runFind(size);
        if (args.contains(QLatin1String("--encodings")))
            return runEncodings(size);
        if (args.contains(QLatin1String("--html")))
            return runHtml(size);
        if (args.contains(QLatin1String("--preview")))
            return runPreview(size);
        if (args.contains(QLatin1String("--spelling")))
            return runSpelling(size);
        if (args.contains(QLatin1String("--wrap")))
            return runWrap(size);
        if (args.contains(QLatin1String("--one-line")))
            return runLongLine(size, args.contains(QLatin1String("--zeros")), args.contains(QLatin1String("--alone")));
        return runSize(size, args.contains(QLatin1String("--keys-only")));
    }
    return runAll(QCoreApplication::applicationFilePath());
}
