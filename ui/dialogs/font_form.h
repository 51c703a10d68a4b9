#pragma once

#include <QDialog>

#include "forms.h"

class QComboBox;

// Chooses the face, colour and size of a <font> element around the selection.
class FontForm : public QDialog {
    Q_OBJECT
public:
    explicit FontForm(QWidget *parent);

    // The rows chosen, as the lists show them now.
    FontTagInput input() const;

private:
    QComboBox *m_face;
    QComboBox *m_colour;
    QComboBox *m_size;
};
