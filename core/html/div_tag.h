#pragma once

#include <QString>

// A DIV size is given in pixels ("px") or in percent ("%").
enum class DivUnit { Pixels, Percent };

// <div[ width="w+unit"][ height="h+unit"]>text</div>; an attribute is left out
// only when its text has no characters at all. Texts are used verbatim.
QString DivTag(const QString &width, DivUnit widthUnit, const QString &height, DivUnit heightUnit,
               const QString &text);
