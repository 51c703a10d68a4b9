#pragma once

#include "forms.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QPlainTextEdit;

// The paragraph composer: the user writes and marks up one paragraph in its
// own text box and picks an alignment for the <p> element.
class PForm : public QDialog {
    Q_OBJECT
public:
    explicit PForm(QWidget *parent);

    // The alignment and the paragraph as the controls hold them now.
    ParagraphInput input() const;

private:
    // Replaces the selection of the composer's text box (or inserts at its
    // caret) and gives the box the focus back.
    void replaceInText(const QString &replacement);
    void wrapInText(const QString &openingTag, const QString &closingTag);
    void insertFont();
    QString selectedInText() const;
    QPlainTextEdit *m_text;
    QComboBox *m_face;
    QComboBox *m_colour;
    QComboBox *m_size;
    QButtonGroup *m_alignment;
};
