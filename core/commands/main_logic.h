#pragma once

#include "document_state.h"
#include "file_watch.h"
#include "find_commands.h"
#include "recent_files.h"
#include "recovery.h"
#include "session.h"
#include "settings.h"
#include "toolkit.h"

#include <memory>
#include <unordered_map>

inline const QString kProductName = QStringLiteral("Kestrova Quillora");

// The filter list of the open and save dialogs.
inline const QString kDocumentFilter = QStringLiteral(
    "Текстовые документы (*.txt, *.ini, *.inf, *.log)|*.txt; *.ini; *.inf; *.log|"
    "HTML документы(*.html, *.htm, *.hta)|*.html; *.htm; *.hta|Все файлы(*.*)|*.*");

DocumentKind KindForFilter(int filterIndex);
// The kind of window a file named outside the open dialog opens in: HTML for
// ".html", ".htm" and ".hta", text for any other name.
DocumentKind KindForName(const QString &path);

// The note above a window whose file is not text, and above one whose file
// holds bytes that are no characters in its encoding.
QString BinaryFileNotice();
QString MalformedBytesNotice(qint64 bytes, Encoding encoding);
// What a recovery that may have lost the last edits of documents tells.
QString IncompleteRecoveryText(const QStringList &documents, const QString &recoveryFolder);
// The question the first save of a file with mixed line ends asks.
QString MixedLineEndsQuestion(const QString &path);

// The texts of the progress of a long read or save: "Чтение файла <name>…".
QString ReadingProgressText(const QString &path);
QString SavingProgressText(const QString &path);

// The file a PDF export writes for the name chosen in its dialog: the name
// with ".pdf" added unless it already ends so, in any letter case.
QString PdfExportPath(const QString &chosen);

// The go-to-line dialog's rule: a whole number from 1 to lineCount, spaces
// around it allowed; nothing for anything else.
std::optional<qint64> ParseLineNumber(const QString &typed, qint64 lineCount);
// The go-to-line dialog's prompt and the message for a number it refuses.
QString LineNumberPrompt(qint64 lineCount);
QString LineNumberRefusal(qint64 lineCount);

// The image dialog's rule: a picture must be chosen.
std::optional<Notice> CheckImage(const ImageTagInput &input);

// The main window's logic: start-up, the count of open documents and the menu
// rules, document windows' life cycle, and the commands that work on the
// active document, from the dialog's answer to the replaced selection, the
// written file and the message. Everything it needs from the windows goes
// through Toolkit.
class MainLogic {
public:
    // programDirectory: where prefences.ini and font.ini live; no trailing
    // separator. journalFlushMs: how soon an edit is written to its journal.
    MainLogic(Toolkit &toolkit, QString programDirectory, int journalFlushMs = RecoveryStore::kFlushMs);
    ~MainLogic();

    // Start-up: brings back the windows of the session the user left (their
    // unsaved text with it), offers back the documents that a copy of the
    // program no longer running left unsaved, then reads prefences.ini and
    // performs its start-up action unless a session came back; files named
    // (on the command line) open beside the session instead.
    void startUp(const QStringList &files = {});
    // Exit ends the program at once, without closing a window: every
    // unsaved edit goes to disk first, and the session is remembered, for
    // the next start to bring back. When some window's text could not be put
    // in a journal, asks whether to end all the same; false when the program
    // goes on.
    bool prepareExit();
    // The main window is closing: every window runs its close path (the
    // user saves or lets go of its text), and the session is remembered as
    // the windows leave. False when a window stayed open, and nothing is
    // remembered then.
    bool closeMainWindow();
    // The main window's size and place the session left, to show the window
    // in before the session comes back; empty when there is none.
    QByteArray sessionMainWindowFrame() const;
    // The document windows are about to go without their close path, as the
    // program ends: their journals are written, kept, and let go of them.
    void shutDown();
    // The journals of unsaved edits, in recovery/ beside the settings files.
    RecoveryStore &recovery() { return *m_recovery; }
    // Find and replace in the document windows.
    FindCommands &find() { return m_find; }
    // What is known of an open document window; null for any other window.
    Document *document(const DocumentWindow *window) const;

