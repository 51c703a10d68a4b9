#include "sci_editor.h"

#include "utf8.h"
#include "view_settings.h"

#include <QColor>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <algorithm>

namespace {

// The key commands that grow a block (rectangular) selection, each with the
// command that grows a plain selection the same way.
const QList<std::pair<QsciCommand::Command, QsciCommand::Command>> &blockSelectionCommands()
{
    static const QList<std::pair<QsciCommand::Command, QsciCommand::Command>> commands = {
        {QsciCommand::LineDownRectExtend, QsciCommand::LineDownExtend},
        {QsciCommand::LineUpRectExtend, QsciCommand::LineUpExtend},
        {QsciCommand::CharLeftRectExtend, QsciCommand::CharLeftExtend},
        {QsciCommand::CharRightRectExtend, QsciCommand::CharRightExtend},
        {QsciCommand::HomeRectExtend, QsciCommand::HomeExtend},
        {QsciCommand::VCHomeRectExtend, QsciCommand::VCHomeExtend},
        {QsciCommand::LineEndRectExtend, QsciCommand::LineEndExtend},
        {QsciCommand::PageUpRectExtend, QsciCommand::PageUpExtend},
        {QsciCommand::PageDownRectExtend, QsciCommand::PageDownExtend},
    };
    return commands;
}

// The editor starts a block selection when a drag begins with Ctrl (or Alt,
// depending on the platform) held: the same press without them.
QMouseEvent withoutBlockModifiers(const QMouseEvent *event)
{
    return QMouseEvent(event->type(), event->position(), event->scenePosition(), event->globalPosition(),
                       event->button(), event->buttons(),
                       event->modifiers() & ~(Qt::ControlModifier | Qt::AltModifier), event->pointingDevice());
}

} // namespace

SciEditor::SciEditor(QWidget *parent) : SciEditor(DocumentKind::Text, parent) {}

SciEditor::SciEditor(DocumentKind kind, QWidget *parent) : QsciScintilla(parent)
{
    // Plain text is never styled here, so its text lives in a document
    // without the style byte the widget would otherwise keep beside every
    // byte of it; HTML's markup is coloured, and keeps them. First, before
    // any text, as the code page and line ends belong to the document.
    const long options = kind == DocumentKind::Text ? SC_DOCUMENTOPTION_STYLES_NONE : SC_DOCUMENTOPTION_DEFAULT;
    const long document = send(SCI_CREATEDOCUMENT, 0, options);
    send(SCI_SETDOCPOINTER, 0, document);
    send(SCI_RELEASEDOCUMENT, 0, document);
    setFrameStyle(QFrame::NoFrame);
    setUtf8(true);
    setEolMode(EolWindows);
    setEolVisibility(false);
    setWrapMode(WrapNone);
    // Of the change notifications only those sent before an insertion or a
    // deletion, which say where and how much (see kChangeEvents).
    send(SCI_SETMODEVENTMASK, kChangeEvents);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length, int, int, int, int, int, int) {
                modified(position, type, length);
            });
    send(SCI_SETHSCROLLBAR, 1);
    send(SCI_SETVSCROLLBAR, 1);
    send(SCI_SETSCROLLWIDTHTRACKING, 1);
    for (int margin = 0; margin < 5; ++margin)
        setMarginWidth(margin, 0);
    // The line numbers' margin follows the count of lines, checked after
    // each change of the text, and the zoom, which changes its font.
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & SC_UPDATE_CONTENT)
            fitLineNumbers(false);
    });
    connect(this, &QsciScintillaBase::SCN_ZOOM, this, [this] {
        fitLineNumbers(true);
        Q_EMIT zoomChanged(zoomLevel());
    });
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // One plain selection only: the commands read the selection and replace
    // it, and a block or several ranges cannot be replaced as they were read.
    send(SCI_SETMULTIPLESELECTION, 0);
    send(SCI_SETMOUSESELECTIONRECTANGULARSWITCH, 0);
    QsciCommandSet *commands = standardCommands();
    // Their keys grow a plain selection instead.
    for (const auto &[block, plain] : blockSelectionCommands()) {
        QsciCommand *blockCommand = commands->find(block);
        QsciCommand *plainCommand = commands->find(plain);
        if (!blockCommand)
            continue;
        const int key = blockCommand->key();
        blockCommand->setKey(0);
        blockCommand->setAlternateKey(0);
        if (plainCommand && plainCommand->alternateKey() == 0)
            plainCommand->setAlternateKey(key);
    }
}

