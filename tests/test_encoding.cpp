/*
 * Tests how the program turns file bytes into text and back. TextDecoder reads bytes into UTF-8
 * text and reports the line ends it saw, and TextMeasure gives the size of that text without
 * building it. EncodingSniffer guesses the encoding from the file name and the bytes, and
 * TextEncoder writes UTF-8 text in a chosen encoding and line-end format, reporting the first
 * character it cannot hold. The helpers feed each of these in pieces whose sizes come from a
 * function of the current offset, so a test can check that any way of cutting gives the result of
 * one whole piece. utf8scan::limitBlocks sets a width that later tests also see, so each test that
 * changes it puts 32 back with a scope guard.
 */
#include "document_io.h"
#include "encoding.h"
#include "utf8_scan.h"

#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtTest>

#include <functional>

// Lets Encoding and LineEnds serve as test-data column types and QFETCH targets;
// addColumn<Encoding> and addColumn<LineEnds> need these declarations.
Q_DECLARE_METATYPE(Encoding)
Q_DECLARE_METATYPE(LineEnds)

namespace {

// The same paragraph in every encoding: ё and Ё, №, «», and a word in
// capitals.
const QString kParagraph = QStringLiteral(
    "«Съешь же ещё этих мягких французских булок», — сказал Ёжик и открыл документ №42.\r\n"
    "ВНИМАНИЕ: строки хранятся в той кодировке, которую выбрал пользователь.\r\n");

// The paragraph as the encoding can hold it: KOI8-R has neither «» nor №
// (nor —), CP866 no «» (nor —); plain signs stand in for them there.
QString paragraphIn(Encoding encoding)
{
    // Starts from the full paragraph and replaces only what the encoding lacks, so the UTF
    // encodings and Windows-1251 get it unchanged.
    QString text = kParagraph;
    // KOI8-R and CP866 share the same gaps for the quotes and the dash, so both get the same
    // replacements here.
    if (encoding == Encoding::Koi8R || encoding == Encoding::Cp866) {
        // replace returns the string itself, so the chained call turns both « and » into the same
        // ASCII double quote.
        text.replace(QChar(0x00AB), QLatin1Char('"')).replace(QChar(0x00BB), QLatin1Char('"'));
        text.replace(QChar(0x2014), QLatin1Char('-'));
    }
    // Only KOI8-R also lacks №, which becomes a plain N; CP866 keeps it.
    if (encoding == Encoding::Koi8R)
        text.replace(QChar(0x2116), QLatin1Char('N'));
    return text;
}

// The file bytes of a text by the program's own tables: the text's line
// breaks as they are, no byte-order mark.
QByteArray bytesIn(const QString &text, Encoding encoding)
{
    // CR LF as the format's line end leaves the paragraph's CR LF pairs as they are. Because
    // start() is never called, no byte-order mark is written, even for UTF-16.
    TextEncoder encoder({encoding, LineEnds::CrLf});
    QByteArray out;
    // The encoder takes UTF-8 and returns an optional refusal; on a refusal it writes the bytes
    // before that character and nothing from it onward.
    const auto bad = encoder.feed(text.toUtf8(), out);
    // finish flushes whatever the encoder still holds after the last feed.
    encoder.finish(out);
    // Only a warning: the bytes written before the refused character are still returned to the
    // caller.
    if (bad)
        qWarning("U+%04X cannot be written in %s", uint(bad->codePoint), qPrintable(EncodingName(encoding)));
    return out;
}

// One decoding's result: the UTF-8 text and the kind of line end the decoder reports for the
// input.
struct Read {
    QByteArray text;
    LineEnds lineEnds = LineEnds::CrLf;
};

// The bytes read in pieces of the given sizes (the rest in one).
Read readInPieces(QByteArrayView bytes, Encoding encoding, const std::function<qsizetype(qsizetype)> &pieceAt)
{
    // One decoder is kept across all pieces, so a character or CR LF split between two pieces must
    // come out as if it were read whole.
    TextDecoder decoder(encoding);
    Read read;
    for (qsizetype at = 0; at < bytes.size();) {
        // pieceAt gives the wanted size of the piece that starts at `at`, cut down to what
        // remains. Each size must be at least 1 for `at` to move forward. For example, with 10
        // bytes and pieceAt always 4, the pieces are 4, 4 and 2.
        const qsizetype n = std::min(pieceAt(at), bytes.size() - at);
        decoder.feed(bytes.sliced(at, n), read.text);
        at += n;
    }
    // finish comes after the last piece so that bytes held back while waiting for the rest of a
    // character reach the text, for example a UTF-8 sequence cut off by the end of the file.
    decoder.finish(read.text);
    // Asked for only after finish, so the answer covers the whole input.
    read.lineEnds = decoder.lineEnds();
    return read;
}

Read readWhole(QByteArrayView bytes, Encoding encoding)
{
    // One piece the size of the whole input. The lambda captures `bytes` by reference, and `bytes`
    // outlives the call.
    return readInPieces(bytes, encoding, [&](qsizetype) { return bytes.size(); });
}

// Cuts the input exactly as readInPieces does. The tests expect the result to equal the size of
// the UTF-8 text that reading gives.
qint64 measureInPieces(QByteArrayView bytes, Encoding encoding, const std::function<qsizetype(qsizetype)> &pieceAt)
{
    TextMeasure measure(encoding);
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype n = std::min(pieceAt(at), bytes.size() - at);
        measure.feed(bytes.sliced(at, n));
        at += n;
    }
    measure.finish();
    return measure.size();
}

// A sniffer's verdict: the guessed encoding and the size of the text that encoding reads.
// guessInPieces always sets both fields, so the defaults apply only to a Guess built directly.
struct Guess {
    Encoding encoding = Encoding::Windows1251;
    qint64 textSize = -1;
};

Guess guessInPieces(QByteArrayView bytes, const QString &fileName, const std::function<qsizetype(qsizetype)> &pieceAt)
{
    // The sniffer gets the file name as well as the bytes. In these tests, names like page.html,
    // PAGE.HTM or page.hta have their charset declarations read, and text.txt does not.
    EncodingSniffer sniffer(fileName);
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype n = std::min(pieceAt(at), bytes.size() - at);
        sniffer.feed(bytes.sliced(at, n));
        at += n;
    }
    // The sniffer has no finish call; the guess and the text size are read once every piece has
    // been fed.
    return {sniffer.guess(), sniffer.textSize()};
}

// The default name text.txt means no declaration in the bytes is looked at, so the guess rests on
// the content alone.
Encoding guessWhole(QByteArrayView bytes, const QString &fileName = QStringLiteral("text.txt"))
{
    return guessInPieces(bytes, fileName, [&](qsizetype) { return bytes.size(); }).encoding;
}

// One writing's result: the bytes produced and, when the encoder stopped, the refused character,
// with its offset counted from the start of the whole text.
struct Written {
    QByteArray bytes;
    std::optional<cp1251::Unencodable> refused;
};

// The file bytes of the program's text, fed in pieces cut where pieceEnd
// says (each moved forward to the next character start).
Written writeInPieces(QByteArrayView text, TextFormat format, const std::function<qsizetype(qsizetype)> &pieceAt,
                      bool references = false)
{
    // With `references` set, characters the encoding cannot hold are written as numeric character
    // references like &#20013; instead of stopping the save.
    TextEncoder encoder(format, references);
    // start() gives the bytes that open the file: the byte-order mark for formats that have one,
    // as the UTF-8-with-mark and UTF-16 rows expect.
    Written written{encoder.start(), std::nullopt};
    for (qsizetype at = 0; at < text.size();) {
        // The size is at least 1, so a pieceAt that returns zero or a negative number still moves
        // forward. The piece ends no later than the end of the text.
        qsizetype end = std::min(at + std::max<qsizetype>(1, pieceAt(at)), text.size());
        // Moves the end past continuation bytes (10xxxxxx), so a piece never splits a UTF-8
        // character. For example, a size of 1 over "ж" (D0 B6) becomes 2. A CR and its LF can
        // still land in different pieces.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        // The feed's refusal, if any, counts its offset from the start of this piece, so it is
        // shifted below before it is returned.
        written.refused = encoder.feed(text.sliced(at, end - at), written.bytes);
        if (written.refused) {
            // Adds the piece's start. For example, a refusal at 3 within a piece that starts at 10
            // becomes 13 in the whole text.
            written.refused->utf8Offset += at;
            // Returns without calling finish, so the bytes are exactly those written before the
            // refused character.
            return written;
        }
        at = end;
    }
    // Reached only when no piece was refused.
    encoder.finish(written.bytes);
    return written;
}

// One piece the size of the whole text; `references` is passed through unchanged.
Written writeWhole(QByteArrayView text, TextFormat format, bool references = false)
{
    return writeInPieces(text, format, [&](qsizetype) { return text.size(); }, references);
}

// Writes each UTF-16 code unit in the chosen byte order, with no byte-order mark. QString iterates
// code units, so a character beyond U+FFFF comes out as its two surrogates. For example, ж
// (U+0436) gives 36 04 in little-endian and 04 36 in big-endian.
QByteArray utf16(const QString &text, bool little)
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const char low = char(u & 0xFF);
        const char high = char(u >> 8);
        out.append(little ? low : high);
        out.append(little ? high : low);
    }
    return out;
}

// The encoding names passed to the iconv tool. Any encoding not listed, such as UTF-8 with a mark,
// falls to the plain UTF-8 name.
const char *iconvName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Windows1251:
        return "CP1251";
    case Encoding::Koi8R:
        return "KOI8-R";
    case Encoding::Cp866:
        return "CP866";
    case Encoding::Utf16Le:
        return "UTF-16LE";
    case Encoding::Utf16Be:
        return "UTF-16BE";
    default:
        return "UTF-8";
    }
}

