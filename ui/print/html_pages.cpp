#include "html_pages.h"

#include "preview_html.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTextFrame>
#include <QUrl>

PageDocument::PageDocument(const QString &folder, QObject *parent) : QTextDocument(parent), m_folder(folder) {}

QVariant PageDocument::loadResource(int type, const QUrl &name)
{
    // Nothing is still an answer (empty bytes, an empty picture): given
    // none, Qt would look for the name by itself, without these checks.
    const bool image = type == QTextDocument::ImageResource;
    const QVariant nothing = image ? QVariant(QImage()) : QVariant(QByteArray());
    if (!image && type != QTextDocument::StyleSheetResource)
        return nothing;
    QUrl url = name;
    if (url.isRelative()) {
        if (url.path().startsWith(QLatin1Char('/')))
            url = QUrl::fromLocalFile(url.path());
        else if (!m_folder.isEmpty())
            url = QUrl::fromLocalFile(QDir(m_folder).filePath(QStringLiteral("x"))).resolved(name);
    }
    if (!url.isLocalFile())
        return nothing;
    QFile file;
    const std::optional<FileVersion> version = OpenPreviewFile(file, url.toLocalFile());
    const qint64 room = qMin(kResourceLimit, kPageLimit - m_spent);
    if (!version || version->size > room)
        return nothing;
    std::optional<QByteArray> bytes = ReadAtMost(file, room);
    if (!bytes)
        return nothing;
    m_spent += bytes->size();
    if (!image)
        return QString::fromUtf8(*bytes);
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A picture must fit in what is left, told before it is decoded.
    const qint64 left = kPageLimit - m_spent;
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > left)
        return nothing;
    reader.setAllocationLimit(int(qMax<qint64>(1, left >> 20)));
    const QImage picture = reader.read();
    m_spent += picture.sizeInBytes();
    return picture.isNull() ? nothing : QVariant(picture);
}

HtmlPages::HtmlPages(const QString &html, const QString &folder)
    : m_html(html), m_document(std::make_unique<PageDocument>(folder))
{
}

HtmlPages::~HtmlPages() = default;

bool HtmlPages::layOut(QPainter &painter, const QRect &area, const std::function<bool(int pages)> &counted)
{
    // Measured in the device's own units, on pages of the area; the page's
    // margins are the paper's, none of the document's own.
    m_document->documentLayout()->setPaintDevice(painter.device());
    m_document->setHtml(m_html);
    QTextFrameFormat frame = m_document->rootFrame()->frameFormat();
    frame.setMargin(0);
    m_document->rootFrame()->setFrameFormat(frame);
    m_document->setPageSize(area.size());
    const int pages = m_document->pageCount();
    return !counted || counted(pages);
}

int HtmlPages::pageCount() const
{
    return qMax(1, m_document->pageCount());
}

void HtmlPages::paint(QPainter &painter, const QRect &area, int page)
{
    // As QTextDocument::print draws a page: the whole laid out, seen through
    // a window of one page's height.
    painter.save();
    const QRectF view(0, qreal(page) * area.height(), area.width(), area.height());
    painter.translate(area.left(), area.top() - view.top());
    painter.setClipRect(view);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = view;
    // The system's text colour may be light; paper is white.
    context.palette.setColor(QPalette::Text, Qt::black);
    m_document->documentLayout()->draw(&painter, context);
    painter.restore();
}
