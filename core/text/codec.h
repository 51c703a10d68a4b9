#pragma once

#include "code_pages.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Windows-1251, the code page of documents and settings files: the code page
// engine's Windows-1251 table (Windows1251Page), under the names the
// settings, the converter and the tests use, and the wording of a character
// that an encoding cannot hold.
namespace cp1251 {

char16_t toUnicode(unsigned char byte);

// Writes the UTF-8 form of cp1251 bytes at dst, which must have room for
// three bytes per input byte and one more; returns the end of what it wrote.
char *writeUtf8(QByteArrayView bytes, char *dst);
// Appends the UTF-8 form of cp1251 bytes to out.
void appendUtf8(QByteArrayView bytes, QByteArray &out);
QByteArray toUtf8(QByteArrayView bytes);
QString toQString(QByteArrayView bytes);

// A character that the code page cannot hold.
using Unencodable = ::Unencodable;

// Appends the cp1251 form of UTF-8 text to out. Stops at the first character
// the code page cannot hold (or a malformed UTF-8 sequence) and reports it;
// out then holds the bytes encoded before it.
std::optional<Unencodable> appendFromUtf8(QByteArrayView utf8, QByteArray &out);
std::optional<Unencodable> fromUtf8(QByteArrayView utf8, QByteArray &out);
std::optional<Unencodable> fromQString(const QString &text, QByteArray &out);

// "символ «Ж» (U+0416) в строке 3, столбце 5": the wording used by every
// message that refuses to write such a character. Line and column count from 1;
// the column counts characters as the editor shows them (UTF-16 units).
QString describeUnencodable(QByteArrayView utf8, const Unencodable &where);
// "символ «Ж» (U+0416)"
QString describeCharacter(char32_t codePoint);
// The refusal to write a file: "Файл <path> не сохранен: <what> нельзя записать в кодировке Windows-1251."
QString unencodableFileMessage(const QString &path, const QString &what);

} // namespace cp1251
