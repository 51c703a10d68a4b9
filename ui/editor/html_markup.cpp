#include "html_markup.h"

#include "html_colours.h"
#include "html_scan.h"
#include "sci_editor.h"
#include "settings.h"

#include <QColor>

namespace {

using Sci = QsciScintillaBase;

QColor colour(quint32 rgb)
{
    return QColor::fromRgb(QRgb(rgb));
}

} // namespace

HtmlMarkup::HtmlMarkup(SciEditor &editor) : m_editor(editor)
{
    m_editor.setLexerId(Sci::SCLEX_HTML);
    // The lexer takes a declaration it has no word for as a mistake: its
    // words for <!DOCTYPE> and the like. Element and attribute names are
    // given none, so that every name is a tag's or an attribute's.
    m_editor.setKeyWords(5, "ELEMENT DOCTYPE ATTLIST ENTITY NOTATION");
    // What is in sight is coloured before it is drawn, as far as a few
    // milliseconds reach, and the rest of the way to it while the program is
    // idle; text out of sight waits until it comes into sight. Colouring on
    // past the view would lex the rest of the document again after every
    // keystroke: all at once right after an open of 50 MB (1.8 s), and at
    // each key in 10 MB (190 ms), or in slices while idle (a key's p95 31 ms).
    m_editor.setIdleStyling(Sci::SC_IDLESTYLING_TOVISIBLE);

    m_editor.setIndicatorStyle(Indicator::PairedTag, Sci::INDIC_ROUNDBOX);
    m_editor.setIndicatorStyle(Indicator::UnpairedTag, Sci::INDIC_STRAIGHTBOX);
    for (const Indicator indicator : {Indicator::PairedTag, Indicator::UnpairedTag}) {
        m_editor.setIndicatorAlpha(indicator, 70);
        m_editor.setIndicatorOutlineAlpha(indicator, 220);
        m_editor.setIndicatorUnder(indicator, true);
    }
    m_editor.setIndicatorStyle(Indicator::StyleSheet, Sci::INDIC_TEXTFORE);
    // Black on white until the window's font says otherwise.
    applyColours(DisplayFont{});

    m_tagTimer.setSingleShot(true);
    m_tagTimer.setInterval(kTagDelayMs);
    m_sheetTimer.setSingleShot(true);
    m_sheetTimer.setInterval(0);
    connect(&m_tagTimer, &QTimer::timeout, this, &HtmlMarkup::updateTagMarks);
    connect(&m_sheetTimer, &QTimer::timeout, this, &HtmlMarkup::updateStyleSheetMarks);
    // The tag is looked for again when the caret moves or the text changes;
    // not when colouring goes on while idle, which changes nothing of it.
    connect(&m_editor, &SciEditor::edited, this, [this] {
        ++m_edits;
        m_tagTimer.start();
    });
    connect(&m_editor, &Sci::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & Sci::SC_UPDATE_SELECTION)
            m_tagTimer.start();
        if (updated & (Sci::SC_UPDATE_CONTENT | Sci::SC_UPDATE_V_SCROLL))
            m_sheetTimer.start();
    });
}

void HtmlMarkup::applyColours(const DisplayFont &font)
{
    const quint32 background = font.background;
    for (int style = 0; style <= kHtmlLastStyle; ++style) {
        // The styles the widget keeps for itself (line numbers, braces, ...).
        if (style >= Sci::STYLE_DEFAULT && style <= Sci::STYLE_LASTPREDEFINED)
            continue;
        const std::optional<HtmlRole> role = HtmlStyleRole(style);
        const quint32 fore = role ? HtmlColour(*role, background) : font.foreground;
        m_editor.setStyleFore(style, colour(fore));
        m_editor.setStyleBack(style, colour(background));
    }
    m_editor.setIndicatorFore(Indicator::PairedTag, colour(HtmlColour(HtmlRole::PairedTag, background)));
    m_editor.setIndicatorFore(Indicator::UnpairedTag, colour(HtmlColour(HtmlRole::UnpairedTag, background)));
    m_editor.setIndicatorFore(Indicator::StyleSheet, colour(HtmlColour(HtmlRole::StyleSheet, background)));
}

void HtmlMarkup::fill(Indicator indicator, qint64 start, qint64 end)
{
    if (end <= start)
        return;
    m_editor.setIndicatorCurrent(indicator);
    m_editor.indicatorFillRange(start, end - start);
}

void HtmlMarkup::clear(Indicator indicator)
{
    m_editor.setIndicatorCurrent(indicator);
    m_editor.indicatorClearRange(0, m_editor.textLength());
}

void HtmlMarkup::updateTagMarks()
{
    m_tagTimer.stop();
    const qint64 length = m_editor.textLength();
    const qint64 caret = m_editor.currentPosition();
    const auto [from, to] = TagSearchWindow(caret, length);
    const TagMatch match = MatchTag(m_editor.textPieces(from, to), from, length, caret);
    if (match == m_match && m_edits == m_matchEdits)
        return;
    m_match = match;
    m_matchEdits = m_edits;
    clear(Indicator::PairedTag);
    clear(Indicator::UnpairedTag);
    // The '<' (and '/') with the name: the attributes are left unmarked.
    switch (match.pairing) {
    case TagPairing::Paired:
        fill(Indicator::PairedTag, match.partner.start, match.partner.nameEnd);
        [[fallthrough]];
    case TagPairing::Single:
        fill(Indicator::PairedTag, match.tag.start, match.tag.nameEnd);
        break;
    case TagPairing::Unpaired:
        fill(Indicator::UnpairedTag, match.tag.start, match.tag.nameEnd);
        break;
    case TagPairing::None:
        break;
    }
}

void HtmlMarkup::updateStyleSheetMarks()
{
    m_sheetTimer.stop();
    const auto [shownFrom, shownTo] = m_editor.visibleRange();
    const qint64 from = std::max<qint64>(0, shownFrom - kStyleSheetContext);
    const HtmlText text(m_editor.textPieces(from, shownTo), from);
    const QList<std::pair<qint64, qint64>> sheets = StyleSheetRanges(text, shownFrom, shownTo);
    if (sheets == m_sheets && m_edits == m_sheetEdits)
        return;
    m_sheets = sheets;
    m_sheetEdits = m_edits;
    clear(Indicator::StyleSheet);
    for (const auto &[start, end] : sheets)
        fill(Indicator::StyleSheet, start, end);
}