long SciEditor::send(unsigned int message, unsigned long wParam, long lParam)
{
    settle();
    const long result = SendScintilla(message, wParam, lParam);
    settle();
    return result;
}

long SciEditor::query(unsigned int message, unsigned long wParam, long lParam) const
{
    settle();
    return SendScintilla(message, wParam, lParam);
}

qint64 SciEditor::textLength() const
{
    return query(SCI_GETLENGTH);
}

const char *SciEditor::characterPointer() const
{
    settle();
    return static_cast<const char *>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
}

const char *SciEditor::rangePointer(qint64 start, qint64 length) const
{
    return reinterpret_cast<const char *>(query(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), long(length)));
}

qint64 SciEditor::gapPosition() const
{
    return query(SCI_GETGAPPOSITION);
}

char SciEditor::byteAt(qint64 position) const
{
    return char(query(SCI_GETCHARAT, static_cast<unsigned long>(position)));
}

QByteArray SciEditor::textRange(qint64 start, qint64 end) const
{
    if (end <= start)
        return {};
    // Room for the NUL the widget writes after the bytes.
    QByteArray bytes(end - start + 1, Qt::Uninitialized);
    settle();
    SendScintilla(SCI_GETTEXTRANGE, long(start), long(end), bytes.data());
    bytes.chop(1);
    return bytes;
}

TextPieces SciEditor::textPieces(qint64 from, qint64 to) const
{
    const qint64 gap = gapPosition();
    const qint64 split = gap > from && gap < to ? characterStart(gap, from) : from;
    if (split == from)
        return QByteArrayView(rangePointer(from, to - from), to - from);
    // The first piece before the second: reading the second moves the gap
    // back to the split, behind the first.
    const QByteArrayView first(rangePointer(from, split - from), split - from);
    return TextPieces(first, QByteArrayView(rangePointer(split, to - split), to - split));
}

qint64 SciEditor::characterStart(qint64 position, qint64 floor) const
{
    return utf8::characterStart(position, floor, [this](qint64 at) { return byteAt(at); });
}

qint64 SciEditor::positionAfter(qint64 position) const
{
    return query(SCI_POSITIONAFTER, static_cast<unsigned long>(position));
}

qint64 SciEditor::lineFromPosition(qint64 position) const
{
    return query(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
}

qint64 SciEditor::positionFromLine(qint64 line) const
{
    return query(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
}

qint64 SciEditor::lineCount() const
{
    return query(SCI_GETLINECOUNT);
}

void SciEditor::goToLine(qint64 line)
{
    const qint64 first = query(SCI_GETFIRSTVISIBLELINE);
    const qint64 shown = query(SCI_LINESONSCREEN);
    const qint64 visible = query(SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line));
    if (visible < first || visible >= first + shown)
        send(SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(std::max<qint64>(0, visible - shown / 2)));
    goToPosition(positionFromLine(line));
}

qint64 SciEditor::firstDocumentLine() const
{
    return query(SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(query(SCI_GETFIRSTVISIBLELINE)));
}

void SciEditor::setFirstDocumentLine(qint64 line)
{
    send(SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(query(SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line))));
}

