// prefences.ini: the first line of whatever bytes the file holds gives the
// start-up action and the autosave flag, and the options dialog writes those
// two characters back. The line must be that first line, one character a
// byte, and what is written back must read as the same two characters.
//
// ReadSettingsLine is ReadSmallFile and then ParseSettingsLine; the file read
// is left out here because ReadSmallFile sizes its buffer for the largest
// file it accepts, which under AddressSanitizer costs ~20 ms an input.

#include "codec.h"
#include "fuzz_check.h"
#include "settings.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const SettingsLine line = ParseSettingsLine(bytes);

    qsizetype lineEnd = 0;
    while (lineEnd < bytes.size() && bytes[lineEnd] != '\r' && bytes[lineEnd] != '\n')
        ++lineEnd;
    const QByteArrayView firstLine = bytes.first(lineEnd);

    // One character a byte, and every one of them written back as that byte.
    QByteArray lineBack;
    FUZZ_CHECK(!cp1251::fromQString(line, lineBack));
    FUZZ_CHECK_EQ(lineBack, firstLine.toByteArray());

    const QString startup = StartupAction(line);
    const QString autoSave = AutoSaveFlag(line);
    FUZZ_CHECK(startup.size() == std::min<qsizetype>(lineEnd, 1));
    FUZZ_CHECK(autoSave.size() == std::clamp<qsizetype>(lineEnd - 1, 0, 1));

    // What WriteSettingsLine writes when nothing was changed: the first two
    // bytes of the line, which read back as the same two characters.
    QByteArray written;
    FUZZ_CHECK(!cp1251::fromQString(startup + autoSave, written));
    FUZZ_CHECK_EQ(written, firstLine.first(std::min<qsizetype>(lineEnd, 2)).toByteArray());
    const SettingsLine reread = ParseSettingsLine(written);
    FUZZ_CHECK_EQ(StartupAction(reread), startup);
    FUZZ_CHECK_EQ(AutoSaveFlag(reread), autoSave);
    return 0;
}
