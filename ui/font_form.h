#pragma once

#include <QDialog>

class QComboBox;
class Toolkit;

// Wraps the active document's selection in a <font> element built from the
// chosen face, colour and size.
class FontForm : public QDialog {
    Q_OBJECT
public:
    FontForm(Toolkit &toolkit, QWidget *parent);

private:
    void insert();

    Toolkit &m_toolkit;
    QComboBox *m_face;
    QComboBox *m_colour;
    QComboBox *m_size;
};
