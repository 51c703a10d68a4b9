#pragma once

#include <QDialog>

struct DocumentInfo;

// Shows a document's file name, file type, character count and word count.
class InfoForm : public QDialog {
public:
    InfoForm(const DocumentInfo &info, QWidget *parent);
};
