#pragma once

#include "document.h"

#include <QString>

// The menu items whose visibility the program's rules change.
enum class MenuItem {
    FileClose,
    FileLine2,
    FileSave,
    FileSaveAs,
    FileLine4,
    FileInfo,
    Edit,
    View,
    Insert,
    EditConvert,
};
inline constexpr int kMenuItemCount = 10;
// The objectName of the QAction that stands for the item.
QString MenuItemName(MenuItem item);

// The dialogs that a menu command opens.
enum class DialogId { Paragraph, Image, Link, Div, FontTag, Convert, Info, About };

struct OptionsState;

// What the program's logic asks of the window toolkit. The Qt main window
// implements it; tests implement it with a scripted fake.
class Toolkit {
public:
    enum class Icon { None, Error };
    enum class Buttons { Ok, YesNo };
    enum class Answer { Ok, Yes, No };

    struct FileChoice {
        QString path;        // empty when cancelled
        int filterIndex = 1; // counted from 1
    };

    virtual ~Toolkit() = default;

    // A carriage return in the text starts a new line.
    virtual Answer messageBox(const QString &text, const QString &title, Icon icon, Buttons buttons) = 0;
    // The typed text, or an empty string when cancelled.
    virtual QString inputBox(const QString &prompt, const QString &title) = 0;
    // filter: description and pattern pairs separated by "|".
    virtual FileChoice openFileDialog(const QString &title, const QString &filter, int filterIndex) = 0;
    virtual FileChoice saveFileDialog(const QString &title, const QString &filter, int filterIndex) = 0;

    virtual QString clipboardText() = 0;
    // Clears the clipboard, then gives it the text.
    virtual void setClipboardText(const QString &text) = 0;

    // Where prefences.ini and font.ini live; no trailing separator.
    virtual QString programDirectory() = 0;

    // Creates a document window, not yet shown.
    virtual DocumentWindow *createDocumentWindow(DocumentKind kind) = 0;
    // Shows it inside the main window; it becomes the active one.
    virtual void showDocumentWindow(DocumentWindow *window) = 0;
    // The active document window, also while a modal dialog is open; null when there is none.
    virtual DocumentWindow *activeDocumentWindow() = 0;
    virtual void activateDocumentWindow(DocumentWindow *window) = 0;
    // Asks the window to close; it runs the close path.
    virtual void closeDocumentWindow(DocumentWindow *window) = 0;

    virtual void setMenuItemVisible(MenuItem item, bool visible) = 0;

    // Shows a dialog modally; returns when it has closed.
    virtual void showDialog(DialogId dialog) = 0;
    virtual void showOptionsDialog(const OptionsState &state) = 0;
};
