#pragma once

#include <QByteArray>
#include <QString>

// prefences.ini: one line whose first two characters carry the start-up action
// and the autosave choice.
using SettingsLine = QString;

inline const QString kPreferencesFile = QStringLiteral("prefences.ini");
inline const QString kFontFile = QStringLiteral("font.ini");

// What a missing or unreadable prefences.ini means: a new text document at
// start, ask before saving on close.
inline const SettingsLine kDefaultSettingsLine = QStringLiteral("10");

// Character 1 and 2 of the line; empty when the line is shorter.
QString StartupAction(const SettingsLine &line);
QString AutoSaveFlag(const SettingsLine &line);

// The two validation messages: the shared first line, CR, the position.
QString SettingsErrorText(int character);
inline const QString kSettingsErrorTitle = QStringLiteral("Ошибка");

struct EditorFont {
    QString faceName = QStringLiteral("DejaVu Sans Mono");
    float pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    qint32 foreIndex = 0;
    qint32 backIndex = 15;

    friend bool operator==(const EditorFont &, const EditorFont &) = default;
};

// The classic 16-colour palette in which font.ini stores colours, as 0xRRGGBB.
quint32 PaletteColour(int index);

// How a stored font is shown in the text boxes: the face without a trailing
// " CYR" (it only named a Cyrillic character set), and the built-in size in
// place of one that would make the text unreadable (0, what Apply writes when
// no size row is chosen, or an absurd one).
struct DisplayFont {
    QString family;
    float pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    quint32 foreground = 0;
    quint32 background = 0xFFFFFF;

    friend bool operator==(const DisplayFont &, const DisplayFont &) = default;
};
DisplayFont ResolveDisplayFont(const EditorFont &font);

QString SettingsFilePath(const QString &programDirectory, const QString &fileName);

// The path equals the full path of prefences.ini or font.ini as
// SettingsFilePath forms it, character for character.
bool IsSettingsFile(const QString &programDirectory, const QString &path);
// IsSettingsFile, or another written form of the same file (./, ../, a
// symbolic link): a document is never written over a settings file.
bool NamesSettingsFile(const QString &programDirectory, const QString &path);

// Missing or unreadable file: the built-in default, without a message.
SettingsLine ReadSettingsLine(const QString &programDirectory);
// The first line of the file's bytes, up to CR or LF.
SettingsLine ParseSettingsLine(QByteArrayView fileBytes);
// Writes the characters as they are (startup may be empty). Returns an error
// text naming the file and the reason, or an empty string.
QString WriteSettingsLine(const QString &programDirectory, const QString &startupAction,
                          const QString &autoSaveFlag);

QString FormatEditorFont(const EditorFont &font);
// Each field that cannot be read keeps the built-in default.
EditorFont ParseEditorFont(const QString &text);
EditorFont ReadEditorFont(const QString &programDirectory);
QString WriteEditorFont(const QString &programDirectory, const EditorFont &font);

// The largest settings file read: anything larger is not one of ours.
inline constexpr qint64 kMaxSmallFileBytes = 16 << 20;
// Reads a whole small file; false when it is missing, unreadable, not a
// regular file or larger than kMaxSmallFileBytes.
bool ReadSmallFile(const QString &path, QByteArray &bytes);
// Replaces a file through a temporary copy, so a failed write leaves the old
// one whole. Returns an error text naming the file and the reason, or "".
QString WriteWholeFile(const QString &path, const QByteArray &bytes);