std::pair<qint64, qint64> SciEditor::visibleRange() const
{
    const qint64 first = query(SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(query(SCI_GETFIRSTVISIBLELINE)));
    const qint64 last = first + query(SCI_LINESONSCREEN) + 1;
    const qint64 from = positionFromLine(first);
    const qint64 to = last >= lineCount() ? textLength()
                                          : qint64(query(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(last)));
    return {std::max<qint64>(0, from), std::max(from, to)};
}

qint64 SciEditor::positionFromPoint(const QPoint &point) const
{
    return query(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(point.x()), long(point.y()));
}

qint64 SciEditor::currentPosition() const
{
    return query(SCI_GETCURRENTPOS);
}

qint64 SciEditor::anchorPosition() const
{
    return query(SCI_GETANCHOR);
}

qint64 SciEditor::selectionStart() const
{
    return query(SCI_GETSELECTIONSTART);
}

qint64 SciEditor::selectionEnd() const
{
    return query(SCI_GETSELECTIONEND);
}

void SciEditor::setSelectionRange(qint64 anchor, qint64 caret)
{
    send(SCI_SETSEL, static_cast<unsigned long>(anchor), long(caret));
}

void SciEditor::setEmptySelection(qint64 position)
{
    send(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(position));
}

void SciEditor::goToPosition(qint64 position)
{
    send(SCI_GOTOPOS, static_cast<unsigned long>(position));
}

QPoint SciEditor::pointFromPosition(qint64 position) const
{
    return QPoint(int(query(SCI_POINTXFROMPOSITION, 0, long(position))),
                  int(query(SCI_POINTYFROMPOSITION, 0, long(position))));
}

qint64 SciEditor::positionFromPointClose(const QPoint &point) const
{
    return query(SCI_CHARPOSITIONFROMPOINTCLOSE, static_cast<unsigned long>(point.x()), long(point.y()));
}

void SciEditor::scrollRange(qint64 secondary, qint64 primary)
{
    send(SCI_SCROLLRANGE, static_cast<unsigned long>(secondary), long(primary));
}

void SciEditor::replaceRange(qint64 start, qint64 end, QByteArrayView text)
{
    send(SCI_SETTARGETRANGE, static_cast<unsigned long>(start), long(end));
    // An empty view may have no bytes at all (a null pointer), which the
    // widget takes for a broken call and stops the program on: an empty
    // replacement is given as an empty string.
    const char *bytes = text.isEmpty() ? "" : text.data();
    send(SCI_REPLACETARGET, static_cast<unsigned long>(text.size()), reinterpret_cast<long>(bytes));
}

void SciEditor::appendText(QByteArrayView text)
{
    send(SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), reinterpret_cast<long>(text.data()));
}

void SciEditor::clearAll()
{
    send(SCI_CLEARALL);
}

void SciEditor::allocate(qint64 bytes)
{
    send(SCI_ALLOCATE, static_cast<unsigned long>(bytes));
}

bool SciEditor::undoCollection() const
{
    return query(SCI_GETUNDOCOLLECTION) != 0;
}

void SciEditor::setUndoCollection(bool collect)
{
    send(SCI_SETUNDOCOLLECTION, collect);
}

void SciEditor::emptyUndoBuffer()
{
    send(SCI_EMPTYUNDOBUFFER);
}

void SciEditor::setSavePoint()
{
    send(SCI_SETSAVEPOINT);
}

void SciEditor::setDefaultStyle(const QFont &font)
{
    send(SCI_STYLESETFONT, STYLE_DEFAULT, reinterpret_cast<long>(font.family().toUtf8().constData()));
    send(SCI_STYLESETSIZEFRACTIONAL, STYLE_DEFAULT, long(font.pointSizeF() * 100));
    send(SCI_STYLESETBOLD, STYLE_DEFAULT, font.bold());
    send(SCI_STYLESETITALIC, STYLE_DEFAULT, font.italic());
    send(SCI_STYLESETUNDERLINE, STYLE_DEFAULT, font.underline());
    send(SCI_STYLECLEARALL);
    fitLineNumbers(true);
}

