/*
 * Wraps one SciTextBox as a document window and passes close requests on to MainLogic. Typing sets
 * m_modified. A close asks MainLogic::closePath once; after it agrees, m_closed lets any later
 * close event through without asking again.
 */
#include "document_form.h"

#include "main_logic.h"
#include "sci_text_box.h"

#include <QCloseEvent>
#include <QVBoxLayout>

DocumentForm::DocumentForm(DocumentKind kind, MainLogic &logic, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_logic(logic), m_text(new SciTextBox(this))
{
    const bool text = kind == DocumentKind::Text;
    setObjectName(text ? QStringLiteral("text_form") : QStringLiteral("html_form"));
    m_text->setObjectName(text ? QStringLiteral("text") : QStringLiteral("Text"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    // Focus given to the window passes on to the text box, so activating the window puts the caret
    // there.
    setFocusProxy(m_text);
    connect(m_text, &SciTextBox::typed, this, [this] { m_modified = true; });
}

QString DocumentForm::caption() const
{
    return windowTitle();
}

void DocumentForm::setCaption(const QString &caption)
{
    setWindowTitle(caption);
    // The accessible name follows the caption, so assistive tools announce the same title the
    // window shows.
    setAccessibleName(caption);
}

TextBox &DocumentForm::textBox()
{
    return *m_text;
}

void DocumentForm::applyFont(const EditorFont &font)
{
    m_text->applyFont(font);
}

void DocumentForm::closeEvent(QCloseEvent *event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    if (!m_logic.closePath(this)) {
        event->ignore();
        return;
    }
    m_closed = true;
    event->accept();
}
