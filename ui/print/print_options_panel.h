#pragma once

#include "print_source.h"

#include <QWidget>

class QCheckBox;
class QRadioButton;

// What a document window is printed with, beyond what the printer's own
// dialog asks: its line numbers, and for an HTML window its page or its
// markup. One panel for the print dialog's options and the preview's bar.
class PrintOptionsPanel : public QWidget {
    Q_OBJECT

public:
    // html: the choice of page or markup is offered (an HTML window).
    PrintOptionsPanel(const PrintOptions &options, bool html, QWidget *parent = nullptr);

    // The options as the panel shows them; the selection as given.
    PrintOptions options() const;

Q_SIGNALS:
    void changed();

private:
    void showState();

    PrintOptions m_options;
    QCheckBox *m_lineNumbers;
    QRadioButton *m_page = nullptr;
    QRadioButton *m_markup = nullptr;
};