void SciEditor::setLexerId(int lexer)
{
    send(SCI_SETLEXER, static_cast<unsigned long>(lexer));
}

void SciEditor::setKeyWords(int set, const char *words)
{
    send(SCI_SETKEYWORDS, static_cast<unsigned long>(set), reinterpret_cast<long>(words));
}

void SciEditor::setIdleStyling(int mode)
{
    send(SCI_SETIDLESTYLING, static_cast<unsigned long>(mode));
}

void SciEditor::setStyleFore(int style, const QColor &colour)
{
    settle();
    SendScintilla(SCI_STYLESETFORE, static_cast<unsigned long>(style), colour);
}

void SciEditor::setStyleBack(int style, const QColor &colour)
{
    settle();
    SendScintilla(SCI_STYLESETBACK, static_cast<unsigned long>(style), colour);
}

int SciEditor::styleAt(qint64 position) const
{
    return int(query(SCI_GETSTYLEAT, static_cast<unsigned long>(position)));
}

void SciEditor::setIndicatorStyle(Indicator indicator, int style)
{
    send(SCI_INDICSETSTYLE, static_cast<unsigned long>(indicator), style);
}

int SciEditor::indicatorStyle(Indicator indicator) const
{
    return int(query(SCI_INDICGETSTYLE, static_cast<unsigned long>(indicator)));
}

void SciEditor::setIndicatorFore(Indicator indicator, const QColor &colour)
{
    settle();
    SendScintilla(SCI_INDICSETFORE, static_cast<unsigned long>(indicator), colour);
}

long SciEditor::indicatorFore(Indicator indicator) const
{
    return query(SCI_INDICGETFORE, static_cast<unsigned long>(indicator));
}

void SciEditor::setIndicatorAlpha(Indicator indicator, int alpha)
{
    send(SCI_INDICSETALPHA, static_cast<unsigned long>(indicator), alpha);
}

void SciEditor::setIndicatorOutlineAlpha(Indicator indicator, int alpha)
{
    send(SCI_INDICSETOUTLINEALPHA, static_cast<unsigned long>(indicator), alpha);
}

void SciEditor::setIndicatorUnder(Indicator indicator, bool under)
{
    send(SCI_INDICSETUNDER, static_cast<unsigned long>(indicator), under);
}

void SciEditor::setIndicatorCurrent(Indicator indicator)
{
    send(SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicator));
}

void SciEditor::indicatorFillRange(qint64 start, qint64 length)
{
    send(SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start), long(length));
}

void SciEditor::indicatorClearRange(qint64 start, qint64 length)
{
    send(SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(start), long(length));
}

int SciEditor::indicatorValueAt(Indicator indicator, qint64 position) const
{
    return int(query(SCI_INDICATORVALUEAT, static_cast<unsigned long>(indicator), long(position)));
}

qint64 SciEditor::indicatorStart(Indicator indicator, qint64 position) const
{
    return query(SCI_INDICATORSTART, static_cast<unsigned long>(indicator), long(position));
}

qint64 SciEditor::indicatorEnd(Indicator indicator, qint64 position) const
{
    return query(SCI_INDICATOREND, static_cast<unsigned long>(indicator), long(position));
}

void SciEditor::modified(int position, int type, int length)
{
    if (!(type & kChangeEvents))
        return;
    // Whatever came before is in the buffer by now, and is told first.
    settleEdits();
    const bool load = !undoCollection();
    if (type & SC_MOD_BEFOREDELETE) {
        if (length > 0)
            Q_EMIT edited(position, length, {}, load);
        return;
    }
    if (length <= 0)
        return;
    m_insertAt = position;
    m_insertLength = length;
    m_insertLoad = load;
    if (!m_settleQueued) {
        m_settleQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_settleQueued = false;
                settleEdits();
            },
            Qt::QueuedConnection);
    }
}

