#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct EditorFont;

// The content of the options dialog; -1 means no button or row selected.
struct OptionsState {
    int startupButton = -1; // 0 CTxt "1", 1 CHtml "2", 2 COpen "3", 3 CNo "4"
    bool autoSave = false;
    int faceRow = -1;       // a row of FaceRows(state)
    QString extraFace;      // a stored face that matches none of the nine rows, shown as a tenth
    int sizeRow = -1;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int foreRow = -1;
    int backRow = -1;

    friend bool operator==(const OptionsState &, const OptionsState &) = default;
};

const QStringList &EditorFaceRows();
const QList<int> &EditorSizeRows();
struct EditorColourRow {
    QString name;
    int paletteIndex;
};
const QList<EditorColourRow> &EditorColourRows();
// The rows FName shows: the nine faces, then the extra face if there is one.
QStringList FaceRows(const OptionsState &state);

// The font of font.ini as the dialog's rows and boxes show it, and back as
// Apply writes it: the one place where the two name the same fields. A row
// that matches nothing is -1; a face outside the nine rows becomes the extra
// row; no size row is written as size 0.
void SetFontRows(OptionsState &state, const EditorFont &font);
EditorFont FontOfRows(const OptionsState &state);

// Both settings files read afresh and mapped to the dialog's controls, with
// the characters of prefences.ini that failed validation (1 before 2), each
// of which gets its message.
struct OptionsReading {
    OptionsState state;
    QList<int> badCharacters;
};
OptionsReading ReadOptions(const QString &programDirectory);

// Writes prefences.ini, then font.ini. Returns an error text naming the file
// and the reason, or an empty string.
QString ApplyOptions(const QString &programDirectory, const OptionsState &state);