// iconv's conversion of the bytes, or the reason it failed.
QByteArray iconv(const QByteArray &bytes, const char *from, const char *to, QString &error)
{
    // Runs iconv as a child process, with the input on standard input and the converted bytes read
    // from standard output.
    QProcess process;
    process.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QLatin1String(from), QStringLiteral("-t"), QLatin1String(to)});
    // If the process does not start within 10 seconds, the error string says why and the result is
    // empty.
    if (!process.waitForStarted(10000)) {
        error = process.errorString();
        return {};
    }
    process.write(bytes);
    // Closing standard input tells iconv the input has ended, so it can finish and exit.
    process.closeWriteChannel();
    // On a timeout or a nonzero exit code, iconv's standard error becomes the reason. The caller
    // passes an empty `error` and checks only whether it is still empty.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        error = QString::fromLocal8Bit(process.readAllStandardError());
    // Whatever iconv wrote is returned even on failure; callers check `error` first.
    return process.readAllStandardOutput();
}

// The file bytes of a text in an encoding, the characters it cannot hold
// left out.
QByteArray bytesDropping(const QString &text, Encoding encoding)
{
    // Uses the same format as bytesIn, so apart from the dropped characters the output matches
    // bytesIn's bytes.
    TextEncoder encoder({encoding, LineEnds::CrLf});
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    QByteArrayView rest = utf8;
    // Each refusal ends that feed, with everything before the refused character already in `out`.
    // The loop skips that character and feeds the rest, until a feed refuses nothing.
    while (const auto bad = encoder.feed(rest, out)) {
        // The refusal's offset counts from the start of `rest`, because `rest` is what was fed.
        // For example, "ж中!" in Windows-1251 writes ж, is refused at offset 2, skips 中's three
        // bytes to offset 5, and then writes "!".
        qsizetype next = bad->utf8Offset + 1;
        // Steps over the refused character's continuation bytes so the next feed starts on a
        // character boundary.
        while (next < rest.size() && (static_cast<unsigned char>(rest[next]) & 0xC0) == 0x80)
            ++next;
        rest = rest.sliced(next);
    }
    encoder.finish(out);
    return out;
}

// How far bytes are from UTF-8, counted as the guess counts it: the bytes
// of well-formed characters past ASCII, and the maximal ill-formed runs.
struct Utf8Damage {
    // Bytes of well-formed characters whose lead byte is 0x80 or above; ASCII is not counted, so
    // plain English around the text does not change the count.
    qint64 wellFormedHigh = 0;
    // Each maximal ill-formed run counts once, however many bytes it has.
    qint64 invalidRuns = 0;
};

// Walks the bytes one character or ill-formed run at a time with utf8scan::step and counts both
// kinds.
Utf8Damage utf8Damage(QByteArrayView bytes)
{
    Utf8Damage damage;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        // step reports the length of the next well-formed character or maximal ill-formed run, and
        // whether it was well-formed.
        utf8scan::Step s = utf8scan::step(p, end);
        // A length of zero is taken as one ill-formed run to the end, so `p` always moves forward
        // and the loop ends.
        if (s.length == 0)
            s = {int(end - p), false};
        if (!s.valid)
            ++damage.invalidRuns;
        else if (*p >= 0x80)
            damage.wellFormedHigh += s.length;
        p += s.length;
    }
    return damage;
}

// Where a character starts, at or after `at`.
qsizetype characterStartFrom(QByteArrayView utf8, qsizetype at)
{
    // Continuation bytes have their top two bits 10; stopping at the first byte that is not one
    // gives a character start, or the end of the array.
    while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80)
        ++at;
    return at;
}

// Moves the insertion point forward to a character start, so the text around it stays well-formed
// and only the inserted bytes can be damaged. `utf8` is taken by value, so the caller's array is
// left as it was.
QByteArray insertedAt(QByteArray utf8, qsizetype at, QByteArrayView what)
{
    return utf8.insert(characterStartFrom(utf8, at), what);
}

// English lines, past `bytes`.
QByteArray asciiLines(qsizetype bytes)
{
    // Each line carries the size reached so far, so no two lines are the same. The result is at
    // least `bytes` long and can go past it by up to one line.
    QByteArray ascii;
    while (ascii.size() < bytes)
        ascii += "The quick brown fox jumps over the lazy dog, line " + QByteArray::number(ascii.size()) + ".\r\n";
    return ascii;
}

// All 256 byte values in ascending order, except the ones in `skipped`.
QByteArray allBytesBut(QByteArrayView skipped)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        if (!skipped.contains(char(b)))
            all.append(char(b));
    return all;
}

} // namespace

