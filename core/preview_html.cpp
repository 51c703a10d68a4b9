/*
 * Builds the HTML that a preview draws. One pass with HtmlScanner collects the id and name
 * attributes of start tags, and the targets of in-page links (href="#..."). Only when there are
 * more anchors than anchorLimit is the markup copied again, with the text of each unlinked anchor
 * attribute cut out by its byte range. Anchors are kept in document order, so the copy is made in
 * a single sweep.
 */
#include "preview_html.h"

#include "html_scan.h"

#include <QList>
#include <QSet>

QByteArray PreviewHtml(const QByteArray &html, int anchorLimit)
{
    const HtmlText text({QByteArrayView(html)}, 0);
    HtmlScanner scanner(text);
    HtmlToken token;
    QList<HtmlAttribute> anchors;
    QSet<QByteArray> linked;
    while (scanner.next(token)) {
        if (token.kind != HtmlToken::Kind::StartTag || token.open)
            continue;
        qsizetype at = token.nameEnd;
        while (const std::optional<HtmlAttribute> attribute = NextHtmlAttribute(html, at)) {
            const auto is = [&](const char *name) { return attribute->name.compare(name, Qt::CaseInsensitive) == 0; };
            // Attribute names are matched without regard to case; each match is kept with its byte
            // range for cutting.
            if (is("id") || is("name"))
                anchors.append(*attribute);
            else if (is("href") && attribute->value.startsWith('#'))
                linked.insert(attribute->value.sliced(1).toByteArray());
        }
    }
    // At or under the limit, the markup is returned unchanged.
    if (anchors.size() <= anchorLimit)
        return html;
    QByteArray page;
    page.reserve(html.size());
    qsizetype copied = 0;
    for (const HtmlAttribute &anchor : std::as_const(anchors)) {
        if (linked.contains(anchor.value.toByteArray()))
            continue;
        // Copies the markup from the end of the last cut up to this attribute, then skips over the
        // attribute.
        page.append(html.constData() + copied, anchor.start - copied);
        copied = anchor.end;
    }
    // The tail after the last cut, or the whole page when every anchor is linked.
    page.append(html.constData() + copied, html.size() - copied);
    return page;
}
