// Speed of reading and writing text files in their encodings, against the
// floors of plain copying: the same text as a 50 MB UTF-8 file and as a
// Windows-1251 one, each read as an open does it (one pass that guesses
// and measures, one that decodes into a buffer of the measured size), in
// 1 MiB pieces; UTF-8's check alone against memcpy; the guess's own part;
// and 100 MB of the program's text written as UTF-8 with LF, against copying
// the same pieces. Each figure is the median of 5 runs.
//
//   bench_encoding        50 MB to read, 100 MB to write
//   bench_encoding 10     10 MB and 20 MB
//
// It reports and never fails: the exit code is 0 whatever the figures.

#include "codec.h"
#include "encoding.h"
#include "figures.h"
#include "text_maker.h"
#include "utf8_scan.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr qsizetype kPiece = 1 << 20;

void row(const char *label, double ms, const QByteArray &judged = {})
{
    std::printf("  %s %9.3f ms%s\n", QString::fromUtf8(label).leftJustified(52).toUtf8().constData(), ms,
                judged.constData());
}

QByteArray judge(double figure, const char *unit, double target, bool atMost)
{
    const bool pass = atMost ? figure <= target : figure >= target;
    return QByteArray("   ") + QByteArray::number(figure, 'f', 3) + unit + "  [" + verdict(pass) + "] "
        + (atMost ? "at most " : "at least ") + QByteArray::number(target, 'f', 2) + unit;
}

// Volatile sinks, so that nothing measured is optimised away.
volatile qint64 g_sink = 0;

void keep(qint64 value)
{
    g_sink = g_sink + value;
}

// Text of `bytes` in the benchmarks' lines, as Windows-1251 and as UTF-8.
struct Texts {
    QByteArray windows;
    QByteArray utf8;
};

Texts makeTexts(qint64 utf8Bytes)
{
    Texts t;
    TextMaker maker;
    QByteArray line;
    while (t.utf8.size() < utf8Bytes) {
        line.resize(0);
        maker.appendLine(line);
        t.windows += line;
        cp1251::appendUtf8(line, t.utf8);
    }
    return t;
}

// The file decoded in pieces into a buffer made as large as was measured.
void decode(const QByteArray &file, Encoding encoding, qint64 size, QByteArray &buffer)
{
    buffer.resize(0);
    buffer.reserve(size);
    TextDecoder decoder(encoding);
    QByteArray decoded;
    decoded.reserve(kPiece * 3 + 16);
    for (qsizetype at = 0; at < file.size(); at += kPiece) {
        decoded.resize(0);
        decoder.feed(QByteArrayView(file).sliced(at, std::min(kPiece, file.size() - at)), decoded);
        buffer.append(decoded);
    }
    decoded.resize(0);
    decoder.finish(decoded);
    buffer.append(decoded);
}

// An open as the editor does it: the pass that guesses and measures, then
// the one that decodes into a buffer of the measured size.
struct Opened {
    Encoding encoding;
    qint64 size;
};

Opened open(const QByteArray &file, QByteArray &buffer)
{
    EncodingSniffer sniffer(QStringLiteral("bench.txt"));
    for (qsizetype at = 0; at < file.size(); at += kPiece)
        sniffer.feed(QByteArrayView(file).sliced(at, std::min(kPiece, file.size() - at)));
    const Encoding encoding = sniffer.guess();
    const qint64 size = sniffer.textSize();
    decode(file, encoding, size, buffer);
    return {encoding, size};
}

// The same with the encoding known: measure, then decode.
qint64 measureAndDecode(const QByteArray &file, Encoding encoding, QByteArray &buffer)
{
    TextMeasure measure(encoding);
    for (qsizetype at = 0; at < file.size(); at += kPiece)
        measure.feed(QByteArrayView(file).sliced(at, std::min(kPiece, file.size() - at)));
    measure.finish();
    decode(file, encoding, measure.size(), buffer);
    return measure.size();
}

