// Speed of Find and Replace's search on a 100 MB document held as the editor
// holds it: UTF-8 with CR LF, in one buffer with a gap in the middle, read in
// place as two pieces. Each figure is the median of 5 runs; a literal search
// is set beside the floor, a plain memmem over the same bytes (both pieces and
// the few bytes around the gap), which no search for the same word can beat.
//
//   bench_search        the 100 MB document
//   bench_search 10     a 10 MB one
//
// It reports and never fails: the exit code is 0 whatever the figures.

#include "codec.h"
#include "figures.h"
#include "text_maker.h"
#include "text_search.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <cstring>
#include <string.h>
#include <vector>

namespace {


// The text in one allocation with a gap, as the editing widget keeps it.
// pieces() reads it in place; contiguous() moves the gap out of the way
// first when the range spans it, as the widget does.
class GapBuffer {
public:
    GapBuffer(const QByteArray &text, qsizetype gapAt, qsizetype gapSize)
        : m_storage(text.size() + gapSize, '\xCC'), m_gapStart(gapAt), m_gapSize(gapSize)
    {
        std::memcpy(m_storage.data(), text.constData(), size_t(gapAt));
        std::memcpy(m_storage.data() + gapAt + gapSize, text.constData() + gapAt, size_t(text.size() - gapAt));
    }

    qint64 size() const { return m_storage.size() - m_gapSize; }

    // Both sides of the gap, as they lie.
    QByteArrayView before() const { return QByteArrayView(m_storage.constData(), m_gapStart); }
    QByteArrayView after() const
    {
        return QByteArrayView(m_storage.constData() + m_gapStart + m_gapSize, size() - m_gapStart);
    }

    void moveGapToEnd()
    {
        if (m_gapStart == size())
            return;
        const qsizetype tail = size() - m_gapStart;
        std::memmove(m_storage.data() + m_gapStart, m_storage.data() + m_gapStart + m_gapSize, size_t(tail));
        m_gapStart += tail;
    }

