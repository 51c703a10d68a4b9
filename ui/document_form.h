/*
 * Declares the DocumentWindow implementation that sits on a QWidget. kind and modified read
 * members inline, and the caption is the window title. editor() hands out the concrete SciTextBox
 * for callers that need more than the TextBox interface.
 */
#pragma once

#include "document.h"

#include <QWidget>

class MainLogic;
class SciTextBox;

// A document window, text_form or html_form: one text box that fills it.
class DocumentForm : public QWidget, public DocumentWindow {
    Q_OBJECT

public:
    DocumentForm(DocumentKind kind, MainLogic &logic, QWidget *parent = nullptr);

    DocumentKind kind() const override { return m_kind; }
    QString caption() const override;
    void setCaption(const QString &caption) override;
    bool modified() const override { return m_modified; }
    TextBox &textBox() override;
    void applyFont(const EditorFont &font) override;

    SciTextBox *editor() const { return m_text; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    DocumentKind m_kind;
    MainLogic &m_logic;
    SciTextBox *m_text;
    bool m_modified = false;
    bool m_closed = false;
};