    qint16 openCount() const { return m_openCount; }
    const SettingsLine &settingsLine() const { return m_settingsLine; }
    qint32 textDocCounter() const { return m_textDocCounter; }
    qint32 htmlDocCounter() const { return m_htmlDocCounter; }
    // What the menus follow: the rules' part as the commands left it, and
    // the active document window as it is now.
    MenuState menuState() const;
    bool menuVisible(MenuItem item) const { return MenuItemVisible(menuState(), item); }
    const QString &programDirectory() const { return m_programDirectory; }

    // New document windows (File and Window menus, start-up).
    DocumentWindow *LoadTxt();
    DocumentWindow *LoadHtm();
    // The main window reports which document window became the active one.
    void windowActivated(DocumentWindow *window);
    // Runs when a document window is asked to close. Returns false when the
    // window must stay open because the save its close asked for did not
    // happen (cancelled, refused or failed); otherwise the window closes and
    // File_Close has run.
    bool mayCloseWindow(DocumentWindow *window);
    // Closing the main window: every document window through its own close
    // path. False when one of them stayed open, and so must the main window.
    bool closeAll();

    // Declined: the user chose not to save (the close prompt's "Нет").
    enum class SaveOutcome { Saved, Cancelled, Failed, Declined };

    // File menu.
    void closeActive();
    void openCommand();
    // Opens files named outside the open dialog (command line, a drop), each
    // in a window of the kind its name gives; a relative name is taken from
    // the current folder; a settings file opens the options dialog.
    void openFiles(const QStringList &paths);
    SaveOutcome save();
    SaveOutcome saveAs();
    void showInfo();

    // Edit menu.
    void cut();
    void copy();
    void paste();
    void clearDocument();
    void convert();
    void undo();
    void redo();
    // The find window, starting from the selection's first line.
    void openFind();
    void goToLine();

    // View menu.
    // The active HTML window's file in the web browser, saved first when it
    // has no file yet or holds edits the file does not.
    void openInBrowser();

    // Insert menu.
    void wrap(const QString &openingTag, const QString &closingTag);
    void insertTag(const QString &tag);
    void insertBookmark();
    void insertParagraph();
    void insertImage();
    void insertLink();
    void insertDiv();
    void insertFontTag();

    // Tools menu.
    void OptRead();
    // The active window's encoding: a window that holds its file with no
    // unsaved change reads the file again in it (the file untouched, the
    // window not Modified); over unsaved edits the user is asked whether to
    // read it again (the edits lost), keep the text for a Save in it, or
    // not; any other window takes it for its next Save, which counts as a
    // change. An HTML page's declaration follows a new encoding of its Save.
    void chooseEncoding(Encoding encoding);
    // The line ends of the active window's next Save, a change.
    void chooseLineEnds(LineEnds lineEnds);

