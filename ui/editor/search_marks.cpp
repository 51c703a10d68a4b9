/*
 * Marks a search's matches in the shown part of one editor with a rounded-box indicator. show()
 * keeps the finder and draws at once; while a finder is set, each edit or scroll restarts a
 * single-shot timer, so a burst ends in one refresh. refresh() clears the indicator over the shown
 * range and fills the matches inside it; clear() drops the finder and wipes the whole text.
 */
#include "search_marks.h"

#include "sci_editor.h"

#include <QColor>

#include <algorithm>

SearchMarks::SearchMarks(SciEditor &editor) : m_editor(editor)
{
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(kRefreshDelayMs);
    connect(&m_refresh, &QTimer::timeout, this, &SearchMarks::refresh);
    // An edit or a scroll redraws them (the marks' own drawing is neither,
    // so this never feeds itself).
    connect(&m_editor, &SciEditor::edited, this, [this] {
        if (m_finder)
            m_refresh.start();
    });
    connect(&m_editor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (m_finder && (updated & (QsciScintillaBase::SC_UPDATE_V_SCROLL | QsciScintillaBase::SC_UPDATE_H_SCROLL)))
            m_refresh.start();
    });
}

void SearchMarks::show(Finder finder)
{
    m_finder = std::move(finder);
    refresh();
}

void SearchMarks::refresh()
{
    // Stopped first, so a direct call from show() also cancels a pending timer refresh.
    m_refresh.stop();
    if (!m_finder)
        return;
    const auto [shownFrom, shownTo] = m_editor.visibleRange();
    const QList<std::pair<qint64, qint64>> matches = m_finder(shownFrom, shownTo);
    static const QColor kMatchColour(0xFF, 0xC8, 0x00); // amber
    m_editor.setIndicatorStyle(Indicator::SearchMatch, QsciScintillaBase::INDIC_ROUNDBOX);
    m_editor.setIndicatorFore(Indicator::SearchMatch, kMatchColour);
    m_editor.setIndicatorAlpha(Indicator::SearchMatch, 90);
    m_editor.setIndicatorUnder(Indicator::SearchMatch, true);
    // The clear and fill calls below act on the current indicator.
    m_editor.setIndicatorCurrent(Indicator::SearchMatch);
    // Those drawn in sight before are cleared, these drawn.
    const qint64 length = m_editor.textLength();
    // A shown end past the text, say 500 on 300 bytes, stops at 300; to never falls below from, so
    // the length cleared is never negative.
    const qint64 from = std::clamp<qint64>(shownFrom, 0, length);
    const qint64 to = std::clamp<qint64>(shownTo, from, length);
    m_editor.indicatorClearRange(from, to - from);
    // Empty matches and matches reaching outside the cleared range are skipped.
    for (const auto &[start, end] : matches)
        if (start >= from && end <= to && end > start)
            m_editor.indicatorFillRange(start, end - start);
}

void SearchMarks::clear()
{
    m_refresh.stop();
    const bool shown = bool(m_finder);
    m_finder = nullptr;
    // Nothing was drawn without a finder, so nothing needs clearing.
    if (!shown)
        return;
    m_editor.setIndicatorCurrent(Indicator::SearchMatch);
    m_editor.indicatorClearRange(0, m_editor.textLength());
}
