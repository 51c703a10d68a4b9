#include "convert.h"

#include "codec.h"
#include "document.h"
#include "font_tag.h"

namespace {

const QString kHtmlSuffix = QStringLiteral(".html");
const QByteArray kFontEnd = QByteArrayLiteral("</font>");

// The opening font tag of the chosen rows, colours marked with "#".
QByteArray OpeningFontTag(const ConvertRequest &request)
{
    QString whole = FontTagBuilder(QString(), request.faceRow, request.colourRow, request.sizeRow, QLatin1Char('#'));
    whole.chop(kFontEnd.size());
    return whole.toUtf8();
}

// borrowText: the bare body refers to the caller's text instead of copying
// it; such lines must not outlive the text.
QList<QByteArray> PageLines(const ConvertRequest &request, QByteArrayView text, bool borrowText, Encoding encoding)
{
    const QByteArray title = request.title.toUtf8();
    QList<QByteArray> lines;
    lines << QByteArrayLiteral("<html>") << QByteArrayLiteral("<head>");
    // A browser takes a page without a declaration for Windows-1251 here:
    // any other encoding says what it is.
    if (encoding != Encoding::Windows1251)
        lines << QByteArrayLiteral("<meta charset=\"") + CharsetLabel(encoding) + QByteArrayLiteral("\">");
    lines << QByteArrayLiteral("<title>") + title + QByteArrayLiteral("</title>") << QByteArrayLiteral("</head>")
          << QByteArrayLiteral(" ") << QByteArrayLiteral("<body>");
    if (request.showTitleHeading)
        lines << QByteArrayLiteral("<h1>") + title + QByteArrayLiteral("</h1>");
    if (request.indent)
        lines << QByteArrayLiteral("<blockquote>");
    if (request.applyFormat) {
        const QByteArray open = OpeningFontTag(request);
        QByteArray body;
        body.reserve(open.size() + text.size() + kFontEnd.size());
        body.append(open).append(text).append(kFontEnd);
        lines << body;
    } else if (borrowText) {
        lines << QByteArray::fromRawData(text.data(), text.size());
    } else {
        lines << text.toByteArray();
    }
    if (request.indent)
        lines << QByteArrayLiteral("</blockquote>");
    lines << QByteArrayLiteral("</body>") << QByteArrayLiteral("</html>");
    return lines;
}

} // namespace

QString DefaultHtmlName(const QString &caption)
{
    if (IsUntitledCaption(caption, DocumentKind::Text))
        return QString();
    return caption.chopped(std::min<qsizetype>(4, caption.size())) + kHtmlSuffix;
}

QString ValidateRequest(const ConvertRequest &request)
{
    if (request.targetPath.isEmpty() || request.title.isEmpty())
        return kConvertRefusal;
    return QString();
}

QList<QByteArray> HtmlPageLines(const ConvertRequest &request, QByteArrayView text, Encoding encoding)
{
    return PageLines(request, text, false, encoding);
}

WriteResult WriteHtmlPage(const ConvertRequest &request, QByteArrayView text, const TextFormat &format)
{
    WriteResult result = WriteLines(request.targetPath, PageLines(request, text, true, format.encoding), {format});
    if (result.status != WriteResult::Status::Unencodable)
        return result;
    // Name the character by where the user typed it: in the title, or in the
    // document at the line and column the editor shows, not in the page.
    QByteArray scratch;
    const QByteArray title = request.title.toUtf8();
    if (const auto bad = TextEncoder(format).feed(title, scratch))
        result.message = UnencodableFileMessage(
            request.targetPath, cp1251::describeCharacter(bad->codePoint) + QStringLiteral(" в заголовке документа"),
            format.encoding);
    else if (const auto badText = TextEncoder(format).feed(text, scratch))
        result.message =
            UnencodableFileMessage(request.targetPath, cp1251::describeUnencodable(text, *badText), format.encoding);
    return result;
}
