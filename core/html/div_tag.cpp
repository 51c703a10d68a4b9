/*
 * Builds a DIV element string: the width and height attributes are each optional and carry their
 * unit's suffix, and the inner text goes in unescaped.
 */
#include "div_tag.h"

namespace {
QString Suffix(DivUnit unit)
{
    // Pixels is the only other unit, so it gives "px".
    return unit == DivUnit::Percent ? QStringLiteral("%") : QStringLiteral("px");
}
} // namespace

QString DivTag(const QString &width, DivUnit widthUnit, const QString &height, DivUnit heightUnit,
               const QString &text)
{
    QString tag = QStringLiteral("<div");
    if (!width.isEmpty())
        tag += QStringLiteral(" width=\"") + width + Suffix(widthUnit) + QLatin1Char('"');
    if (!height.isEmpty())
        tag += QStringLiteral(" height=\"") + height + Suffix(heightUnit) + QLatin1Char('"');
    return tag + QLatin1Char('>') + text + QStringLiteral("</div>");
}
