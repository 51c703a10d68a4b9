#pragma once

#include <QDialog>

class QLineEdit;
class QRadioButton;
class Toolkit;

// Wraps the active document's selection in a <div> element with an optional
// width and height, each in pixels or percent.
class DivForm : public QDialog {
    Q_OBJECT
public:
    DivForm(Toolkit &toolkit, QWidget *parent);

private:
    void insert();

    Toolkit &m_toolkit;
    QLineEdit *m_width;
    QRadioButton *m_widthPercent;
    QLineEdit *m_height;
    QRadioButton *m_heightPercent;
};
