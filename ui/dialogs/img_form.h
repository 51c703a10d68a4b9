#pragma once

#include "dialog_frame.h"
#include "forms.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

// Describes an <img> tag for a picture chosen with the file-open dialog.
class ImgForm : public QDialog {
    Q_OBJECT
public:
    // check runs on Insert ("Выберите рисунок!" when no picture is chosen);
    // browse asks for the picture.
    ImgForm(Check<ImageTagInput> check, Browse browse, QWidget *parent);

    // What the controls hold now.
    ImageTagInput input() const;

private:
    void browse();
    void updateSizeControls();
    void insert();

    Check<ImageTagInput> m_check;
    Browse m_browse;
    QLineEdit *m_fileName;
    QCheckBox *m_sizeOn;
    QLineEdit *m_border;
    QLabel *m_widthLabel;
    QLineEdit *m_width;
    QCheckBox *m_tipOn;
    QLabel *m_heightLabel;
    QLineEdit *m_height;
    QLineEdit *m_tipText;
};
