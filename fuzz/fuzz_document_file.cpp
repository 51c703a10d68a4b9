// Opening a document file: LoadDocument measures the file first, to give the
// editor its size up front, then reads and converts it in pieces. For any
// bytes it must load the text ReadDocumentText gives in the encoding the
// sniffer tells from the whole file, announce that size
// exactly (the file is shorter than one piece), and load it only once.
//
// A target of its own because each load allocates its piece buffers (several
// MiB), which under AddressSanitizer costs milliseconds: the checks of the
// conversion itself run far faster without it.

#include "document.h"
#include "document_io.h"
#include "fuzz_check.h"
#include "fuzz_text_box.h"

#include <QFile>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const QString path = fuzz::tempFolder() + QStringLiteral("/document.txt");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(bytes.data(), bytes.size()) != bytes.size())
            fuzz::fail("cannot write the document", __FILE__, __LINE__, file.errorString().toUtf8());
    }

    fuzz::LoadedBox box;
    const LoadResult read = LoadDocument(path, box);
    FUZZ_CHECK(read.whole());
    FUZZ_CHECK(box.loads == 1 && !box.loading);
    // Read in the encoding the bytes tell, as the sniffer tells it from the
    // whole file in one piece.
    EncodingSniffer sniffer(path);
    sniffer.feed(bytes);
    FUZZ_CHECK(read.format.encoding == sniffer.guess());
    const QByteArray text = ReadDocumentText(bytes, read.format.encoding);
    FUZZ_CHECK_EQ(box.loaded, text);
    // Read in one piece (1 MiB) the size is exact, with room for the CR LF
    // the line-by-line format gives an open last line; over several pieces,
    // a CR that ends a piece may count one byte too many.
    const bool lineEndAdded = IsLineByLineFormat(read.format) && !bytes.isEmpty() && !read.format.finalLineEnd;
    if (bytes.size() < (1 << 20))
        FUZZ_CHECK(box.expected == text.size() + (lineEndAdded ? 0 : 2));
    else
        FUZZ_CHECK(box.expected - 2 >= text.size() - (lineEndAdded ? 2 : 0));
    return 0;
}
