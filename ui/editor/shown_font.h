#pragma once

#include <QFont>

struct DisplayFont;

// The face, size and style of a font as shown, as Qt names them; the one
// place where a DisplayFont becomes a QFont (its colours go elsewhere).
QFont ToQFont(const DisplayFont &shown);
