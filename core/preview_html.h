#pragma once

// The HTML a preview draws, made from a document's markup.

#include <QByteArray>

// How many places a page may name (id="..." and <a name="...">) before the
// ones nothing links to are left out of its preview. Qt's rich text takes
// time that grows with the square of their number: about half a second for
// 5,000, half an hour for a hundred thousand.
inline constexpr int kPreviewAnchorLimit = 1000;

// The page as the preview draws it: the markup unchanged, but in a page that
// names more than kPreviewAnchorLimit places, the id and name attributes of
// start tags whose value no link of the page points to (href="#value") are
// left out. What the page shows does not change; links within it still lead
// where they did.
QByteArray PreviewHtml(const QByteArray &html, int anchorLimit = kPreviewAnchorLimit);
