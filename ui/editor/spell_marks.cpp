#include "spell_marks.h"

#include "html_scan.h"
#include "sci_editor.h"
#include "spelling.h"

#include <QColor>
#include <QEvent>
#include <QMenu>

namespace {

using Sci = QsciScintillaBase;

bool isSpaceByte(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

SpellMarks::SpellMarks(SciEditor &editor, DocumentKind kind) : m_editor(editor), m_html(kind == DocumentKind::Html)
{
    // The pixmap form of the wavy line: drawn a line at a time, not a
    // stroke at a time.
    m_editor.setIndicatorStyle(Indicator::Spelling, Sci::INDIC_SQUIGGLEPIXMAP);
    m_editor.setIndicatorFore(Indicator::Spelling, QColor(0xE0, 0x10, 0x10));

    m_typingTimer.setSingleShot(true);
    m_typingTimer.setInterval(kTypingDelayMs);
    m_scrollTimer.setSingleShot(true);
    m_scrollTimer.setInterval(kScrollDelayMs);
    connect(&m_typingTimer, &QTimer::timeout, this, &SpellMarks::checkNow);
    connect(&m_scrollTimer, &QTimer::timeout, this, &SpellMarks::checkNow);
    connect(&m_editor, &SciEditor::edited, this, [this](qint64 position, qint64 removed, QByteArrayView inserted, bool load) {
        // A file being read or a journal replayed: looked at once it is shown.
        if (load) {
            m_loaded = true;
            return;
        }
        // The editor lengthens an underline over what is typed at its end:
        // what is typed is not underlined before it is looked at.
        if (m_marked && removed == 0 && !inserted.isEmpty()) {
            m_editor.setIndicatorCurrent(Indicator::Spelling);
            m_editor.indicatorClearRange(position, inserted.size());
        }
        m_scrollTimer.stop();
        m_typingTimer.start();
    });
    connect(&m_editor, &Sci::SCN_UPDATEUI, this, [this](int updated) {
        if ((updated & (Sci::SC_UPDATE_V_SCROLL | Sci::SC_UPDATE_H_SCROLL)) && !m_typingTimer.isActive())
            m_scrollTimer.start();
    });
    connect(&m_editor, &SciEditor::contextMenuOpening, this, &SpellMarks::fillContextMenu);
    m_editor.viewport()->installEventFilter(this);
}

bool SpellMarks::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor.viewport()) {
        if (event->type() == QEvent::Resize && !m_typingTimer.isActive())
            m_scrollTimer.start();
        // The text a load left is looked at once it is drawn.
        if (event->type() == QEvent::Paint && m_loaded) {
            m_loaded = false;
            if (!m_typingTimer.isActive())
                m_scrollTimer.start();
        }
    }
    return QObject::eventFilter(watched, event);
}

void SpellMarks::setSpelling(Spelling *spelling)
{
    if (m_spelling)
        disconnect(m_spelling, nullptr, this, nullptr);
    m_spelling = spelling;
    if (!spelling)
        return;
    connect(spelling, &Spelling::stateChanged, this, &SpellMarks::checkNow);
    // A word made right goes from every window at once, also where it is
    // out of sight (what is out of sight is looked at again when it comes
    // into sight).
    connect(spelling, &Spelling::wordsChanged, this, [this] {
        clearAll();
        checkNow();
    });
    if (spelling->checker() && m_editor.textLength() > 0)
        m_scrollTimer.start();
}

