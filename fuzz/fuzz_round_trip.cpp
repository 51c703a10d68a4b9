// A file opened and saved without an edit comes back byte for byte. For any
// bytes: LoadDocument reads them in the encoding it guesses, and writing the
// text it gave, in the format it reported, gives the very same bytes; but for
// the program's own Windows-1251 with CR LF, whose save adds one CR LF (and
// whose reading gave an open last line one), and for the files whose save
// cannot be a copy and which the reader says so of: not text (binary), or
// lines that end in more than one way (the first save asks which to write).

#include "document.h"
#include "document_io.h"
#include "fuzz_check.h"
#include "fuzz_text_box.h"

#include <QFile>

#include <cstdint>
#include <cstring>

namespace {

void writeFile(const QString &path, QByteArrayView bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes.data(), bytes.size()) != bytes.size())
        fuzz::fail("cannot write the document", __FILE__, __LINE__, file.errorString().toUtf8());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fuzz::fail("cannot read the saved document", __FILE__, __LINE__, file.errorString().toUtf8());
    return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const QString opened = fuzz::tempFolder() + QStringLiteral("/opened.txt");
    const QString saved = fuzz::tempFolder() + QStringLiteral("/saved.txt");
    writeFile(opened, bytes);

    fuzz::LoadedBox box;
    const LoadResult read = LoadDocument(opened, box);
    FUZZ_CHECK(read.whole());
    const Encoding encoding = read.format.encoding;
    const bool utf16 = encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be;
    // Zero bytes outside UTF-16 always make a file binary, and are the only
    // thing that does there.
    if (!utf16)
        FUZZ_CHECK(read.binary == (std::memchr(bytes.data(), 0, size_t(bytes.size())) != nullptr));
    if (read.binary || read.format.mixedLineEnds)
        return 0;

    const WriteResult written = WriteDocument(saved, TextPieces(box.loaded), WriteFormat{read.format});
    FUZZ_CHECK_EQ(written.message, QString());
    QByteArray expected = bytes.toByteArray();
    if (IsLineByLineFormat(read.format)) {
        if (!bytes.isEmpty() && !read.format.finalLineEnd)
            expected += "\r\n";
        expected += "\r\n";
    }
    FUZZ_CHECK(readFile(saved) == expected);
    return 0;
}
