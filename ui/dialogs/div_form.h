#pragma once

#include "forms.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;

// The optional width and height of a <div> element around the selection,
// each in pixels or percent.
class DivForm : public QDialog {
    Q_OBJECT
public:
    explicit DivForm(QWidget *parent);

    // What the controls hold now.
    DivInput input() const;

private:
    QLineEdit *m_width;
    QRadioButton *m_widthPercent;
    QLineEdit *m_height;
    QRadioButton *m_heightPercent;
};
