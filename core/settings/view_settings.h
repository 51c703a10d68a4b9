#pragma once

#include <QByteArray>
#include <QString>

// view.ini, beside the settings files: how every document window shows its
// text (the View menu's line numbers, word wrap and zoom), one value a line
// as "name=value". Kept apart from font.ini: zooming changes what is shown,
// never the font the user chose.
inline const QString kViewFile = QStringLiteral("view.ini");

// Scintilla's own bounds for a zoom step, in points added to every font.
inline constexpr int kMinZoom = -10;
inline constexpr int kMaxZoom = 20;

struct ViewSettings {
    bool lineNumbers = false;
    bool wrap = false;
    int zoom = 0;

    friend bool operator==(const ViewSettings &, const ViewSettings &) = default;
};

QByteArray FormatViewSettings(const ViewSettings &view);
// A value that cannot be read (a line cut short, a word instead of a number,
// a zoom out of bounds) keeps its default; lines not known are skipped.
ViewSettings ParseViewSettings(QByteArrayView bytes);
// Missing, unreadable or too large: the defaults, without a message.
ViewSettings ReadViewSettings(const QString &settingsDirectory);
// Written whole through a temporary file. Returns an error text naming the
// file and the reason, or an empty string.
QString WriteViewSettings(const QString &settingsDirectory, const ViewSettings &view);
