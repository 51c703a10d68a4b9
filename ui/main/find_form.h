#pragma once

#include "find_commands.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>

class DocumentForm;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The find and replace window: stays open beside the documents and acts on
// the active document window at the moment a button is pressed. What a
// search found or could not find is said in a line of its own, never in a
// message box; while it is open the matches in sight are marked in the text.
class FindForm : public QDialog {
    Q_OBJECT
public:
    // activeDocument: the document window the buttons act on, or none.
    FindForm(FindCommands &commands, std::function<DocumentForm *()> activeDocument, QWidget *parent);

    // Shown and given the keys, with findText in the find box if not empty.
    void open(const QString &findText);
    FindRequest request() const;
    // Tells what a command did, in the status line.
    void showOutcome(const FindOutcome &outcome);
    // The next (or previous) match of what the boxes show, in the active
    // document, the find text kept in its list; told to no one.
    FindOutcome searchAgain(bool upward);
    // The marks are redrawn soon: the active window, its text or its view changed.
    void refreshSoon();

    static constexpr int kHistoryLength = 10;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void run(FindOutcome (FindCommands::*command)(const FindRequest &));
    void remember(QComboBox *box);
    void refreshMarks();
    void clearMarks();

    FindCommands &m_commands;
    std::function<DocumentForm *()> m_activeDocument;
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
    // The window whose text holds the marks now.
    QPointer<DocumentForm> m_marked;
    QMetaObject::Connection m_viewChanges;
    QMetaObject::Connection m_textChanges;
    QTimer m_refresh;
};
