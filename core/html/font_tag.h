#pragma once

#include <QString>
#include <QStringList>

// The three attribute lists shared by the font dialog, the paragraph composer
// and the converter. Row 0 of each reads "(по умолчанию)" and leaves the
// attribute out.
const QStringList &FaceList();
struct ColourRow {
    QString name;
    QString hex; // six capital hex digits; empty for row 0
};
const QList<ColourRow> &ColourTable();
QStringList ColourNames();
const QStringList &SizeList();

// "<font" + face, color, size attributes for rows that are not 0 + ">" + text + "</font>".
// mark is "#" or "{" (the paragraph composer's stand-in for "#").
QString FontTagBuilder(const QString &text, int faceRow, int colourRow, int sizeRow, QChar mark);
