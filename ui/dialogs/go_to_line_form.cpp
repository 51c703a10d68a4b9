/*
 * Runs the go-to-line dialog. OK goes through confirm, which parses the box against the document's
 * line count and accepts only when ParseLineNumber returns a line. Otherwise it shows the refusal
 * line and keeps the dialog open for another try.
 */
#include "go_to_line_form.h"

#include "dialog_frame.h"
#include "main_logic.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

GoToLineForm::GoToLineForm(qint64 lineCount, QWidget *parent)
    : QDialog(parent), m_lineCount(lineCount), m_number(new QLineEdit(this)), m_refusal(new QLabel(this))
{
    m_number->setObjectName(QStringLiteral("LineNumber"));
    QLabel *prompt = MakeLabel(this, QStringLiteral("LineNumberLabel"), LineNumberPrompt(lineCount), m_number);
    m_refusal->setObjectName(QStringLiteral("LineNumberRefusal"));
    m_refusal->setTextFormat(Qt::PlainText);
    m_refusal->setStyleSheet(QStringLiteral("color: #B00000"));
    m_refusal->hide();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("LineNumberOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("LineNumberCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &GoToLineForm::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Typing again takes the refusal away.
    connect(m_number, &QLineEdit::textEdited, m_refusal, &QLabel::hide);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_number);
    layout->addWidget(m_refusal);
    layout->addWidget(buttons);
    SetUpDialogFrame(this, QStringLiteral("go_to_line_form"), QStringLiteral("Перейти к строке"), true);
    m_number->setFocus();
}

void GoToLineForm::confirm()
{
    // m_line is overwritten on each try, so after a refusal line() is empty again until a later OK
    // succeeds.
    m_line = ParseLineNumber(m_number->text(), m_lineCount);
    if (m_line) {
        accept();
        return;
    }
    m_refusal->setText(LineNumberRefusal(m_lineCount));
    // The refusal text is also set as the label's accessible name, so assistive tools read the
    // same reason.
    m_refusal->setAccessibleName(m_refusal->text());
    m_refusal->show();
    // Selecting the rejected text lets the next keystroke replace it, and that edit fires
    // textEdited, which hides the refusal.
    m_number->selectAll();
    m_number->setFocus();
}
