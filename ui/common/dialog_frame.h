#pragma once

#include "forms.h"
#include "toolkit.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// Every dialog of the program: modal, a fixed border sized to its layout, no
// minimise or maximise box, a close box only where asked for, centred on the
// screen when shown, and discarded when closed (each opening starts afresh).
// Every line box in it keeps text of any length (see LiftLengthLimits).
void SetUpDialogFrame(QDialog *dialog, const QString &objectName, const QString &title, bool closeBox);

// Lets every line box under root that has Qt's default limit hold text of any length.
void LiftLengthLimits(QWidget *root);

// A button and a check box with their objectNames.
QPushButton *MakeButton(QWidget *parent, const QString &objectName, const QString &caption);
// The row of buttons at a dialog's foot, pushed to the right, left to right
// in the order given; Enter presses defaultButton wherever the focus is in a
// box or list. Escape cancels through QDialog itself.
QHBoxLayout *MakeButtonRow(const QList<QPushButton *> &buttons, QPushButton *defaultButton);
QCheckBox *MakeCheckBox(QWidget *parent, const QString &objectName, const QString &caption);

// A drop-down list the user can only pick from.
QComboBox *MakePickList(QWidget *parent, const QString &objectName, const QStringList &rows);

// A label for a control: the control takes its caption as accessible name, and
// the label's access key moves the focus to it.
QLabel *MakeLabel(QWidget *parent, const QString &objectName, const QString &caption, QWidget *buddy);
// A standing note in a yellow band, hidden until it has a text: a label
// takes no focus, so it never catches the keys being typed.
QLabel *MakeNoticeBand(QWidget *parent, const QString &objectName);

// Asks for a path with a file dialog: the chosen path, or empty when cancelled.
using Browse = std::function<QString()>;

// Shows a message box over parent: the text (a carriage return starts a new
// line), the title, the icon, and OK or Yes and No. With YesNo, Escape and
// the close box do nothing; with YesNoOrLater they answer Later.
Toolkit::Answer ShowMessageBox(QWidget *parent, const QString &text, const QString &title, MessageIcon icon,
                               Toolkit::Buttons buttons);

// Runs a dialog's check on what the user entered: true when the dialog may
// close; otherwise the notice has been shown and the dialog stays open.
template <typename Input>
bool PassesCheck(QWidget *dialog, const Check<Input> &check, const Input &input)
{
    if (!check)
        return true;
    const std::optional<Notice> notice = check(input);
    if (!notice)
        return true;
    ShowMessageBox(dialog, notice->text, notice->title, notice->icon, Toolkit::Buttons::Ok);
    return false;
}
