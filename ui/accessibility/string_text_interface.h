#pragma once

#include <QAccessibleTextInterface>
#include <QString>

#include <utility>

// Qt's own rules for characters, words, sentences and lines
// (QAccessibleTextInterface's textAtOffset and its kin), over a QString.
// Nothing of it can be selected, edited or shown.
class StringTextInterface : public QAccessibleTextInterface {
public:
    explicit StringTextInterface(QString text) : m_text(std::move(text)) {}

    QString text(int startOffset, int endOffset) const override { return m_text.mid(startOffset, endOffset - startOffset); }
    int characterCount() const override { return int(m_text.size()); }

    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = -1;
        return {};
    }

private:
    QString m_text;
};
