#pragma once

#include "main_logic.h"
#include "print_source.h"
#include "toolkit.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>


class DocumentForm;
class FindForm;
class QIcon;
class QLabel;
class QPrinter;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMimeData;
class PreviewPane;
class RecentMenu;
class QSplitter;
class Spelling;
class ViewOptions;

// main_form: the frame of the program, and the window toolkit its logic uses.
class MainForm : public QMainWindow, public Toolkit {
    Q_OBJECT

public:
    // programDirectory: where the settings files live.
    explicit MainForm(const QString &programDirectory, QWidget *parent = nullptr);
    ~MainForm() override;

    MainLogic &logic() { return m_logic; }
    QMdiArea *mdiArea() const { return m_mdi; }

    // How the Window menu arranges the document windows.
    enum class Arrangement {
        Cascade,
        TileHorizontally, // stacked top to bottom, each the area's width
        TileVertically,   // side by side, each the area's height
        LineUpIcons,      // the minimised windows in rows along the bottom
    };
    void arrange(Arrangement arrangement);
    void exitNow();

    // Toolkit
    Answer messageBox(const QString &text, const QString &title, Icon icon, Buttons buttons) override;
    QString inputBox(const QString &prompt, const QString &title) override;
    FileChoice openFileDialog(const QString &title, const QList<FileFilter> &filters, int filterIndex) override;
    FileChoice saveFileDialog(const QString &title, const QList<FileFilter> &filters, int filterIndex) override;
    QString clipboardText() override;
    void setClipboardText(const QString &text) override;
    DocumentWindow *createDocumentWindow(DocumentKind kind) override;
    void showDocumentWindow(DocumentWindow *window) override;
    DocumentWindow *activeDocumentWindow() override;
    void activateDocumentWindow(DocumentWindow *window) override;
    QList<DocumentWindow *> documentWindows() override;
    bool closeDocumentWindow(DocumentWindow *window) override;
    // The menus as the state says: the one place that shows, hides, enables
    // and disables their items.
    void updateMenus(const MenuState &state) override;
    void setRecoveryWarning(const QString &text) override;
    void showStatus(const QString &text) override;
    QByteArray windowFrame(DocumentWindow *window) override;
    void setWindowFrame(DocumentWindow *window, const QByteArray &frame) override;
    QByteArray mainWindowFrame() override;
    void setMainWindowFrame(const QByteArray &frame) override;
    std::optional<FontTagInput> askFontTag() override;
    std::optional<ParagraphInput> askParagraph() override;
    std::optional<ImageTagInput> askImage(const Check<ImageTagInput> &check) override;
    std::optional<LinkTagInput> askLink(const QString &linkText) override;
    std::optional<DivInput> askDiv() override;
    bool askConvert(const QString &fileName, const Commit<ConvertRequest> &writePage) override;
    void showDocumentInfo(const DocumentInfo &info) override;
    bool askOptions(const OptionsState &state, const Commit<OptionsState> &applyOptions) override;
    UnencodableChoice askUnencodable(const QString &message, bool offerReferences) override;
    int askChoice(const QString &text, const QString &title, const QStringList &buttons) override;
    std::unique_ptr<Progress> startProgress(const QString &text, qint64 total) override;
    std::optional<qint64> askLineNumber(qint64 lineCount) override;
    void showFindDialog(const QString &findText) override;
    bool openInBrowser(const QString &path) override;
    void showRecentFiles(const QStringList &paths) override;
    PrintOutcome printDocument(DocumentWindow *window) override;
    bool previewDocument(DocumentWindow *window) override;
    PrintOutcome exportPdf(DocumentWindow *window, const QString &path) override;

    // Find Next and Find Previous: the last search again, or the find window
    // when there was none.
    void findAgain(bool upward);
    // The find window, once it has been opened.
    FindForm *findForm() const { return m_findForm; }
    // The page of the active HTML window beside the documents.
    PreviewPane *preview() const { return m_preview; }

    void showAbout();

    // The menus brought up to date with the logic's state as it is now.
    void updateMenus();

