#include "dialog_frame.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QScreen>

#include <limits>

namespace {

// Centres its dialog on the screen the first time it is shown.
class CentreOnShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *dialog = static_cast<QWidget *>(watched);
            QScreen *screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
            if (screen) {
                QRect frame = dialog->frameGeometry();
                frame.moveCenter(screen->availableGeometry().center());
                dialog->move(frame.topLeft());
            }
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

// A Yes/No question. Qt makes No its escape button, so that Escape and the
// close box would answer No; here they do nothing (unescapable) or end the
// box without an answer (mayPutOff), which the caller takes as Later.
class QuestionBox : public QMessageBox {
public:
    QuestionBox(QMessageBox::Icon icon, const QString &title, const QString &text, bool mayPutOff, QWidget *parent)
        : QMessageBox(icon, title, text, QMessageBox::Yes | QMessageBox::No, parent), m_mayPutOff(mayPutOff)
    {
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!event->matches(QKeySequence::Cancel)) {
            QMessageBox::keyPressEvent(event);
            return;
        }
        event->accept();
        if (m_mayPutOff)
            reject();
    }

    void closeEvent(QCloseEvent *event) override
    {
        // A button's answer hides the box without a close event; one comes
        // from the close box, or from whoever closes the window.
        if (!m_mayPutOff) {
            event->ignore();
            return;
        }
        event->accept();
        reject();
    }

private:
    bool m_mayPutOff;
};

} // namespace

void SetUpDialogFrame(QDialog *dialog, const QString &objectName, const QString &title, bool closeBox)
{
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox)
        flags |= Qt::WindowCloseButtonHint;
    dialog->setWindowFlags(flags);
    if (dialog->layout())
        dialog->layout()->setSizeConstraint(QLayout::SetFixedSize);
    dialog->installEventFilter(new CentreOnShow(dialog));
    LiftLengthLimits(dialog);
}

void LiftLengthLimits(QWidget *root)
{
    // A line box keeps 32,767 characters by default and silently drops the
    // rest; text taken from a document or pasted must arrive whole. A box
    // given a limit of its own (a number's digits) keeps it.
    constexpr int qtDefault = 32767;
    for (QLineEdit *edit : root->findChildren<QLineEdit *>())
        if (edit->maxLength() == qtDefault)
            edit->setMaxLength(std::numeric_limits<int>::max());
}

QPushButton *MakeButton(QWidget *parent, const QString &objectName, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    return button;
}

QHBoxLayout *MakeButtonRow(const QList<QPushButton *> &buttons, QPushButton *defaultButton)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *button : buttons)
        row->addWidget(button);
    if (defaultButton)
        defaultButton->setDefault(true);
    return row;
}

QCheckBox *MakeCheckBox(QWidget *parent, const QString &objectName, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(objectName);
    return box;
}

QComboBox *MakePickList(QWidget *parent, const QString &objectName, const QStringList &rows)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(objectName);
    list->setEditable(false);
    list->addItems(rows);
    return list;
}

QLabel *MakeLabel(QWidget *parent, const QString &objectName, const QString &caption, QWidget *buddy)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(objectName);
    label->setBuddy(buddy);
    buddy->setAccessibleName(caption);
    return label;
}

Toolkit::Answer ShowMessageBox(QWidget *parent, const QString &text, const QString &title, MessageIcon icon,
                               Toolkit::Buttons buttons)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QMessageBox::Icon boxIcon = icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon;
    if (buttons == Toolkit::Buttons::Ok) {
        QMessageBox box(boxIcon, title, shown, QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return Toolkit::Answer::Ok;
    }
    QuestionBox box(boxIcon, title, shown, buttons == Toolkit::Buttons::YesNoOrLater, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    const QAbstractButton *clicked = box.clickedButton();
    if (clicked && clicked == box.button(QMessageBox::Yes))
        return Toolkit::Answer::Yes;
    if (clicked && clicked == box.button(QMessageBox::No))
        return Toolkit::Answer::No;
    // Put off; or, for a question that cannot be escaped, ended by the
    // program itself (its event loop quitting under the box): no answer.
    return Toolkit::Answer::Later;
}

QLabel *MakeNoticeBand(QWidget *parent, const QString &objectName)
{
    auto *band = new QLabel(parent);
    band->setObjectName(objectName);
    band->setWordWrap(true);
    band->setTextFormat(Qt::PlainText);
    band->setFocusPolicy(Qt::NoFocus);
    band->setContentsMargins(8, 4, 8, 4);
    band->setAutoFillBackground(true);
    QPalette colours = band->palette();
    colours.setColor(QPalette::Window, QColor(0xFF, 0xE0, 0x80));
    colours.setColor(QPalette::WindowText, Qt::black);
    band->setPalette(colours);
    band->hide();
    return band;
}