void SciEditor::settleEdits()
{
    if (m_insertAt < 0)
        return;
    const qint64 at = m_insertAt;
    const qint64 length = m_insertLength;
    m_insertAt = -1;
    // Just before the buffer's gap, where the insertion left it: read in
    // place, nothing moves.
    if (const char *bytes = rangePointer(at, length))
        Q_EMIT edited(at, 0, QByteArrayView(bytes, length), m_insertLoad);
}

void SciEditor::undo()
{
    QsciScintilla::undo();
    settleEdits();
}

void SciEditor::redo()
{
    QsciScintilla::redo();
    settleEdits();
}

void SciEditor::cut()
{
    QsciScintilla::cut();
    settleEdits();
}

void SciEditor::paste()
{
    QsciScintilla::paste();
    settleEdits();
}

void SciEditor::clear()
{
    QsciScintilla::clear();
    settleEdits();
}

void SciEditor::removeSelectedText()
{
    QsciScintilla::removeSelectedText();
    settleEdits();
}

bool SciEditor::isMenuKey(const QKeyEvent *event) const
{
    return menuActionOf(QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key()))) != nullptr;
}

QAction *SciEditor::menuActionOf(QKeyCombination key) const
{
    // Read from the menus at each key, so that an item added or given a key
    // later is heard as well as those of the menu table. The window's own
    // actions too: keys of the whole window that sit in no menu, as F10.
    const auto *frame = qobject_cast<const QMainWindow *>(window());
    const auto *bar = frame ? qobject_cast<const QMenuBar *>(frame->menuWidget()) : nullptr;
    QList<QAction *> actions = window()->actions();
    if (bar)
        actions += bar->actions();
    while (!actions.isEmpty()) {
        QAction *action = actions.takeLast();
        if (const QMenu *menu = action->menu())
            actions += menu->actions();
        // The first key of a sequence too: the menus wait for the rest.
        for (const QKeySequence &shortcut : action->shortcuts())
            if (!shortcut.isEmpty() && shortcut[0] == key)
                return action;
    }
    return nullptr;
}

QAction *SciEditor::shiftlessMenuAction(const QKeyEvent *event) const
{
    // A sign typed with Shift: Ctrl++ is Ctrl+Shift+= on the keyboard. With
    // a letter, Shift makes a key of its own (Ctrl+Shift+Z).
    const int key = event->key();
    if (!(event->modifiers() & Qt::ShiftModifier) || key <= 0x20 || key > 0xff || QChar(key).isLetterOrNumber())
        return nullptr;
    return menuActionOf(QKeyCombination(event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier), Qt::Key(key)));
}

bool SciEditor::event(QEvent *event)
{
    // QScintilla claims every key of its own key map before the shortcuts
    // are looked at; the menus' keys are the menus', whether their items are
    // shown or not.
    if (event->type() == QEvent::ShortcutOverride
        && (isMenuKey(static_cast<QKeyEvent *>(event)) || shiftlessMenuAction(static_cast<QKeyEvent *>(event)))) {
        // Before the menus look at the key: an item that follows this
        // editor's state (undo after the last keystroke) is brought up to date.
        Q_EMIT menuKeyComing();
        event->ignore();
        return false;
    }
    return QsciScintilla::event(event);
}

bool SciEditor::isAltCharacter(const QKeyEvent *event) const
{
    // AltGr types its characters without the Alt modifier (X11 sends it as
    // a level shift or as Qt::GroupSwitchModifier): those still type.
    if (!(event->modifiers() & Qt::AltModifier))
        return false;
    const QString text = event->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    // An Alt key of the editor's own key map is a command, not a character.
    const int key = event->key() | int(event->modifiers() & ~Qt::KeypadModifier);
    return !standardCommands()->boundTo(key);
}

