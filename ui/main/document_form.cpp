#include "document_form.h"

#include "dialog_frame.h"
#include "file_bar.h"
#include "html_markup.h"
#include "sci_accessible.h"
#include "sci_editor.h"
#include "sci_text_box.h"
#include "search_marks.h"
#include "settings.h"
#include "spell_marks.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

DocumentForm::DocumentForm(DocumentKind kind, MayClose mayClose, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_mayClose(std::move(mayClose)),
      m_notice(MakeNoticeBand(this, QStringLiteral("fileNotice"))),
      m_editor(new SciEditor(kind, this)),
      m_text(std::make_unique<SciTextBox>(*m_editor)), m_fileBar(new FileBarWidget(this))
{
    // Screen readers read the text through an accessible object of our own:
    // QScintilla's counts characters from the start of the document on every edit.
    SciAccessible::attach(m_editor);
    if (kind == DocumentKind::Html)
        m_markup = std::make_unique<HtmlMarkup>(*m_editor);
    m_spellMarks = std::make_unique<SpellMarks>(*m_editor, kind);
    m_searchMarks = std::make_unique<SearchMarks>(*m_editor);
    const bool text = kind == DocumentKind::Text;
    setObjectName(text ? QStringLiteral("text_form") : QStringLiteral("html_form"));
    m_editor->setObjectName(text ? QStringLiteral("text") : QStringLiteral("Text"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // What is special about the file, above its text.
    layout->addWidget(m_notice);
    layout->addWidget(m_fileBar);
    layout->addWidget(m_editor);
    setFocusProxy(m_editor);
    // Any change to the text counts, however it was made (typed, pasted,
    // cut, cleared, inserted by a command or a dialog, dragged, undone or
    // redone); the text a window is created or loaded with does not.
    connect(m_fileBar, &FileBarWidget::reloadChosen, this, &DocumentForm::reloadChosen);
    connect(m_fileBar, &FileBarWidget::keepChosen, this, &DocumentForm::keepTextChosen);
    connect(m_editor, &SciEditor::edited, this, [this](qint64, qint64, QByteArrayView, bool load) {
        if (!load)
            m_modified = true;
    });
}

DocumentForm::~DocumentForm() = default;

QString DocumentForm::caption() const
{
    return windowTitle();
}

void DocumentForm::setCaption(const QString &caption)
{
    if (caption == windowTitle())
        return;
    setWindowTitle(caption);
    setAccessibleName(caption);
    Q_EMIT captionChanged();
}

TextBox &DocumentForm::textBox()
{
    return *m_text;
}

void DocumentForm::applyFont(const EditorFont &font)
{
    const DisplayFont shown = ResolveDisplayFont(font);
    m_text->applyFont(shown);
    if (m_markup)
        m_markup->applyColours(shown);
}

void DocumentForm::showFormat(const TextFormat &)
{
    // The main window reads it from the document for the status bar and the menus.
    Q_EMIT formatChanged();
}

void DocumentForm::setNotice(const QString &text)
{
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
}

void DocumentForm::setReadOnly(bool readOnly)
{
    m_editor->setReadOnly(readOnly);
}

ViewPlace DocumentForm::place() const
{
    return {m_editor->anchorPosition(), m_editor->currentPosition(), m_editor->firstDocumentLine()};
}

void DocumentForm::setPlace(const ViewPlace &place)
{
    const qint64 size = m_editor->textLength();
    const auto inText = [&](qint64 at) { return m_editor->characterStart(std::clamp<qint64>(at, 0, size)); };
    m_editor->setSelectionRange(inText(place.anchor), inText(place.caret));
    m_editor->setFirstDocumentLine(std::clamp<qint64>(place.firstLine, 0, m_editor->lineCount() - 1));
}

void DocumentForm::showFileBar(FileBar bar)
{
    m_fileBar->showBar(bar);
}

void DocumentForm::closeEvent(QCloseEvent *event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    if (m_mayClose && !m_mayClose(this)) {
        event->ignore();
        return;
    }
    m_closed = true;
    event->accept();
}
