/*
 * Converts the paragraph composer's markup into HTML and wraps it in a P tag with the given
 * alignment word; no other character is escaped.
 */
#include "paragraph.h"

QString ParagraphMarkup(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('#'))
            out += QStringLiteral("<br>");
        else if (c == QLatin1Char('{'))
            out += QLatin1Char('#');
        else
            out += c;
    }
    return out;
}

QString ParagraphTag(const QString &alignmentWord, const QString &text)
{
    return QStringLiteral("<p align=\"") + alignmentWord + QStringLiteral("\">") + ParagraphMarkup(text)
        + QStringLiteral("</p>");
}
