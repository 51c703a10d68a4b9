// Opening a document: any bytes read as Windows-1251 give UTF-8 text in which
// every line ends with CR LF (the last one too when most lines end in CR LF,
// the program's own format), the same however the file arrives in pieces,
// and saving that text gives the file's bytes back, line ends aside.

#include "codec.h"
#include "document_io.h"
#include "fuzz_check.h"

#include <cstdint>

namespace {

// The file as the editor would save it: each line end of the file (CR LF, a
// lone CR or a lone LF) as CR LF, and a last line that had none given one
// when CR LF ends at least as many lines as each of the others.
QByteArray withCrLfLineEnds(QByteArrayView bytes)
{
    QByteArray out;
    bool lineOpen = false;
    qsizetype crLf = 0, cr = 0, lf = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
                ++crLf;
            } else {
                ++(c == '\r' ? cr : lf);
            }
            out += "\r\n";
            lineOpen = false;
        } else {
            out += c;
            lineOpen = true;
        }
    }
    if (lineOpen && crLf >= cr && crLf >= lf)
        out += "\r\n";
    return out;
}

// Feeds the bytes in pieces of the given lengths (cycled; 0 feeds an empty
// piece), then finishes.
QByteArray readInPieces(QByteArrayView bytes, QByteArrayView lengths)
{
    TextDecoder reader(Encoding::Windows1251);
    QByteArray out;
    qsizetype at = 0;
    for (qsizetype k = 0; at < bytes.size(); ++k) {
        const qsizetype length = std::min<qsizetype>(lengths[k % lengths.size()], bytes.size() - at);
        reader.feed(bytes.sliced(at, length), out);
        at += length;
    }
    reader.finish(out);
    if (reader.lastLineOpen() && IsLineByLineFormat({Encoding::Windows1251, reader.lineEnds()}))
        out += "\r\n";
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const QByteArray text = ReadDocumentText(bytes);

    FUZZ_CHECK(QByteArrayView(text).isValidUtf8());
    // Saving gives the bytes back: every byte value survives, only line ends change.
    QByteArray saved;
    FUZZ_CHECK(!cp1251::fromUtf8(text, saved));
    FUZZ_CHECK_EQ(saved, withCrLfLineEnds(bytes));
    // Opening the saved file gives the same text again; its lines now all
    // end in CR LF, so an open last line has got its CR LF if it had none.
    const QByteArray again = ReadDocumentText(saved);
    FUZZ_CHECK(again == text || (again == text + "\r\n" && !text.endsWith("\r\n")));

    // The same bytes in pieces: one at a time with an empty piece between
    // (every CR LF split), and in lengths taken from the bytes themselves.
    static const char kSingles[] = {1, 0};
    FUZZ_CHECK_EQ(readInPieces(bytes, QByteArrayView(kSingles, 2)), text);
    if (!bytes.isEmpty()) {
        QByteArray lengths;
        for (qsizetype i = bytes.size(); i-- > 0;)
            lengths += char(static_cast<unsigned char>(bytes[i]) % 19);
        if (lengths.count('\0') < lengths.size())
            FUZZ_CHECK_EQ(readInPieces(bytes, lengths), text);
    }
    return 0;
}