    // Files changed by other programs. Each open window's file compared with
    // the stamp its document keeps: a window without unsaved edits follows
    // its file, read again as one step of undo, and says so in the status
    // bar; one with edits, or whose file is gone, shows the bar above its
    // text. Runs a moment after the watch sees a change; never asks anything.
    void checkFiles();
    // The bar's answers. The file read again, the window's text replaced by
    // it as one step of undo (undo brings the edits back); or the text kept
    // and the bar taken away, the next Save asking before it writes over the
    // file (or writing it again where it went).
    void reloadFile(DocumentWindow *window);
    void keepOwnText(DocumentWindow *window);
    // A larger file is read again as a load, with no step of undo: the step
    // keeps the old text and the new one beside the text box's own (about
    // three times the text), which a file of this size keeps under 50 MiB.
    static constexpr qint64 kUndoableReloadBytes = qint64(16) << 20;
    // The files watched: those of the open windows.
    QStringList watchedFiles() const { return m_watch->files(); }
    // File menu's recent files.
    // The entry at index opened as Open opens a file, in the kind of window
    // and the encoding it had, with the caret, selection and first line in
    // sight as its window last left them; a file that is gone is named in a
    // message and leaves the list.
    void openRecent(int index);
    const RecentFiles &recentFiles() const { return m_recent; }
    // File menu's printing: the active window printed, previewed (and
    // printed from there), or exported to a PDF file named in a save dialog.
    void print();
    void printPreview();
    void exportPdf();

private:
    // The print dialog and the pages for the window; a failure told.
    void printWindow(DocumentWindow *window);
    // A new window of that kind, its document journaled from the text it
    // starts with when started is set; otherwise the caller gives its text
    // and starts its journal.
    DocumentWindow *load(DocumentKind kind, bool started = true);
    // A new window of that kind holding the file, as the open command makes
    // it; read in the encoding given, or in the one its bytes suggest.
    DocumentWindow *openPath(const QString &path, DocumentKind kind, std::optional<Encoding> encoding = {});
    // Reads the file into the window, as it is now, and journals the edits
    // from there; a file not read whole is not saved over. Tells an error.
    void readFile(DocumentWindow *window, const QString &path, std::optional<Encoding> encoding = std::nullopt);
    void File_Open();
    void File_Close();
    void Test_Files();
    // The save prompt of a closing window.
    SaveOutcome ShowSave();
    SaveOutcome SaveMe();
    QString AskSavePath(const QString &title);
    // The restored windows, in the order their documents were made.
    QList<DocumentWindow *> offerRecovery();
    struct RecoveryNotes {
        QStringList incomplete;
        QStringList changedSince;
    };
    // One journal left by an earlier run, as a document window; null, and
    // the journal kept aside, when it cannot be rebuilt.
    DocumentWindow *recover(const QString &journalPath, RecoveryNotes &notes,
                            JournalReplay replay = JournalReplay::AsLoad);
    // Before Save writes over the window's file: true when the file is as
    // the window last knew it, or the user says to write over it.
    bool mayWriteOver(DocumentWindow *window, const QString &path);
    void tellRecoveryTrouble();
    // An HTML window's declaration of its encoding (<meta charset>, the
    // http-equiv form, the xml declaration) made to name this one, as one
    // step of undo; a page that declares none gets none.
    void declareEncoding(DocumentWindow *window, Encoding encoding);
    // The session file read and taken away; nothing when there is none.
    std::optional<Session> takeSession();
    // The session's windows opened again, in order; those that came back.
    QList<DocumentWindow *> restoreSession(const Session &session);
    // What the session keeps of an open window; journal: whether it goes on
    // in its journal (the program ends without closing it).
    SessionWindow sessionWindow(DocumentWindow *window, bool journal) const;
    void rememberSession(const QList<SessionWindow> &windows, int active);
    // The journal moved aside under the name it was left with, and the user told.
    void keepJournal(const QString &journal, const QString &leftName, const QString &document, const QString &reason);
    // The menus brought up to date with the state.
    void showMenus();
    void showError(const QString &text, const QString &title = QStringLiteral("Ошибка"));
    void refuseSettingsFile();
    SaveOutcome write(DocumentWindow *window, const QString &path);
    // The active window's selection replaced by what make builds from it.
    void replaceSelection(const std::function<QString(const QString &selected)> &make);

    // Recent files: recent.ini read at start; the window's file put first
    // when the user opened or saved it (not when a session brings it back); its encoding and place kept as it closes
    // or the program ends. Each change is written, and shown unless quiet.
    void readRecentFiles();
    void recentOpened(DocumentWindow *window);
    void recentLeaving(const QList<DocumentWindow *> &windows, bool quiet = false);
    void keepRecentFiles(bool quiet = false);

    Toolkit &m_tk;
    const QString m_programDirectory;
    qint16 m_openCount = 0;
    SettingsLine m_settingsLine;
    qint32 m_textDocCounter = 0;
    qint32 m_htmlDocCounter = 0;
    // The rules' part of the menu state; menuState() adds the active window's.
    MenuState m_menu;
    std::unique_ptr<RecoveryStore> m_recovery;
    FindCommands m_find;
    // While the main window closes: what the session keeps of each window, as
    // it leaves.
    std::optional<std::unordered_map<const DocumentWindow *, SessionWindow>> m_leaving;
    // The files of the open windows kept in step with their documents: after
    // each read, save, recovery and close.
    void watchFiles();
    // The window's file read again over its text; quiet: from the watch, so
    // nothing is asked or shown in a box. False when it could not be read.
    bool rereadFile(DocumentWindow *window, bool quiet);
    std::unique_ptr<FileWatch> m_watch;
    bool m_checkingFiles = false;

    RecentFiles m_recent;
    // One for each open document window, erased as it closes. Declared last:
    // they hold on to the journals' store and the find commands.
    std::unordered_map<const DocumentWindow *, std::unique_ptr<Document>> m_documents;
};
