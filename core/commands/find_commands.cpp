#include "find_commands.h"

#include "toolkit.h"

namespace {

const QString kNothingToFind = QStringLiteral("Введите текст для поиска.");
const QString kNoSelection = QStringLiteral("Выделите текст, в котором искать, или снимите флажок «Только в выделенном».");

QString wrappedText(bool upward, bool inSelection)
{
    if (inSelection)
        return upward ? QStringLiteral("Достигнуто начало выделенного текста, поиск продолжен с его конца.")
                      : QStringLiteral("Достигнут конец выделенного текста, поиск продолжен с его начала.");
    return upward ? QStringLiteral("Достигнуто начало документа, поиск продолжен с конца.")
                  : QStringLiteral("Достигнут конец документа, поиск продолжен с начала.");
}

// The pattern of a request, or why there is none.
std::optional<TextSearch> compile(const FindRequest &request, FindOutcome &outcome)
{
    if (request.findText.isEmpty()) {
        outcome = {kNothingToFind, true};
        return std::nullopt;
    }
    TextSearch search(request.findText, request.options);
    if (!search.isValid()) {
        outcome = {FindCommands::searchErrorText(search.error()), true};
        return std::nullopt;
    }
    return search;
}

// Whether every match is replaced by the same text: a literal search, or a
// replacement that names no group (built once, not once for each of what
// may be millions of matches).
bool sameForEvery(const FindRequest &request)
{
    return !request.options.regex || !request.replaceText.contains(u'$');
}

} // namespace

SearchText SearchTextOf(const TextBox &box)
{
    SearchText text;
    text.size = box.textSize();
    text.pieces = [&box](qint64 from, qint64 to) { return box.textPieces(from, to); };
    text.contiguous = [&box](qint64 from, qint64 to) { return box.textRange(from, to); };
    return text;
}

FindCommands::FindCommands(Toolkit &tk) : m_tk(tk) {}

QString FindCommands::notFoundText(const QString &findText)
{
    return QStringLiteral("Не найдено: «%1»").arg(findText);
}

QString FindCommands::replacedText(qint64 count)
{
    return QStringLiteral("Заменено: %1").arg(count);
}

QString FindCommands::replacedInDocumentsText(qint64 count, qint64 documents)
{
    return QStringLiteral("Заменено: %1 (документов: %2)").arg(count).arg(documents);
}

QString FindCommands::replacingProgressText(const QString &caption)
{
    return QStringLiteral("Замена в документе %1…").arg(caption);
}

QString FindCommands::replaceCancelledText()
{
    return QStringLiteral("Замена отменена: текст остался прежним.");
}

namespace {

// What is wrong in a regular expression, as the find window says it.
QString reasonText(const SearchError &error)
{
    using Reason = SearchError::Reason;
    switch (error.reason) {
    case Reason::MissingClosingParenthesis:
        return QStringLiteral("не хватает закрывающей скобки «)»");
    case Reason::UnmatchedClosingParenthesis:
        return QStringLiteral("закрывающая скобка «)» без открывающей");
    case Reason::MissingSquareBracket:
        return QStringLiteral("не хватает закрывающей скобки «]» набора символов");
    case Reason::NothingToRepeat:
        return QStringLiteral("знаку повторения («*», «+», «?» или «{}») нечего повторять");
    case Reason::BackslashAtEnd:
        return QStringLiteral("знак «\\» в конце выражения");
    case Reason::ClassRangeOutOfOrder:
        return QStringLiteral("диапазон в наборе символов идет в обратном порядке");
    case Reason::UnknownEscape:
        return QStringLiteral("неизвестный знак после «\\»");
    case Reason::RepeatOutOfOrder:
        return QStringLiteral("числа в повторении «{}» идут в обратном порядке");
    case Reason::RepeatTooBig:
        return QStringLiteral("слишком большое число в повторении «{}»");
    case Reason::UnknownAfterParenQuery:
        return QStringLiteral("неизвестный знак после «(?»");
    case Reason::NoSuchGroup:
        return QStringLiteral("ссылка на группу, которой нет");
    case Reason::MissingCommentEnd:
        return QStringLiteral("не хватает скобки «)», закрывающей комментарий");
    case Reason::LookbehindNotFixedLength:
        return QStringLiteral("проверка назад «(?<=…)» или «(?<!…)» должна иметь постоянную длину");
    case Reason::UnknownPosixClass:
        return QStringLiteral("неизвестный класс символов «[:…:]»");
    case Reason::ClassInvalidRange:
        return QStringLiteral("недопустимый диапазон в наборе символов");
    case Reason::UnknownUnicodeProperty:
        return QStringLiteral("неизвестное свойство Юникода после «\\p» или «\\P»");
    case Reason::Other:
        break;
    }
    // The regular expression library's own words, which come in English.
    return !error.libraryText.isEmpty() ? error.libraryText : QStringLiteral("ошибка %1").arg(error.libraryCode);
}

} // namespace

