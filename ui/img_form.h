#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class Toolkit;

// Inserts an <img> tag for a file chosen with the file-open dialog.
class ImgForm : public QDialog {
    Q_OBJECT
public:
    ImgForm(Toolkit &toolkit, QWidget *parent);

private:
    void browse();
    void updateSizeControls();
    void insert();

    Toolkit &m_toolkit;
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
