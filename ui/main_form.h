#pragma once

#include "main_logic.h"
#include "toolkit.h"

#include <QMainWindow>

class DocumentForm;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

// main_form: the frame of the program, and the window toolkit its logic uses.
class MainForm : public QMainWindow, public Toolkit {
    Q_OBJECT

public:
    // programDirectory: where the settings files live.
    explicit MainForm(const QString &programDirectory, QWidget *parent = nullptr);
    ~MainForm() override;

    MainLogic &logic() { return m_logic; }
    QMdiArea *mdiArea() const { return m_mdi; }
    // Arranges the document windows: 0 cascade, 1 tile horizontally
    // (stacked top to bottom), 2 tile vertically (side by side), 3 line up
    // the icons of minimised windows.
    void arrange(int code);
    void exitNow();

    // Toolkit
    Answer messageBox(const QString &text, const QString &title, Icon icon, Buttons buttons) override;
    QString inputBox(const QString &prompt, const QString &title) override;
    FileChoice openFileDialog(const QString &title, const QString &filter, int filterIndex) override;
    FileChoice saveFileDialog(const QString &title, const QString &filter, int filterIndex) override;
    QString clipboardText() override;
    void setClipboardText(const QString &text) override;
    QString programDirectory() override { return m_programDirectory; }
    DocumentWindow *createDocumentWindow(DocumentKind kind) override;
    void showDocumentWindow(DocumentWindow *window) override;
    DocumentWindow *activeDocumentWindow() override;
    void activateDocumentWindow(DocumentWindow *window) override;
    void closeDocumentWindow(DocumentWindow *window) override;
    void setMenuItemVisible(MenuItem item, bool visible) override;
    void showDialog(DialogId dialog) override;
    void showOptionsDialog(const OptionsState &state) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createMenus();
    void fillWindowList();
    QMdiSubWindow *subWindowOf(DocumentWindow *window) const;
    void subWindowActivated(QMdiSubWindow *sub);

    QString m_programDirectory;
    MainLogic m_logic;
    QMdiArea *m_mdi;
    QLabel *m_ready;
    QMenu *m_windowMenu = nullptr;
    QList<QAction *> m_windowList;
};