    // A page or file in the user's web browser; false when none could be started.
    static bool openInWebBrowser(const QUrl &url);
    // The spell checker of every document window.
    Spelling &spelling() const { return *m_spelling; }

    // How every document window shows its text (View's line numbers, wrap, zoom).
    ViewOptions &viewOptions() const { return *m_view; }

    // The program's icon, every size it comes in.
    static QIcon programIcon();

    // The local files a drag carries; empty when it carries none.
    static QStringList droppedFiles(const QMimeData *data);

protected:
    void closeEvent(QCloseEvent *event) override;
    // Files dragged from a file manager open, one window each.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createMenus();
    // A path chosen with the open dialog, for a dialog's Browse button.
    QString browse(const QString &filterString);
    void fillWindowList();
    QMdiSubWindow *subWindowOf(DocumentWindow *window) const;
    void subWindowActivated(QMdiSubWindow *sub);
    DocumentForm *activeDocumentForm() const;
    // The active document's matches in sight marked for what the find
    // window asks (none: no marks anywhere).
    void markFindMatches(const std::optional<FindRequest> &request);
    // The Tools menu's encoding and line-end choices, after its own items.
    void createFormatMenus(QMenu *tools);
    // The format choices' marks and the status bar's panel follow the active document.
    void updateFormatControls();
    // View's page beside the documents and its way to the web browser,
    // which only an HTML window has.
    void createPreview(QMenu *view);
    void showPreview(bool shown);
    // The page beside the documents, when shown, follows the active one.
    void followInPreview();
    // The Tools menu's spelling item, after the format choices, and the
    // status bar's notice of spelling's failures.
    void createSpellingItem(QMenu *tools);
    // View's line numbers, word wrap and zoom, after its own items, for
    // every document window.
    void createViewItems(QMenu *view);
    // A label at the right of the status bar for failures told without
    // taking the keyboard (it takes no focus), hidden until its first text.
    QLabel *addStatusNotice(const QString &name);
    static void showStatusNotice(QLabel *note, const QString &text);
    // File's recent files, after the document information, before Exit.
    void createRecentMenu(QMenu *file);
    // Печать, Предварительный просмотр and Экспорт в PDF, before the recent files.
    void createPrintItems(QMenu *file);
    // The program's printer, made when first needed: what the print dialog
    // and the page setup chose stays for the next print.
    QPrinter &printer();
    // What printing the window reads: its editor, caption and kind, and an
    // HTML window's page as the preview draws it, with its folder.
    PrintSource printSource(DocumentWindow *window);

    MainLogic m_logic;
    QMdiArea *m_mdi;
    QLabel *m_ready;
    // Above the document windows while the journal of unsaved edits fails.
    QLabel *m_recoveryWarning;
    QSplitter *m_split = nullptr;
    PreviewPane *m_preview;
    QAction *m_previewAction = nullptr;
    QAction *m_browserAction = nullptr;
    QMenu *m_windowMenu = nullptr;
    // The actions the menu state shows and hides, by MenuItem.
    std::array<QAction *, kMenuItemCount> m_ruledActions{};
    // The state they were last brought to; none before the first time.
    std::optional<MenuState> m_menusShown;
    QList<QAction *> m_windowList;
    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
    QTimer m_undoState;
    FindForm *m_findForm = nullptr;
    // The document window whose text holds the find window's marks.
    QPointer<DocumentForm> m_findMarked;
    QLabel *m_findNote;
    QTimer m_findNoteTimer;
    QLabel *m_formatPanel;
    QList<QAction *> m_encodingActions; // in the order of kEncodings
    QList<QAction *> m_lineEndActions;
    QList<QMenu *> m_formatMenus;
    Spelling *m_spelling = nullptr;
    QAction *m_spellingAction = nullptr;
    ViewOptions *m_view = nullptr;
    RecentMenu *m_recentMenu = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    // Chosen in the print dialog and the preview, for the rest of the run.
    PrintOptions m_printOptions;
};
