/*
 * Builds the paragraph dialog: a plain text box with buttons that write entities and tags at the
 * cursor, a font frame that wraps the selection in a font element, and three exclusive alignment
 * buttons. Every edit button goes through replaceInText, which puts the given text at the box's
 * cursor, replacing any selection, and returns focus to the box. The wrapping buttons first read
 * the selection through selectedInText. Insert accepts, and input() then reads the raw text with
 * CRLF line ends and the checked alignment.
 */
#include "p_form.h"

#include "dialog_frame.h"
#include "font_tag.h"
#include "paragraph.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// A narrow button for one character or two.
QPushButton *MakeSmallButton(QWidget *parent, const QString &objectName, const QString &caption,
                             const QString &accessibleName)
{
    QPushButton *button = MakeButton(parent, objectName, caption);
    button->setAccessibleName(accessibleName);
    // Not auto-default, so Enter in the dialog still goes to Insert rather than to whichever small
    // button last had focus.
    button->setAutoDefault(false);
    // The button is one text line plus 10 pixels square. A caption wider than that, such as "][",
    // widens it to the caption's advance plus 12 pixels.
    const int side = button->fontMetrics().height() + 10;
    button->setFixedSize(qMax(side, button->fontMetrics().horizontalAdvance(caption) + 12), side);
    return button;
}

// These values double as the button ids in m_alignment: Left is 0, Centre 1, Right 2.
enum Alignment { Left, Centre, Right };

} // namespace