QString FindCommands::searchErrorText(const SearchError &error)
{
    switch (error.kind) {
    case SearchError::Kind::None:
        break;
    case SearchError::Kind::NoPattern:
        return QStringLiteral("Не задан текст для поиска.");
    case SearchError::Kind::BadPattern:
        return QStringLiteral("Ошибка в регулярном выражении (знак %1): %2").arg(error.character).arg(reasonText(error));
    case SearchError::Kind::TooComplex:
        return QStringLiteral("Выражение слишком сложное для этого текста: поиск остановлен.");
    case SearchError::Kind::Stopped:
        return QStringLiteral("Поиск остановлен: %1.").arg(reasonText(error));
    }
    return QString();
}

void FindCommands::forget(const DocumentWindow *window)
{
    if (m_window != window)
        return;
    m_window = nullptr;
    m_scope.reset();
    m_match.reset();
}

void FindCommands::selected(DocumentWindow *window, qint64 start, qint64 end)
{
    m_window = window;
    m_match = std::pair(start, end);
}

std::optional<FindCommands::Scope> FindCommands::scopeFor(DocumentWindow *window, const FindRequest &request,
                                                          FindOutcome &outcome)
{
    TextBox &box = window->textBox();
    const qint64 size = box.textSize();
    if (!request.inSelection)
        return Scope{0, size};
    const std::pair selection(box.selectionStart(), box.selectionEnd());
    // Going on from the match this left selected keeps the range; any other
    // selection starts a new one.
    if (m_window == window && m_scope && m_match == selection)
        return Scope{std::min(m_scope->start, size), std::min(m_scope->end, size)};
    if (selection.first == selection.second) {
        outcome = {kNoSelection, true};
        return std::nullopt;
    }
    m_window = window;
    m_scope = Scope{selection.first, selection.second};
    m_match = selection;
    return Scope{selection.first, selection.second, true};
}

std::optional<FindCommands::Command> FindCommands::begin(const FindRequest &request, FindOutcome &outcome)
{
    DocumentWindow *window = m_tk.activeDocumentWindow();
    if (!window)
        return std::nullopt;
    std::optional<TextSearch> search = compile(request, outcome);
    if (!search)
        return std::nullopt;
    m_last = request;
    const std::optional<Scope> scope = scopeFor(window, request, outcome);
    if (!scope)
        return std::nullopt;
    return Command{window, std::move(*search), *scope};
}

FindOutcome FindCommands::findNext(const FindRequest &request)
{
    FindOutcome outcome;
    std::optional<Command> command = begin(request, outcome);
    if (!command)
        return outcome;
    auto &[window, search, scope] = *command;
    return findIn(window, request, search, scope);
}

std::optional<FindOutcome> FindCommands::findAgain(bool upward)
{
    if (!m_last)
        return std::nullopt;
    FindRequest request = *m_last;
    request.upward = upward;
    return findNext(request);
}

FindOutcome FindCommands::findIn(DocumentWindow *window, const FindRequest &request, const TextSearch &search,
                                 const Scope &scope)
{
    FindOutcome outcome;
    TextBox &box = window->textBox();
    const SearchText text = SearchTextOf(box);
    // In a range just taken from the selection, from its start (or, upward,
    // its end); otherwise from the selection, the match found last.
    const qint64 selStart = scope.fresh ? (request.upward ? scope.end : scope.start)
                                         : std::clamp(box.selectionStart(), scope.start, scope.end);
    const qint64 selEnd = scope.fresh ? selStart : std::clamp(box.selectionEnd(), scope.start, scope.end);
    std::optional<SearchMatch> match;
    bool wrapped = false;
    if (!request.upward) {
        match = search.findForward(text, selEnd, scope.end);
        // An empty match where the caret already is would be found again and
        // again: the next one is looked for a character on.
        if (match && match->start == match->end && match->start == selStart && selStart == selEnd)
            match = selEnd < scope.end ? search.findForward(text, selEnd + 1, scope.end) : std::nullopt;
        if (!match) {
            match = search.findForward(text, scope.start, scope.end);
            wrapped = true;
        }
    } else {
        // The match before the selection among those a downward search
        // makes over the range: stepping up finds the same ones, in reverse
        // order. An empty match where the caret already is would be found
        // again and again: the one before it is taken.
        match = search.findBackward(text, scope.start, scope.end, selStart, selStart == selEnd);
        if (!match) {
            match = search.findBackward(text, scope.start, scope.end);
            wrapped = true;
        }
    }
    if (!match) {
        const SearchError trouble = search.lastRunError();
        return {trouble ? searchErrorText(trouble) : notFoundText(request.findText), bool(trouble)};
    }
    box.select(match->start, match->end, request.upward);
    selected(window, match->start, match->end);
    if (wrapped)
        outcome.message = wrappedText(request.upward, request.inSelection);
    return outcome;
}

