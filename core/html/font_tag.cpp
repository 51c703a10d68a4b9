/*
 * Keeps the face, colour and size lists as function-local statics, built on first use and shared
 * by reference, and builds a FONT tag from row indexes into them. Row 0 of each list is the
 * default entry, and FontTagBuilder leaves that attribute out for row 0 just as it does for an
 * out-of-range row.
 */
#include "font_tag.h"

namespace {
const QString kDefaultRow = QStringLiteral("(по умолчанию)");
}

const QStringList &FaceList()
{
    static const QStringList rows = {
        kDefaultRow,           QStringLiteral("Arial"),  QStringLiteral("Courier"),
        QStringLiteral("Courier New"), QStringLiteral("Impact"), QStringLiteral("System"),
        QStringLiteral("Tahoma"),      QStringLiteral("Times New Roman"),
    };
    return rows;
}

const QList<ColourRow> &ColourTable()
{
    static const QList<ColourRow> rows = {
        {kDefaultRow, QString()},
        {QStringLiteral("Белый"), QStringLiteral("FFFFFF")},
        {QStringLiteral("Серый"), QStringLiteral("CCCCCC")},
        {QStringLiteral("Черный"), QStringLiteral("000000")},
        {QStringLiteral("Красный"), QStringLiteral("FF0000")},
        {QStringLiteral("Синий"), QStringLiteral("0000FF")},
        {QStringLiteral("Зеленый"), QStringLiteral("00FF00")},
        {QStringLiteral("Темно-красный"), QStringLiteral("800000")},
        {QStringLiteral("Темно-синий"), QStringLiteral("000080")},
        {QStringLiteral("Темно-зеленый"), QStringLiteral("006600")},
        {QStringLiteral("Бирюзовый"), QStringLiteral("00FFFF")},
        {QStringLiteral("Темно-розовый"), QStringLiteral("FF00FF")},
    };
    return rows;
}

QStringList ColourNames()
{
    // Copies only the display names, in table order, so a row index picks the same entry here as
    // in ColourTable.
    QStringList names;
    for (const ColourRow &row : ColourTable())
        names << row.name;
    return names;
}

const QStringList &SizeList()
{
    static const QStringList rows = {
        kDefaultRow,          QStringLiteral("8пт"),  QStringLiteral("10пт"), QStringLiteral("12пт"),
        QStringLiteral("16пт"), QStringLiteral("18пт"), QStringLiteral("24пт"), QStringLiteral("36пт"),
    };
    return rows;
}

QString FontTagBuilder(const QString &text, int faceRow, int colourRow, int sizeRow, QChar mark)
{
    const QChar quote = QLatin1Char('"');
    QString tag = QStringLiteral("<font");
    // Each attribute needs its row in 1..size-1; a negative or too-large row is dropped, not
    // indexed.
    if (faceRow > 0 && faceRow < FaceList().size())
        tag += QStringLiteral(" face=") + quote + FaceList()[faceRow] + quote;
    // The value is mark followed by the hex digits: row 4 with mark '#' gives color="#FF0000".
    if (colourRow > 0 && colourRow < ColourTable().size())
        tag += QStringLiteral(" color=") + quote + mark + ColourTable()[colourRow].hex + quote;
    // The size value is the row number itself, not the row's text: row 3 ("12пт") gives size="3".
    if (sizeRow > 0 && sizeRow < SizeList().size())
        tag += QStringLiteral(" size=") + quote + QString::number(sizeRow) + quote;
    return tag + QLatin1Char('>') + text + QStringLiteral("</font>");
}
