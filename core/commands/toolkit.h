#pragma once

#include "document.h"
#include "file_filter.h"
#include "forms.h"
#include "menu_state.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// What the program's logic asks of the window toolkit. The Qt main window
// implements it; tests implement it with a scripted fake.
class Toolkit {
public:
    using Icon = MessageIcon;
    // YesNo cannot be escaped: Escape and the close box do nothing, since a
    // "No" that slipped through would throw text away. YesNoOrLater takes
    // Escape and the close box as Later: neither yes nor no, asked again next time.
    enum class Buttons { Ok, YesNo, YesNoOrLater };
    enum class Answer { Ok, Yes, No, Later };

    struct FileChoice {
        QString path;        // empty when cancelled
        int filterIndex = 1; // counted from 1
    };

    virtual ~Toolkit() = default;

    // A carriage return in the text starts a new line.
    virtual Answer messageBox(const QString &text, const QString &title, Icon icon, Buttons buttons) = 0;
    // The typed text, or an empty string when cancelled.
    virtual QString inputBox(const QString &prompt, const QString &title) = 0;
    virtual FileChoice openFileDialog(const QString &title, const QList<FileFilter> &filters, int filterIndex) = 0;
    virtual FileChoice saveFileDialog(const QString &title, const QList<FileFilter> &filters, int filterIndex) = 0;

    virtual QString clipboardText() = 0;
    // Clears the clipboard, then gives it the text.
    virtual void setClipboardText(const QString &text) = 0;

    // Creates a document window, not yet shown.
    virtual DocumentWindow *createDocumentWindow(DocumentKind kind) = 0;
    // Shows it inside the main window; it becomes the active one.
    virtual void showDocumentWindow(DocumentWindow *window) = 0;
    // The active document window, also while a modal dialog is open; null when there is none.
    virtual DocumentWindow *activeDocumentWindow() = 0;
    virtual void activateDocumentWindow(DocumentWindow *window) = 0;
    // Every open document window, in the order they were opened.
    virtual QList<DocumentWindow *> documentWindows() = 0;
    // Asks the window to close; it runs the close path. False when it stayed open.
    virtual bool closeDocumentWindow(DocumentWindow *window) = 0;

    // The menus as the state says: what they show and allow. Told whenever
    // the logic's part of the state changes.
    virtual void updateMenus(const MenuState &state) = 0;

    // How a document window, and the main window, stand on the screen (size,
    // place, maximised), as the window system keeps it: remembered with the
    // session and given back to a window of the next one. Anything the
    // toolkit cannot read is let go.
    virtual QByteArray windowFrame(DocumentWindow *window) = 0;
    virtual void setWindowFrame(DocumentWindow *window, const QByteArray &frame) = 0;
    virtual QByteArray mainWindowFrame() = 0;
    virtual void setMainWindowFrame(const QByteArray &frame) = 0;

    // A standing warning in the main window that takes no focus and no key
    // (the journal of unsaved edits cannot be written); an empty text takes it away.
    virtual void setRecoveryWarning(const QString &text) = 0;

    // A passing note in the status bar (a file read again after another
    // program changed it): no box, no focus taken.
    virtual void showStatus(const QString &text) = 0;

    // The dialogs. Each is shown modally, starts from the values given, and
    // hands back what the user chose, or nothing when cancelled. A check, when
    // given, runs when the user confirms: a notice keeps the dialog open with
    // every entry as it was, after showing the notice.
    virtual std::optional<FontTagInput> askFontTag() = 0;
    virtual std::optional<ParagraphInput> askParagraph() = 0;
    virtual std::optional<ImageTagInput> askImage(const Check<ImageTagInput> &check) = 0;
    virtual std::optional<LinkTagInput> askLink(const QString &linkText) = 0;
    virtual std::optional<DivInput> askDiv() = 0;
    // The convert and options dialogs do their work in commit, as the user
    // confirms: true when it was done and the dialog closed, false when cancelled.
    virtual bool askConvert(const QString &fileName, const Commit<ConvertRequest> &writePage) = 0;
    virtual void showDocumentInfo(const DocumentInfo &info) = 0;
    virtual bool askOptions(const OptionsState &state, const Commit<OptionsState> &applyOptions) = 0;
    // A save refused because the document's encoding cannot hold a
    // character (message names it): go on in UTF-8, write such characters
    // as "&#NNNN;" (offered for HTML only), or cancel.
    enum class UnencodableChoice { SaveInUtf8, WriteReferences, Cancel };
    virtual UnencodableChoice askUnencodable(const QString &message, bool offerReferences) = 0;
    // A question with buttons of these captions, the last one the escape:
    // the index of the button chosen; the last one's for Escape and the
    // close box. A carriage return in the text starts a new line.
    virtual int askChoice(const QString &text, const QString &title, const QStringList &buttons) = 0;

    // How far a long read or save of a file has come. Shown only once the
    // work has taken half a second: the text, the bytes done of the total,
    // and "Отмена"; the interface keeps answering meanwhile, but the windows
    // take no command until it is done.
    class Progress {
    public:
        virtual ~Progress() = default;
        // False once the user has cancelled.
        virtual bool advance(qint64 done) = 0;
    };
    virtual std::unique_ptr<Progress> startProgress(const QString &text, qint64 total) = 0;

    // The go-to-line dialog: a line number from 1 to lineCount, as checked
    // by ParseLineNumber, or nothing when cancelled.
    virtual std::optional<qint64> askLineNumber(qint64 lineCount) = 0;
    // The find and replace window, which stays open beside the documents,
    // with findText in its "find" box when it is not empty.
    virtual void showFindDialog(const QString &findText) = 0;
    // The saved file at path in the user's web browser; false when there is
    // no browser to hand it to.
    virtual bool openInBrowser(const QString &path) = 0;

    // The File menu's recent files, latest first; none: the submenu is
    // disabled. Told at start and whenever the list changes.
    virtual void showRecentFiles(const QStringList &paths) = 0;

    // Printing is the toolkit's own: its dialogs, the printer and the pages.
    // What came of it: Failed with the system's reason; Cancelled when the
    // user closed a dialog or stopped a long run, which leaves no file.
    struct PrintOutcome {
        enum class Status { Done, Cancelled, Failed } status = Status::Done;
        QString reason;
    };
    // The print dialog, then the window's pages on the printer chosen there.
    virtual PrintOutcome printDocument(DocumentWindow *window) = 0;
    // The pages as they will print, in a window of the program's own; true
    // when the user closed it to print them, with what was set there.
    virtual bool previewDocument(DocumentWindow *window) = 0;
    // The window's pages as a PDF file at path, through a temporary file:
    // the file is written whole or not at all, and an old one stays whole.
    virtual PrintOutcome exportPdf(DocumentWindow *window, const QString &path) = 0;
};
