#pragma once

#include "tag_match.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <utility>

class SciEditor;
enum class Indicator : int;
struct DisplayFont;

// The markup of an HTML window in colour, and the tag at the caret marked
// with its partner. The editor's own HTML lexer colours the text in sight
// only, the rest while the program is idle, and nothing while a file loads;
// the contents of <style>, which that lexer leaves as text, get their colour
// from a mark over the part in sight.
class HtmlMarkup : public QObject {
    Q_OBJECT

public:
    // The editor's document must keep styles (SciEditor made for HTML).
    explicit HtmlMarkup(SciEditor &editor);

    // How long the caret rests before its tag is looked at, so that a key
    // held down does not search at every step.
    static constexpr int kTagDelayMs = 30;
    // How far before the text in sight the scan for style sheets starts, to
    // know whether that text is inside one.
    static constexpr qint64 kStyleSheetContext = 256 * 1024;

    // The colours of the markup over the font's background; plain text keeps
    // the font's colour. After the font is applied, which resets them.
    void applyColours(const DisplayFont &font);

    // The marks brought up to date now rather than once the caret rests.
    void updateTagMarks();
    void updateStyleSheetMarks();

    // What the marks show.
    const TagMatch &tagMatch() const { return m_match; }
    const QList<std::pair<qint64, qint64>> &styleSheets() const { return m_sheets; }

private:
    void fill(Indicator indicator, qint64 start, qint64 end);
    void clear(Indicator indicator);

    SciEditor &m_editor;
    QTimer m_tagTimer;
    QTimer m_sheetTimer;
    // Edits counted, so that marks found again where they were are known
    // to be in place only if the text did not move under them.
    quint64 m_edits = 0;
    TagMatch m_match;
    quint64 m_matchEdits = 0;
    QList<std::pair<qint64, qint64>> m_sheets;
    quint64 m_sheetEdits = 0;
};