void SpellMarks::checkNow()
{
    m_typingTimer.stop();
    m_scrollTimer.stop();
    SpellChecker *checker = m_spelling ? m_spelling->checker() : nullptr;
    if (!checker) {
        clearAll();
        return;
    }
    // A file still being read, or read and not drawn yet: its first paint
    // asks for the look (see eventFilter).
    if (m_loaded)
        return;
    const QList<std::pair<qint64, qint64>> parts = stretches();
    if (parts.isEmpty())
        return;
    m_checked = {parts.first().first, parts.last().second};
    QList<SpellWordRange> wrong;
    for (const auto &[from, to] : parts) {
        wrong.resize(0);
        check(from, to, wrong);
        // Only what changes: an underline filled again where it is, or
        // cleared where there is none, draws nothing.
        m_editor.setIndicatorCurrent(Indicator::Spelling);
        qint64 at = from;
        for (const SpellWordRange &word : std::as_const(wrong)) {
            if (word.start > at)
                m_editor.indicatorClearRange(at, word.start - at);
            m_editor.indicatorFillRange(word.start, word.end - word.start);
            at = word.end;
            m_marked = true;
        }
        if (to > at)
            m_editor.indicatorClearRange(at, to - at);
    }
}

QList<std::pair<qint64, qint64>> SpellMarks::stretches() const
{
    const qint64 length = m_editor.textLength();
    if (length == 0)
        return {};
    const auto [shownFrom, shownTo] = m_editor.visibleRange();
    const qint64 lines = m_editor.lineCount();
    const qint64 firstShown = m_editor.lineFromPosition(shownFrom);
    const qint64 lastShown = m_editor.lineFromPosition(shownTo);
    const qint64 screen = lastShown - firstShown + 1;
    const qint64 first = std::max<qint64>(0, firstShown - screen);
    const qint64 last = std::min(lines - 1, lastShown + screen);
    QList<std::pair<qint64, qint64>> parts;
    qint64 runStart = -1;
    qint64 start = m_editor.positionFromLine(first);
    for (qint64 line = first; line <= last; ++line) {
        const qint64 end = line + 1 < lines ? m_editor.positionFromLine(line + 1) : length;
        if (end - start > kLongLine) {
            if (runStart >= 0)
                parts.append({runStart, start});
            runStart = -1;
            // Only in sight, where the editor has laid it out to draw it;
            // out of sight it waits until it is scrolled into view.
            if (line >= firstShown && line <= lastShown)
                parts.append(longLineStretch(line, start, end));
        } else if (runStart < 0) {
            runStart = start;
        }
        start = end;
    }
    if (runStart >= 0)
        parts.append({runStart, start});
    return parts;
}

std::pair<qint64, qint64> SpellMarks::longLineStretch(qint64 line, qint64 start, qint64 end) const
{
    // The columns in sight and a screen's width either side, as the editor
    // lays the line out to draw it (wrapping is off: a line is one row).
    const long height = std::max(1L, long(m_editor.textHeight(int(line))));
    const long top = long(m_editor.firstVisibleLine());
    const long y = long(line - top) * height + height / 2;
    const int width = std::max(1, m_editor.viewport()->width());
    qint64 from = m_editor.positionFromPoint(QPoint(0, int(y)));
    qint64 to = m_editor.positionFromPoint(QPoint(width, int(y)));
    const qint64 shown = std::max<qint64>(to - from, 256);
    from = std::clamp(from - shown, start, end);
    to = std::clamp(to + shown, from, end);
    // Whole runs of non-space bytes only, as far as a few KiB reach.
    static constexpr qint64 kReach = 4096;
    if (from > start) {
        const qint64 limit = std::min(end, from + kReach);
        while (from < limit && !isSpaceByte(m_editor.byteAt(from)))
            ++from;
        from = m_editor.characterStart(from, start);
    }
    if (to < end) {
        const qint64 limit = std::min(end, to + kReach);
        while (to < limit && !isSpaceByte(m_editor.byteAt(to)))
            ++to;
        to = m_editor.characterStart(to, from);
    }
    return {from, std::max(from, to)};
}

void SpellMarks::check(qint64 from, qint64 to, QList<SpellWordRange> &wrong)
{
    SpellChecker *checker = m_spelling->checker();
    const qint64 begin = m_html ? std::max<qint64>(0, from - kSpellHtmlContext) : from;
    if (to <= begin)
        return;
    const TextPieces pieces = m_editor.textPieces(begin, to);
    const HtmlText text(pieces, begin);
    // The word's bytes as one view: in place when one piece holds them, else
    // copied into the buffer.
    for (const SpellWordRange &word : SpellWords(text, from, to, m_html))
        if (!checker->isCorrect(pieces.view(word.start - begin, word.end - begin, m_wordBuffer)))
            wrong.append(word);
}

