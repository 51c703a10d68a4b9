#pragma once

#include "document.h"

#include <QWidget>

#include <functional>
#include <memory>

class FileBarWidget;
class HtmlMarkup;
class QLabel;
class SciEditor;
class SciTextBox;
class SearchMarks;
class SpellMarks;

// A document window, text_form or html_form: one text box that fills it.
class DocumentForm : public QWidget, public DocumentWindow {
    Q_OBJECT

public:
    // mayClose runs the close path when the window is asked to close; false
    // keeps the window open.
    using MayClose = std::function<bool(DocumentWindow *)>;
    DocumentForm(DocumentKind kind, MayClose mayClose, QWidget *parent = nullptr);
    ~DocumentForm() override;

    DocumentKind kind() const override { return m_kind; }
    QString caption() const override;
    void setCaption(const QString &caption) override;
    // Set by any change to the text but a load or a replay; never cleared.
    bool modified() const override { return m_modified; }
    void markModified() override { m_modified = true; }
    TextBox &textBox() override;
    void applyFont(const EditorFont &font) override;
    void showFormat(const TextFormat &format) override;
    void setNotice(const QString &text) override;
    void setReadOnly(bool readOnly) override;
    ViewPlace place() const override;
    void setPlace(const ViewPlace &place) override;
    void showFileBar(FileBar bar) override;
    FileBarWidget *fileBar() const { return m_fileBar; }

    SciEditor *editor() const { return m_editor; }
    // An HTML window's markup colours and tag marks; none in a text window.
    HtmlMarkup *markup() const { return m_markup.get(); }
    // The underlines of misspelt words, in either kind of window.
    SpellMarks *spellMarks() const { return m_spellMarks.get(); }
    // The matches of a search in sight, marked while the find window is open.
    SearchMarks *searchMarks() const { return m_searchMarks.get(); }

Q_SIGNALS:
    void formatChanged();
    // The caption, which is the file's path once it has one, changed.
    void captionChanged();
    // The file bar's answers, for the logic.
    void reloadChosen();
    void keepTextChosen();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    DocumentKind m_kind;
    MayClose m_mayClose;
    QLabel *m_notice;
    SciEditor *m_editor;
    std::unique_ptr<SciTextBox> m_text;
    std::unique_ptr<HtmlMarkup> m_markup;
    std::unique_ptr<SpellMarks> m_spellMarks;
    std::unique_ptr<SearchMarks> m_searchMarks;
    bool m_modified = false;
    bool m_closed = false;
    FileBarWidget *m_fileBar;
};
