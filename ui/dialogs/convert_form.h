#pragma once

#include "forms.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks where and how to write a plain-text document out as a small HTML page.
class ConvertForm : public QDialog {
public:
    // fileName: the target offered; writePage runs on Convert and writes the
    // page, or gives the notice that keeps the dialog open.
    ConvertForm(const QString &fileName, Commit<ConvertRequest> writePage, QWidget *parent);

    ConvertRequest request() const;

private:
    void enableFontControls(bool enabled);
    void convert();

    Commit<ConvertRequest> m_writePage;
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
