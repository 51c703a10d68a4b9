#pragma once

#include <QDialog>

// about_form: a box without buttons; a click anywhere on it closes it.
class AboutForm : public QDialog {
    Q_OBJECT

public:
    explicit AboutForm(QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