void SciEditor::keyPressEvent(QKeyEvent *event)
{
    // A menu's key whose item is hidden or disabled reaches the editor: it
    // does nothing here either. Nor does Alt with a letter: it is an access
    // key of the menus, one of theirs in some layout or none, and never text
    // (with a Latin layout Alt+F would type "f").
    if (isMenuKey(event) || isAltCharacter(event)) {
        event->ignore();
        return;
    }
    // Where the platform offers the menus only the key as pressed (offscreen,
    // some Wayland compositors), a sign typed with Shift never matched the
    // menu's key without it (X11 offers both): it is the menu's here.
    if (QAction *action = shiftlessMenuAction(event)) {
        Q_EMIT menuKeyComing();
        if (action->isVisible() && action->isEnabled())
            action->trigger();
        return;
    }
    QsciScintilla::keyPressEvent(event);
    settleEdits();
}

void SciEditor::inputMethodEvent(QInputMethodEvent *event)
{
    QsciScintilla::inputMethodEvent(event);
    settleEdits();
}

void SciEditor::mousePressEvent(QMouseEvent *event)
{
    QMouseEvent plain = withoutBlockModifiers(event);
    QsciScintilla::mousePressEvent(&plain);
    event->setAccepted(plain.isAccepted());
    settleEdits();
}

// The middle button pastes the selection of the window system.
void SciEditor::mouseReleaseEvent(QMouseEvent *event)
{
    QsciScintilla::mouseReleaseEvent(event);
    settleEdits();
}

void SciEditor::mouseDoubleClickEvent(QMouseEvent *event)
{
    QMouseEvent plain = withoutBlockModifiers(event);
    QsciScintilla::mouseDoubleClickEvent(&plain);
    event->setAccepted(plain.isAccepted());
}

void SciEditor::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    // The text under the mouse, or at the caret when the keyboard asked.
    const qint64 position = event->reason() == QContextMenuEvent::Mouse ? positionFromPointClose(event->pos()) : currentPosition();
    fillContextMenu(&menu, position);
    menu.exec(event->globalPos());
}

void SciEditor::fillContextMenu(QMenu *menu, qint64 position)
{
    Q_EMIT contextMenuOpening(menu, position);
    if (!menu->isEmpty())
        menu->addSeparator();
    const bool hasSelection = hasSelectedText();
    menu->addAction(QStringLiteral("Отменить"), this, &SciEditor::undo)->setEnabled(isUndoAvailable());
    menu->addAction(QStringLiteral("Повторить"), this, &SciEditor::redo)->setEnabled(isRedoAvailable());
    menu->addSeparator();
    menu->addAction(QStringLiteral("Вырезать"), this, &SciEditor::cut)->setEnabled(hasSelection);
    menu->addAction(QStringLiteral("Копировать"), this, &QsciScintilla::copy)->setEnabled(hasSelection);
    menu->addAction(QStringLiteral("Вставить"), this, &SciEditor::paste);
    menu->addAction(QStringLiteral("Удалить"), this, &SciEditor::removeSelectedText)->setEnabled(hasSelection);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Выделить все"), this, [this] { selectAll(true); });
}

void SciEditor::dragEnterEvent(QDragEnterEvent *event)
{
    // Ignored, the drag goes on to the main window, which opens the files.
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            event->ignore();
            return;
        }
    }
    QsciScintilla::dragEnterEvent(event);
}

void SciEditor::dropEvent(QDropEvent *event)
{
    QsciScintilla::dropEvent(event);
    settleEdits();
}

void SciEditor::setLineNumbersShown(bool shown)
{
    if (shown == m_lineNumbers)
        return;
    m_lineNumbers = shown;
    send(SCI_SETMARGINTYPEN, 0, SC_MARGIN_NUMBER);
    fitLineNumbers(true);
}

int SciEditor::lineNumberMarginWidth() const
{
    return int(query(SCI_GETMARGINWIDTHN, 0));
}

