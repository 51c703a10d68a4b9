/*
 * Line-break helpers for document text, which is UTF-8 with CR LF breaks, plus the
 * untitled-caption checks and the new HTML text. NormaliseLineEnds rewrites breaks into CR LF
 * form, and HasLoneLineBreak tells cheaply whether a text needs that.
 */
#include "document.h"

#include <algorithm>
#include <cstring>

QByteArray NormaliseLineEnds(QByteArrayView utf8)
{
    QByteArray out;
    out.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\r') {
            out.append("\r\n", 2);
            // A CR followed by LF is one break, so the LF is skipped rather than turned into a
            // second CR LF. For example, "a\r\nb" stays as it is, while "a\rb" and "a\nb" become
            // "a\r\nb".
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out.append("\r\n", 2);
        } else {
            out.append(c);
        }
    }
    return out;
}

bool HasLoneLineBreak(QByteArrayView utf8)
{
    // Every LF after a CR, and as many CRs as such LFs: a block of a
    // document, which has none, is read at the speed of memchr and count.
    const char *begin = utf8.data();
    const char *end = begin + utf8.size();
    qsizetype pairs = 0;
    for (const char *at = begin; at < end; ++at) {
        at = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)));
        if (!at)
            break;
        if (at == begin || at[-1] != '\r')
            return true;
        ++pairs;
    }
    // Each counted pair had its CR just before the LF. Any CR beyond that count is alone:
    // "a\r\nb\rc" gives one pair but two CRs, so the result is true.
    return std::count(begin, end, '\r') != pairs;
}

QString UntitledPrefix(DocumentKind kind)
{
    return kind == DocumentKind::Text ? QStringLiteral("Текс") : QStringLiteral("HTML");
}

bool IsUntitledCaption(const QString &caption, DocumentKind kind)
{
    return caption.startsWith(UntitledPrefix(kind));
}

bool IsUntitledCaption(const QString &caption)
{
    // A caption counts as untitled if it begins with either kind's prefix, as in the one-argument
    // declaration.
    return IsUntitledCaption(caption, DocumentKind::Text) || IsUntitledCaption(caption, DocumentKind::Html);
}

QByteArray HtmlTemplate()
{
    return QStringLiteral("<html>\r\n \r\n<head>\r\n<title>Заголовок документа</title>\r\n</head>\r\n \r\n<body>\r\n"
                          "<! -- Вставляйте сюда теги из меню Вставка -- >\r\n</body>\r\n \r\n</html>\r\n")
        .toUtf8();
}
