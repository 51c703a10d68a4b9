#pragma once

#include "document.h"

#include <Qsci/qsciscintilla.h>

struct EditorFont;

// The text box of a document window. It stores exactly the program's text,
// UTF-8 with CR LF, and is set up so that an edit costs the same in a small
// and in a huge document (no per-edit notification, no accessibility walk
// over the whole text).
class SciTextBox : public QsciScintilla, public TextBox {
    Q_OBJECT

public:
    explicit SciTextBox(QWidget *parent = nullptr);

    QByteArrayView textView() const override;
    void setText(QByteArrayView utf8) override;
    void clearText() override;
    QByteArray selectedText() const override;
    void replaceSelection(QByteArrayView utf8) override;
    void beginLoad(qsizetype expectedBytes) override;
    void appendLoaded(QByteArrayView utf8) override;
    void endLoad() override;

    void applyFont(const EditorFont &font);

Q_SIGNALS:
    // A key press delivered a character (typing, Enter, Tab, Backspace).
    void typed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;
};
