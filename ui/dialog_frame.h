#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QDialog;
class QLabel;
class QWidget;

// Every dialog of the program: modal, a fixed border sized to its layout, no
// minimise or maximise box, a close box only where asked for, centred on the
// screen when shown, and discarded when closed (each opening starts afresh).
// Every line box in it keeps text of any length (see LiftLengthLimits).
void SetUpDialogFrame(QDialog *dialog, const QString &objectName, const QString &title, bool closeBox);

// Lets every line box under root that has Qt's default limit hold text of any length.
void LiftLengthLimits(QWidget *root);

// A drop-down list the user can only pick from.
QComboBox *MakePickList(QWidget *parent, const QString &objectName, const QStringList &rows);

// A label for a control: the control takes its caption as accessible name, and
// the label's access key moves the focus to it.
QLabel *MakeLabel(QWidget *parent, const QString &objectName, const QString &caption, QWidget *buddy);
