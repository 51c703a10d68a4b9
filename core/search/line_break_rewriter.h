#pragma once

// A line break as one character in a regular expression: the text keeps
// every line break as CR LF, which PCRE2's own newline setting covers for
// "$", "^" and "." only. The rewriting is kept apart from the runner, as pure
// work on the pattern's syntax that tests and errors can follow byte by byte.

#include <QByteArray>

#include <vector>

namespace textsearch {

// The pattern with a line break as one: the text keeps every line break as
// CR LF, and a match must not end or start between the two.
// Each item that stands for one character and may match the LF of a line
// break (\n, \s, \v, \W, \D, a class such as [\s,] or [^,]) becomes
// (?:\r\n(?<=X)|(?!\r\n)X): the whole CR LF where X takes its LF, and never
// the CR alone, so that "\n" finds a line break, "\s+" takes it whole and
// "[^\n]+" stops before it. Items that cannot (letters, \d, \w, \S, [а-я])
// stay as they are, and so does all inside a lookbehind, which must keep its
// length. "$", "^" and "." see CR LF as the line break by the newline
// convention the pattern is compiled with. origin[i] is the byte of the
// pattern that byte i of the result comes from, to place an error.
QByteArray LineBreakAsOnePattern(const QByteArray &pattern, std::vector<qsizetype> &origin);

} // namespace textsearch
