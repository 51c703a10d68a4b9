#pragma once

// "Е и Ё не различать" for a regular expression: PCRE2 has no such option,
// so the pattern is rewritten before it is compiled. Apart from the runner,
// as the one piece of the search that knows the pattern syntax letter by
// letter.

#include <QByteArray>

#include <vector>

namespace textsearch {

// The pattern with е and ё (Е and Ё) as one letter: a literal е, ё, Е or Ё
// outside a class becomes a class of both, and a class that holds one of a
// pair (itself or within a range) gets the other. Escapes, \Q…\E and comments
// stay as they are. origin[i] is the byte of the pattern that byte i of the
// result comes from, to place an error.
QByteArray YoAsYePattern(const QByteArray &pattern, std::vector<qsizetype> &origin);

} // namespace textsearch
