#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;

// Asks which line of the active document to go to. A number out of range, or
// anything but a whole number, is refused in the dialog itself: a line under
// the box says why and the dialog stays open.
class GoToLineForm : public QDialog {
    Q_OBJECT
public:
    GoToLineForm(qint64 lineCount, QWidget *parent);

    // The line chosen, from 1; nothing until OK accepted a number.
    std::optional<qint64> line() const { return m_line; }

private:
    void confirm();

    qint64 m_lineCount;
    QLineEdit *m_number;
    QLabel *m_refusal;
    std::optional<qint64> m_line;
};
