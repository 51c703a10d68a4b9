#pragma once

#include <QString>

class DocumentWindow;

// opening tag + selected text + closing tag in place of the selection.
void WrapSelection(DocumentWindow &window, const QString &openingTag, const QString &closingTag);

// <a name="#name">text</a>; the name is used verbatim.
QString BookmarkTag(const QString &name, const QString &text);