void SciEditor::fitLineNumbers(bool remeasure)
{
    if (!m_lineNumbers) {
        if (m_lineNumberDigits) {
            m_lineNumberDigits = 0;
            send(SCI_SETMARGINWIDTHN, 0, 0);
        }
        return;
    }
    int digits = 1;
    for (qint64 lines = lineCount(); lines >= 10; lines /= 10)
        ++digits;
    if (digits == m_lineNumberDigits && !remeasure)
        return;
    m_lineNumberDigits = digits;
    // One digit more than the largest number has: half a digit of space
    // either side, so that the numbers do not touch the text.
    const QByteArray widest(digits + 1, '9');
    const long width = query(SCI_TEXTWIDTH, STYLE_LINENUMBER, reinterpret_cast<long>(widest.constData()));
    send(SCI_SETMARGINWIDTHN, 0, width);
}

void SciEditor::setWordWrap(bool wrap)
{
    send(SCI_SETWRAPMODE, wrap ? SC_WRAP_WORD : SC_WRAP_NONE);
}

bool SciEditor::wordWrap() const
{
    return query(SCI_GETWRAPMODE) != SC_WRAP_NONE;
}

void SciEditor::setZoomLevel(int zoom)
{
    send(SCI_SETZOOM, static_cast<unsigned long>(std::clamp(zoom, kMinZoom, kMaxZoom)));
}

int SciEditor::zoomLevel() const
{
    return int(query(SCI_GETZOOM));
}

void SciEditor::shareDocumentOf(const SciEditor &other)
{
    // The document takes a reference for this editor and drops it when the
    // editor goes or is given another: it outlives whichever goes first. Its
    // code page, line ends and tab width come with it.
    send(SCI_SETDOCPOINTER, 0, reinterpret_cast<long>(other.SendScintillaPtrResult(SCI_GETDOCPOINTER)));
}

void SciEditor::copyStylesOf(const SciEditor &other, int lastStyle)
{
    for (unsigned long style = 0; style <= static_cast<unsigned long>(lastStyle); ++style) {
        QByteArray face(other.SendScintilla(SCI_STYLEGETFONT, style, static_cast<void *>(nullptr)) + 1, '\0');
        other.SendScintilla(SCI_STYLEGETFONT, style, static_cast<void *>(face.data()));
        send(SCI_STYLESETFONT, style, reinterpret_cast<long>(face.constData()));
        for (const auto &[get, set] : {std::pair{SCI_STYLEGETSIZEFRACTIONAL, SCI_STYLESETSIZEFRACTIONAL},
                                       {SCI_STYLEGETWEIGHT, SCI_STYLESETWEIGHT},
                                       {SCI_STYLEGETITALIC, SCI_STYLESETITALIC},
                                       {SCI_STYLEGETUNDERLINE, SCI_STYLESETUNDERLINE},
                                       {SCI_STYLEGETFORE, SCI_STYLESETFORE},
                                       {SCI_STYLEGETBACK, SCI_STYLESETBACK},
                                       {SCI_STYLEGETEOLFILLED, SCI_STYLESETEOLFILLED},
                                       {SCI_STYLEGETCHARACTERSET, SCI_STYLESETCHARACTERSET}})
            send(set, style, other.SendScintilla(get, style));
    }
}

void SciEditor::setPrintWrapMode(int mode)
{
    send(SCI_SETPRINTWRAPMODE, static_cast<unsigned long>(mode));
}

void SciEditor::setPrintColourMode(int mode)
{
    send(SCI_SETPRINTCOLOURMODE, static_cast<unsigned long>(mode));
}

void SciEditor::setPrintMagnification(int points)
{
    send(SCI_SETPRINTMAGNIFICATION, static_cast<unsigned long>(points));
}

qint64 SciEditor::formatRange(bool draw, QPainter *painter, const QRect &area, qint64 from, qint64 to)
{
    settle();
    return SendScintilla(SCI_FORMATRANGE, draw ? 1 : 0, painter, area, long(from), long(to));
}