    SearchText text()
    {
        SearchText text;
        text.size = size();
        text.pieces = [this](qint64 from, qint64 to) { return TextPieces(before(), after()).slice(from, to); };
        text.contiguous = [this](qint64 from, qint64 to) {
            if (from < m_gapStart && to > m_gapStart)
                moveGapToEnd();
            if (to <= m_gapStart)
                return before().sliced(from, to - from);
            return after().sliced(from - m_gapStart, to - from);
        };
        return text;
    }

private:
    QByteArray m_storage;
    qsizetype m_gapStart;
    qsizetype m_gapSize;
};

// The floor: memmem over each side of the gap and the bytes across it.
qint64 memmemCount(const GapBuffer &buffer, const QByteArray &word)
{
    qint64 found = 0;
    auto count = [&](QByteArrayView bytes) {
        const char *p = bytes.data();
        const char *end = p + bytes.size();
        while (const void *hit = memmem(p, size_t(end - p), word.constData(), size_t(word.size()))) {
            ++found;
            p = static_cast<const char *>(hit) + 1;
        }
    };
    count(buffer.before());
    const qsizetype side = word.size() - 1;
    QByteArray junction = buffer.before().last(std::min<qsizetype>(side, buffer.before().size())).toByteArray();
    junction += buffer.after().first(std::min<qsizetype>(side, buffer.after().size()));
    count(junction);
    count(buffer.after());
    return found;
}

// "  label   12.3 ms  notes", the label padded in characters (it holds Cyrillic).
void printRow(const char *label, double ms, const QByteArray &notes)
{
    std::printf("  %s %9.3f ms  %s\n", QString::fromUtf8(label).leftJustified(44).toUtf8().constData(), ms,
                notes.constData());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 sizeMiB = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;
    const QByteArray unique = QStringLiteral("Щукозавр").toUtf8();

    // TextMaker's Windows-1251 lines as UTF-8, then the one unique word at the very end.
    QByteArray utf8;
    utf8.reserve(sizeMiB * 1024 * 1024 + 4096);
    {
        TextMaker maker;
        QByteArray lines;
        while (utf8.size() < sizeMiB * 1024 * 1024) {
            lines.clear();
            for (int i = 0; i < 1000; ++i)
                maker.appendLine(lines);
            cp1251::appendUtf8(lines, utf8);
        }
    }
    utf8 += unique;
    qsizetype middle = utf8.size() / 2;
    while ((static_cast<unsigned char>(utf8[middle]) & 0xC0) == 0x80)
        --middle;
    GapBuffer buffer(utf8, middle, 64 * 1024);
    const qint64 size = buffer.size();
    utf8 = QByteArray();
    SearchText text = buffer.text();

    std::printf("== search in %.1f MiB of UTF-8 (%lld bytes), CR LF lines, two pieces around a gap ==\n",
                double(size) / 1048576.0, size);

    qint64 floorHits = 0;
    const double floorMs = medianMs([&] { floorHits = memmemCount(buffer, unique); });
    printRow("floor: memmem of «Щукозавр»", floorMs,
             QByteArray::number(floorHits) + " found, " + QByteArray::number(qRound(double(size) / 1e3 / floorMs))
                 + " MB/s");
    auto beside = [&](double ms) { return QByteArray::number(ms / floorMs, 'f', 2) + "x floor"; };
    auto endFound = [&](const std::optional<SearchMatch> &found) {
        return found && found->start == size - unique.size() ? QByteArray() : QByteArray("  ! not found at the end");
    };
    auto stopped = [](const TextSearch &search) {
        return !search.lastRunError() ? QByteArray() : QByteArray("  ! stopped");
    };
    auto everyMatch = [&](const TextSearch &search) {
        qint64 count = 0;
        const double ms = medianMs([&] {
            count = search.forEachMatch(text, 0, size, [](const SearchMatch &) { return true; });
        });
        return std::make_pair(ms, QByteArray::number(count) + " matches" + stopped(search));
    };

    // Downward from the start to the word at the very end.
    auto literal = [&](const char *name, const QString &pattern, SearchOptions options, double target) {
        const TextSearch search(pattern, options);
        std::optional<SearchMatch> found;
        const double ms = medianMs([&] { found = search.findForward(text, 0, size); });
        const bool pass = found && found->start == size - unique.size() && ms / floorMs <= target;
        const QByteArray judged = target > 0 ? QByteArray("   [") + verdict(pass) + "] within "
                                                   + QByteArray::number(target) + "x"
                                             : QByteArray();
        printRow(name, ms, beside(ms) + judged + endFound(found));
    };
    SearchOptions exact;
    exact.matchCase = true;
    literal("literal, match case, once at the end", QStringLiteral("Щукозавр"), exact, 3);
    SearchOptions anyCase;
    literal("literal, any case, Cyrillic, once at the end", QStringLiteral("щУКОЗАВР"), anyCase, 6);
    SearchOptions yo;
    yo.yoAsYe = true;
    literal("  the same, Е and Ё as one", QStringLiteral("щУКОЗАВР"), yo, 0);
    SearchOptions word;
    word.wholeWord = true;
    literal("  the same, whole word", QStringLiteral("щУКОЗАВР"), word, 0);

    {
        // Upward from the end: the word at the end is found at once; a word
        // that is not there is read backward in blocks through the whole text.
        const TextSearch search(QStringLiteral("щУКОЗАВР"), anyCase);
        std::optional<SearchMatch> found;
        const double near = medianMs([&] { found = search.findBackward(text, 0, size); });
        printRow("upward, any case, the word at the end", near, endFound(found));
        const TextSearch absent(QStringLiteral("щУКОЗАВРЫ"), anyCase);
        const double through = medianMs([&] { found = absent.findBackward(text, 0, size); });
        printRow("upward, any case, not there (whole text)", through,
                 beside(through) + (found ? "  ! found" : ""));
    }

    // A common word, every match as Replace All takes them.
    const auto [commonMs, common] = everyMatch(TextSearch(QStringLiteral("ки"), anyCase));
    printRow("every match of «ки», any case", commonMs, common);
    SearchOptions whole = anyCase;
    whole.wholeWord = true;
    const auto [wordsMs, words] = everyMatch(TextSearch(QStringLiteral("ёлка"), whole));
    printRow("every match of «ёлка», any case, whole word", wordsMs, words);

    {
        // Regular expressions read one view: the first one moves the gap.
        QElapsedTimer timer;
        timer.start();
        text.contiguous(0, size);
        printRow("moving the gap to the end", double(timer.nsecsElapsed()) / 1e6,
                 "once, before the regular expressions");
        SearchOptions regex;
        regex.regex = true;
        const TextSearch search(QStringLiteral("щУКОЗАВР"), regex);
        std::optional<SearchMatch> found;
        const double ms = medianMs([&] { found = search.findForward(text, 0, size); });
        printRow("regex of the same word, any case", ms, beside(ms) + endFound(found) + stopped(search));
        const TextSearch upward(QStringLiteral("щУКОЗАВРЫ"), regex);
        const double up = medianMs([&] { found = upward.findBackward(text, 0, size); });
        printRow("regex upward, not there (whole text)", up,
                 beside(up) + (found ? "  ! found" : "") + stopped(upward));
        // Upward a regular expression takes its matches in order from the
        // start, as downward: the word at the end costs the whole text too.
        const double last = medianMs([&] { found = search.findBackward(text, 0, size); });
        printRow("regex upward, the word at the end", last, beside(last) + endFound(found) + stopped(search));
        const auto [allMs, all] = everyMatch(TextSearch(QStringLiteral("ки"), regex));
        printRow("regex, every match of «ки», any case", allMs, all);
        const auto [endingMs, ending] = everyMatch(TextSearch(QStringLiteral("\\w+ки\\b"), regex));
        printRow("regex, every match of \\w+ки\\b", endingMs, ending);
        // Empty matches, one at every line start and at every word edge.
        const auto [linesMs, lines] = everyMatch(TextSearch(QStringLiteral("^"), regex));
        printRow("regex, every match of ^", linesMs, lines);
        const auto [edgesMs, edges] = everyMatch(TextSearch(QStringLiteral("\\b"), regex));
        printRow("regex, every match of \\b", edgesMs, edges);
    }
    return 0;
}
