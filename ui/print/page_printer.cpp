/*
 * PagePrinter chooses the body when built: HtmlPages for an HTML window printed as a page, else
 * TextPages over the whole text or the selection. frameOf splits the device's area into a header
 * line, a footer line and the body between them, in a 9-point font. layOut has to run before any
 * page is painted, since each footer states the page count. print lays out, trims the asked range
 * and paints each page with a new device page between them, reporting progress after each; the
 * static print opens a painter on a QPrinter and aborts the job when the result is not ok.
 */
#include "page_printer.h"

#include "html_pages.h"
#include "sci_editor.h"
#include "text_pages.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

const QString PagePrinter::kNoRoomText =
    QStringLiteral("На странице не остается места для текста: уменьшите поля или выберите бумагу больше.");
const QString PagePrinter::kPrinterNotReadyText = QStringLiteral("Принтер не готов к печати.");

// Both numbers are shown as given; paintPage passes the page counted from 1.
QString PageNumberText(int page, int count)
{
    return QStringLiteral("стр. %1 из %2").arg(page).arg(count);
}

QString PrintDateText(const QDate &date)
{
    // The month as a date names it: "декабря", not "декабрь".
    return QLocale(QLocale::Russian).toString(date, QStringLiteral("d MMMM yyyy")) + QStringLiteral(" г.");
}

QString PageRangeOutsideText(int count)
{
    return QStringLiteral("в документе нет страниц из выбранного диапазона: всего страниц %1.").arg(count);
}

PagePrinter::PagePrinter(const PrintSource &source, const PrintOptions &options, bool colour)
    : m_source(source), m_fromPage(options.fromPage), m_toPage(options.toPage)
{
    // A page print uses the source's page HTML and folder only: the editor, selection and line
    // numbers play no part.
    if (source.kind == DocumentKind::Html && options.html == PrintOptions::Html::Page) {
        m_body = std::make_unique<HtmlPages>(source.pageHtml, source.baseFolder);
        return;
    }
    const SciEditor &editor = *source.editor;
    qint64 from = 0;
    qint64 to = editor.textLength();
    // An empty selection prints the whole text even when only the selection was asked for.
    if (options.selectionOnly && editor.selectionStart() < editor.selectionEnd()) {
        from = editor.selectionStart();
        to = editor.selectionEnd();
    }
    m_body = std::make_unique<TextPages>(editor, source.kind, from, to, options.lineNumbers, colour);
}

PagePrinter::~PagePrinter() = default;

PagePrinter::Frame PagePrinter::frameOf(QPainter &painter) const
{
    // The paper's margins are outside the device's area already.
    const QRect area(0, 0, painter.device()->width(), painter.device()->height());
    Frame frame;
    frame.font = QApplication::font();
    frame.font.setPointSizeF(9);
    const QFontMetrics metrics(frame.font, painter.device());
    // In device units: on a 1200 dpi PDF writer a 9-point line is some 150 units or more.
    const int line = metrics.height();
    frame.header = QRect(area.left(), area.top(), area.width(), line);
    // bottom() is top plus height minus one, so this puts the footer's last row on the area's last
    // row.
    frame.footer = QRect(area.left(), area.bottom() - line + 1, area.width(), line);
    // Half a line between the text and either of them.
    frame.body = area.adjusted(0, line + line / 2, 0, -(line + line / 2));
    // On short paper the body's height can come out zero or negative, which layOut reports as no
    // room.
    return frame;
}

PrintResult PagePrinter::layOut(QPainter &painter, const PrintProgress &progress)
{
    const Frame frame = frameOf(painter);
    bool cancelled = false;
    // With no body height the body is never laid out and the result is Failed.
    const bool laidOut = frame.body.height() > 0 &&
                         m_body->layOut(painter, frame.body, [&](int pages) {
                             // Progress hears the pages counted so far with 0 as the second
                             // number; a false answer stops the layout and is remembered, so the
                             // stop reads as Cancelled.
                             cancelled = progress && !progress(pages, 0);
                             return !cancelled;
                         });
    // The body returns false both when stopped and when out of room, so the cancel flag is checked
    // first.
    if (cancelled)
        return {PrintResult::Status::Cancelled, {}, 0};
    if (!laidOut)
        return {PrintResult::Status::Failed, kNoRoomText, 0};
    return {PrintResult::Status::Done, {}, m_body->pageCount()};
}

int PagePrinter::pageCount() const
{
    return m_body->pageCount();
}

void PagePrinter::paintPage(QPainter &painter, int page)
{
    const Frame frame = frameOf(painter);
    painter.save();
    painter.setFont(frame.font);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(frame.font, painter.device());
    painter.drawText(frame.header, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(m_source.caption, Qt::ElideMiddle, frame.header.width()));
    // A thin rule under the header, a third of the way into the gap.
    const int rule = frame.header.bottom() + (frame.body.top() - frame.header.bottom()) / 3;
    // The rule is a two-hundredth of an inch wide but never under one unit: 6 units at 1200 dpi, 1
    // at 96 dpi.
    painter.setPen(QPen(Qt::black, qMax(1, painter.device()->logicalDpiY() / 200)));
    painter.drawLine(frame.header.left(), rule, frame.header.right(), rule);
    painter.setPen(Qt::black);
    painter.drawText(frame.footer, Qt::AlignLeft | Qt::AlignVCenter, PrintDateText(m_date));
    // Pages run from 0 inside; the footer counts from 1.
    painter.drawText(frame.footer, Qt::AlignRight | Qt::AlignVCenter, PageNumberText(page + 1, pageCount()));
    painter.restore();
    // The body starts from the painter's own state, not the header's font and pen.
    painter.save();
    m_body->paint(painter, frame.body, page);
    painter.restore();
}

PrintResult PagePrinter::print(QPainter &painter, QPagedPaintDevice &device, const PrintProgress &progress)
{
    PrintResult result = layOut(painter, progress);
    if (!result.ok())
        return result;
    // The range counts from 1; 0 or less means from the first or to the last. With 12 pages and 3
    // to 20 asked, first is 2 and end 12, printing pages 3 to 12.
    const int first = std::max(m_fromPage, 1) - 1;
    const int end = m_toPage > 0 ? std::min(m_toPage, result.pages) : result.pages;
    // With 5 pages and 7 to 9 asked, first is 6 and end 5, so nothing is printed and the reason
    // gives the count.
    if (first >= end)
        return {PrintResult::Status::Failed, PageRangeOutsideText(result.pages), 0};
    for (int page = first; page < end; ++page) {
        // The device starts on a page, so only the pages after the first ask for a new one.
        if (page > first)
            device.newPage();
        paintPage(painter, page);
        // A stop returns the number of the last page painted.
        if (progress && !progress(page + 1, result.pages))
            return {PrintResult::Status::Cancelled, {}, page + 1};
    }
    return result;
}

PrintResult PagePrinter::print(QPrinter &printer, const PrintSource &source, const PrintOptions &options,
                               const PrintProgress &progress)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return {PrintResult::Status::Failed, kPrinterNotReadyText, 0};
    // Colour follows the printer's colour mode; any other mode prints black on white.
    PagePrinter pages(source, options, printer.colorMode() == QPrinter::Color);
    const PrintResult result = pages.print(painter, printer, progress);
    // A printer given up on prints nothing of what it was sent.
    if (!result.ok())
        printer.abort();
    // The painter ends after the abort, closing the job either way.
    painter.end();
    return result;
}
