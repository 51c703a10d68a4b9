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
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>

namespace {

// Made once a run, in memory where possible; TMPDIR, when set, wins
// (scripts/fuzz points it at a scratch folder that it removes afterwards).
QString tempFolder()
{
    static QTemporaryDir dir = [] {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        if (!qEnvironmentVariableIsSet("TMPDIR") && shm.isDir() && shm.isWritable())
            return QTemporaryDir(QStringLiteral("/dev/shm/quillora-fuzz-XXXXXX"));
        return QTemporaryDir();
    }();
    if (!dir.isValid())
        fuzz::fail("no temporary folder", __FILE__, __LINE__, dir.errorString().toUtf8());
    return dir.path();
}

class LoadedBox : public fuzz::LoadingTextBox {
public:
    QByteArray loaded;
    qsizetype expected = -1;
    int loads = 0;
    bool loading = false;

    QByteArrayView textView() const override { return loaded; }
    void setText(QByteArrayView) override { fuzz::fail("setText while loading", __FILE__, __LINE__); }
    void clearText() override { fuzz::fail("clearText while loading", __FILE__, __LINE__); }
    QByteArray selectedText() const override { return {}; }
    void replaceSelection(QByteArrayView) override { fuzz::fail("replaceSelection while loading", __FILE__, __LINE__); }
    void beginLoad(qsizetype expectedBytes) override
    {
        FUZZ_CHECK(!loading);
        loading = true;
        ++loads;
        expected = expectedBytes;
        loaded.clear();
    }
    void appendLoaded(QByteArrayView utf8) override
    {
        FUZZ_CHECK(loading);
        loaded += utf8;
    }
    void endLoad() override
    {
        FUZZ_CHECK(loading);
        loading = false;
    }
    void setEditHook(EditHook) override {}
    bool replayEdit(qint64, qint64, QByteArrayView) override
    {
        fuzz::fail("replayEdit while loading", __FILE__, __LINE__);
        return false;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const QString path = tempFolder() + QStringLiteral("/document.txt");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(bytes.data(), bytes.size()) != bytes.size())
            fuzz::fail("cannot write the document", __FILE__, __LINE__, file.errorString().toUtf8());
    }

    LoadedBox box;
    const LoadResult read = LoadDocument(path, box);
    FUZZ_CHECK_EQ(read.error, QString());
    FUZZ_CHECK(box.loads == 1 && !box.loading);
    // Read in the encoding the bytes tell, as the sniffer tells it from the
    // whole file in one piece.
    EncodingSniffer sniffer(path);
    sniffer.feed(bytes);
    FUZZ_CHECK(read.format.encoding == sniffer.guess());
    const QByteArray text = ReadDocumentText(bytes, read.format.encoding);
    FUZZ_CHECK_EQ(box.loaded, text);
    // Read in one piece (1 MiB) the size is exact; over several, a CR that
    // ends a piece may count one byte too many.
    if (bytes.size() < (1 << 20))
        FUZZ_CHECK(box.expected == text.size());
    else
        FUZZ_CHECK(box.expected >= text.size());
    return 0;
}
