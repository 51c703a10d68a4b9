#include "preview_html.h"

#include "html_scan.h"

#include <QList>
#include <QSet>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool equalsCaseless(QByteArrayView bytes, QByteArrayView lowerWord)
{
    if (bytes.size() != lowerWord.size())
        return false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != lowerWord[i])
            return false;
    }
    return true;
}

struct Attribute {
    qsizetype start; // the space before its name
    qsizetype end;   // just after its value
    QByteArrayView name;
    QByteArrayView value;
};

// The attributes of a start tag, from just after its name to its '>'.
template<typename Visit>
void forEachAttribute(const QByteArray &html, qsizetype from, qsizetype to, Visit visit)
{
    qsizetype at = from;
    while (at < to) {
        const qsizetype spaceStart = at;
        while (at < to && (isSpace(html[at]) || html[at] == '/'))
            ++at;
        const qsizetype nameStart = at;
        while (at < to && !isSpace(html[at]) && html[at] != '=' && html[at] != '>' && html[at] != '/')
            ++at;
        if (at == nameStart) {
            ++at;
            continue;
        }
        const QByteArrayView name(html.constData() + nameStart, at - nameStart);
        qsizetype afterName = at;
        while (at < to && isSpace(html[at]))
            ++at;
        QByteArrayView value;
        if (at < to && html[at] == '=') {
            ++at;
            while (at < to && isSpace(html[at]))
                ++at;
            if (at < to && (html[at] == '"' || html[at] == '\'')) {
                const char quote = html[at];
                const qsizetype valueStart = ++at;
                while (at < to && html[at] != quote)
                    ++at;
                value = QByteArrayView(html.constData() + valueStart, at - valueStart);
                if (at < to)
                    ++at;
            } else {
                const qsizetype valueStart = at;
                while (at < to && !isSpace(html[at]) && html[at] != '>')
                    ++at;
                value = QByteArrayView(html.constData() + valueStart, at - valueStart);
            }
            afterName = at;
        }
        visit(Attribute{spaceStart, afterName, name, value});
        at = afterName;
    }
}

} // namespace

QByteArray PreviewHtml(const QByteArray &html, int anchorLimit)
{
    const HtmlText text({QByteArrayView(html)}, 0);
    HtmlScanner scanner(text);
    HtmlToken token;
    QList<Attribute> anchors;
    QSet<QByteArray> linked;
    while (scanner.next(token)) {
        if (token.kind != HtmlToken::Kind::StartTag || token.open)
            continue;
        forEachAttribute(html, token.nameEnd, token.end - 1, [&](const Attribute &attribute) {
            if (equalsCaseless(attribute.name, "id") || equalsCaseless(attribute.name, "name"))
                anchors.append(attribute);
            else if (equalsCaseless(attribute.name, "href") && attribute.value.startsWith('#'))
                linked.insert(attribute.value.sliced(1).toByteArray());
        });
    }
    if (anchors.size() <= anchorLimit)
        return html;
    QByteArray page;
    page.reserve(html.size());
    qsizetype copied = 0;
    for (const Attribute &anchor : std::as_const(anchors)) {
        if (linked.contains(anchor.value.toByteArray()))
            continue;
        page.append(html.constData() + copied, anchor.start - copied);
        copied = anchor.end;
    }
    page.append(html.constData() + copied, html.size() - copied);
    return page;
}
