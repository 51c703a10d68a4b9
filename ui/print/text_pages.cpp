#include "text_pages.h"

#include "html_colours.h"
#include "html_markup.h"
#include "sci_editor.h"

#include <QColor>

namespace {

using Sci = QsciScintillaBase;

} // namespace

TextPages::TextPages(const SciEditor &window, DocumentKind kind, qint64 from, qint64 to, bool lineNumbers,
                     bool colour)
    : m_editor(std::make_unique<SciEditor>(kind))
{
    if (from == 0 && to == window.textLength()) {
        m_editor->shareDocumentOf(window);
        m_to = to;
    } else {
        copyPart(window, kind, from, to);
    }
    // Every style the window's markup may use, and those of the editor itself.
    m_editor->copyStylesOf(window, kHtmlLastStyle);
    // The marks of the moment (the tag at the caret, the matches of a search,
    // misspelt words) stay on the screen; the colour of style sheets, which
    // is the markup's own, goes on paper.
    for (const Indicator passing :
         {Indicator::SearchMatch, Indicator::PairedTag, Indicator::UnpairedTag, Indicator::Spelling})
        m_editor->setIndicatorStyle(passing, Sci::INDIC_HIDDEN);
    m_editor->setIndicatorStyle(Indicator::StyleSheet, window.indicatorStyle(Indicator::StyleSheet));
    const long sheet = window.indicatorFore(Indicator::StyleSheet);
    m_editor->setIndicatorFore(Indicator::StyleSheet, QColor(int(sheet & 0xFF), int((sheet >> 8) & 0xFF),
                                                             int((sheet >> 16) & 0xFF)));
    // Scintilla prints no margin but that of the line numbers.
    m_editor->setLineNumbersShown(lineNumbers);
    m_editor->setPrintWrapMode(Sci::SC_WRAP_WORD);
    m_editor->setPrintColourMode(colour ? Sci::SC_PRINT_NORMAL : Sci::SC_PRINT_BLACKONWHITE);
    m_editor->setPrintMagnification(0);
}

TextPages::~TextPages() = default;

void TextPages::copyPart(const SciEditor &window, DocumentKind kind, qint64 from, qint64 to)
{
    // As many empty lines before it as there are lines before it in the
    // window, so that its lines print with their own numbers; the lines
    // before the part are not printed. Two bytes a line.
    const qint64 linesBefore = window.lineFromPosition(from);
    m_from = 2 * linesBefore;
    m_to = m_from + (to - from);
    m_editor->setUndoCollection(false);
    // A document's own, as are its code page and line ends.
    m_editor->setTabWidth(window.tabWidth());
    m_editor->allocate(m_to + 1);
    const QByteArray breaks = QByteArray("\r\n").repeated(int(qMin<qint64>(linesBefore, 1 << 16)));
    for (qint64 left = linesBefore; left > 0; left -= breaks.size() / 2)
        m_editor->appendText(QByteArrayView(breaks).first(2 * qMin<qint64>(left, breaks.size() / 2)));
    for (const QByteArrayView piece : window.textPieces(from, to))
        m_editor->appendText(piece);
    // The markup's colours from the same lexer; the window's styles are
    // copied over its own below.
    if (kind == DocumentKind::Html)
        m_markup = std::make_unique<HtmlMarkup>(*m_editor);
}

bool TextPages::layOut(QPainter &painter, const QRect &area, const std::function<bool(int pages)> &counted)
{
    m_starts.clear();
    qint64 at = m_from;
    // An empty text still makes a page, with its header and footer.
    do {
        m_starts << at;
        const qint64 next = m_editor->formatRange(false, &painter, area, at, m_to);
        // Not one line fits in the area: it would never end.
        if (next <= at && at < m_to) {
            m_starts.clear();
            return false;
        }
        at = next;
        if (counted && !counted(int(m_starts.size())))
            return false;
    } while (at < m_to);
    return true;
}

void TextPages::paint(QPainter &painter, const QRect &area, int page)
{
    if (page < 0 || page >= m_starts.size())
        return;
    m_editor->formatRange(true, &painter, area, m_starts[page], m_to);
}