FindOutcome FindCommands::replace(const FindRequest &request)
{
    FindOutcome outcome;
    std::optional<Command> command = begin(request, outcome);
    if (!command)
        return outcome;
    auto &[window, search, scope] = *command;
    TextBox &box = window->textBox();
    const qint64 start = box.selectionStart();
    const qint64 end = box.selectionEnd();
    const SearchText text = SearchTextOf(box);
    // The selection is replaced only when it is a match itself; otherwise
    // the first press finds one and the second replaces it. A regular
    // expression sees the text after the selection, as when it found it: a
    // lookahead or "\b" at its end looks past it.
    const std::optional<SearchMatch> match = !scope.fresh && start >= scope.start && end <= scope.end
                                                 ? search.findForward(text, start, scope.end)
                                                 : std::nullopt;
    if (!match || match->start != start || match->end != end)
        return findIn(window, request, search, scope);
    const QByteArray replacement = search.replacement(*match, text, request.replaceText.toUtf8());
    {
        UndoStep step(box);
        box.replaceRange(start, end, replacement);
    }
    Scope after = scope;
    after.end += replacement.size() - (end - start);
    if (request.inSelection && m_scope)
        m_scope->end = after.end;
    // Going on from just after the replacement, or from its start upwards.
    const qint64 caret = request.upward ? start : start + replacement.size();
    box.select(caret, caret);
    selected(window, caret, caret);
    return findIn(window, request, search, after);
}

qint64 ReplaceAllBetween(TextBox &box, const TextSearch &search, const QByteArray &replaceWith, bool sameForEvery,
                         qint64 start, qint64 &end, qsizetype blockBytes,
                         const std::function<bool(qint64 done)> &advance)
{
    // A block: the range of the text that it replaces, and what goes there.
    struct Block {
        qint64 first = -1;
        qint64 last = -1;
        QByteArray bytes;
    };
    // The search of each block reads some of the text before its start
    // (lookbehinds, word edges): the block before it is put in only once
    // that search is over, so that every search sees the text as it was.
    std::optional<Block> held;
    const qint64 context = search.contextBefore();
    qint64 count = 0;
    qint64 position = start;
    qint64 added = 0; // by the blocks put in so far
    bool afterEmpty = false;
    std::optional<QByteArray> fixed;
    for (;;) {
        const SearchText text = SearchTextOf(box);
        // The text between the matches is copied from where it lies, read
        // once the search has its view of the text (which may move the gap).
        std::optional<TextPieces> pieces;
        Block block;
        const auto copyBetween = [&](qint64 from, qint64 to) {
            if (!pieces)
                pieces = text.pieces(position, end);
            pieces->appendTo(block.bytes, from - position, to - position);
        };
        bool full = false;
        search.forEachMatch(
            text, position, end,
            [&](const SearchMatch &match) {
                if (block.first < 0)
                    block.first = match.start;
                else
                    copyBetween(block.last, match.start);
                if (!fixed || !sameForEvery)
                    fixed = search.replacement(match, text, replaceWith);
                block.bytes += *fixed;
                block.last = match.end;
                afterEmpty = match.start == match.end;
                ++count;
                // Long enough that the next search reads nothing before it
                // of the held block, which goes in meanwhile.
                full = block.bytes.size() >= blockBytes && block.last - position >= context;
                return !full;
            },
            afterEmpty);
        if (held) {
            box.replaceRange(held->first, held->last, held->bytes);
            const qint64 delta = held->bytes.size() - (held->last - held->first);
            end += delta;
            added += delta;
            if (block.first >= 0) {
                block.first += delta;
                block.last += delta;
            }
            held.reset();
        }
        if (block.first < 0)
            break;
        // Stopped by the user: this block goes in too, so that all that was
        // counted is in the text, and the caller takes it all back.
        if (full && advance && !advance(block.last - added - start))
            full = false;
        if (!full) {
            box.replaceRange(block.first, block.last, block.bytes);
            end += block.bytes.size() - (block.last - block.first);
            break;
        }
        position = block.last;
        held = std::move(block);
    }
    return count;
}

