#pragma once

#include <QDialog>

class Toolkit;

// Shows the active document's file name, file type, character count and word
// count. Everything is computed once, when the dialog is made.
class InfoForm : public QDialog {
public:
    InfoForm(Toolkit &toolkit, QWidget *parent);

    // Without a document there is nothing to show: the dialog closes at once.
    int exec() override;
    void setVisible(bool visible) override;

private:
    bool m_hasDocument = false;
};