// The test slots below are run by QtTest; each *_data slot fills the table that its namesake
// fetches row by row.
class TestEncoding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every label the program writes into a page reads back as its encoding,
    // and the labels other programs write name the right one.
    void labels_data()
    {
        // The label as raw bytes, since the program reads labels from file contents.
        QTest::addColumn<QByteArray>("label");
        QTest::addColumn<int>("encoding"); // -1: none of ours
        // Every encoding's own label must map back to it. UTF-8 with a mark maps to plain UTF-8,
        // since a label cannot say whether a mark is present.
        for (const Encoding e : kEncodings)
            QTest::addRow("our own for %s", qPrintable(EncodingName(e)))
                << CharsetLabel(e) << int(e == Encoding::Utf8Bom ? Encoding::Utf8 : e);
        QTest::newRow("cp1251") << QByteArray("cp1251") << int(Encoding::Windows1251);
        QTest::newRow("x-cp1251") << QByteArray("x-cp1251") << int(Encoding::Windows1251);
        // Surrounding spaces, tabs and letter case are ignored.
        QTest::newRow("upper case, spaces") << QByteArray("  WINDOWS-1251\t") << int(Encoding::Windows1251);
        QTest::newRow("utf8") << QByteArray("utf8") << int(Encoding::Utf8);
        QTest::newRow("unicode-1-1-utf-8") << QByteArray("unicode-1-1-utf-8") << int(Encoding::Utf8);
        QTest::newRow("koi8") << QByteArray("koi8") << int(Encoding::Koi8R);
        QTest::newRow("koi8_r") << QByteArray("KOI8_R") << int(Encoding::Koi8R);
        QTest::newRow("cskoi8r") << QByteArray("cskoi8r") << int(Encoding::Koi8R);
        QTest::newRow("866") << QByteArray("866") << int(Encoding::Cp866);
        QTest::newRow("cp866") << QByteArray("cp866") << int(Encoding::Cp866);
        QTest::newRow("csibm866") << QByteArray("csibm866") << int(Encoding::Cp866);
        // A bare "utf-16" label is taken as little-endian.
        QTest::newRow("utf-16 means little-endian") << QByteArray("utf-16") << int(Encoding::Utf16Le);
        QTest::newRow("unicode") << QByteArray("unicode") << int(Encoding::Utf16Le);
        QTest::newRow("unicodefffe") << QByteArray("unicodefffe") << int(Encoding::Utf16Be);
        // Labels for encodings the program lacks must give no encoding, not the nearest one.
        QTest::newRow("koi8-u is another encoding") << QByteArray("koi8-u") << -1;
        QTest::newRow("iso-8859-5") << QByteArray("iso-8859-5") << -1;
        QTest::newRow("windows-1252") << QByteArray("windows-1252") << -1;
        // Only the ends are trimmed; a space inside the label makes it unknown.
        QTest::newRow("a space inside") << QByteArray("utf -8") << -1;
        QTest::newRow("empty") << QByteArray() << -1;
    }
    void labels()
    {
        QFETCH(QByteArray, label);
        QFETCH(int, encoding);
        // EncodingForLabel returns an optional; no value is compared as -1.
        const auto found = EncodingForLabel(label);
        QCOMPARE(found.has_value() ? int(*found) : -1, encoding);
    }

    // The message for Windows-1251 must be exactly the older cp1251 message, and the one for
    // another encoding must name it, as the CP866 case spells out in full.
    void refusalNamesTheEncoding()
    {
        const QString path = QStringLiteral("/home/u/письмо.txt");
        const QString what = QStringLiteral("символ «中» (U+4E2D) в строке 1, столбце 1");
        QCOMPARE(UnencodableFileMessage(path, what, Encoding::Windows1251), cp1251::unencodableFileMessage(path, what));
        QCOMPARE(UnencodableFileMessage(path, what, Encoding::Cp866),
                 QStringLiteral("Файл /home/u/письмо.txt не сохранен: символ «中» (U+4E2D) в строке 1, столбце 1 "
                                "нельзя записать в кодировке DOS (CP866)."));
    }

    // The paragraph in each encoding reads as itself, is guessed, and is
    // written back byte for byte.
    void paragraphInEachEncoding_data()
    {
        // Each row holds the encoding and the file bytes: the encoding's opening bytes from
        // start() followed by the paragraph as that encoding holds it.
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        for (const Encoding e : kEncodings) {
            TextEncoder encoder({e, LineEnds::CrLf});
            QTest::addRow("%s", qPrintable(EncodingName(e))) << e << encoder.start() + bytesIn(paragraphIn(e), e);
        }
    }
    void paragraphInEachEncoding()
    {
        QFETCH(Encoding, encoding);
        QFETCH(QByteArray, bytes);
        // Read in one piece; the paragraph's CR LF pairs should come back as CR LF.
        const Read read = readWhole(bytes, encoding);
        QCOMPARE(QString::fromUtf8(read.text), paragraphIn(encoding));
        // Pieces of 1 MiB are larger than the paragraph, so this measures it in one piece.
        QCOMPARE(measureInPieces(bytes, encoding, [](qsizetype) { return 1 << 20; }), read.text.size());
        // The paragraph alone is enough for the sniffer to name the encoding, including the UTF-16
        // ones through their mark.
        QCOMPARE(guessWhole(bytes), encoding);
        // Writing the text back with the line ends that were read, mark included, must give the
        // original bytes exactly.
        QCOMPARE(writeWhole(read.text, {encoding, read.lineEnds}).bytes, bytes);
    }

    // The tables, against the system's converter: the paragraph written both
    // ways, and every byte of the 8-bit code pages read both ways (but 98 in
    // Windows-1251, which the code page leaves undefined and the program
    // keeps as U+0098).
    void tablesAgreeWithIconv_data()
    {
        // Six encodings, all named for iconv by iconvName.
        QTest::addColumn<Encoding>("encoding");
        for (const Encoding e : {Encoding::Windows1251, Encoding::Koi8R, Encoding::Cp866, Encoding::Utf16Le,
                                 Encoding::Utf16Be, Encoding::Utf8})
            QTest::addRow("%s", iconvName(e)) << e;
    }
    void tablesAgreeWithIconv()
    {
        QFETCH(Encoding, encoding);
        // Skipped rather than failed when iconv is absent, since it comes from the system.
        if (QStandardPaths::findExecutable(QStringLiteral("iconv")).isEmpty())
            QSKIP("iconv is not installed");
        QString error;
        // iconv writes the paragraph from UTF-8 into the encoding, and the program's bytes must
        // match.
        const QByteArray expected = iconv(paragraphIn(encoding).toUtf8(), "UTF-8", iconvName(encoding), error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(bytesIn(paragraphIn(encoding), encoding), expected);
        // Only the three 8-bit code pages also check every byte the other way; the UTF encodings
        // stop here.
        if (encoding != Encoding::Windows1251 && encoding != Encoding::Koi8R && encoding != Encoding::Cp866)
            return;
        // Line breaks aside, which the program reads as line breaks.
        const QByteArray all = allBytesBut(encoding == Encoding::Windows1251 ? QByteArrayView("\r\n\x98") : "\r\n");
        const QByteArray theirs = iconv(all, iconvName(encoding), "UTF-8", error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Reading all the remaining bytes in the code page must give the same UTF-8 as iconv.
        QCOMPARE(readWhole(all, encoding).text, theirs);
    }

    // Any file survives an open and a save in an 8-bit code page.
    void everyByteRoundTrips_data()
    {
        QTest::addColumn<Encoding>("encoding");
        for (const Encoding e : {Encoding::Windows1251, Encoding::Koi8R, Encoding::Cp866})
            QTest::addRow("%s", qPrintable(EncodingName(e))) << e;
    }
    void everyByteRoundTrips()
    {
        QFETCH(Encoding, encoding);
        // All 256 byte values, ending with a CR LF so the last line is closed.
        QByteArray all = allBytesBut("");
        all += "\r\n";
        const Read read = readWhole(all, encoding);
        // 254 characters and three line breaks (LF, CR, CR LF)
        QCOMPARE(QString::fromUtf8(read.text).size(), 254 + 3 * 2);
        // Writing with CR LF turns the two lone breaks into CR LF. Since 0x0A and 0x0D are three
        // bytes apart, one replacement of the run from 0x0A to 0x0D gives the expected file.
        QCOMPARE(writeWhole(read.text, {encoding, LineEnds::CrLf}).bytes,
                 all.replace("\n\x0B\x0C\r", "\r\n\x0B\x0C\r\n"));
    }

    // The guess, the text and a save for files that are hard to guess. Each
    // row opens the file (the guessed encoding, the line ends read), saves
    // the text in the same format, and expects `saved`: the same bytes as
    // the file but where a row says otherwise.
    void awkwardTexts_data()
    {
        // Columns: the file's bytes, its name, the expected guess, the expected document text, the
        // line ends read, and the bytes a save must give.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<Encoding>("guess");
        QTest::addColumn<QString>("text");
        QTest::addColumn<LineEnds>("lineEnds");
        QTest::addColumn<QByteArray>("saved");
        const QString txt = QStringLiteral("text.txt");
        const QString html = QStringLiteral("page.html");
        // w, k and d give a string's bytes in Windows-1251, KOI8-R and CP866 without a mark, and u
        // gives plain UTF-8.
        const auto w = [](const QString &s) { return bytesIn(s, Encoding::Windows1251); };
        const auto k = [](const QString &s) { return bytesIn(s, Encoding::Koi8R); };
        const auto d = [](const QString &s) { return bytesIn(s, Encoding::Cp866); };
        const auto u = [](const QString &s) { return s.toUtf8(); };
        // Builds a row whose saved bytes are the file's own bytes, with CR LF line ends unless
        // told otherwise.
        const auto same = [](const QString &text, const QByteArray &bytes, Encoding e, const QString &name,
                             LineEnds ends = LineEnds::CrLf) {
            return std::make_tuple(bytes, name, e, text, ends, bytes);
        };
        // Sends one tuple to QtTest as a row, column by column.
        const auto add = [](const char *row, const std::tuple<QByteArray, QString, Encoding, QString, LineEnds, QByteArray> &r) {
            QTest::newRow(row) << std::get<0>(r) << std::get<1>(r) << std::get<2>(r) << std::get<3>(r) << std::get<4>(r)
                               << std::get<5>(r);
        };
        const QString hello = QStringLiteral("Привет\r\n");
        add("one word", same(hello, w(hello), Encoding::Windows1251, txt));
        add("one word in KOI8-R", same(hello, k(hello), Encoding::Koi8R, txt));
        add("one word in CP866", same(hello, d(hello), Encoding::Cp866, txt));
        add("a single ё", same(QStringLiteral("ё\r\n"), w(QStringLiteral("ё\r\n")), Encoding::Windows1251, txt));
        // One letter says too little; Windows-1251 is the usual choice.
        add("a single letter in KOI8-R is too little to tell",
            same(QStringLiteral("С\r\n"), k(QStringLiteral("я\r\n")), Encoding::Windows1251, txt));
        // With no byte past ASCII, the guess is Windows-1251.
        add("ASCII only", same(QStringLiteral("Hello, world!\r\n"), QByteArray("Hello, world!\r\n"), Encoding::Windows1251, txt));
        const QString latin = QStringLiteral("The Russian for peace is мир, they said.\r\n");
        add("Latin with one Cyrillic word", same(latin, w(latin), Encoding::Windows1251, txt));
        add("Latin with one KOI8-R word", same(latin, k(latin), Encoding::Koi8R, txt));
        const QString capitals = QStringLiteral("ПРИВЕТ, МИР! ВСЕ ЗАГЛАВНЫЕ.\r\n");
        add("capitals only", same(capitals, w(capitals), Encoding::Windows1251, txt));
        const QString koiCapitals = QStringLiteral("СЪЕШЬ ЖЕ ЕЩЁ ЭТИХ МЯГКИХ ФРАНЦУЗСКИХ БУЛОК\r\n");
        add("KOI8-R with no lower case", same(koiCapitals, k(koiCapitals), Encoding::Koi8R, txt));
        add("CP866 with no lower case", same(koiCapitals, d(koiCapitals), Encoding::Cp866, txt));
        // C2 A8 and D0 B0 are ¨ and а in UTF-8, and ВЁ and Р° in Windows-1251:
        // the whole file is UTF-8, so it reads as UTF-8, and saving it gives
        // the bytes back all the same.
        add("Windows-1251 that is also well-formed UTF-8",
            same(QStringLiteral("¨ а\r\n"), w(QStringLiteral("ВЁ Р°\r\n")), Encoding::Utf8, txt));
        {
            // UTF-8 broken one byte in is still UTF-8, and a save gives the
            // broken byte back as it was.
            QByteArray broken = u(kParagraph);
            // The paragraph opens with «, two bytes in UTF-8, so overwriting byte 1 leaves its
            // first byte alone before a space. The expected text is whatever a UTF-8 read gives,
            // so the row checks the guess and the save.
            broken[1] = ' ';
            add("UTF-8 broken one byte in",
                same(QString::fromUtf8(readWhole(broken, Encoding::Utf8).text), broken, Encoding::Utf8, txt));
            QByteArray stray = u(kParagraph);
            // A lone byte in the 0x80–0xBF continuation range, placed just before the first space,
            // so it follows a complete letter.
            stray.insert(stray.indexOf(' '), '\xB8');
            add("UTF-8 with a stray Windows-1251 byte",
                same(QString::fromUtf8(readWhole(stray, Encoding::Utf8).text), stray, Encoding::Utf8, txt));
        }
        {
            // An HTML head whose meta names KOI8-R, followed by text actually in Windows-1251
            // bytes.
            const QByteArray head = "<html><head><meta charset=\"koi8-r\"><title>";
            const QByteArray page = head + w(QStringLiteral("Привет</title></head></html>\r\n"));
            // For an .html name the declaration wins over the content, and the text is read as
            // KOI8-R.
            add("a meta that says KOI8-R over Windows-1251 bytes",
                same(QString::fromUtf8(readWhole(page, Encoding::Koi8R).text), page, Encoding::Koi8R, html));
            // The same bytes named .txt: the declaration is not read, and the content decides.
            add("the same page named .txt: no declaration read",
                same(QString::fromUtf8(readWhole(page, Encoding::Windows1251).text), page, Encoding::Windows1251, txt));
            // An unquoted charset in a file named PAGE.HTM: the upper-case name still counts as a
            // page, and the declaration wins even over bytes that are valid UTF-8.
            const QByteArray utf8Page = "<meta charset=windows-1251>" + u(QStringLiteral("Привет\r\n"));
            add("an unquoted meta that says Windows-1251 over UTF-8",
                same(QString::fromUtf8(readWhole(utf8Page, Encoding::Windows1251).text), utf8Page,
                     Encoding::Windows1251, QStringLiteral("PAGE.HTM")));
        }
        const QString body = QStringLiteral("<p>Съешь же ещё этих булок</p>\r\n");
        // http-equiv given after content, in upper case with single quotes, in a file named
        // page.hta, still counts as a declaration.
        add("meta http-equiv, content first",
            same(QStringLiteral("<META CONTENT='text/html; charset=koi8-r' HTTP-EQUIV='Content-Type'>\r\n") + body,
                 "<META CONTENT='text/html; charset=koi8-r' HTTP-EQUIV='Content-Type'>\r\n" + k(body), Encoding::Koi8R,
                 QStringLiteral("page.hta")));
        add("meta http-equiv, equiv first",
            same(QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\">") + body,
                 "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\">" + u(body), Encoding::Utf8,
                 html));
        add("xml declaration",
            same(QStringLiteral("<?xml version=\"1.0\" encoding=\"ibm866\"?>\r\n") + body,
                 "<?xml version=\"1.0\" encoding=\"ibm866\"?>\r\n" + d(body), Encoding::Cp866, html));
        // A UTF-16 declaration in bytes that have no UTF-16 mark is ignored, and the content
        // decides.
        add("a declared UTF-16 without a mark is passed over",
            same(QStringLiteral("<meta charset=\"utf-16\">") + body, "<meta charset=\"utf-16\">" + w(body),
                 Encoding::Windows1251, html));
        add("a declaration inside a comment is not one",
            same(QStringLiteral("<!-- <meta charset=\"koi8-r\"> -->") + body, "<!-- <meta charset=\"koi8-r\"> -->" + w(body),
                 Encoding::Windows1251, html));
        // The mark is not part of the text, but the save writes it again because UTF-8 with a mark
        // opens with it.
        add("UTF-8 mark", std::make_tuple("\xEF\xBB\xBF" + u(hello), txt, Encoding::Utf8Bom, hello, LineEnds::CrLf,
                                          "\xEF\xBB\xBF" + u(hello)));
        // A UTF-8 mark wins over a meta that names another encoding, and the meta stays in the
        // text as ordinary characters.
        add("UTF-8 mark over a meta that says otherwise",
            same(QStringLiteral("<meta charset=koi8-r>") + hello, "\xEF\xBB\xBF<meta charset=koi8-r>" + u(hello),
                 Encoding::Utf8Bom, html));
        add("UTF-16 LE mark", same(hello, "\xFF\xFE" + utf16(hello, true), Encoding::Utf16Le, txt));
        add("UTF-16 BE mark", same(hello, "\xFE\xFF" + utf16(hello, false), Encoding::Utf16Be, txt));
        // A mark alone gives empty text, and the save writes the mark alone.
        add("a mark and nothing else", std::make_tuple(QByteArray("\xFF\xFE"), txt, Encoding::Utf16Le, QString(),
                                                       LineEnds::CrLf, QByteArray("\xFF\xFE")));
        // An empty file is guessed as Windows-1251 and saved as empty.
        add("empty", same(QString(), QByteArray(), Encoding::Windows1251, txt));
        // The text always holds CR LF, whatever the file used; the rows below differ only in the
        // line ends they read and write back.
        const QString lines = QStringLiteral("первая строка\r\nвторая\r\n\r\nчетвёртая\r\n");
        add("LF", same(lines, w(QString(lines).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))),
                       Encoding::Windows1251, txt, LineEnds::Lf));
        add("CR", same(lines, w(QString(lines).replace(QStringLiteral("\r\n"), QStringLiteral("\r"))),
                       Encoding::Windows1251, txt, LineEnds::Cr));
        add("UTF-8 with LF", same(lines, u(QString(lines).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))),
                                  Encoding::Utf8, txt, LineEnds::Lf));
        add("UTF-16 LE with CR", same(lines, "\xFF\xFE" + utf16(QString(lines).replace(QStringLiteral("\r\n"), QStringLiteral("\r")), true),
                                      Encoding::Utf16Le, txt, LineEnds::Cr));
        // Mixed line ends: the file is saved with the kind most lines had.
        add("mixed, LF the most", std::make_tuple(w(QStringLiteral("один\nдва\r\nтри\nчетыре\r")), txt, Encoding::Windows1251,
                                                  QStringLiteral("один\r\nдва\r\nтри\r\nчетыре\r\n"), LineEnds::Lf,
                                                  w(QStringLiteral("один\nдва\nтри\nчетыре\n"))));
        // One LF against one CR LF is a tie, and CR LF wins it.
        add("mixed, a tie goes to CR LF", std::make_tuple(w(QStringLiteral("один\nдва\r\n")), txt, Encoding::Windows1251,
                                                          QStringLiteral("один\r\nдва\r\n"), LineEnds::CrLf,
                                                          w(QStringLiteral("один\r\nдва\r\n"))));
        // The last line without a line end gets one in Windows-1251 with
        // CR LF, read line by line; in any other format it stays open.
        add("no line end at the end: one added",
            std::make_tuple(w(QStringLiteral("Привет\r\nмир")), txt, Encoding::Windows1251,
                            QStringLiteral("Привет\r\nмир\r\n"), LineEnds::CrLf, w(QStringLiteral("Привет\r\nмир\r\n"))));
        // UTF-8 with LF: the document keeps the last line open, and the save adds no line end.
        add("no LF at the end: left open",
            std::make_tuple(u(QStringLiteral("Привет\nмир")), txt, Encoding::Utf8, QStringLiteral("Привет\r\nмир"),
                            LineEnds::Lf, u(QStringLiteral("Привет\nмир"))));
        // A file of one line with no break at all also gets CR LF.
        add("no line end at all: CR LF added",
            std::make_tuple(w(QStringLiteral("Привет")), txt, Encoding::Windows1251, hello, LineEnds::CrLf, w(hello)));
    }
    void awkwardTexts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fileName);
        QFETCH(Encoding, guess);
        QFETCH(QString, text);
        QFETCH(LineEnds, lineEnds);
        QFETCH(QByteArray, saved);
        // Pieces of 1 MiB cover each of these small files in one piece.
        const Guess guessed = guessInPieces(bytes, fileName, [](qsizetype) { return 1 << 20; });
        // Names are compared rather than enum values so that a mismatch prints readable encodings.
        QCOMPARE(EncodingName(guessed.encoding), EncodingName(guess));
        const Read read = readWhole(bytes, guessed.encoding);
        // The document text can differ from the plain decoding: in Windows-1251 with CR LF,
        // ReadDocumentText closes an open last line.
        const QByteArray document = ReadDocumentText(bytes, guessed.encoding);
        QCOMPARE(QString::fromUtf8(document), text);
        QCOMPARE(read.lineEnds, lineEnds);
        // The sniffer's size is that of the plain decoding in the guessed encoding, not that of
        // the document text.
        QCOMPARE(guessed.textSize, read.text.size());
        // Saves the document text in the guessed encoding with the line ends that were read.
        const Written written = writeWhole(document, {guessed.encoding, read.lineEnds});
        QVERIFY(!written.refused);
        QCOMPARE(written.bytes, saved);
    }

    // Bytes that are no UTF-8 stay in the text as they are, counted; faults
    // in UTF-16 read as U+FFFD, each broken unit once; none stops the reading.
    void malformedBytesRead_data()
    {
        // Columns: the encoding, the bytes, the UTF-8 text expected, and how many bytes the
        // decoder counts as malformed.
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("malformed");
        // U+FFFD as UTF-8; UTF-16 faults read as this, while UTF-8 faults keep their bytes.
        const QByteArray r = QStringLiteral("\uFFFD").toUtf8();
        QTest::newRow("UTF-8 lone continuation") << Encoding::Utf8 << QByteArray("a\x80z") << QByteArray("a\x80z") << qint64(1);
        // E2 82 starts a three-byte character that the z cuts short; both bytes stay and both are
        // counted.
        QTest::newRow("UTF-8 cut by ASCII") << Encoding::Utf8 << QByteArray("\xE2\x82z") << QByteArray("\xE2\x82z") << qint64(2);
        QTest::newRow("UTF-8 overlong") << Encoding::Utf8 << QByteArray("\xC0\xAF") << QByteArray("\xC0\xAF") << qint64(2);
        QTest::newRow("UTF-8 surrogate") << Encoding::Utf8 << QByteArray("\xED\xA0\x80") << QByteArray("\xED\xA0\x80") << qint64(3);
        QTest::newRow("UTF-8 past U+10FFFF") << Encoding::Utf8 << QByteArray("\xF4\x90\x80\x80!") << QByteArray("\xF4\x90\x80\x80!")
                                             << qint64(4);
        QTest::newRow("UTF-8 cut at the end") << Encoding::Utf8 << QByteArray("ab\xF0\x9F\x98") << QByteArray("ab\xF0\x9F\x98")
                                              << qint64(3);
        // The two bytes past the Cyrillic letters are no UTF-8 and are kept as they are, while the
        // LF reads as CR LF as usual.
        QTest::newRow("UTF-8 Windows-1251 in it") << Encoding::Utf8 << QByteArray("да\xEF\xE0\n") << QByteArray("да\xEF\xE0\r\n")
                                                  << qint64(2);
        // The mark is dropped, and the FF right after it is kept and counted once.
        QTest::newRow("UTF-8 with a mark, a bad byte first") << Encoding::Utf8Bom << QByteArray("\xEF\xBB\xBF\xFF\r\n")
                                                             << QByteArray("\xFF\r\n") << qint64(1);
        // A lone last byte gives one U+FFFD and counts as one malformed byte.
        QTest::newRow("UTF-16 odd last byte") << Encoding::Utf16Le << QByteArray("a\0b", 3) << QByteArray("a") + r << qint64(1);
        // A high surrogate followed by an ordinary unit gives one U+FFFD; its two bytes count as
        // 2, and the x reads normally.
        QTest::newRow("UTF-16 lone high surrogate") << Encoding::Utf16Be << QByteArray("\xD8\x3D\0x", 4) << r + "x" << qint64(2);
        QTest::newRow("UTF-16 lone low surrogate") << Encoding::Utf16Le << QByteArray("\x00\xDCx\0", 4) << r + "x" << qint64(2);
        QTest::newRow("UTF-16 high surrogate last") << Encoding::Utf16Le << QByteArray("x\0\x3D\xD8", 4) << "x" + r << qint64(2);
        // A well-formed pair reads as one character, with nothing counted.
        QTest::newRow("UTF-16 pair") << Encoding::Utf16Le << QByteArray("\x3D\xD8\x00\xDE", 4)
                                     << QStringLiteral("😀").toUtf8() << qint64(0);
        // FF FE at the start is taken as the mark; the same bytes later are the character U+FEFF.
        QTest::newRow("UTF-16 mark later is a character") << Encoding::Utf16Le << QByteArray("\xFF\xFEx\0\xFF\xFE", 6)
                                                          << QStringLiteral("x\uFEFF").toUtf8() << qint64(0);
    }
    void malformedBytesRead()
    {
        QFETCH(Encoding, encoding);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, text);
        QFETCH(qint64, malformed);
        TextDecoder decoder(encoding);
        Read read;
        // One feed and then finish, to be compared below with reading a byte at a time.
        decoder.feed(bytes, read.text);
        decoder.finish(read.text);
        QCOMPARE(read.text, text);
        QCOMPARE(decoder.malformedBytes(), malformed);
        // UTF-8 goes back out as it came in
        if (encoding == Encoding::Utf8 || encoding == Encoding::Utf8Bom)
            QCOMPARE(writeWhole(read.text, {encoding, LineEnds::Lf}).bytes,
                     QByteArray(bytes).replace("\r\n", "\n"));
        // The measure must count the malformed bytes and the replacements exactly as the reading
        // does.
        QCOMPARE(measureInPieces(bytes, encoding, [](qsizetype) { return 1 << 20; }), read.text.size());
        // and byte by byte
        QCOMPARE(readInPieces(bytes, encoding, [](qsizetype) { return 1; }).text, read.text);
        QCOMPARE(measureInPieces(bytes, encoding, [](qsizetype) { return 1; }), read.text.size());
    }

    // The reading, the measure, the guess and the writing give the same
    // whatever the pieces: cut at every byte in two, and byte by byte.
    void piecesGiveTheSameResult_data()
    {
        // Columns: the file bytes, the file name for the sniffer, and the encoding to read and
        // write with.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<Encoding>("encoding");
        // CR LF, a lone CR, a single LF, a double LF, a character beyond U+FFFF, the euro sign and
        // a last line with no line end.
        const QString mixed = QStringLiteral("Ёж\r\nёлка\rдом\n\n«№1» 😀 €\r\n\rконец");
        // The Windows-1251 row takes the text up to the high surrogate of the emoji, so only the
        // part before the emoji is written.
        QTest::newRow("Windows-1251") << bytesIn(mixed.sliced(0, mixed.indexOf(QChar(0xD83D))), Encoding::Windows1251)
                                      << QStringLiteral("a.txt") << Encoding::Windows1251;
        QTest::newRow("KOI8-R") << bytesIn(QStringLiteral("Ёж\r\nёлка\rдом\n\n1 конец ©\r\n\rя"), Encoding::Koi8R)
                                << QStringLiteral("a.txt") << Encoding::Koi8R;
        QTest::newRow("UTF-8") << mixed.toUtf8() << QStringLiteral("a.txt") << Encoding::Utf8;
        QTest::newRow("UTF-8 with a mark") << "\xEF\xBB\xBF" + mixed.toUtf8() << QStringLiteral("a.txt") << Encoding::Utf8Bom;
        QTest::newRow("UTF-16 LE") << "\xFF\xFE" + utf16(mixed, true) << QStringLiteral("a.txt") << Encoding::Utf16Le;
        QTest::newRow("UTF-16 BE") << "\xFE\xFF" + utf16(mixed, false) << QStringLiteral("a.txt") << Encoding::Utf16Be;
        // Malformed UTF-8 read as UTF-8 whatever the sniffer thinks of it: the guess is only
        // compared between cuttings.
        QTest::newRow("malformed UTF-8 forced")
            << QByteArray("\xEF\xBB\xD0\x9F\xF0\x9F\x98\r\n\xE0\x80\xED\xBF\xBF\xF4\x90\xC3") << QStringLiteral("a.txt")
            << Encoding::Utf8;
        // A page whose meta names CP866, under an .html name, so the declaration is read even when
        // it is split across pieces.
        QTest::newRow("declared in a page") << "<meta charset=\"cp866\">" + bytesIn(QStringLiteral("Привет\r\n"), Encoding::Cp866)
                                            << QStringLiteral("a.html") << Encoding::Cp866;
    }
    void piecesGiveTheSameResult()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fileName);
        QFETCH(Encoding, encoding);
        // The results of one whole piece are the reference for every cutting below.
        const auto whole = [&](qsizetype) { return bytes.size(); };
        const Read expected = readInPieces(bytes, encoding, whole);
        const Guess guessed = guessInPieces(bytes, fileName, whole);
        QCOMPARE(measureInPieces(bytes, encoding, whole), expected.text.size());
        const TextFormat format{encoding, expected.lineEnds};
        const QByteArray written = writeWhole(expected.text, format).bytes;
        // Cut at every offset, including 0 and the full size, where both give a single piece.
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            // The first piece runs from 0 to cut. After that, 2^30 takes the rest in one piece,
            // cut down to what remains.
            const auto two = [cut](qsizetype at) { return at < cut ? cut : qsizetype(1) << 30; };
            const Read read = readInPieces(bytes, encoding, two);
            // QVERIFY2 rather than QCOMPARE so the message names the cut.
            QVERIFY2(read.text == expected.text, qPrintable(QStringLiteral("cut at %1").arg(cut)));
            QCOMPARE(read.lineEnds, expected.lineEnds);
            QCOMPARE(measureInPieces(bytes, encoding, two), expected.text.size());
            // The sniffer, too, must give the same encoding and text size wherever the bytes are
            // split.
            const Guess g = guessInPieces(bytes, fileName, two);
            QCOMPARE(g.encoding, guessed.encoding);
            QCOMPARE(g.textSize, guessed.textSize);
        }
        // One byte per piece: every multi-byte sequence, mark and CR LF is split.
        const auto one = [](qsizetype) { return qsizetype(1); };
        QCOMPARE(readInPieces(bytes, encoding, one).text, expected.text);
        QCOMPARE(measureInPieces(bytes, encoding, one), expected.text.size());
        QCOMPARE(guessInPieces(bytes, fileName, one).encoding, guessed.encoding);
        // The text in pieces at every character, and in two at each.
        for (qsizetype cut = 0; cut <= expected.text.size(); ++cut) {
            // The first piece ends at `cut`; cut - at is its length, since that piece starts at 0.
            const Written w = writeInPieces(expected.text, format, [cut](qsizetype at) { return at < cut ? cut - at : qsizetype(1) << 30; });
            QVERIFY2(w.bytes == written, qPrintable(QStringLiteral("cut at %1").arg(cut)));
        }
        // Pieces of one byte, each widened to a whole character, so the writing is fed one
        // character at a time.
        QCOMPARE(writeInPieces(expected.text, format, one).bytes, written);
    }

    // Past the chunks that are checked at once, and the sniffer's 64 KB head:
    // faults at and around their edges are found, and the sizes stay exact.
    void longTextsAcrossChunks_data()
    {
        // The byte to damage: -1 for none, 0, the edge at 64 KB and the bytes on either side of
        // it, the edge at 128 KB, and a byte near the end.
        QTest::addColumn<qsizetype>("faultAt"); // -1: none
        QTest::addColumn<int>("pieceSize");
        QTest::addColumn<int>("blocks");
        // Each fault with pieces of 1 MiB, 4096, 65536 and 1000 bytes, all with the default block
        // width of 32.
        for (const qsizetype at : {qsizetype(-1), qsizetype(0), qsizetype(65534), qsizetype(65535), qsizetype(65536),
                                   qsizetype(65537), qsizetype(131071), qsizetype(198000)})
            for (const int piece : {1 << 20, 4096, 65536, 1000})
                QTest::addRow("fault at %lld, pieces of %d", qlonglong(at), piece) << at << piece << 32;
        // Fewer rows with blocks of 16 and 0, the width that checks a byte at a time.
        for (const int blocks : {16, 0})
            for (const qsizetype at : {qsizetype(-1), qsizetype(65535), qsizetype(131071)})
                QTest::addRow("fault at %lld, blocks of %d", qlonglong(at), blocks) << at << 4096 << blocks;
    }
    void longTextsAcrossChunks()
    {
        QFETCH(qsizetype, faultAt);
        QFETCH(int, pieceSize);
        QFETCH(int, blocks);
        // Sets the width of block used when checking UTF-8, which later code sees until the guard
        // below puts 32 back.
        utf8scan::limitBlocks(blocks);
        const auto restore = qScopeGuard([] { utf8scan::limitBlocks(32); });
        QByteArray bytes;
        const QByteArray line = QStringLiteral("Съешь же ещё этих мягких французских булок, да выпей чаю.\n").toUtf8();
        // About 200 KB of Cyrillic lines, past two 64 KB heads and many blocks.
        while (bytes.size() < 200000)
            bytes += line;
        bytes.truncate(200000);
        // The end cut inside a letter would make it malformed too.
        while ((static_cast<unsigned char>(bytes.back()) & 0xC0) == 0x80 || static_cast<unsigned char>(bytes.back()) >= 0xC0)
            bytes.chop(1);
        // A fault in ASCII is one U+FFFD; in a letter, two: the letter's other
        // byte is left alone.
        int faults = 0;
        if (faultAt >= 0) {
            // The line holds only ASCII and two-byte letters. Damaging a letter's byte leaves its
            // partner alone, and fromUtf8 gives both a U+FFFD.
            faults = static_cast<unsigned char>(bytes[faultAt]) >= 0x80 ? 2 : 1;
            // 0xFF never occurs in UTF-8, so it is always malformed.
            bytes[faultAt] = '\xFF';
        }
        const auto pieces = [pieceSize](qsizetype) { return qsizetype(pieceSize); };
        const Read read = readInPieces(bytes, Encoding::Utf8, pieces);
        const QString text = QString::fromUtf8(read.text);
        // The decoder keeps malformed bytes, and fromUtf8 turns them into U+FFFD, so the count of
        // U+FFFD is the count of faults.
        QCOMPARE(text.count(QChar(0xFFFD)), faults);
        QCOMPARE(QString::fromUtf8(readWhole(bytes, Encoding::Utf8).text), text);
        // The measure must count the malformed bytes the way the reading does, whatever the
        // pieces.
        QCOMPARE(measureInPieces(bytes, Encoding::Utf8, pieces), read.text.size());
        // One damaged byte in 200 KB of Russian leaves it UTF-8.
        const Guess guessed = guessInPieces(bytes, QStringLiteral("long.txt"), pieces);
        QCOMPARE(guessed.encoding, Encoding::Utf8);
        // The sniffer's text size must equal the size of the text read in the guessed encoding.
        QCOMPARE(guessed.textSize, readWhole(bytes, guessed.encoding).text.size());
        // Writes the text read in one piece, in UTF-8 with LF, using the row's piece size.
        const Written written = writeInPieces(readWhole(bytes, Encoding::Utf8).text, {Encoding::Utf8, LineEnds::Lf}, pieces);
        QVERIFY(!written.refused);
        if (faultAt < 0)
            QCOMPARE(written.bytes, bytes.endsWith('\n') ? bytes : bytes + "\n");
    }

    // UTF-8 with a few bytes damaged is still UTF-8, past a bound of
    // damaged runs or below a share of good characters it is not; Russian
    // that starts past the first 64 KB is told by its letters. The text size
    // is what the guessed encoding's measure and reading give, whatever the
    // pieces.
    void damagedAndLateTexts_data()
    {
        // Columns: the file bytes and the expected guess. All rows use the name text.txt, so only
        // the content counts.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Encoding>("guess");
        QByteArray utf8;
        // Copies of the paragraph up to at least 100 000 bytes, so the file runs past the 64 KB
        // head.
        while (utf8.size() < 100000)
            utf8 += kParagraph.toUtf8();
        const QByteArray ff("\xFF");
        // insertedAt places each stray byte at a character start, so it is a fault of its own and
        // damages no letter.
        QTest::newRow("UTF-8, one 0xFF first") << insertedAt(utf8, 0, ff) << Encoding::Utf8;
        QTest::newRow("UTF-8, one 0xFF in the middle") << insertedAt(utf8, utf8.size() / 2, ff) << Encoding::Utf8;
        QTest::newRow("UTF-8, one 0xFF past 64 KB") << insertedAt(utf8, 70000, ff) << Encoding::Utf8;
        QTest::newRow("UTF-8, one 0xFF last") << utf8 + ff << Encoding::Utf8;
        // A lone D0 at the end is a letter cut short; the rest is UTF-8.
        QTest::newRow("UTF-8 cut inside its last letter") << utf8 + "\xD0" << Encoding::Utf8;
        const QByteArray word = bytesIn(QStringLiteral(" словечко "), Encoding::Windows1251);
        QTest::newRow("UTF-8, a Windows-1251 word in it") << insertedAt(utf8, utf8.size() / 2, word) << Encoding::Utf8;
        // Four paragraphs: a short file that one Windows-1251 word still does not turn away from
        // UTF-8.
        const QByteArray few = (kParagraph + kParagraph + kParagraph + kParagraph).toUtf8();
        QTest::newRow("four paragraphs of UTF-8, a Windows-1251 word in them")
            << insertedAt(few, few.size() / 2, word) << Encoding::Utf8;
        QByteArray stray = utf8;
        // kMostInvalidUtf8Runs stray bytes, 1400 bytes apart from offset 1000, so each is its own
        // run.
        for (int i = 0; i < kMostInvalidUtf8Runs; ++i)
            stray = insertedAt(stray, 1000 + i * 1400, ff);
        QTest::newRow("UTF-8, the most stray bytes") << stray << Encoding::Utf8;
        // One stray byte beyond that bound, and the file is no longer taken for UTF-8.
        QTest::newRow("UTF-8, one stray byte too many") << insertedAt(stray, 95000, ff) << Encoding::Windows1251;
        // 32 bytes of letters carry one damaged run, 30 do not.
        const QByteArray letters = QStringLiteral("Съешь-же-ещё-мягких").toUtf8();
        // Checks the premise of the two rows below in the data function: the letters give exactly
        // kUtf8BytesPerInvalidRun well-formed bytes past ASCII.
        QCOMPARE(utf8Damage(letters).wellFormedHigh, kUtf8BytesPerInvalidRun);
        // One stray byte and just enough well-formed letters keep UTF-8. With the last letter
        // dropped, 2 bytes fewer, the guess falls to Windows-1251.
        QTest::newRow("one stray byte and just enough letters") << "(c)" + ff + letters << Encoding::Utf8;
        QTest::newRow("one stray byte and a letter too few")
            << "(c)" + ff + QStringLiteral("Съешь-же-ещё-мягки").toUtf8() << Encoding::Windows1251;
        // More than 70 KB of ASCII, so any text after it starts past the 64 KB head.
        const QByteArray ascii = asciiLines(70 * 1024);
        QTest::newRow("ASCII only") << ascii << Encoding::Windows1251;
        // One stray byte among ASCII only is not enough to make the file UTF-8.
        QTest::newRow("ASCII and one 0xFF") << insertedAt(ascii, 70000, ff) << Encoding::Windows1251;
        for (const Encoding e : {Encoding::Windows1251, Encoding::Koi8R, Encoding::Cp866}) {
            const QString russian = paragraphIn(e);
            // Four paragraphs give the letter statistics enough to tell the code pages apart.
            const QByteArray many = bytesIn(russian + russian + russian + russian, e);
            QTest::addRow("%s after 70 KB of ASCII", qPrintable(EncodingName(e))) << ascii + many << e;
            QTest::addRow("%s after 70 KB of ASCII, and ASCII again", qPrintable(EncodingName(e)))
                << ascii + many + ascii << e;
            // Too few letters to stop the statistics before the end.
            QTest::addRow("one paragraph of %s after 70 KB of ASCII", qPrintable(EncodingName(e)))
                << ascii + bytesIn(russian, e) << e;
            // Two letters at the very start, then the ASCII, then the Russian: the early letters
            // must not fix the guess before the rest is seen.
            QTest::addRow("%s after 70 KB of ASCII that start with two letters", qPrintable(EncodingName(e)))
                << bytesIn(QStringLiteral("Да. "), e) + ascii + many << e;
        }
        // UTF-8 that starts past the head is still found.
        QTest::newRow("UTF-8 after 70 KB of ASCII") << ascii + few << Encoding::Utf8;
        // Too many stray bytes for UTF-8 before the letters can tell the code
        // page: three bytes of text each in Windows-1251 (—), counted all the
        // same.
        QByteArray dashes = ascii;
        for (int i = 0; i < 100; ++i)
            dashes += "a\x97" "b ";
        QTest::newRow("a hundred Windows-1251 dashes after 70 KB of ASCII") << dashes << Encoding::Windows1251;
        const QString russian = paragraphIn(Encoding::Windows1251);
        QTest::newRow("a hundred Windows-1251 dashes, then Russian")
            << dashes + bytesIn(russian + russian + russian + russian, Encoding::Windows1251) << Encoding::Windows1251;
    }
    void damagedAndLateTexts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Encoding, guess);
        const auto whole = [&](qsizetype) { return bytes.size(); };
        // Pieces of 1 MiB, 4096 and 1000 bytes, so the 64 KB head ends inside or between pieces.
        for (const qsizetype piece : {qsizetype(1) << 20, qsizetype(4096), qsizetype(1000)}) {
            const Guess guessed = guessInPieces(bytes, QStringLiteral("text.txt"), [piece](qsizetype) { return piece; });
            QCOMPARE(EncodingName(guessed.encoding), EncodingName(guess));
            // The sniffer's text size must equal both the measure and the reading in the guessed
            // encoding.
            QCOMPARE(guessed.textSize, measureInPieces(bytes, guessed.encoding, whole));
            QCOMPARE(guessed.textSize, readWhole(bytes, guessed.encoding).text.size());
        }
    }

    // Real Russian text that nobody here wrote, the fortunes-ru package's
    // (scripts/setup installs it): each file guessed right in UTF-8,
    // Windows-1251, KOI8-R and CP866, the 8-bit ones nowhere near being taken
    // for UTF-8, and the UTF-8 ones still UTF-8 with a byte or a word
    // damaged.
    void russianCorpus()
    {
        // The Russian fortune files, read from the system path.
        const QDir folder(QStringLiteral("/usr/share/games/fortunes/ru"));
        QStringList names;
        // Regular files only, in name order, without the .dat files, so only the texts remain.
        for (const QString &name : folder.entryList(QDir::Files | QDir::NoSymLinks, QDir::Name))
            if (!name.endsWith(QLatin1String(".dat")))
                names << name;
        if (names.isEmpty())
            QFAIL("No texts in /usr/share/games/fortunes/ru: the package fortunes-ru is missing (scripts/setup installs it).");
        const QByteArray word = bytesIn(QStringLiteral(" словечко "), Encoding::Windows1251);
        // Pieces of 4096 bytes, the size used for every check here.
        const auto piece = [](qsizetype) { return qsizetype(4096); };
        QStringList wrong;
        // Records a wrong guess or a size the measure does not confirm, instead of failing at
        // once, so the final comparison lists every wrong file.
        const auto check = [&](const QString &name, const char *version, const QByteArray &bytes, Encoding expected) {
            const Guess guessed = guessInPieces(bytes, name, piece);
            const qint64 measured = measureInPieces(bytes, guessed.encoding, [&](qsizetype) { return bytes.size(); });
            if (guessed.encoding != expected || guessed.textSize != measured)
                wrong << QStringLiteral("%1 %2: %3 (%4 bytes of text, measured %5)")
                             .arg(name, QLatin1String(version), EncodingName(guessed.encoding))
                             .arg(guessed.textSize)
                             .arg(measured);
        };
        // The highest ratio of well-formed bytes to damaged runs seen in each code page, printed
        // at the end.
        std::array<double, 3> worst{};
        constexpr std::array<Encoding, 3> codePages = {Encoding::Windows1251, Encoding::Koi8R, Encoding::Cp866};
        for (const QString &name : names) {
            QFile file(folder.filePath(name));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            const QByteArray utf8 = file.readAll();
            const QString text = QString::fromUtf8(utf8);
            // Checks that the file is UTF-8 by round-tripping it, since all the other versions are
            // made from its text.
            QVERIFY2(text.toUtf8() == utf8, qPrintable(name + QStringLiteral(" is not UTF-8")));
            check(name, "UTF-8", utf8, Encoding::Utf8);
            for (int i = 0; i < 3; ++i) {
                // The code pages cannot hold every character, so those characters are dropped
                // rather than stopping the conversion.
                const QByteArray bytes = bytesDropping(text, codePages[i]);
                check(name, qPrintable(EncodingName(codePages[i])), bytes, codePages[i]);
                // Well under the share of good bytes a damaged run that UTF-8 needs.
                const Utf8Damage damage = utf8Damage(bytes);
                // Well-formed bytes past ASCII must be at most an eighth of what the damaged runs
                // would let UTF-8 carry, or the 8-bit file would come close to passing as UTF-8.
                QVERIFY2(damage.wellFormedHigh * 8 <= damage.invalidRuns * kUtf8BytesPerInvalidRun,
                         qPrintable(QStringLiteral("%1 in %2: %3 good bytes, %4 damaged runs")
                                        .arg(name, EncodingName(codePages[i]))
                                        .arg(damage.wellFormedHigh)
                                        .arg(damage.invalidRuns)));
                worst[i] = std::max(worst[i], double(damage.wellFormedHigh) / double(damage.invalidRuns));
            }
            check(name, "UTF-8, 0xFF first", "\xFF" + utf8, Encoding::Utf8);
            check(name, "UTF-8, 0xFF in the middle", insertedAt(utf8, utf8.size() / 2, "\xFF"), Encoding::Utf8);
            // Only texts longer than 70 000 bytes get a fault past the 64 KB head.
            if (utf8.size() > 70000)
                check(name, "UTF-8, 0xFF past 64 KB", insertedAt(utf8, 70000, "\xFF"), Encoding::Utf8);
            // A Windows-1251 word in the middle of UTF-8 must leave the guess at UTF-8.
            check(name, "UTF-8, a Windows-1251 word", insertedAt(utf8, utf8.size() / 2, word), Encoding::Utf8);
        }
        qInfo("%lld texts; the most well-formed UTF-8 bytes a damaged run: Windows-1251 %.4f, KOI8-R %.4f, CP866 %.4f",
              qlonglong(names.size()), worst[0], worst[1], worst[2]);
        // Compares the list with an empty one, so a failure prints every wrong file at once.
        QCOMPARE(wrong, QStringList());
    }

    // The block checks of UTF-8 agree with Qt's decoder on every pair of
    // bytes and every three-byte sequence a long character starts, inside a
    // block and across the edges of blocks and of their halves; with blocks
    // of 32, of 16, and a byte at a time.
    void utf8CheckAgreesWithQt_data()
    {
        QTest::addColumn<int>("blocks");
        QTest::newRow("32 bytes") << 32;
        QTest::newRow("16 bytes") << 16;
        QTest::newRow("a byte at a time") << 0;
    }
    void utf8CheckAgreesWithQt()
    {
        QFETCH(int, blocks);
        utf8scan::limitBlocks(blocks);
        const auto restore = qScopeGuard([] { utf8scan::limitBlocks(32); });
        // Our verdict is whether TextMeasure found the bytes well-formed. Qt's is whether a
        // stateless decoder reported an error, so a sequence left incomplete at the end counts as
        // an error there too. The decoded string is not used.
        const auto check = [](const QByteArray &bytes) {
            TextMeasure measure(Encoding::Utf8);
            measure.feed(bytes);
            measure.finish();
            QStringDecoder qt(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString decoded = qt(bytes);
            return std::make_pair(measure.wellFormed(), !qt.hasError());
        };
        // A pair of bytes at offset 3 lies inside a block, at 15 across the 16-byte half, and at
        // 31 across the 32-byte edge. The rest of the 64 bytes is 'x'.
        for (const int offset : {3, 15, 31}) {
            QByteArray bytes(64, 'x');
            for (int a = 0x80; a < 0x100; ++a) {
                for (int b = 0; b < 0x100; ++b) {
                    // The first byte covers every value from 0x80, continuation bytes and invalid
                    // leads included; the second covers all 256.
                    bytes[offset] = char(a);
                    bytes[offset + 1] = char(b);
                    const auto [ours, theirs] = check(bytes);
                    if (ours != theirs)
                        QFAIL(qPrintable(QStringLiteral("%1 %2 at %3: ours %4, Qt %5").arg(a, 2, 16).arg(b, 2, 16).arg(offset).arg(ours).arg(theirs)));
                }
            }
        }
        // At 14 and 30, a three-byte sequence crosses the 16- and 32-byte edges after its first
        // byte.
        for (const int offset : {14, 30}) {
            QByteArray bytes(64, 'x');
            // Lead bytes E0–F7 with second and third bytes from 0x70 to 0xCF, which covers the
            // continuation range 0x80–0xBF and the values just outside it.
            for (int a = 0xE0; a < 0xF8; ++a)
                for (int b = 0x70; b < 0xD0; ++b)
                    for (int c = 0x70; c < 0xD0; ++c) {
                        bytes[offset] = char(a);
                        bytes[offset + 1] = char(b);
                        bytes[offset + 2] = char(c);
                        // For a lead of F0 or above, a fourth byte in the continuation range,
                        // derived from c, lets four-byte sequences complete. Otherwise an 'x'
                        // follows.
                        bytes[offset + 3] = a >= 0xF0 ? char(0x80 + (c & 0x3F)) : 'x'; // a fourth byte for F0-F4
                        const auto [ours, theirs] = check(bytes);
                        if (ours != theirs)
                            QFAIL(qPrintable(QStringLiteral("%1 %2 %3 at %4: ours %5, Qt %6").arg(a, 2, 16).arg(b, 2, 16).arg(c, 2, 16).arg(offset).arg(ours).arg(theirs)));
                    }
        }
    }

    // Writing: what each encoding cannot hold stops the save where it is,
    // or is written as a reference when asked.
    void unencodable_data()
    {
        // Columns: the encoding, whether references are wanted, the UTF-8 text, the bytes written,
        // the offset of the refused character (-1 when none) and its code point.
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<bool>("references");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("offset"); // -1: written whole
        QTest::addColumn<uint>("codePoint");
        // ж takes two bytes and CR LF two more, so 中 starts at UTF-8 offset 4.
        const QByteArray han = QStringLiteral("ж\r\n中!").toUtf8();
        // The bytes before 中 are written, and the save stops at 中.
        QTest::newRow("Windows-1251 stops") << Encoding::Windows1251 << false << han << QByteArray("\xE6\r\n") << qsizetype(4) << 0x4E2Du;
        // 0x4E2D is 20013 in decimal, written as &#20013;, after which the "!" follows as usual.
        QTest::newRow("Windows-1251 reference") << Encoding::Windows1251 << true << han << QByteArray("\xE6\r\n&#20013;!") << qsizetype(-1) << 0u;
        QTest::newRow("KOI8-R stops") << Encoding::Koi8R << false << han << QByteArray("\xD6\r\n") << qsizetype(4) << 0x4E2Du;
        QTest::newRow("KOI8-R reference, LF") << Encoding::Koi8R << true << han << QByteArray("\xD6\r\n&#20013;!") << qsizetype(-1) << 0u;
        // ж takes bytes 0 and 1, so the euro sign is refused at offset 2.
        QTest::newRow("CP866 has no euro") << Encoding::Cp866 << false << QStringLiteral("ж€").toUtf8() << QByteArray("\xA6") << qsizetype(2) << 0x20ACu;
        // The euro sign, 0x20AC or 8364 in decimal, becomes &#8364; and the ж after it is written.
        QTest::newRow("CP866 reference") << Encoding::Cp866 << true << QStringLiteral("€ж").toUtf8() << QByteArray("&#8364;\xA6") << qsizetype(-1) << 0u;
        // No start() is called, so no mark comes first; ж and the surrogate pair appear in
        // little-endian order.
        QTest::newRow("UTF-16 holds everything") << Encoding::Utf16Le << false << QStringLiteral("ж😀").toUtf8()
                                                 << QByteArray("\x36\x04\x3D\xD8\x00\xDE", 6) << qsizetype(-1) << 0u;
        QTest::newRow("UTF-8 holds everything") << Encoding::Utf8 << false << han << han << qsizetype(-1) << 0u;
        // A malformed sequence in the text is written unchanged when the target is UTF-8.
        QTest::newRow("UTF-8 is written as the text holds it") << Encoding::Utf8 << false << QByteArray("ab\xC3(") << QByteArray("ab\xC3(") << qsizetype(-1) << 0u;
        // In any other encoding, malformed UTF-8 is refused with U+FFFD as its code point, even
        // when references are asked for.
        QTest::newRow("malformed stops a reference too") << Encoding::Koi8R << true << QByteArray("a\xFF") << QByteArray("a") << qsizetype(1) << 0xFFFDu;
        // ED A0 80 is an encoded surrogate and is refused as U+FFFD; the 'a' before it is already
        // written as 00 61.
        QTest::newRow("malformed stops UTF-16") << Encoding::Utf16Be << false << QByteArray("a\xED\xA0\x80") << QByteArray("\0a", 2) << qsizetype(1) << 0xFFFDu;
        // A U+FFFD that is really in the text is an ordinary character and becomes the reference
        // &#65533;.
        QTest::newRow("U+FFFD itself is a character") << Encoding::Windows1251 << true << QByteArray("\xEF\xBF\xBD") << QByteArray("&#65533;") << qsizetype(-1) << 0u;
    }
    void unencodable()
    {
        QFETCH(Encoding, encoding);
        QFETCH(bool, references);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, offset);
        QFETCH(uint, codePoint);
        // Fed once, without start() or finish(), so the bytes are exactly those of one feed.
        TextEncoder encoder({encoding, LineEnds::CrLf}, references);
        QByteArray out;
        const auto refused = encoder.feed(text, out);
        // A refusal must occur exactly in the rows that give an offset.
        QCOMPARE(refused.has_value(), offset >= 0);
        if (refused) {
            QCOMPARE(refused->utf8Offset, offset);
            QCOMPARE(uint(refused->codePoint), codePoint);
        }
        QCOMPARE(out, bytes);
    }

    // Long texts of short and long lines, CR LF, lone CRs and LFs at every
    // place in the blocks the writing copies at once: the same bytes as
    // replacing each CR LF, with each width of block.
    void lineEndsAtEveryPlace_data()
    {
        // Columns: the block width to set, and the line end to write in place of each CR LF.
        QTest::addColumn<int>("blocks");
        QTest::addColumn<LineEnds>("lineEnds");
        // Widths of 32 and 16 bytes, and 0 for a byte at a time.
        for (const int blocks : {32, 16, 0}) {
            QTest::addRow("LF, blocks of %d", blocks) << blocks << LineEnds::Lf;
            QTest::addRow("CR, blocks of %d", blocks) << blocks << LineEnds::Cr;
        }
    }
    void lineEndsAtEveryPlace()
    {
        QFETCH(int, blocks);
        QFETCH(LineEnds, lineEnds);
        // Changes the block width that writing uses, which the guard below puts back to 32.
        utf8scan::limitBlocks(blocks);
        const auto restore = qScopeGuard([] { utf8scan::limitBlocks(32); });
        QByteArray text;
        // A fixed seed, so every run builds the same text.
        quint32 state = 7;
        const auto next = [&state](quint32 below) {
            // A linear congruential step; the next line uses the bits above the low eight, whose
            // low bits repeat over short periods.
            state = state * 1664525u + 1013904223u;
            return (state >> 8) % below;
        };
        const QList<QByteArray> letters = {"a", "z", " ", QStringLiteral("ж").toUtf8(), QStringLiteral("ё").toUtf8(),
                                           QStringLiteral("€").toUtf8()};
        while (text.size() < 200000) {
            // One line in five is 0 to 3 characters long, and the others are 0 to 89, so line ends
            // land at every place in a block.
            const quint32 length = next(5) == 0 ? next(4) : next(90);
            for (quint32 i = 0; i < length; ++i)
                text += letters[int(next(quint32(letters.size())))];
            const quint32 end = next(10);
            // Out of ten lines, seven end in CR LF, one in CR, one in LF and one in CR CR LF.
            text += end < 7 ? "\r\n" : end < 8 ? "\r" : end < 9 ? "\n" : "\r\r\n";
        }
        QByteArray expected = text;
        // Only CR LF pairs are replaced. In CR CR LF the first CR stays, and lone CRs and LFs are
        // kept.
        expected.replace("\r\n", lineEnds == LineEnds::Lf ? "\n" : "\r");
        // Pieces of 1 MiB, 4097 and 33 bytes. The odd sizes move the cuts around the blocks, and
        // they can fall between a CR and its LF.
        for (const qsizetype piece : {qsizetype(1) << 20, qsizetype(4097), qsizetype(33)}) {
            const Written written = writeInPieces(text, {Encoding::Utf8, lineEnds}, [piece](qsizetype) { return piece; });
            QVERIFY(!written.refused);
            QVERIFY2(written.bytes == expected, qPrintable(QStringLiteral("pieces of %1").arg(piece)));
        }
    }

    // CR LF is written as the format's line end; a lone CR or LF as it is.
    void lineEndsWritten_data()
    {
        // Each row writes the same text; only the encoding, the line ends and the expected bytes
        // differ.
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<LineEnds>("lineEnds");
        QTest::addColumn<QByteArray>("bytes");
        // CR LF twice, with a lone CR and a lone LF between them.
        const QByteArray text = "a\r\nb\rc\nd\r\n";
        QTest::newRow("UTF-8 CR LF") << Encoding::Utf8 << LineEnds::CrLf << QByteArray("a\r\nb\rc\nd\r\n");
        QTest::newRow("UTF-8 LF") << Encoding::Utf8 << LineEnds::Lf << QByteArray("a\nb\rc\nd\n");
        QTest::newRow("UTF-8 CR") << Encoding::Utf8 << LineEnds::Cr << QByteArray("a\rb\rc\nd\r");
        QTest::newRow("Windows-1251 LF") << Encoding::Windows1251 << LineEnds::Lf << QByteArray("a\nb\rc\nd\n");
        QTest::newRow("CP866 CR") << Encoding::Cp866 << LineEnds::Cr << QByteArray("a\rb\rc\nd\r");
        // UTF-16 BE bytes begin with the mark FE FF, since writeWhole calls start(). The lone CR
        // and LF remain as single units.
        QTest::newRow("UTF-16 BE LF") << Encoding::Utf16Be << LineEnds::Lf
                                      << QByteArray("\xFE\xFF\0a\0\n\0b\0\r\0c\0\n\0d\0\n", 18);
    }
    void lineEndsWritten()
    {
        QFETCH(Encoding, encoding);
        QFETCH(LineEnds, lineEnds);
        QFETCH(QByteArray, bytes);
        // writeWhole calls start(), so a format with a mark writes it first.
        QCOMPARE(writeWhole("a\r\nb\rc\nd\r\n", {encoding, lineEnds}).bytes, bytes);
    }

    // Windows-1251 with CR LF writes what the program always wrote.
    void windows1251AsBefore()
    {
        QByteArray text;
        // 200 copies of the paragraph, with CR LF line ends and every character Windows-1251 can
        // hold.
        for (int i = 0; i < 200; ++i)
            text += kParagraph.toUtf8();
        QByteArray before;
        // The older cp1251 writer must write the whole text with nothing refused.
        QVERIFY(!cp1251::appendFromUtf8(text, before));
        // The default TextFormat must give exactly the older writer's bytes.
        QCOMPARE(writeWhole(text, {}).bytes, before);
    }

    void declarations_data()
    {
        // Columns: the page's bytes and the declared encoding, -1 when none is found.
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<int>("encoding"); // -1: none
        QTest::newRow("meta charset") << QByteArray("<meta charset=\"koi8-r\">") << int(Encoding::Koi8R);
        QTest::newRow("single quotes, self-closing") << QByteArray("<meta charset='cp866'/>") << int(Encoding::Cp866);
        // Spaces around the equals sign and inside the quotes are ignored.
        QTest::newRow("spaces around") << QByteArray("<meta  charset = \" utf-8 \" >") << int(Encoding::Utf8);
        // A meta found after other tags, with its charset unquoted.
        QTest::newRow("after other tags") << QByteArray("<!DOCTYPE html><html lang=ru><head><meta charset=windows-1251>") << int(Encoding::Windows1251);
        // charset counts only on a meta tag.
        QTest::newRow("attribute of another tag") << QByteArray("<div charset=\"koi8-r\">") << -1;
        // A meta inside a quoted attribute value is not a tag.
        QTest::newRow("inside a quoted value") << QByteArray("<a title='<meta charset=koi8-r>'>") << -1;
        // A charset inside content counts only together with http-equiv.
        QTest::newRow("http-equiv needed for content") << QByteArray("<meta content=\"text/html; charset=koi8-r\">") << -1;
        // The charset inside content may be quoted itself, and cp1251 is an accepted label.
        QTest::newRow("content quoted charset") << QByteArray("<meta http-equiv=content-type content='text/html; charset=\"cp1251\"'>") << int(Encoding::Windows1251);
        // A label the program does not know is passed over, and the next declaration is used.
        QTest::newRow("unknown then known") << QByteArray("<meta charset=iso-8859-5><meta charset=koi8-r>") << int(Encoding::Koi8R);
        QTest::newRow("xml") << QByteArray("<?xml version='1.0' encoding='KOI8-R'?>") << int(Encoding::Koi8R);
        // A declaration that starts only after the first 4096 bytes is not found.
        QTest::newRow("past 4 KB") << QByteArray(4096, ' ') + "<meta charset=koi8-r>" << -1;
        // A tag cut off before it closes declares nothing.
        QTest::newRow("a cut tag") << QByteArray("<meta charset=\"koi8") << -1;
    }
    void declarations()
    {
        QFETCH(QByteArray, html);
        QFETCH(int, encoding);
        // DeclaredEncoding returns an optional, with no value compared as -1.
        const auto declared = DeclaredEncoding(html);
        QCOMPARE(declared.has_value() ? int(*declared) : -1, encoding);
    }
};

// A main without a GUI application object; a core application object is still created for the
// event loop and QProcess.
QTEST_GUILESS_MAIN(TestEncoding)
#include "test_encoding.moc"
