#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class Toolkit;

// Inserts an <a href> link to a chosen file or within the document itself,
// in place of the active document's selection.
class LinkForm : public QDialog {
    Q_OBJECT
public:
    LinkForm(Toolkit &toolkit, QWidget *parent);

private:
    void browse();
    void insert();

    Toolkit &m_toolkit;
    QLineEdit *m_linkText;
    QLineEdit *m_fileName;
    QCheckBox *m_bookmarkOn;
    QLineEdit *m_bookmarkName;
    QRadioButton *m_newWindow;
};
