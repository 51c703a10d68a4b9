#include "sci_text_box.h"

#include "settings.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

namespace {

// QScintilla's own accessible object counts characters from the start of the
// document on every edit; a plain editable-text object avoids that.
QAccessibleInterface *plainAccessible(const QString &className, QObject *object)
{
    if ((className == QLatin1String("SciTextBox") || className == QLatin1String("QsciScintilla")
         || className == QLatin1String("QsciScintillaBase"))
        && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::EditableText);
    return nullptr;
}

// Keys of the menus that the editor's own key map would otherwise swallow.
const QList<int> &menuKeys()
{
    static const QList<int> keys = [] {
        QList<int> k;
        for (const Qt::Key letter : {Qt::Key_N, Qt::Key_O, Qt::Key_W, Qt::Key_S, Qt::Key_Q, Qt::Key_X, Qt::Key_C,
                                     Qt::Key_V, Qt::Key_B, Qt::Key_I, Qt::Key_U, Qt::Key_G, Qt::Key_R, Qt::Key_L})
            k << QKeyCombination(Qt::ControlModifier, letter).toCombined();
        for (const Qt::Key function : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F5, Qt::Key_F7, Qt::Key_F8})
            k << QKeyCombination(function).toCombined();
        return k;
    }();
    return keys;
}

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

QString lookupFace(const QString &stored)
{
    // " CYR" only named a Cyrillic character set; the face itself is the rest.
    QString face = stored;
    if (face.endsWith(QLatin1String(" CYR")))
        face.chop(4);
    return face;
}

} // namespace

SciTextBox::SciTextBox(QWidget *parent) : QsciScintilla(parent)
{
    static bool factoryInstalled = false;
    if (!factoryInstalled) {
        QAccessible::installFactory(plainAccessible);
        factoryInstalled = true;
    }
    setFrameStyle(QFrame::NoFrame);
    setUtf8(true);
    setEolMode(EolWindows);
    setEolVisibility(false);
    setWrapMode(WrapNone);
    send(SCI_SETMODEVENTMASK, 0);
    send(SCI_SETHSCROLLBAR, 1);
    send(SCI_SETVSCROLLBAR, 1);
    send(SCI_SETSCROLLWIDTHTRACKING, 1);
    for (int margin = 0; margin < 5; ++margin)
        setMarginWidth(margin, 0);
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
    for (QsciCommand *command : commands->commands()) {
        if (menuKeys().contains(command->key()))
            command->setKey(0);
        if (menuKeys().contains(command->alternateKey()))
            command->setAlternateKey(0);
    }

    connect(this, &QsciScintillaBase::SCN_CHARADDED, this, [this](int) { Q_EMIT typed(); });
}

long SciTextBox::send(unsigned int message, unsigned long wParam, long lParam) const
{
    return SendScintilla(message, wParam, lParam);
}

QByteArrayView SciTextBox::textView() const
{
    const long length = send(SCI_GETLENGTH);
    if (length == 0)
        return {};
    const auto *data = reinterpret_cast<const char *>(send(SCI_GETCHARACTERPOINTER));
    return QByteArrayView(data, length);
}

void SciTextBox::setText(QByteArrayView utf8)
{
    beginLoad(utf8.size());
    appendLoaded(utf8);
    endLoad();
}

void SciTextBox::clearText()
{
    send(SCI_CLEARALL);
}

