#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Toolkit;
struct ConvertRequest;

// Writes the active plain-text document out as a small HTML page in a new
// file; the document itself is left as it was.
class ConvertForm : public QDialog {
public:
    ConvertForm(Toolkit &toolkit, QWidget *parent);

    ConvertRequest request() const;

private:
    void enableFontControls(bool enabled);
    void convert();

    Toolkit &m_toolkit;
    QLineEdit *m_fileName = nullptr;
    QLineEdit *m_title = nullptr;
    QCheckBox *m_showBody = nullptr;
    QCheckBox *m_block = nullptr;
    QCheckBox *m_ft = nullptr;
    QList<QWidget *> m_fontControls;
    QComboBox *m_fontN = nullptr;
    QComboBox *m_color = nullptr;
    QComboBox *m_size = nullptr;
};
