#pragma once

#include <QString>

// "file:///" + the path with spaces as "%20" and backslashes as slashes;
// nothing else is escaped. A path that already begins with "/" gives up that
// one slash, so "/home/a b" becomes "file:///home/a%20b".
QString PathToFileUrl(const QString &path);

// What the image dialog's controls hold.
struct ImageTagInput {
    QString path;
    QString border;
    bool sizeOn = false;
    QString width;
    QString height;
    bool tipOn = false;
    QString tipText;
};
// <img src="url" border="b"[ width="w" height="h"][ alt="tip"]>; values verbatim.
QString ImageTag(const ImageTagInput &input);

// The link dialog's file name box before any file is chosen: a link within
// the document itself.
inline const QString kThisDocument = QStringLiteral("(этот документ)");

// What the link dialog's controls hold.
struct LinkTagInput {
    QString fileText;
    bool bookmarkOn = false;
    QString bookmarkName;
    bool newWindow = false;
    QString linkText;
};
// <a href="address"[ target="_blank"]>text</a>; the address is empty for
// kThisDocument, else the file's URL, then "#" + bookmark when it is on.
QString LinkTag(const LinkTagInput &input);

// File dialog filters: description and pattern pairs, each followed by "|".
inline const QString kImageFilter = QStringLiteral(
    "Изображения (*.bmp, *.gif, *.jpg, *.jpeg, *.png)|*.bmp; *.gif; *.jpg; *.jpeg; *.png|Все файлы (*.*)|*.*|");
inline const QString kLinkFilter = QStringLiteral(
    "HTML документы (*.asp, *.htm, *.html, *.hta)|*.asp; *htm; *.html; *.hta|"
    "Изображения (*.bmp, *.gif, *.jpg, *.jpeg, *.png)|*.bmp; *.gif; *.jpg; *.jpeg; *.png|Все файлы (*.*)|*.*|");
