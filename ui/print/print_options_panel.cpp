/*
 * Builds a row with a line-numbers check box and, for an HTML window only, a pair of page/markup
 * radio buttons. options() reads those widgets back over a copy of the options the panel was built
 * with. Every toggle runs showState, which keeps the check box's enabled state in step and emits
 * changed.
 */
#include "print_options_panel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

PrintOptionsPanel::PrintOptionsPanel(const PrintOptions &options, bool html, QWidget *parent)
    : QWidget(parent), m_options(options)
{
    // The print dialog names its tab after this.
    setWindowTitle(QStringLiteral("Документ"));
    auto *row = new QHBoxLayout(this);
    m_lineNumbers = new QCheckBox(QStringLiteral("Номера &строк"), this);
    m_lineNumbers->setObjectName(QStringLiteral("printLineNumbers"));
    m_lineNumbers->setChecked(options.lineNumbers);
    row->addWidget(m_lineNumbers);
    if (html) {
        auto *label = new QLabel(QStringLiteral("Печатать:"), this);
        m_page = new QRadioButton(QStringLiteral("Ст&раницу"), this);
        m_page->setObjectName(QStringLiteral("printHtmlPage"));
        m_markup = new QRadioButton(QStringLiteral("Ра&зметку"), this);
        m_markup->setObjectName(QStringLiteral("printHtmlMarkup"));
        (options.html == PrintOptions::Html::Page ? m_page : m_markup)->setChecked(true);
        row->addSpacing(12);
        row->addWidget(label);
        row->addWidget(m_page);
        row->addWidget(m_markup);
        // The two radio buttons share a parent and are auto-exclusive, so switching either one
        // toggles m_page; one connection sees every switch.
        connect(m_page, &QRadioButton::toggled, this, &PrintOptionsPanel::showState);
    }
    row->addStretch();
    connect(m_lineNumbers, &QCheckBox::toggled, this, &PrintOptionsPanel::showState);
    // Run once so the check box starts greyed when the page is preselected.
    showState();
}

PrintOptions PrintOptionsPanel::options() const
{
    // Starting from the copy keeps fields the panel never shows, such as selectionOnly and the
    // page range, as they were given.
    PrintOptions shown = m_options;
    shown.lineNumbers = m_lineNumbers->isChecked();
    // m_page is null for a non-HTML window, so html stays as given.
    if (m_page)
        shown.html = m_page->isChecked() ? PrintOptions::Html::Page : PrintOptions::Html::Markup;
    return shown;
}

void PrintOptionsPanel::showState()
{
    // A page as the preview draws it has no lines to number.
    m_lineNumbers->setEnabled(!m_page || !m_page->isChecked());
    Q_EMIT changed();
}
