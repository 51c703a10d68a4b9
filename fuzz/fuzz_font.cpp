// font.ini: whatever the file holds, the font read from it must come back
// unchanged through Options > Apply (format, write in Windows-1251) and the
// next start (read, parse). Otherwise applying the options without touching
// the font would quietly change it.

#include "codec.h"
#include "fuzz_check.h"
#include "settings.h"

#include <cmath>
#include <cstdint>

namespace {

QByteArray shownFont(const EditorFont &font)
{
    return "face [" + fuzz::shown(font.faceName) + "] size " + QByteArray::number(font.pointSize, 'g', 9)
        + " bold " + QByteArray::number(font.bold) + " italic " + QByteArray::number(font.italic) + " underline "
        + QByteArray::number(font.underline) + " fore " + QByteArray::number(font.foreIndex) + " back "
        + QByteArray::number(font.backIndex);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView file(data, qsizetype(size));
    const EditorFont parsed = ParseEditorFont(cp1251::toQString(file));

    // What the rest of the program relies on: a palette index and a usable size.
    FUZZ_CHECK(parsed.foreIndex >= 0 && parsed.foreIndex <= 15);
    FUZZ_CHECK(parsed.backIndex >= 0 && parsed.backIndex <= 15);
    FUZZ_CHECK(std::isfinite(parsed.pointSize) && parsed.pointSize >= 0);

    const QString formatted = FormatEditorFont(parsed);
    QByteArray written;
    // The face name came out of the code page, so it must go back into it.
    FUZZ_CHECK(!cp1251::fromQString(formatted, written));

    const EditorFont reread = ParseEditorFont(cp1251::toQString(written));
    if (!(reread == parsed))
        fuzz::fail("the font read back differs from the one written", __FILE__, __LINE__,
                   "  read first: " + shownFont(parsed) + "\n  read again: " + shownFont(reread)
                       + "\n  written:    " + fuzz::shown(written));
    // A second Apply writes the very same file.
    FUZZ_CHECK_EQ(FormatEditorFont(reread), formatted);
    return 0;
}
