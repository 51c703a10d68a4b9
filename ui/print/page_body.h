#pragma once

#include <QList>
#include <QRect>

#include <functional>

class QPainter;

// What fills the pages between their header and footer: laid out once for
// the area of a page on a device, then painted page by page.
class PageBody {
public:
    virtual ~PageBody() = default;
    // Lays the whole out for pages of that area on the painter's device,
    // telling each page counted (false stops it); false when stopped, or
    // when not even one line fits on a page.
    virtual bool layOut(QPainter &painter, const QRect &area, const std::function<bool(int pages)> &counted) = 0;
    virtual int pageCount() const = 0;
    // One page (from 0) of the layout, in the same area.
    virtual void paint(QPainter &painter, const QRect &area, int page) = 0;
};
