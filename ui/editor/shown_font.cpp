/*
 * Copies family, point size, bold, italic and underline into a QFont; colours are left out.
 */
#include "shown_font.h"

#include "settings.h"

QFont ToQFont(const DisplayFont &shown)
{
    QFont font(shown.family);
    font.setPointSizeF(shown.pointSize);
    font.setBold(shown.bold);
    font.setItalic(shown.italic);
    font.setUnderline(shown.underline);
    return font;
}