FindOutcome FindCommands::replaceAll(const FindRequest &request)
{
    FindOutcome outcome;
    std::optional<Command> command = begin(request, outcome);
    if (!command)
        return outcome;
    auto &[window, search, scope] = *command;
    TextBox &box = window->textBox();
    qint64 end = scope.end;
    qint64 count = 0;
    bool cancelled = false;
    {
        // Shown once the work has taken half a second, with "Отмена".
        const std::unique_ptr<Toolkit::Progress> progress =
            m_tk.startProgress(replacingProgressText(window->caption()), scope.end - scope.start);
        UndoStep step(box);
        count = ReplaceAllBetween(box, search, request.replaceText.toUtf8(), sameForEvery(request), scope.start, end,
                                  kReplaceBlock, [&](qint64 done) {
                                      cancelled = !progress->advance(done);
                                      return !cancelled;
                                  });
    }
    // Cancelled: what was replaced goes back, as one step.
    if (cancelled) {
        if (count > 0)
            box.undo();
        return {replaceCancelledText(), true};
    }
    // A pattern too costly for this text stops part of the way: what it
    // replaced goes back, so that the text is either replaced or not.
    if (search.lastRunError()) {
        if (count > 0)
            box.undo();
        return {searchErrorText(search.lastRunError()), true};
    }
    if (request.inSelection) {
        // The replaced range stays selected, and is the range of the next command.
        m_scope = Scope{scope.start, end};
        box.select(scope.start, end);
        selected(window, scope.start, end);
    }
    return {replacedText(count)};
}

FindOutcome FindCommands::replaceInAllDocuments(const FindRequest &request)
{
    FindOutcome outcome;
    const std::optional<TextSearch> search = compile(request, outcome);
    if (!search)
        return outcome;
    m_last = request;
    const QByteArray replaceWith = request.replaceText.toUtf8();
    qint64 count = 0;
    QList<TextBox *> replaced; // taken back, all of them, by Отмена or a pattern too costly
    for (DocumentWindow *window : m_tk.documentWindows()) {
        TextBox &box = window->textBox();
        qint64 end = box.textSize();
        qint64 here = 0;
        bool cancelled = false;
        {
            const std::unique_ptr<Toolkit::Progress> progress =
                m_tk.startProgress(replacingProgressText(window->caption()), end);
            UndoStep step(box);
            here = ReplaceAllBetween(box, *search, replaceWith, sameForEvery(request), 0, end, kReplaceBlock,
                                     [&](qint64 done) {
                                         cancelled = !progress->advance(done);
                                         return !cancelled;
                                     });
        }
        if (here > 0)
            replaced << &box;
        if (cancelled) {
            for (TextBox *each : std::as_const(replaced))
                each->undo();
            return {replaceCancelledText(), true};
        }
        // A pattern too costly for one text: every window goes back to what
        // it held, so that all are replaced or none.
        if (search->lastRunError()) {
            for (TextBox *each : std::as_const(replaced))
                each->undo();
            return {searchErrorText(search->lastRunError()) + QStringLiteral(" Ни в одном документе ничего не заменено."),
                    true};
        }
        count += here;
    }
    return {replacedInDocumentsText(count, replaced.size())};
}

QList<std::pair<qint64, qint64>> FindCommands::matchesBetween(const TextBox &box, const FindRequest &request, qint64 from,
                                                              qint64 to)
{
    QList<std::pair<qint64, qint64>> matches;
    if (request.findText.isEmpty())
        return matches;
    const TextSearch search(request.findText, request.options);
    if (!search.isValid())
        return matches;
    search.forEachMatch(SearchTextOf(box), from, to, [&](const SearchMatch &match) {
        if (match.end > match.start)
            matches.append({match.start, match.end});
        // A screen holds a few thousand at most.
        return matches.size() < 20000;
    });
    return matches;
}