void SpellMarks::clearAll()
{
    if (!m_marked)
        return;
    m_marked = false;
    m_editor.setIndicatorCurrent(Indicator::Spelling);
    m_editor.indicatorClearRange(0, m_editor.textLength());
}

std::optional<SpellWordRange> SpellMarks::markedWordAt(qint64 position) const
{
    const qint64 length = m_editor.textLength();
    for (const qint64 at : {position, position > 0 ? m_editor.characterStart(position - 1) : qint64(-1)}) {
        if (at < 0 || at >= length)
            continue;
        if (m_editor.indicatorValueAt(Indicator::Spelling, at) == 0)
            continue;
        const qint64 start = m_editor.indicatorStart(Indicator::Spelling, at);
        const qint64 end = m_editor.indicatorEnd(Indicator::Spelling, at);
        if (end > start)
            return SpellWordRange{start, end};
    }
    return std::nullopt;
}

QList<SpellWordRange> SpellMarks::marks() const
{
    QList<SpellWordRange> found;
    const qint64 length = m_editor.textLength();
    for (qint64 at = 0; at < length;) {
        const qint64 end = m_editor.indicatorEnd(Indicator::Spelling, at);
        if (m_editor.indicatorValueAt(Indicator::Spelling, at) != 0)
            found.append({at, std::min(end, length)});
        if (end <= at)
            break;
        at = end;
    }
    return found;
}

void SpellMarks::fillContextMenu(QMenu *menu, qint64 position)
{
    SpellChecker *checker = m_spelling ? m_spelling->checker() : nullptr;
    if (!checker || position < 0)
        return;
    const std::optional<SpellWordRange> word = markedWordAt(position);
    if (!word)
        return;
    const QByteArray bytes = m_editor.textRange(word->start, word->end);
    // An underline left over an edit that made the word right.
    if (checker->isCorrect(bytes))
        return;
    const QStringList suggestions = checker->suggestions(bytes, 5);
    for (const QString &suggestion : suggestions) {
        QAction *action = menu->addAction(suggestion);
        action->setObjectName(QStringLiteral("spellSuggestion"));
        connect(action, &QAction::triggered, this, [this, range = *word, bytes, suggestion] { replaceWord(range, bytes, suggestion); });
    }
    if (suggestions.isEmpty()) {
        QAction *none = menu->addAction(QStringLiteral("Нет вариантов"));
        none->setObjectName(QStringLiteral("spellNoSuggestions"));
        none->setEnabled(false);
    }
    QAction *add = menu->addAction(QStringLiteral("Добавить в словарь"));
    add->setObjectName(QStringLiteral("spellAdd"));
    connect(add, &QAction::triggered, this, [this, bytes] {
        if (m_spelling)
            m_spelling->addWord(bytes);
    });
    QAction *skip = menu->addAction(QStringLiteral("Пропустить"));
    skip->setObjectName(QStringLiteral("spellSkip"));
    connect(skip, &QAction::triggered, this, [this, bytes] {
        if (m_spelling)
            m_spelling->skipWord(bytes);
    });
}

void SpellMarks::replaceWord(const SpellWordRange &word, const QByteArray &was, const QString &with)
{
    // The text may have changed while the menu was open.
    if (m_editor.textRange(word.start, word.end) != was)
        return;
    const QByteArray utf8 = with.toUtf8();
    // One step of undo, and an edit like any other: the window is modified
    // and the journal records it.
    m_editor.beginUndoAction();
    m_editor.replaceRange(word.start, word.end, utf8);
    m_editor.endUndoAction();
    m_editor.goToPosition(word.start + utf8.size());
}