PForm::PForm(QWidget *parent) : QDialog(parent)
{
    // Row of edit buttons beside the label.
    auto *label = new QLabel(QStringLiteral("Текст:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    auto *lessThan = MakeSmallButton(this, QStringLiteral("Command3"), QStringLiteral("<"), QStringLiteral("&lt;"));
    auto *greaterThan =
        MakeSmallButton(this, QStringLiteral("Command4"), QStringLiteral(">"), QStringLiteral("&gt;"));
    auto *quote = MakeSmallButton(this, QStringLiteral("Command5"), QStringLiteral("\""), QStringLiteral("&quot;"));
    auto *bold = MakeSmallButton(this, QStringLiteral("B"), QStringLiteral("Ж"), QStringLiteral("Жирный"));
    QFont boldFont = bold->font();
    boldFont.setBold(true);
    bold->setFont(boldFont);
    auto *italic = MakeSmallButton(this, QStringLiteral("I"), QStringLiteral("К"), QStringLiteral("Курсив"));
    // The italic and underline fonts start from the bold font, so all three style buttons show
    // bold captions.
    QFont italicFont = boldFont;
    italicFont.setItalic(true);
    italic->setFont(italicFont);
    auto *underline =
        MakeSmallButton(this, QStringLiteral("U"), QStringLiteral("Ч"), QStringLiteral("Подчеркивание"));
    QFont underlineFont = boldFont;
    underlineFont.setUnderline(true);
    underline->setFont(underlineFont);
    auto *lineBreak =
        MakeSmallButton(this, QStringLiteral("Command2"), QStringLiteral("]["), QStringLiteral("Разрыв строки"));

    auto *editRow = new QHBoxLayout;
    editRow->addWidget(label);
    for (QPushButton *button : {lessThan, greaterThan, quote, bold, italic, underline, lineBreak})
        editRow->addWidget(button);
    editRow->addStretch();

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("TextP"));
    m_text->setAccessibleName(QStringLiteral("Текст:"));
    // Tab moves focus on instead of typing a tab character, which lets the tab order below reach
    // the font frame.
    m_text->setTabChangesFocus(true);
    m_text->setMinimumSize(320, 160);
    label->setBuddy(m_text);

    auto *left = new QVBoxLayout;
    left->addLayout(editRow);
    left->addWidget(m_text);

    // The font frame on the right.
    auto *frame = new QGroupBox(QStringLiteral("Оформление текста"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto *fontButton = MakeSmallButton(frame, QStringLiteral("Command6"), QStringLiteral("<"), QStringLiteral("Шрифт"));
    m_face = MakePickList(frame, QStringLiteral("FontN"), FaceList());
    m_colour = MakePickList(frame, QStringLiteral("Color"), ColourNames());
    m_size = MakePickList(frame, QStringLiteral("Size"), SizeList());
    auto *frameLayout = new QVBoxLayout(frame);
    auto *fontButtonRow = new QHBoxLayout;
    fontButtonRow->addStretch();
    fontButtonRow->addWidget(fontButton);
    frameLayout->addLayout(fontButtonRow);
    // Each row pairs a label object name with its caption and list; the caption is both the label
    // text and the list's accessible name.
    const struct {
        const char *name;
        QString caption;
        QComboBox *list;
    } rows[] = {
        {"Label4", QStringLiteral("Имя шрифта:"), m_face},
        {"Label2", QStringLiteral("Цвет шрифта:"), m_colour},
        {"Label3", QStringLiteral("Размер шрифта:"), m_size},
    };
    for (const auto &row : rows) {
        auto *rowLabel = new QLabel(row.caption, frame);
        // The names are ASCII literals, so a Latin-1 view is enough to turn them into object
        // names.
        rowLabel->setObjectName(QLatin1StringView(row.name));
        rowLabel->setBuddy(row.list);
        row.list->setAccessibleName(row.caption);
        frameLayout->addWidget(rowLabel);
        frameLayout->addWidget(row.list);
    }
    frameLayout->addStretch();

    auto *middle = new QHBoxLayout;
    middle->addLayout(left, 1);
    middle->addWidget(frame);

    // Alignment buttons, then Cancel and Insert.
    auto *leftAlign = MakeButton(this, QStringLiteral("LeftA"), QStringLiteral("Слева"));
    auto *centreAlign = MakeButton(this, QStringLiteral("CenA"), QStringLiteral("По центру"));
    auto *rightAlign = MakeButton(this, QStringLiteral("RightA"), QStringLiteral("Справа"));
    m_alignment = new QButtonGroup(this);
    // Exclusive checkable buttons behave like radio buttons. Left is checked at the start, so
    // checkedId() gives one of the three ids.
    m_alignment->setExclusive(true);
    m_alignment->addButton(leftAlign, Left);
    m_alignment->addButton(centreAlign, Centre);
    m_alignment->addButton(rightAlign, Right);
    for (QPushButton *button : {leftAlign, centreAlign, rightAlign}) {
        button->setCheckable(true);
        button->setAutoDefault(false);
    }
    leftAlign->setChecked(true);
    auto *cancelButton = MakeButton(this, QStringLiteral("Cancel_bnt"), QStringLiteral("Отмена"));
    auto *insertButton = MakeButton(this, QStringLiteral("InsFillIn"), QStringLiteral("Вставка"));
    insertButton->setDefault(true);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(leftAlign);
    bottom->addWidget(centreAlign);
    bottom->addWidget(rightAlign);
    bottom->addStretch();
    bottom->addWidget(cancelButton);
    bottom->addWidget(insertButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(middle);
    layout->addLayout(bottom);

    // Tab order: the edit buttons, the text, the font frame, the bottom row.
    const QList<QWidget *> order = {lessThan,   greaterThan, quote,    bold,       italic,      underline,
                                    lineBreak,  m_text,      m_face,   m_colour,   m_size,      fontButton,
                                    leftAlign,  centreAlign, rightAlign, cancelButton, insertButton};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(lessThan, &QPushButton::clicked, this, [this] { replaceInText(QStringLiteral("&lt;")); });
    connect(greaterThan, &QPushButton::clicked, this, [this] { replaceInText(QStringLiteral("&gt;")); });
    connect(quote, &QPushButton::clicked, this, [this] { replaceInText(QStringLiteral("&quot;")); });
    // The line-break button writes "#" rather than a tag.
    connect(lineBreak, &QPushButton::clicked, this, [this] { replaceInText(QStringLiteral("#")); });
    // Bold, italic and underline wrap the selection; with nothing selected they insert an empty
    // pair, such as "<b></b>", at the cursor.
    connect(bold, &QPushButton::clicked, this, [this] { wrapInText(QStringLiteral("<b>"), QStringLiteral("</b>")); });
    connect(italic, &QPushButton::clicked, this,
            [this] { wrapInText(QStringLiteral("<i>"), QStringLiteral("</i>")); });
    connect(underline, &QPushButton::clicked, this,
            [this] { wrapInText(QStringLiteral("<u>"), QStringLiteral("</u>")); });
    connect(fontButton, &QPushButton::clicked, this, &PForm::insertFont);
    connect(insertButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    SetUpDialogFrame(this, QStringLiteral("p_form"), QStringLiteral("Вставка абзаца"), false);
}

QString PForm::selectedInText() const
{
    // QTextCursor marks line breaks in a selection with U+2029.
    QString selected = m_text->textCursor().selectedText();
    // Both separators become "\n", so text wrapped in a tag keeps its line breaks as newlines. For
    // example, selecting the two lines "a" and "b" gives "a\nb".
    selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    selected.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return selected;
}

void PForm::replaceInText(const QString &replacement)
{
    QTextCursor cursor = m_text->textCursor();
    // insertText replaces the selection when there is one. Setting the cursor back leaves the
    // caret just after the inserted text.
    cursor.insertText(replacement);
    m_text->setTextCursor(cursor);
    // Focus goes back to the box, since clicking the button took it away.
    m_text->setFocus();
}

void PForm::wrapInText(const QString &openingTag, const QString &closingTag)
{
    // The selected text is wrapped in the tags and the whole written back. For example, the
    // selection "hi" with Bold becomes "<b>hi</b>".
    replaceInText(openingTag + selectedInText() + closingTag);
}

void PForm::insertFont()
{
    // The selection, the three list rows and '{' go to FontTagBuilder, and its result replaces the
    // selection.
    replaceInText(FontTagBuilder(selectedInText(), m_face->currentIndex(), m_colour->currentIndex(),
                                 m_size->currentIndex(), QLatin1Char('{')));
}

ParagraphInput PForm::input() const
{
    // toPlainText() would turn a no-break space into a plain one; the raw text
    // keeps every character, with paragraph separators for the line breaks.
    ParagraphInput input;
    input.text = m_text->document()->toRawText();
    // Each line break becomes CRLF: typing "a", Enter, "b" gives "a\r\nb".
    input.text.replace(QChar(QChar::ParagraphSeparator), QStringLiteral("\r\n"));
    input.text.replace(QChar(QChar::LineSeparator), QStringLiteral("\r\n"));
    // Left leaves alignmentWord as ParagraphInput was constructed; only centre and right set a
    // word.
    if (m_alignment->checkedId() == Centre)
        input.alignmentWord = QStringLiteral("center");
    else if (m_alignment->checkedId() == Right)
        input.alignmentWord = QStringLiteral("right");
    return input;
}
