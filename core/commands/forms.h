#pragma once

// What the dialogs hand back when the user confirms them: plain values, no
// widget. The logic turns each into markup, a page or settings.

#include "convert.h"
#include "div_tag.h"
#include "file_links.h"
#include "info.h"
#include "options.h"

#include <QString>

#include <functional>
#include <optional>

// The font dialog: a row of each list; 0 leaves the attribute out.
struct FontTagInput {
    int faceRow = 0;
    int colourRow = 0;
    int sizeRow = 0;

    friend bool operator==(const FontTagInput &, const FontTagInput &) = default;
};

// The paragraph composer: the alignment word ("left", "center" or "right")
// and the paragraph as written, its line breaks as CR LF.
struct ParagraphInput {
    QString alignmentWord = QStringLiteral("left");
    QString text;

    friend bool operator==(const ParagraphInput &, const ParagraphInput &) = default;
};

// The DIV dialog: each size as typed, with its unit.
struct DivInput {
    QString width;
    DivUnit widthUnit = DivUnit::Pixels;
    QString height;
    DivUnit heightUnit = DivUnit::Pixels;

    friend bool operator==(const DivInput &, const DivInput &) = default;
};

enum class MessageIcon { None, Error };

// A message a dialog shows when it refuses what the user entered.
struct Notice {
    QString text;
    QString title;
    MessageIcon icon = MessageIcon::None;

    friend bool operator==(const Notice &, const Notice &) = default;
};

// Runs when the user confirms a dialog: a notice keeps the dialog open.
template <typename Input>
using Check = std::function<std::optional<Notice>(const Input &)>;

// Does a dialog's work when the user confirms it (writes the page, applies
// the settings), while the dialog is still open: a notice of what went wrong
// keeps it open with every entry as it was, so the user can put it right.
template <typename Input>
using Commit = Check<Input>;
