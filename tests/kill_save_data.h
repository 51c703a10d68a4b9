#pragma once

// The two versions of the document that test_kill_save and save_child share:
// the old file on disk and the new text being saved over it, each about
// 4 MB of 82-byte lines of Cyrillic and Latin text, different on every line
// (what a kill can do to a save does not grow with the size: a few MB give
// the save time to be killed in the middle, in several pieces).

#include "codec.h"

#include <QByteArray>

#include <cstdio>

// Windows-1251 lines, each ending in CR LF.
inline QByteArray KillSaveLines(char variant)
{
    constexpr int kLines = 4 * 1000 * 1000 / 82;
    QByteArray bytes;
    bytes.reserve(qsizetype(kLines) * 82);
    for (int i = 0; i < kLines; ++i) {
        char line[83];
        // 40 Cyrillic letters (0xC0-0xFF), a variant mark, the line number, filler.
        int n = 0;
        for (int c = 0; c < 40; ++c)
            line[n++] = char(0xC0 + (i + c) % 64);
        n += std::snprintf(line + n, sizeof line - n, " %c%09d ", variant, i);
        for (; n < 80; ++n)
            line[n] = char('a' + (i + n) % 26);
        line[n++] = '\r';
        line[n++] = '\n';
        bytes.append(line, n);
    }
    return bytes;
}

// The old file's bytes.
inline QByteArray KillSaveOldFile()
{
    return KillSaveLines('o');
}

// The text the child saves, as the editor holds it (UTF-8).
inline QByteArray KillSaveNewText()
{
    return cp1251::toUtf8(KillSaveLines('n'));
}
