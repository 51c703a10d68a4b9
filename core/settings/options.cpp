/*
 * Maps the two settings files to the options dialog's controls and back. ReadOptions checks the
 * startup and auto-save characters of the settings line and fills the font rows through
 * SetFontRows. ApplyOptions writes the settings line first and writes the font only if that
 * succeeded. Fixed tables of faces, sizes and colours give each row its value, and -1 stands for a
 * value no row holds.
 */
#include "options.h"

#include "settings.h"

namespace {

// The StartupAction character of each start-up button, in button order.
const QString kStartupCharacters = QStringLiteral("1234");

} // namespace

const QStringList &EditorFaceRows()
{
    static const QStringList rows = {
        QStringLiteral("Arial CYR"),   QStringLiteral("Arial Black CYR"), QStringLiteral("Courier CYR"),
        QStringLiteral("Courier New CYR"), QStringLiteral("Verdana CYR"), QStringLiteral("System CYR"),
        QStringLiteral("Impact CYR"),  QStringLiteral("Tahoma CYR"),      QStringLiteral("Times New Roman CYR"),
    };
    return rows;
}

const QList<int> &EditorSizeRows()
{
    static const QList<int> rows = {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 26, 28, 36, 72};
    return rows;
}

// Each row pairs the name shown with the palette index the font keeps; colourRow and
// paletteIndexOfRow search the table by index and by row.
const QList<EditorColourRow> &EditorColourRows()
{
    static const QList<EditorColourRow> rows = {
        {QStringLiteral("Белый"), 15},         {QStringLiteral("Серый"), 7},
        {QStringLiteral("Черный"), 0},         {QStringLiteral("Красный"), 12},
        {QStringLiteral("Зеленый"), 10},       {QStringLiteral("Синий"), 9},
        {QStringLiteral("Темно-красный"), 4},  {QStringLiteral("Темно-зеленый"), 2},
        {QStringLiteral("Темно-синий"), 1},
    };
    return rows;
}

QStringList FaceRows(const OptionsState &state)
{
    QStringList rows = EditorFaceRows();
    if (!state.extraFace.isEmpty())
        rows << state.extraFace;
    return rows;
}

namespace {

// The first row whose palette index matches, or -1 when none does.
int colourRow(qint32 paletteIndex)
{
    const QList<EditorColourRow> &rows = EditorColourRows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].paletteIndex == paletteIndex)
            return int(i);
    }
    return -1;
}

qint32 paletteIndexOfRow(int row)
{
    const QList<EditorColourRow> &rows = EditorColourRows();
    // An unselected or out-of-range row yields palette index 0.
    return row >= 0 && row < rows.size() ? rows[row].paletteIndex : 0;
}

} // namespace

OptionsReading ReadOptions(const QString &dir)
{
    OptionsReading reading;
    OptionsState &state = reading.state;

    const SettingsLine line = ReadSettingsLine(dir);
    const QString startup = StartupAction(line);
    // An empty or unknown startup character leaves startupButton at -1 and reports character 1;
    // for example "3" gives button 2.
    const qsizetype button = startup.isEmpty() ? -1 : kStartupCharacters.indexOf(startup);
    if (button < 0)
        reading.badCharacters << 1;
    else
        state.startupButton = int(button);

    const QString autoSave = AutoSaveFlag(line);
    // Anything but "1" or "0" leaves autoSave false and reports character 2, after any report of
    // character 1.
    if (autoSave == QLatin1String("1"))
        state.autoSave = true;
    else if (autoSave != QLatin1String("0"))
        reading.badCharacters << 2;

    SetFontRows(state, ReadEditorFont(dir));
    return reading;
}

QString ApplyOptions(const QString &programDirectory, const OptionsState &state)
{
    // A button outside 0..3 writes an empty startup character.
    const QString startup = state.startupButton >= 0 && state.startupButton < kStartupCharacters.size()
        ? kStartupCharacters.mid(state.startupButton, 1)
        : QString();
    const QString error = WriteSettingsLine(programDirectory, startup,
                                            state.autoSave ? QStringLiteral("1") : QStringLiteral("0"));
    // A failed settings write returns at once, so font.ini is left untouched.
    if (!error.isEmpty())
        return error;

    return WriteEditorFont(programDirectory, FontOfRows(state));
}

void SetFontRows(OptionsState &state, const EditorFont &font)
{
    state.extraFace.clear();
    // indexOf gives -1 for a face outside the nine rows.
    state.faceRow = int(EditorFaceRows().indexOf(font.faceName));
    // A face the list does not offer is shown as an extra row, so that applying
    // without touching the list keeps it instead of writing an empty name.
    if (state.faceRow < 0 && !font.faceName.isEmpty()) {
        state.extraFace = font.faceName;
        // The extra face takes row 9, the index at which FaceRows appends it.
        state.faceRow = int(EditorFaceRows().size());
    }

    state.sizeRow = -1;
    const QList<int> &sizes = EditorSizeRows();
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        // Sizes compare exactly as floats, so a stored 10.5 matches no row and sizeRow stays -1.
        if (float(sizes[i]) == font.pointSize) {
            state.sizeRow = int(i);
            break;
        }
    }

    state.bold = font.bold;
    state.italic = font.italic;
    state.underline = font.underline;
    state.foreRow = colourRow(font.foreIndex);
    state.backRow = colourRow(font.backIndex);
}

EditorFont FontOfRows(const OptionsState &state)
{
    EditorFont font;
    // value() gives an empty name for a row of -1 or one past the list.
    font.faceName = FaceRows(state).value(state.faceRow);
    const QList<int> &sizes = EditorSizeRows();
    // No size row is written as size 0.
    font.pointSize = state.sizeRow >= 0 && state.sizeRow < sizes.size() ? float(sizes[state.sizeRow]) : 0.0f;
    font.bold = state.bold;
    font.italic = state.italic;
    font.underline = state.underline;
    font.foreIndex = paletteIndexOfRow(state.foreRow);
    font.backIndex = paletteIndexOfRow(state.backRow);
    return font;
}
