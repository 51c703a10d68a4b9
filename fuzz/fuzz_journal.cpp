// The journal reader, on two kinds of input.
//
// Any bytes at all: reading never crashes, and what it accepts is exactly what
// the writer would have written for the start and edits it returns.
//
// A journal written for a sequence of edits, then cut short and with a byte
// changed: it reads as the start and some first edits of that sequence, so
// the text it gives back is the text after those edits, never another.

#include "fuzz_check.h"
#include "fuzz_text_box.h"
#include "journal.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

namespace {

// The text of a window, as the editor keeps it, for the one replay path.
class BytesBox : public fuzz::LoadingTextBox {
public:
    QByteArray text;
    QByteArrayView textView() const override { return text; }
    void setText(QByteArrayView utf8) override { text = utf8.toByteArray(); }
    void clearText() override { text.clear(); }
    QByteArray selectedText() const override { return {}; }
    void replaceSelection(QByteArrayView) override {}
    void beginLoad(qsizetype) override { text.clear(); }
    void appendLoaded(QByteArrayView utf8) override { text += utf8; }
    void endLoad() override {}
    void setEditHook(EditHook) override {}
    bool replayEdit(qint64 position, qint64 removed, QByteArrayView inserted) override
    {
        if (!EditFits(text.size(), position, removed))
            return false;
        text.replace(position, removed, inserted);
        return true;
    }
};

// The journal read back as the program reads it.
RecoveredDocument replay(QByteArrayView journal, BytesBox &box)
{
    return RecoverJournal(journal, false, [&box](const JournalStart &) -> TextBox & { return box; });
}

QByteArray bytesOf(FuzzedDataProvider &in, std::size_t most)
{
    const std::string s = in.ConsumeRandomLengthString(most);
    return QByteArray(s.data(), qsizetype(s.size()));
}

void anyBytes(QByteArrayView bytes)
{
    const auto contents = ReadJournal(bytes);
    if (!contents)
        return;
    FUZZ_CHECK(contents->validBytes <= bytes.size());
    FUZZ_CHECK(contents->torn == (contents->validBytes != bytes.size()));
    QByteArray edits;
    for (const JournalEdit &edit : contents->edits)
        edits += JournalEditRecord(edit.position, edit.removed, edit.inserted);
    FUZZ_CHECK(edits.size() <= contents->validBytes - kJournalMagic.size());
    // (a journal of an earlier version sums its records otherwise)
    if (bytes.startsWith(kJournalMagic))
        FUZZ_CHECK_EQ(bytes.first(contents->validBytes).last(edits.size()).toByteArray(), edits);
    // A start that names a file would read whatever file the bytes name.
    if (contents->start.source != JournalStart::Source::Text)
        return;
    BytesBox box;
    const RecoveredDocument doc = replay(bytes, box);
    FUZZ_CHECK(doc.validBytes == contents->validBytes);
}

void damagedJournal(FuzzedDataProvider &in)
{
    QByteArray text = bytesOf(in, 256);
    const JournalStart start = JournalStart::fromText(DocumentKind::Text, QStringLiteral("Текстовой документ 1"), text);
    QByteArray journal = kJournalMagic.toByteArray() + JournalStartRecord(start);
    const qsizetype startEnd = journal.size();
    QList<JournalEdit> edits;
    QList<QByteArray> states{text};
    for (int n = in.ConsumeIntegralInRange(0, 12); n > 0; --n) {
        JournalEdit edit;
        edit.position = in.ConsumeIntegralInRange<qint64>(0, text.size());
        edit.removed = in.ConsumeIntegralInRange<qint64>(0, text.size() - edit.position);
        edit.inserted = bytesOf(in, 64);
        text.replace(edit.position, edit.removed, edit.inserted);
        journal += JournalEditRecord(edit.position, edit.removed, edit.inserted);
        edits << edit;
        states << text;
    }
    const qsizetype cut = in.ConsumeIntegralInRange<qsizetype>(0, journal.size());
    journal.truncate(cut);
    qsizetype flipped = -1;
    if (!journal.isEmpty() && in.ConsumeBool()) {
        flipped = in.ConsumeIntegralInRange<qsizetype>(0, journal.size() - 1);
        const auto mask = in.ConsumeIntegralInRange<int>(1, 255);
        journal[flipped] = char(journal[flipped] ^ mask);
    }
    const auto contents = ReadJournal(journal);
    const bool startWhole = cut >= startEnd && (flipped < 0 || flipped >= startEnd);
    if (!contents) {
        // A checksum may let one changed byte through only by chance; a start
        // left whole is always read.
        FUZZ_CHECK(!startWhole);
        return;
    }
    FUZZ_CHECK(contents->edits.size() <= edits.size());
    FUZZ_CHECK(contents->edits == edits.first(contents->edits.size()));
    if (contents->start.source != JournalStart::Source::Text)
        return;
    BytesBox box;
    const RecoveredDocument doc = replay(journal, box);
    if (startWhole) {
        FUZZ_CHECK(doc.failure.isEmpty());
        FUZZ_CHECK_EQ(box.text, states[contents->edits.size()]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    anyBytes(bytes);
    FuzzedDataProvider in(data, size);
    damagedJournal(in);
    return 0;
}
