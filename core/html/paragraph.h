#pragma once

#include <QString>

// Inside the paragraph composer "#" marks a line break and "{" stands for the
// "#" that colour values need. Each "#" becomes "<br>" and each "{" becomes
// "#", character by character, so a "#" made from a "{" stays a "#".
QString ParagraphMarkup(const QString &text);

// <p align="word">markup of text</p>; word is "left", "center" or "right".
QString ParagraphTag(const QString &alignmentWord, const QString &text);
