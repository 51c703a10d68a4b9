// The words spelling looks at, over arbitrary bytes: the input's first byte
// picks HTML or plain text, the second where the text is split in two (as
// the editor's gap splits it) and the third where the stretch looked at
// starts. Whatever the bytes, the words come in order, never overlap, start
// in the stretch, hold no space, are well-formed UTF-8 from edge to edge,
// and are the same however the text is split.

#include "fuzz_check.h"
#include "html_scan.h"
#include "spell_words.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace {

QList<SpellWordRange> wordsOf(QByteArrayView text, qsizetype split, qint64 base, qint64 from, bool html)
{
    const TextPieces pieces(text.first(split), text.sliced(split));
    return SpellWords(HtmlText(pieces, base), from, base + text.size(), html);
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const bool html = data[0] & 1;
    const QByteArrayView text(reinterpret_cast<const char *>(data + 3), qsizetype(size - 3));
    const qsizetype split = text.isEmpty() ? 0 : qsizetype(data[1]) % (text.size() + 1);
    const qsizetype start = text.isEmpty() ? 0 : qsizetype(data[2]) % (text.size() + 1);
    constexpr qint64 base = 1000;
    const qint64 from = base + start;

    const QList<SpellWordRange> words = wordsOf(text, split, base, from, html);
    qint64 last = from;
    for (const SpellWordRange &word : words) {
        FUZZ_CHECK(word.start >= last);
        FUZZ_CHECK(word.end > word.start + 1);
        FUZZ_CHECK(word.end <= base + text.size());
        const QByteArrayView bytes = text.sliced(word.start - base, word.end - word.start);
        for (const char c : bytes)
            FUZZ_CHECK(!isSpace(c));
        // Whole characters, every one of them well formed.
        FUZZ_CHECK_EQ(QString::fromUtf8(bytes).toUtf8(), bytes.toByteArray());
        last = word.end;
    }
    // The same words read in one piece.
    const QList<SpellWordRange> whole = wordsOf(text, 0, base, from, html);
    FUZZ_CHECK(whole == words);
    return 0;
}
