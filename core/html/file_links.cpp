/*
 * Turns the image and link dialogs' inputs into IMG and A tag strings. Paths go through
 * PathToFileUrl, which rewrites only spaces and backslashes; every other value goes between double
 * quotes exactly as typed.
 */
#include "file_links.h"

namespace {
const QChar kQuote = QLatin1Char('"');

// Gives ' name="value"' with its leading space, so attributes can be appended one after another.
QString Attribute(const QString &name, const QString &value)
{
    return QLatin1Char(' ') + name + QLatin1Char('=') + kQuote + value + kQuote;
}
} // namespace

QString PathToFileUrl(const QString &path)
{
    // A Unix path's own leading slash serves as the third slash of "file:///".
    const qsizetype start = path.startsWith(QLatin1Char('/')) ? 1 : 0;
    QString url = QStringLiteral("file:///");
    // The sixteen extra characters leave room for a few "%20" expansions; any more only cost a
    // regrowth.
    url.reserve(url.size() + path.size() + 16);
    for (qsizetype i = start; i < path.size(); ++i) {
        const QChar c = path[i];
        if (c == QLatin1Char(' '))
            url += QStringLiteral("%20");
        else if (c == QLatin1Char('\\'))
            url += QLatin1Char('/');
        else
            url += c;
    }
    return url;
}

QString ImageTag(const ImageTagInput &input)
{
    QString tag = QStringLiteral("<img");
    tag += Attribute(QStringLiteral("src"), PathToFileUrl(input.path));
    // Border is always written, even when its text is empty.
    tag += Attribute(QStringLiteral("border"), input.border);
    if (input.sizeOn) {
        tag += Attribute(QStringLiteral("width"), input.width);
        tag += Attribute(QStringLiteral("height"), input.height);
    }
    if (input.tipOn)
        tag += Attribute(QStringLiteral("alt"), input.tipText);
    return tag + QLatin1Char('>');
}

QString LinkTag(const LinkTagInput &input)
{
    // A file text equal to kThisDocument gives an empty address, so with a bookmark the href is
    // just "#name".
    QString address = input.fileText == kThisDocument ? QString() : PathToFileUrl(input.fileText);
    if (input.bookmarkOn)
        address += QLatin1Char('#') + input.bookmarkName;
    QString tag = QStringLiteral("<a") + Attribute(QStringLiteral("href"), address);
    if (input.newWindow)
        tag += Attribute(QStringLiteral("target"), QStringLiteral("_blank"));
    return tag + QLatin1Char('>') + input.linkText + QStringLiteral("</a>");
}
