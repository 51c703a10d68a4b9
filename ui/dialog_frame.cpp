/*
 * Gives every dialog of the program one shared frame, and builds small pieces for dialogs: pick
 * lists, labels and message boxes. SetUpDialogFrame sets modality, a fixed-size border and the
 * close box, adds a one-shot filter that centres the dialog when it first shows, and lifts the
 * length limit of its line boxes. It works only on the layout and line boxes that exist when it is
 * called, so each dialog calls it last in its constructor.
 */
#include "dialog_frame.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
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
        // Acts on the first Show only, then removes and deletes itself, so a dialog shown again
        // stays where it was; returning false lets the show go on as usual.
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
    // Only a layout already set is fixed to its size hint.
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
    // buddy must not be null: it is used at once.
    label->setBuddy(buddy);
    buddy->setAccessibleName(caption);
    return label;
}

bool ShowMessageBox(QWidget *parent, const QString &text, const QString &title, MessageIcon icon, bool yesNo)
{
    QString shown = text;
    // \r\n is replaced before a lone \r, or each pair would become two breaks: "a\r\nb\rc" becomes
    // "a\nb\nc".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon, title, shown,
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    // True only for Yes; an Ok-only box always gives false.
    return box.exec() == QMessageBox::Yes;
}
