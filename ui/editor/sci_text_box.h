#pragma once

#include "document.h"

#include <QMetaObject>

class SciEditor;
struct DisplayFont;

// The text of a document window as the logic sees it, kept by the editing
// widget itself: exactly the program's text, UTF-8 with CR LF.
class SciTextBox : public TextBox {
public:
    explicit SciTextBox(SciEditor &editor);
    ~SciTextBox() override;
    SciTextBox(const SciTextBox &) = delete;
    SciTextBox &operator=(const SciTextBox &) = delete;

    QByteArrayView textView() const override;
    TextPieces textPieces() const override;
    void setText(QByteArrayView utf8) override;
    void clearText() override;
    QByteArray selectedText() const override;
    void replaceSelection(QByteArrayView utf8) override;
    void beginLoad(qsizetype expectedBytes) override;
    void appendLoaded(QByteArrayView utf8) override;
    void endLoad() override;
    qsizetype textSize() const override;
    void setEditHook(EditHook hook) override;
    bool replayEdit(qint64 position, qint64 removed, QByteArrayView inserted) override;
    TextPieces textPieces(qint64 from, qint64 to) const override;
    QByteArrayView textRange(qint64 from, qint64 to) const override;
    qint64 selectionStart() const override;
    qint64 selectionEnd() const override;
    void select(qint64 start, qint64 end, bool caretAtStart = false) override;
    void replaceRange(qint64 start, qint64 end, QByteArrayView utf8) override;
    void beginUndoStep() override;
    void endUndoStep() override;
    bool canUndo() const override;
    bool canRedo() const override;
    void undo() override;
    void redo() override;
    qint64 lineCount() const override;
    void goToLine(qint64 line) override;

    void applyFont(const DisplayFont &font);

private:
    SciEditor &m_editor;
    QMetaObject::Connection m_edits;
    EditHook m_hook;
    bool m_loading = false; // the load path, and replays: nothing to tell the hook
};
