#pragma once

#include "print_source.h"

#include <QDate>
#include <QFont>
#include <QRect>

#include <memory>

class PageBody;
class QPagedPaintDevice;
class QPainter;
class QPrinter;

// "стр. 3 из 12" and "14 декабря 2026 г.": what the footer of a page says.
QString PageNumberText(int page, int count);
// A failure's reason when the range asked for holds none of the pages.
QString PageRangeOutsideText(int count);
QString PrintDateText(const QDate &date);

// Lays a window out on pages and paints them: the text (or the page of an
// HTML window) between a header with the window's caption and a footer with
// the page's number of all and the date, both inside the paper's margins.
// The pages are counted first, so that each footer can tell how many there
// are.
class PagePrinter {
public:
    // colour: the screen's colours on paper (a colour printer), else black
    // on white.
    PagePrinter(const PrintSource &source, const PrintOptions &options, bool colour);
    ~PagePrinter();

    // The date the footers give; today's unless told.
    void setDate(const QDate &date) { m_date = date; }

    // Lays the whole out for the painter's device, counting the pages;
    // Failed when the pages have no room for a line of text.
    PrintResult layOut(QPainter &painter, const PrintProgress &progress = {});
    int pageCount() const;
    // One page (from 0) of the layout, on the painter's current page: any
    // page, in any order (a preview may paint only those in sight), on a
    // painter of the device the layout was made for.
    void paintPage(QPainter &painter, int page);

    // Lays out and paints every page, a new page of the device for each;
    // the painter is active on the device.
    PrintResult print(QPainter &painter, QPagedPaintDevice &device, const PrintProgress &progress = {});
    // The same on a printer, its colour mode telling the colours.
    static PrintResult print(QPrinter &printer, const PrintSource &source, const PrintOptions &options,
                             const PrintProgress &progress = {});

    // What a failure says when a page cannot hold one line of text, and
    // when the printer cannot start.
    static const QString kNoRoomText;
    static const QString kPrinterNotReadyText;

private:
    struct Frame {
        QRect header;
        QRect body;
        QRect footer;
        QFont font;
    };
    Frame frameOf(QPainter &painter) const;

    PrintSource m_source;
    int m_fromPage;
    int m_toPage;
    std::unique_ptr<PageBody> m_body;
    QDate m_date = QDate::currentDate();
};