QByteArray SciTextBox::selectedText() const
{
    const long start = send(SCI_GETSELECTIONSTART);
    const long end = send(SCI_GETSELECTIONEND);
    if (end <= start)
        return {};
    // The range alone: the whole-text pointer would move the gap of the
    // widget's buffer to the end, copying half the document after an edit.
    const auto *data = reinterpret_cast<const char *>(send(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    return QByteArray(data, end - start);
}

void SciTextBox::replaceSelection(QByteArrayView utf8)
{
    const QByteArray text = NormaliseLineEnds(utf8);
    // The very range that selectedText reads.
    const long start = send(SCI_GETSELECTIONSTART);
    send(SCI_SETTARGETRANGE, static_cast<unsigned long>(start), send(SCI_GETSELECTIONEND));
    send(SCI_REPLACETARGET, static_cast<unsigned long>(text.size()), reinterpret_cast<long>(text.constData()));
    send(SCI_GOTOPOS, static_cast<unsigned long>(start + text.size()));
}

void SciTextBox::beginLoad(qsizetype expectedBytes)
{
    send(SCI_SETUNDOCOLLECTION, 0);
    send(SCI_CLEARALL);
    send(SCI_ALLOCATE, static_cast<unsigned long>(expectedBytes + expectedBytes / 16 + 1024));
}

void SciTextBox::appendLoaded(QByteArrayView utf8)
{
    if (!utf8.isEmpty())
        send(SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), reinterpret_cast<long>(utf8.data()));
}

void SciTextBox::endLoad()
{
    send(SCI_EMPTYUNDOBUFFER);
    send(SCI_SETSAVEPOINT);
    send(SCI_SETUNDOCOLLECTION, 1);
    send(SCI_GOTOPOS, 0);
}

void SciTextBox::applyFont(const EditorFont &editorFont)
{
    QFont font(lookupFace(editorFont.faceName));
    // A size of 0 (written when no size row was chosen) or an absurd one would
    // make the text unreadable; the built-in size stands in for it.
    const float size = editorFont.pointSize >= 1 && editorFont.pointSize <= 1000 ? editorFont.pointSize : EditorFont{}.pointSize;
    font.setPointSizeF(size);
    font.setBold(editorFont.bold);
    font.setItalic(editorFont.italic);
    font.setUnderline(editorFont.underline);
    QsciScintilla::setFont(font);
    send(SCI_STYLESETFONT, STYLE_DEFAULT, reinterpret_cast<long>(font.family().toUtf8().constData()));
    send(SCI_STYLESETSIZEFRACTIONAL, STYLE_DEFAULT, long(size * 100));
    send(SCI_STYLESETBOLD, STYLE_DEFAULT, editorFont.bold);
    send(SCI_STYLESETITALIC, STYLE_DEFAULT, editorFont.italic);
    send(SCI_STYLESETUNDERLINE, STYLE_DEFAULT, editorFont.underline);
    send(SCI_STYLECLEARALL);
    const QColor fore = QColor::fromRgb(PaletteColour(editorFont.foreIndex));
    const QColor back = QColor::fromRgb(PaletteColour(editorFont.backIndex));
    setColor(fore);
    setPaper(back);
    setCaretForegroundColor(fore);
}

void SciTextBox::keyPressEvent(QKeyEvent *event)
{
    // Backspace and Tab deliver a character too, though the editor does not
    // report them as added characters.
    const bool deliversCharacter = (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Tab)
        && !isReadOnly() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    QsciScintilla::keyPressEvent(event);
    if (deliversCharacter)
        Q_EMIT typed();
}

void SciTextBox::mousePressEvent(QMouseEvent *event)
{
    QMouseEvent plain = withoutBlockModifiers(event);
    QsciScintilla::mousePressEvent(&plain);
    event->setAccepted(plain.isAccepted());
}

void SciTextBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QMouseEvent plain = withoutBlockModifiers(event);
    QsciScintilla::mouseDoubleClickEvent(&plain);
    event->setAccepted(plain.isAccepted());
}

void SciTextBox::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    const bool hasSelection = hasSelectedText();
    menu.addAction(QStringLiteral("Отменить"), this, &QsciScintilla::undo)->setEnabled(isUndoAvailable());
    menu.addAction(QStringLiteral("Повторить"), this, &QsciScintilla::redo)->setEnabled(isRedoAvailable());
    menu.addSeparator();
    menu.addAction(QStringLiteral("Вырезать"), this, &QsciScintilla::cut)->setEnabled(hasSelection);
    menu.addAction(QStringLiteral("Копировать"), this, &QsciScintilla::copy)->setEnabled(hasSelection);
    menu.addAction(QStringLiteral("Вставить"), this, &QsciScintilla::paste);
    menu.addAction(QStringLiteral("Удалить"), this, &QsciScintilla::removeSelectedText)->setEnabled(hasSelection);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Выделить все"), this, [this] { selectAll(true); });
    menu.exec(event->globalPos());
}
