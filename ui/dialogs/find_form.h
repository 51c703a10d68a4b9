#pragma once

#include "find_commands.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The find and replace window: stays open beside the documents and acts on
// the active document window at the moment a button is pressed. What a
// search found or could not find is said in a line of its own, never in a
// message box; while it is open it asks for the matches in sight to be
// marked in the active document (matchesToMark), and marks nothing itself.
class FindForm : public QDialog {
    Q_OBJECT
public:
    // activeDocument: the document window the buttons act on, or none; it
    // gets the keys back when the user closes this window.
    FindForm(FindCommands &commands, std::function<QWidget *()> activeDocument, QWidget *parent);

    // Shown and given the keys, with findText in the find box if not empty.
    void open(const QString &findText);
    FindRequest request() const;
    // Tells what a command did, in the status line.
    void showOutcome(const FindOutcome &outcome);
    // The next (or previous) match of what the boxes show, in the active
    // document, the find text kept in its list; told to no one.
    FindOutcome searchAgain(bool upward);
    // The marks are asked for again soon: the active window changed.
    void refreshSoon();

    static constexpr int kHistoryLength = 10;

Q_SIGNALS:
    // What the active document's matches in sight are to be marked for:
    // what the boxes show while this window is open, none once it is closed.
    void matchesToMark(const std::optional<FindRequest> &request);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void run(FindOutcome (FindCommands::*command)(const FindRequest &));
    void remember(QComboBox *box);
    void refreshMarks();

    FindCommands &m_commands;
    std::function<QWidget *()> m_activeDocument;
    QComboBox *m_find;
    QComboBox *m_replace;
    QCheckBox *m_matchCase;
    QCheckBox *m_wholeWord;
    QCheckBox *m_regex;
    QCheckBox *m_yoAsYe;
    QCheckBox *m_inSelection;
    QRadioButton *m_down;
    QRadioButton *m_up;
    QLabel *m_status;
    QTimer m_refresh;
};
