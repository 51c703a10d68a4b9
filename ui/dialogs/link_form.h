#pragma once

#include "dialog_frame.h"
#include "forms.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;

// Describes an <a href> link to a chosen file or within the document itself.
class LinkForm : public QDialog {
    Q_OBJECT
public:
    // linkText: offered as the link's text (the selection); browse asks for the file.
    LinkForm(const QString &linkText, Browse browse, QWidget *parent);

    // What the controls hold now.
    LinkTagInput input() const;

private:
    void browse();

    Browse m_browse;
    QLineEdit *m_linkText;
    QLineEdit *m_fileName;
    QCheckBox *m_bookmarkOn;
    QLineEdit *m_bookmarkName;
    QRadioButton *m_newWindow;
};
