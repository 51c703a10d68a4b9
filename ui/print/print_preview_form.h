#pragma once

#include "print_source.h"

#include <QDialog>

class QPrinter;

class PrintOptionsPanel;
class QLabel;
class QPrintPreviewWidget;

// The pages of a document window as they will print, inside the program:
// every page, zoomed, one or two at a time or all, in either orientation,
// with the page setup, the document's own options and a Print button. The
// pages are laid out when shown and again after each change, behind the
// progress of long work; Отмена there closes the preview.
class PrintPreviewForm : public QDialog {
    Q_OBJECT

public:
    // printer: the program's, whose page setup and orientation the preview
    // changes for the prints that follow.
    PrintPreviewForm(QPrinter &printer, const PrintSource &source, const PrintOptions &options,
                     QWidget *parent = nullptr);
    ~PrintPreviewForm() override;

    PrintOptions options() const;
    // Печать... was pressed, which closed the preview.
    bool printChosen() const { return m_printChosen; }
    QPrintPreviewWidget *pages() const { return m_pages; }
    // What the last layout came to.
    const PrintResult &laidOut() const { return m_laidOut; }

private:
    void paintPages(QPrinter *printer);
    void showPageNumber();
    void pageSetup();

    PrintSource m_source;
    QPrinter &m_printer;
    QPrintPreviewWidget *m_pages;
    PrintOptionsPanel *m_panel;
    QLabel *m_pageNumber;
    PrintResult m_laidOut;
    bool m_printChosen = false;
};
