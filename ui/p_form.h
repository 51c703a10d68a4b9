#pragma once

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QPlainTextEdit;
class Toolkit;

// The paragraph composer: the user writes and marks up one paragraph in its
// own text box, picks an alignment and inserts the finished <p> element.
class PForm : public QDialog {
    Q_OBJECT
public:
    PForm(Toolkit &toolkit, QWidget *parent);

private:
    // Replaces the selection of the composer's text box (or inserts at its
    // caret) and gives the box the focus back.
    void replaceInText(const QString &replacement);
    void wrapInText(const QString &openingTag, const QString &closingTag);
    void insertFont();
    QString selectedInText() const;
    void insert();

    Toolkit &m_toolkit;
    QPlainTextEdit *m_text;
    QComboBox *m_face;
    QComboBox *m_colour;
    QComboBox *m_size;
    QButtonGroup *m_alignment;
};
