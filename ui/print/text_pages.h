#pragma once

#include "document.h"
#include "page_body.h"

#include <memory>

class HtmlMarkup;
class SciEditor;

// A window's text on pages, laid out by the editor's own page formatting in
// a second editor, never shown, dressed as the window's editor: its font
// and colours, long lines broken between words at the page's edge (a word
// wider than the page between its characters), tabs as on screen, the
// font's own size whatever the window's zoom. The whole text is read where
// it is, in the window's own document.
class TextPages : public PageBody {
public:
    // The text from `from` to `to` (positions of the window's text), in a
    // window of that kind. colour: the screen's colours on paper, else black
    // on white.
    TextPages(const SciEditor &window, DocumentKind kind, qint64 from, qint64 to, bool lineNumbers, bool colour);
    ~TextPages() override;

    bool layOut(QPainter &painter, const QRect &area, const std::function<bool(int pages)> &counted) override;
    int pageCount() const override { return int(m_starts.size()); }
    void paint(QPainter &painter, const QRect &area, int page) override;

private:
    // A part of the text, copied: the editor prints whole lines from
    // wherever a range starts and ends.
    void copyPart(const SciEditor &window, DocumentKind kind, qint64 from, qint64 to);

    std::unique_ptr<SciEditor> m_editor;
    // The copied markup coloured as the window's is.
    std::unique_ptr<HtmlMarkup> m_markup;
    qint64 m_from = 0;
    qint64 m_to = 0;
    // Where each page's text starts.
    QList<qint64> m_starts;
};
