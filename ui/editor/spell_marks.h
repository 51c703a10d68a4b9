#pragma once

#include "document.h"
#include "spell_words.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

class QMenu;
class SciEditor;
class Spelling;

// The misspelt words of one editor underlined with a red wavy line: those of
// the text in sight and of a screen above and below it, looked at 150 ms
// after the typing stops, soon after the view scrolls, once a loaded text
// is shown, and never while a file is read. On a word underlined, the
// editor's context menu offers corrections, "Добавить в словарь" and
// "Пропустить".
class SpellMarks : public QObject {
    Q_OBJECT

public:
    SpellMarks(SciEditor &editor, DocumentKind kind);

    static constexpr int kTypingDelayMs = 150;
    // After a scroll or a resize: soon, but once for a burst of them.
    static constexpr int kScrollDelayMs = 15;
    // A line longer than this is looked at only about the columns in sight,
    // and only while it is in sight.
    static constexpr qint64 kLongLine = 64 * 1024;

    // The program's checker; none: nothing is underlined.
    void setSpelling(Spelling *spelling);

    // Looks at the text in sight and a screen either side now.
    void checkNow();
    // The underlined word that holds the position or ends at it.
    std::optional<SpellWordRange> markedWordAt(qint64 position) const;
    // The underlined words of the whole text, in order.
    QList<SpellWordRange> marks() const;
    // The stretch looked at last.
    std::pair<qint64, qint64> checkedRange() const { return m_checked; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The stretches of text to look at: whole lines, a long line only about
    // the columns in sight.
    QList<std::pair<qint64, qint64>> stretches() const;
    std::pair<qint64, qint64> longLineStretch(qint64 line, qint64 start, qint64 end) const;
    void check(qint64 from, qint64 to, QList<SpellWordRange> &wrong);
    void clearAll();
    void fillContextMenu(QMenu *menu, qint64 position);
    void replaceWord(const SpellWordRange &word, const QByteArray &was, const QString &with);

    SciEditor &m_editor;
    const bool m_html;
    QPointer<Spelling> m_spelling;
    QTimer m_typingTimer;
    QTimer m_scrollTimer;
    // Text read by a load since the view was last looked at: looked at once shown.
    bool m_loaded = false;
    // Some underline may be there.
    bool m_marked = false;
    std::pair<qint64, qint64> m_checked{0, 0};
    QByteArray m_wordBuffer;
};