// The program's text written in pieces that start at characters, each
// piece's bytes into one reused buffer, as a save hands them to the file.
qint64 write(const QByteArray &text, TextFormat format, QByteArray &encoded)
{
    TextEncoder encoder(format);
    qint64 total = 0;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = std::min(at + kPiece, text.size());
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        encoded.resize(0);
        if (encoder.feed(QByteArrayView(text).sliced(at, end - at), encoded))
            return -1;
        total += encoded.size();
        at = end;
    }
    encoded.resize(0);
    encoder.finish(encoded);
    return total + encoded.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 50;
    const qint64 readBytes = megabytes * 1000 * 1000;

    const Texts texts = makeTexts(readBytes);
    std::printf("== reading the same text: %.1f MB of UTF-8, %.1f MB of Windows-1251, CR LF lines ==\n",
                double(texts.utf8.size()) / 1e6, double(texts.windows.size()) / 1e6);
    QByteArray buffer;
    buffer.reserve(texts.utf8.size() + 64);

    // Checks that the figures are of the right work.
    Opened check = open(texts.utf8, buffer);
    const bool utf8Right = check.encoding == Encoding::Utf8 && buffer == texts.utf8 && check.size == buffer.size();
    check = open(texts.windows, buffer);
    const bool windowsRight =
        check.encoding == Encoding::Windows1251 && buffer == texts.utf8 && check.size == buffer.size();
    if (!utf8Right || !windowsRight)
        std::printf("  ! an open read the wrong text (UTF-8 %s, Windows-1251 %s)\n", utf8Right ? "right" : "WRONG",
                    windowsRight ? "right" : "WRONG");

    const double decodeUtf8 = medianMs([&] { keep(measureAndDecode(texts.utf8, Encoding::Utf8, buffer)); });
    const double decodeWindows =
        medianMs([&] { keep(measureAndDecode(texts.windows, Encoding::Windows1251, buffer)); });
    row("measure + decode, Windows-1251", decodeWindows);
    row("measure + decode, UTF-8", decodeUtf8, judge(decodeUtf8 / decodeWindows, "x Windows-1251's", 1.1, true));

    const double openUtf8 = medianMs([&] { keep(open(texts.utf8, buffer).size); });
    const double openWindows = medianMs([&] { keep(open(texts.windows, buffer).size); });
    row("open with the guess, Windows-1251", openWindows);
    row("open with the guess, UTF-8", openUtf8, judge(openUtf8 / openWindows, "x Windows-1251's", 1.1, true));

    // UTF-8's check alone, in the open's pieces, against copying them.
    QByteArray copy(texts.utf8.size(), Qt::Uninitialized);
    const double memcpyMs = medianMs([&] {
        std::memcpy(copy.data(), texts.utf8.constData(), size_t(texts.utf8.size()));
        keep(copy[copy.size() / 2]);
    });
    const double checkMs = medianMs([&] {
        bool nonAscii = false;
        const auto *p = reinterpret_cast<const unsigned char *>(texts.utf8.constData());
        bool ok = true;
        for (qsizetype at = 0; at < texts.utf8.size();) {
            // pieces end where a character starts
            qsizetype end = std::min(at + kPiece, texts.utf8.size());
            while (end < texts.utf8.size() && (p[end] & 0xC0) == 0x80)
                --end;
            ok &= utf8scan::wellFormed(p + at, end - at, nonAscii);
            at = end;
        }
        keep(ok);
    });
    row("memcpy of the UTF-8 file", memcpyMs);
    row("UTF-8 check of the file", checkMs, judge(memcpyMs / checkMs, "x memcpy's speed", 0.25, false));

    // The guess's own part: the mark, a declaration and the letter
    // statistics, all on the first 64 KB.
    const QByteArrayView head = QByteArrayView(texts.windows).first(64 * 1024);
    const double guessMs = medianMs([&] {
        for (int i = 0; i < 10; ++i) {
            keep(int(EncodingByMark(head).value_or(Encoding::Windows1251)));
            keep(int(DeclaredEncoding(head).value_or(Encoding::Windows1251)));
            keep(int(LikeliestCodePage(head)));
        }
    }) / 10;
    row("the guess on 64 KB", guessMs, judge(100 * guessMs / openWindows, "% of the open", 2, true));

    const qint64 writeBytes = 2 * readBytes;
    QByteArray text;
    text.reserve(writeBytes + kLineBytes * 2);
    while (text.size() < writeBytes)
        text += texts.utf8.first(std::min(texts.utf8.size(), writeBytes - text.size()));
    while (!text.endsWith("\r\n"))
        text.chop(1);
    std::printf("== writing %.1f MB of the program's text (UTF-8, CR LF), in 1 MiB pieces ==\n", double(text.size()) / 1e6);
    QByteArray encoded;
    encoded.reserve(kPiece * 2 + 16);
    const double copyMs = medianMs([&] {
        for (qsizetype at = 0; at < text.size(); at += kPiece) {
            const qsizetype n = std::min(kPiece, text.size() - at);
            encoded.resize(0);
            encoded.append(text.constData() + at, n);
            keep(encoded.size());
        }
    });
    QByteArray lf = text;
    lf.replace("\r\n", "\n");
    if (write(text, {Encoding::Utf8, LineEnds::Lf}, encoded) != lf.size())
        std::printf("  ! UTF-8 with LF wrote the wrong number of bytes\n");
    const double utf8Lf = medianMs([&] { keep(write(text, {Encoding::Utf8, LineEnds::Lf}, encoded)); });
    row("copy of the pieces", copyMs);
    row("UTF-8 with LF", utf8Lf, judge(utf8Lf / copyMs, "x the copy", 1.3, true));

    // Windows-1251 with CR LF, through the encoder and as saves always did.
    const QByteArray windowsText = texts.utf8;
    const double before = medianMs([&] {
        for (qsizetype at = 0; at < windowsText.size();) {
            qsizetype end = std::min(at + kPiece, windowsText.size());
            while (end < windowsText.size() && (static_cast<unsigned char>(windowsText[end]) & 0xC0) == 0x80)
                --end;
            encoded.resize(0);
            keep(cp1251::appendFromUtf8(QByteArrayView(windowsText).sliced(at, end - at), encoded).has_value());
            at = end;
        }
    });
    const double through = medianMs([&] { keep(write(windowsText, {}, encoded)); });
    std::printf("== writing %.1f MB of the program's text as Windows-1251 with CR LF ==\n", double(windowsText.size()) / 1e6);
    row("cp1251::appendFromUtf8, as saves did", before);
    row("through the encoder", through, judge(through / before, "x as before", 1.05, true));
    return 0;
}
