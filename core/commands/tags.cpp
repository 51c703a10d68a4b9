/*
 * Helpers for HTML tag commands: wrapping a document window's selection in tags, and building a
 * named anchor from a name and text.
 */
#include "tags.h"

#include "document.h"

void WrapSelection(DocumentWindow &window, const QString &openingTag, const QString &closingTag)
{
    TextBox &box = window.textBox();
    const QByteArray selected = box.selectedText();
    // The tags are converted to UTF-8 so they join the selection's bytes, which go in unchanged.
    box.replaceSelection(openingTag.toUtf8() + selected + closingTag.toUtf8());
}

QString BookmarkTag(const QString &name, const QString &text)
{
    return QStringLiteral("<a name=\"#") + name + QStringLiteral("\">") + text + QStringLiteral("</a>");
}
