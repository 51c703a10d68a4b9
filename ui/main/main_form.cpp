/*
 * Implements the main window: an MDI area of document windows beside an optional HTML preview, a
 * status bar of labels, and a menu bar built from a table of rows whose commands go to the logic
 * in m_logic. In the other direction, the logic calls back through the Toolkit and DocumentWindow
 * methods here to show dialogs, message boxes and progress, to print, and to create, find,
 * activate and close document windows. Menu items follow the logic's MenuState through
 * updateMenus, which runs on window activation, when a menu opens, and on a zero-delay timer after
 * edits. Document window frames are saved as a marked byte stream and restored only when the mark
 * and geometry read back.
 */
#include "main_form.h"

#include "about_form.h"
#include "convert_form.h"
#include "dialog_frame.h"
#include "div_form.h"
#include "document_form.h"
#include "file_dialog.h"
#include "find_form.h"
#include "font_form.h"
#include "go_to_line_form.h"
#include "img_form.h"
#include "info_form.h"
#include "link_form.h"
#include "menu_keys.h"
#include "p_form.h"
#include "pdf_export.h"
#include "preview_html.h"
#include "preview_pane.h"
#include "print_preview_form.h"
#include "print_runner.h"
#include "recent_menu.h"
#include "progress_box.h"
#include "sci_editor.h"
#include "search_marks.h"
#include "spell_marks.h"
#include "spelling.h"
#include "tool_form.h"
#include "view_options.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QIcon>
#include <QVBoxLayout>

#include <functional>

namespace {

// One row of the menu table. The handler receives the form when the item is triggered, so the
// table captures no this; a row with an empty handler is left unconnected.
struct MenuRow {
    const char *name;
    QString caption; // "-" is a separator, an empty parent a top-level menu
    QKeySequence shortcut;
    const char *parent;
    std::function<void(MainForm &)> handler;
};

} // namespace

MainForm::MainForm(const QString &programDirectory, QWidget *parent)
    : QMainWindow(parent), m_logic(*this, programDirectory), m_mdi(new QMdiArea(this)),
      m_ready(new QLabel(QStringLiteral("Готово"), this)),
      m_recoveryWarning(MakeNoticeBand(this, QStringLiteral("recoveryWarning"))),
      m_preview(new PreviewPane(this)), m_findNote(new QLabel(this)), m_formatPanel(new QLabel(this))
{
    setObjectName(QStringLiteral("main_form"));
    setWindowTitle(kProductName);
    setWindowIcon(programIcon());
    m_mdi->setObjectName(QStringLiteral("mdi"));
    m_mdi->setBackground(palette().brush(QPalette::Dark));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The warning stands above the document windows.
    auto *centre = new QWidget(this);
    auto *column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_recoveryWarning);
    // The page of the active HTML window, when asked for, at the right.
    m_split = new QSplitter(Qt::Horizontal, centre);
    m_split->setObjectName(QStringLiteral("previewSplit"));
    // Neither side can be dragged down to nothing.
    m_split->setChildrenCollapsible(false);
    m_split->addWidget(m_mdi);
    m_split->addWidget(m_preview);
    // Extra width is shared 3:2 between the documents and the preview as the window resizes;
    // showPreview sets the starting sizes.
    m_split->setStretchFactor(0, 3);
    m_split->setStretchFactor(1, 2);
    // Hidden until View > Preview is checked.
    m_preview->hide();
    column->addWidget(m_split, 1);
    setCentralWidget(centre);
    // Each activation, including the one with no window, runs subWindowActivated, which refreshes
    // the menus, the format panel, the preview and the find marks.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &MainForm::subWindowActivated);

    // A permanent label: a temporary message would vanish under menu hints.
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    // Stretch 1 lets the ready label take the free width, which pushes the permanent labels to the
    // right.
    statusBar()->addWidget(m_ready, 1);
    // What Find Next found, with the find window closed; it takes no key.
    m_findNote->setObjectName(QStringLiteral("findNote"));
    m_findNote->setTextFormat(Qt::PlainText);
    m_findNote->setFocusPolicy(Qt::NoFocus);
    m_findNote->hide();
    statusBar()->addPermanentWidget(m_findNote);
    // The active document's encoding and line ends, at the right.
    m_formatPanel->setObjectName(QStringLiteral("formatPanel"));
    m_formatPanel->setTextFormat(Qt::PlainText);
    m_formatPanel->setFocusPolicy(Qt::NoFocus);
    m_formatPanel->hide();
    statusBar()->addPermanentWidget(m_formatPanel);
    // The Find Next note stays for six seconds (6000 ms) and then hides. Each new note starts the
    // timer again.
    m_findNoteTimer.setSingleShot(true);
    m_findNoteTimer.setInterval(6000);
    connect(&m_findNoteTimer, &QTimer::timeout, m_findNote, &QLabel::hide);
    createMenus();
    new MenuKeys(this);
    // Drops are taken only when they carry local files; see dragEnterEvent.
    setAcceptDrops(true);
    resize(900, 650);
}

MainForm::~MainForm()
{
    // The document windows go before the logic they report to; no close path
    // runs for them now.
    disconnect(m_mdi, nullptr, this, nullptr);
    // The logic shuts down before the windows go. The area's signals to this window were cut just
    // above, so deleting the sub-windows below does not call subWindowActivated into it.
    m_logic.shutDown();
    // Deleted, not closed, so no closeEvent reaches the forms and no mayClose callback runs.
    qDeleteAll(m_mdi->subWindowList());
}

void MainForm::createMenus()
{
    using L = MainLogic;
    // The helpers below turn a logic member or a tag into a row handler. logic calls a command
    // with no arguments, wrap passes an opening and a closing tag to the logic's wrap, tag passes
    // one tag to insertTag, and arrange lays out the windows.
    const auto logic = [](void (L::*f)()) { return [f](MainForm &m) { (m.m_logic.*f)(); }; };
    const auto wrap = [](const char *open, const char *close) {
        return [open, close](MainForm &m) { m.m_logic.wrap(QString::fromLatin1(open), QString::fromLatin1(close)); };
    };
    const auto tag = [](const char *t) { return [t](MainForm &m) { m.m_logic.insertTag(QString::fromLatin1(t)); }; };
    // ruled takes an item's object name from kMenuItems, so the rows that the rules show and hide
    // are spelt exactly as the check at the end of this method looks them up.
    const auto ruled = [](MenuItem item) { return kMenuItems[int(item)].objectName; };
    const auto arrange = [](Arrangement how) { return [how](MainForm &m) { m.arrange(how); }; };
    const QString sep = QStringLiteral("-");

    // objectNames keep the program's historical spellings (mnuFileCopy for
    // Copy in the Edit menu, mnuInserItalic, mnuInsertUnerline, mnuInertFont,
    // mnuWindowTitleHor), as do the logic's commands (LoadTxt, File_Open,
    // Test_Files, OptRead): whoever knows the program finds them by them.
    const QList<MenuRow> rows = {
        {"mnuFile", QStringLiteral("&Файл"), {}, "", {}},
        {"mnuFileCreateText", QStringLiteral("Создать &текстовой документ"), Qt::CTRL | Qt::Key_N, "mnuFile", [](MainForm &m) { m.m_logic.LoadTxt(); }},
        {"mnuFileCreateHTML", QStringLiteral("Создать HTML &документ"), {}, "mnuFile", [](MainForm &m) { m.m_logic.LoadHtm(); }},
        {"mnuFileLine1", sep, {}, "mnuFile", {}},
        {"mnuFileOpen", QStringLiteral("&Открыть..."), Qt::CTRL | Qt::Key_O, "mnuFile", logic(&L::openCommand)},
        {ruled(MenuItem::FileClose), QStringLiteral("&Закрыть"), Qt::CTRL | Qt::Key_W, "mnuFile", logic(&L::closeActive)},
        {ruled(MenuItem::FileLine2), sep, {}, "mnuFile", {}},
        {ruled(MenuItem::FileSave), QStringLiteral("&Сохранить"), Qt::CTRL | Qt::Key_S, "mnuFile", [](MainForm &m) { m.m_logic.save(); }},
        {ruled(MenuItem::FileSaveAs), QStringLiteral("Сохранить &как..."), {}, "mnuFile", [](MainForm &m) { m.m_logic.saveAs(); }},
        {ruled(MenuItem::FileLine4), sep, {}, "mnuFile", {}},
        {ruled(MenuItem::FileInfo), QStringLiteral("&Информация о документе"), Qt::Key_F2, "mnuFile", logic(&L::showInfo)},
        {"mnuFileLine5", sep, {}, "mnuFile", {}},
        {"mnuFileExit", QStringLiteral("&Выход"), Qt::CTRL | Qt::Key_Q, "mnuFile", [](MainForm &m) { m.exitNow(); }},
        {ruled(MenuItem::Edit), QStringLiteral("&Правка"), {}, "", {}},
        {"mnuEditCut", QStringLiteral("&Вырезать"), Qt::CTRL | Qt::Key_X, "mnuEdit", logic(&L::cut)},
        {"mnuFileCopy", QStringLiteral("&Копировать"), Qt::CTRL | Qt::Key_C, "mnuEdit", logic(&L::copy)},
        {"mnuEditInsert", QStringLiteral("В&ставить"), Qt::CTRL | Qt::Key_V, "mnuEdit", logic(&L::paste)},
        {"mnuEditLine1", sep, {}, "mnuEdit", {}},
        {"mnuEditClear", QStringLiteral("О&чистить документ"), Qt::Key_F5, "mnuEdit", logic(&L::clearDocument)},
        {ruled(MenuItem::EditConvert), QStringLiteral("К&онвертировать в HTML"), Qt::Key_F7, "mnuEdit", logic(&L::convert)},
        {"mnuEditLine2", sep, {}, "mnuEdit", {}},
        {"mnuEditUndo", QStringLiteral("&Отменить"), Qt::CTRL | Qt::Key_Z, "mnuEdit", logic(&L::undo)},
        {"mnuEditRedo", QStringLiteral("&Повторить"), Qt::CTRL | Qt::Key_Y, "mnuEdit", logic(&L::redo)},
        {"mnuEditLine3", sep, {}, "mnuEdit", {}},
        {"mnuEditFind", QStringLiteral("&Найти и заменить..."), Qt::CTRL | Qt::Key_F, "mnuEdit", logic(&L::openFind)},
        {"mnuEditFindNext", QStringLiteral("Найти &далее"), Qt::Key_F3, "mnuEdit", [](MainForm &m) { m.findAgain(false); }},
        {"mnuEditFindPrevious", QStringLiteral("Найти &ранее"), Qt::SHIFT | Qt::Key_F3, "mnuEdit", [](MainForm &m) { m.findAgain(true); }},
        {"mnuEditGoToLine", QStringLiteral("Перейти к с&троке..."), Qt::CTRL | Qt::Key_J, "mnuEdit", logic(&L::goToLine)},
        {ruled(MenuItem::View), QStringLiteral("&Вид"), {}, "", {}},
        {"mnuViewStatus", QStringLiteral("&Статусная строка"), {}, "mnuView", {}},
        {"mnuViewLine1", sep, {}, "mnuView", {}},
        {"mnuViewPreview", QStringLiteral("&Просмотр HTML"), Qt::Key_F9, "mnuView", {}},
        {"mnuViewBrowser", QStringLiteral("Открыть в &браузере"), Qt::Key_F12, "mnuView", logic(&L::openInBrowser)},
        {ruled(MenuItem::Insert), QStringLiteral("В&ставка"), {}, "", {}},
        {"mnuInsertPhraph", QStringLiteral("&Абзац"), {}, "mnuInsert", logic(&L::insertParagraph)},
        {"mnuInsertImage", QStringLiteral("&Рисунок"), {}, "mnuInsert", logic(&L::insertImage)},
        {"mnuInsertLink", QStringLiteral("&Ссылка"), {}, "mnuInsert", logic(&L::insertLink)},
        {"mnuInsertDIV", QStringLiteral("DIV &поле"), {}, "mnuInsert", logic(&L::insertDiv)},
        {"mnuInsertLine3", sep, {}, "mnuInsert", {}},
        {"mnuInsertStrong", QStringLiteral("&Выделение текста"), {}, "mnuInsert", wrap("<strong>", "</strong>")},
        {"mnuInsertBold", QStringLiteral("&Жирное выделение"), Qt::CTRL | Qt::Key_B, "mnuInsert", wrap("<b>", "</b>")},
        {"mnuInserItalic", QStringLiteral("К&урсивное выделение"), Qt::CTRL | Qt::Key_I, "mnuInsert", wrap("<i>", "</i>")},
        {"mnuInsertUnerline", QStringLiteral("&Подчеркивание"), Qt::CTRL | Qt::Key_U, "mnuInsert", wrap("<u>", "</u>")},
        {"mnuInertFont", QStringLiteral("&Шрифт для тега"), {}, "mnuInsert", logic(&L::insertFontTag)},
        {"mnuInsertLine4", sep, {}, "mnuInsert", {}},
        {"mnuInsertBlock", QStringLiteral("От&ступ"), {}, "mnuInsert", wrap("<blockquote>", "</blockquote>")},
        {"mnuInsertCentre", QStringLiteral("&Центровка"), {}, "mnuInsert", wrap("<center>", "</center>")},
        {"mnuInsertWatermark", QStringLiteral("&Закладка"), Qt::CTRL | Qt::Key_G, "mnuInsert", logic(&L::insertBookmark)},
        {"mnuInsertBreak", QStringLiteral("Р&азрыв строки"), Qt::CTRL | Qt::Key_R, "mnuInsert", tag("<br>")},
        {"mnuInsertHor", QStringLiteral("&Горизонтальная линия"), Qt::CTRL | Qt::Key_L, "mnuInsert", tag("<hr>")},
        {"mnuTool", QStringLiteral("&Сервис"), {}, "", {}},
        {"mnuToolOptions", QStringLiteral("&Параметры..."), Qt::Key_F8, "mnuTool", logic(&L::OptRead)},
        {"mnuWindow", QStringLiteral("&Окно"), {}, "", {}},
        {"mnuWindowNew", QStringLiteral("&Новое"), {}, "mnuWindow", [](MainForm &m) { m.m_logic.LoadTxt(); }},
        {"mnuWindowLine1", sep, {}, "mnuWindow", {}},
        {"mnuWinCascade", QStringLiteral("&Каскадом"), {}, "mnuWindow", arrange(Arrangement::Cascade)},
        {"mnuWindowTileVer", QStringLiteral("Упорядочить &вертикально"), {}, "mnuWindow", arrange(Arrangement::TileVertically)},
        {"mnuWindowTitleHor", QStringLiteral("Упорядочить &горизонтально"), {}, "mnuWindow", arrange(Arrangement::TileHorizontally)},
        {"mnuWindowArrange", QStringLiteral("Упорядочить &значки"), {}, "mnuWindow", arrange(Arrangement::LineUpIcons)},
        {"mnuHelp", QStringLiteral("&Справка"), {}, "", {}},
        {"mnuHelpAbout", QStringLiteral("&О программе"), Qt::Key_F1, "mnuHelp", [](MainForm &m) { m.showAbout(); }},
    };

    // Rows are taken in order, and each item finds its parent here by object name, so every menu
    // row comes before its items.
    QHash<QString, QMenu *> menus;
    for (const MenuRow &row : rows) {
        const QString name = QString::fromLatin1(row.name);
        // An empty parent string marks a top-level menu. Both the menu and its bar action carry
        // the name, so findChild finds either one by it.
        if (!*row.parent) {
            QMenu *menu = menuBar()->addMenu(row.caption);
            menu->setObjectName(name);
            menu->menuAction()->setObjectName(name);
            menus.insert(name, menu);
            continue;
        }
        QMenu *menu = menus.value(QString::fromLatin1(row.parent));
        // A "-" caption becomes a separator. The separator still gets its object name, so the
        // rules can hide separators like items.
        QAction *action = row.caption == sep ? menu->addSeparator() : menu->addAction(row.caption);
        action->setObjectName(name);
        if (!row.shortcut.isEmpty())
            action->setShortcut(row.shortcut);
        // The handler is copied into the slot, which gives it this form when the item is
        // triggered. Rows without a handler, such as menus, separators, Status and Preview, are
        // wired further on.
        if (row.handler) {
            const auto handler = row.handler;
            connect(action, &QAction::triggered, this, [this, handler] { handler(*this); });
        }
    }

    // The second keys of redo and find, which other editors use.
    m_undo = findChild<QAction *>(QStringLiteral("mnuEditUndo"));
    // m_undo and m_redo are kept so that updateMenus can enable them from the state.
    m_redo = findChild<QAction *>(QStringLiteral("mnuEditRedo"));
    // setShortcuts replaces the single key set from the table, so Ctrl+Y is listed again together
    // with the second key.
    m_redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    findChild<QAction *>(QStringLiteral("mnuEditFind"))
        ->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::CTRL | Qt::Key_H)});
    // Undo and redo say whether there is anything to undo or redo in the
    // active window: asked again after its edits, once they are made.
    m_undoState.setSingleShot(true);
    m_undoState.setInterval(0);
    // Single shot with interval 0: several edits in one turn of the event loop restart the timer
    // and lead to one refresh after them.
    connect(&m_undoState, &QTimer::timeout, this, qOverload<>(&MainForm::updateMenus));
    // Opening the Edit menu brings undo and redo up to date before they are seen.
    connect(menus.value(QStringLiteral("mnuEdit")), &QMenu::aboutToShow, this, qOverload<>(&MainForm::updateMenus));

    // These items are added after the table, so they come at the end of their menus. The recent
    // menu must exist before the print items, which are inserted ahead of it.
    createFormatMenus(menus.value(QStringLiteral("mnuTool")));
    createPreview(menus.value(QStringLiteral("mnuView")));
    createSpellingItem(menus.value(QStringLiteral("mnuTool")));
    createViewItems(menus.value(QStringLiteral("mnuView")));
    createRecentMenu(menus.value(QStringLiteral("mnuFile")));
    createPrintItems(menus.value(QStringLiteral("mnuFile")));

    QAction *status = findChild<QAction *>(QStringLiteral("mnuViewStatus"));
    // The item starts checked to match the visible status bar, and toggling it shows or hides the
    // bar directly.
    status->setCheckable(true);
    status->setChecked(true);
    connect(status, &QAction::toggled, statusBar(), &QStatusBar::setVisible);

    m_windowMenu = menus.value(QStringLiteral("mnuWindow"));
    // The list of open windows is rebuilt each time the Window menu opens.
    connect(m_windowMenu, &QMenu::aboutToShow, this, &MainForm::fillWindowList);

    // Every item the rules show and hide must exist: a missing one is a fault
    // in the table above, not something to skip.
    for (const MenuItemRow &row : kMenuItems) {
        auto *action = findChild<QAction *>(QString::fromLatin1(row.objectName));
        Q_ASSERT_X(action, "MainForm::createMenus", row.objectName);
        if (!action)
            qFatal("no menu item %s", row.objectName);
        // m_ruledActions is indexed by the MenuItem value, so updateMenus reaches every ruled
        // action without a lookup.
        m_ruledActions[int(row.item)] = action;
    }
    // Brings the ruled items, undo, redo, the format menus and the preview items into line with
    // the logic's state before the window is shown.
    updateMenus();
}

void MainForm::createFormatMenus(QMenu *tools)
{
    tools->addSeparator()->setObjectName(QStringLiteral("mnuToolLine1"));
    QMenu *encodings = tools->addMenu(QStringLiteral("&Кодировка"));
    encodings->setObjectName(QStringLiteral("mnuToolEncoding"));
    // Like the table's menus, the submenu and its bar action share one object name.
    encodings->menuAction()->setObjectName(QStringLiteral("mnuToolEncoding"));
    auto *encodingGroup = new QActionGroup(this);
    // One checkable action per encoding, in kEncodings order. updateFormatControls relies on
    // m_encodingActions[i] standing for kEncodings[i].
    for (const Encoding encoding : kEncodings) {
        QAction *action = encodings->addAction(EncodingName(encoding));
        action->setObjectName(QStringLiteral("mnuEncoding%1").arg(int(encoding)));
        action->setCheckable(true);
        // The group makes the checks exclusive, so only one encoding is checked at a time.
        action->setActionGroup(encodingGroup);
        // The choice is passed to the logic. The check marks themselves are set from the
        // document's format in updateFormatControls.
        connect(action, &QAction::triggered, this, [this, encoding] { m_logic.chooseEncoding(encoding); });
        m_encodingActions << action;
    }
    QMenu *lineEnds = tools->addMenu(QStringLiteral("Концы &строк"));
    lineEnds->setObjectName(QStringLiteral("mnuToolLineEnds"));
    lineEnds->menuAction()->setObjectName(QStringLiteral("mnuToolLineEnds"));
    auto *lineEndGroup = new QActionGroup(this);
    const std::array<std::pair<LineEnds, QString>, 3> kinds = {{
        {LineEnds::CrLf, QStringLiteral("CR LF (Windows)")},
        {LineEnds::Lf, QStringLiteral("LF (Linux)")},
        {LineEnds::Cr, QStringLiteral("CR")},
    }};
    for (const auto &[kind, caption] : kinds) {
        QAction *action = lineEnds->addAction(caption);
        // The object name carries the LineEnds value. updateFormatControls finds the action to
        // check by building this name again.
        action->setObjectName(QStringLiteral("mnuLineEnds%1").arg(int(kind)));
        action->setCheckable(true);
        action->setActionGroup(lineEndGroup);
        connect(action, &QAction::triggered, this, [this, kind] { m_logic.chooseLineEnds(kind); });
        m_lineEndActions << action;
    }
    // Both submenus are enabled only while a document is active; see updateMenus.
    m_formatMenus = {encodings, lineEnds};
    // Opening Tools refreshes the rules and the checks, because the active document's format may
    // have changed since the menu was last shown.
    connect(tools, &QMenu::aboutToShow, this, [this] {
        updateMenus();
        updateFormatControls();
    });
    updateFormatControls();
}

void MainForm::createPreview(QMenu *view)
{
    m_previewAction = findChild<QAction *>(QStringLiteral("mnuViewPreview"));
    m_browserAction = findChild<QAction *>(QStringLiteral("mnuViewBrowser"));
    m_previewAction->setCheckable(true);
    // The action's check drives the pane. The pane's own close request unchecks it, and that hides
    // the pane through showPreview.
    connect(m_previewAction, &QAction::toggled, this, &MainForm::showPreview);
    connect(m_preview, &PreviewPane::closeRequested, m_previewAction, [this] { m_previewAction->setChecked(false); });
    m_preview->browser()->setOpener(&MainForm::openInWebBrowser);
    // The pane learns a document window's path from the logic. A window the logic does not know
    // gives an empty path, and so does an unsaved one.
    m_preview->setPathOf([this](const DocumentForm *form) {
        const Document *document = m_logic.document(form);
        return document ? document->path() : QString();
    });
    // The preview's notices are shown in the status bar for ten seconds (10000 ms).
    connect(m_preview->browser(), &PreviewBrowser::notice, this, [this](const QString &text) { statusBar()->showMessage(text, 10000); });
    // Opening View refreshes the rules and points the preview at the active window.
    connect(view, &QMenu::aboutToShow, this, [this] {
        updateMenus();
        followInPreview();
    });
}

void MainForm::showPreview(bool shown)
{
    // Nothing is done when the pane is already as asked, so the sizes are set only when the pane
    // goes from hidden to shown.
    if (shown == !m_preview->isHidden())
        return;
    if (shown) {
        const int width = m_split->width();
        m_preview->show();
        // The preview gets two fifths of the splitter's width. At 1000 pixels, the documents get
        // 600 and the page gets 400.
        m_split->setSizes({width - width * 2 / 5, width * 2 / 5});
        m_preview->follow(activeDocumentForm());
    } else {
        m_preview->hide();
        // A hidden page follows nothing, and costs nothing while typing.
        m_preview->follow(nullptr);
    }
}

void MainForm::followInPreview()
{
    // Only a shown pane is pointed at the active window. A hidden one keeps following nothing, as
    // showPreview left it.
    if (!m_preview->isHidden())
        m_preview->follow(activeDocumentForm());
}

bool MainForm::openInWebBrowser(const QUrl &url)
{
    // The desktop services are tried first. On false, xdg-open is started detached, with the local
    // path for a file URL and the full URL otherwise, so the editor does not wait for it.
    if (QDesktopServices::openUrl(url))
        return true;
    // Where the platform offers no such service (an X server with no desktop
    // session, no display at all), the desktop's own opener still knows the
    // user's browser.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url.isLocalFile() ? url.toLocalFile() : url.toString()});
}

bool MainForm::openInBrowser(const QString &path)
{
    return openInWebBrowser(QUrl::fromLocalFile(path));
}

void MainForm::createSpellingItem(QMenu *tools)
{
    m_spelling = new Spelling(m_logic.programDirectory(), this);
    tools->addSeparator()->setObjectName(QStringLiteral("mnuToolLine2"));
    QAction *item = tools->addAction(QStringLiteral("Проверка &орфографии"));
    item->setObjectName(QStringLiteral("mnuToolSpelling"));
    item->setShortcut(Qt::Key_F6);
    item->setCheckable(true);
    // The check starts from Spelling's own state. Toggling the item switches spelling directly,
    // without going through the logic.
    item->setChecked(m_spelling->isEnabled());
    connect(item, &QAction::toggled, m_spelling, &Spelling::setEnabled);
    m_spellingAction = item;
    // When dictionaries appear or vanish, updateMenus enables or disables the item and sets its
    // status tip.
    connect(m_spelling, &Spelling::availabilityChanged, this, qOverload<>(&MainForm::updateMenus));

    // A failure to write spelling's files, told in the status bar: a label
    // takes no focus, so the typing goes on where it was.
    QLabel *note = addStatusNotice(QStringLiteral("spellingNote"));
    // Each notice replaces the label's text and shows it. Nothing here hides it again.
    connect(m_spelling, &Spelling::notice, note, [note](const QString &text) { showStatusNotice(note, text); });
}

QLabel *MainForm::addStatusNotice(const QString &name)
{
    auto *note = new QLabel(this);
    note->setObjectName(name);
    note->setTextFormat(Qt::PlainText);
    note->setFocusPolicy(Qt::NoFocus);
    // Hidden until its first notice. As a permanent widget, it is not covered by the temporary
    // messages of showMessage.
    note->hide();
    statusBar()->addPermanentWidget(note);
    return note;
}

void MainForm::showStatusNotice(QLabel *note, const QString &text)
{
    note->setText(text);
    // The tooltip and the accessible name carry the whole text, which a narrow status bar may cut
    // short.
    note->setToolTip(text);
    note->setAccessibleName(text);
    note->show();
}

void MainForm::createViewItems(QMenu *view)
{
    m_view = new ViewOptions(m_logic.programDirectory(), this);
    // The items' first checks come from the view settings as loaded.
    const ViewSettings &shown = m_view->settings();
    view->addSeparator()->setObjectName(QStringLiteral("mnuViewLine2"));
    // Adds a View item with its object name and any number of keys, including none.
    const auto item = [this, view](const char *name, const QString &caption, const QList<QKeySequence> &keys) {
        QAction *action = view->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        return action;
    };
    QAction *numbers = item("mnuViewLineNumbers", QStringLiteral("Номера &строк"), {});
    numbers->setCheckable(true);
    numbers->setChecked(shown.lineNumbers);
    // Toggles go straight to ViewOptions, to which each new document's editor is attached in
    // createDocumentWindow.
    connect(numbers, &QAction::toggled, m_view, &ViewOptions::setLineNumbers);
    QAction *wrap = item("mnuViewWrap", QStringLiteral("&Перенос по словам"), {});
    wrap->setCheckable(true);
    wrap->setChecked(shown.wrap);
    connect(wrap, &QAction::toggled, m_view, &ViewOptions::setWrap);
    // Ctrl+= as well: the same key as + without Shift on US and Russian keyboards.
    connect(item("mnuViewZoomIn", QStringLiteral("&Увеличить"),
                 {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}),
            &QAction::triggered, m_view, &ViewOptions::zoomIn);
    connect(item("mnuViewZoomOut", QStringLiteral("&Уменьшить"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)}),
            &QAction::triggered, m_view, &ViewOptions::zoomOut);
    connect(item("mnuViewZoomReset", QStringLiteral("&Обычный размер"), {QKeySequence(Qt::CTRL | Qt::Key_0)}),
            &QAction::triggered, m_view, &ViewOptions::resetZoom);

    // A failure to write view.ini, told in the status bar without taking
    // the keyboard; the choice holds until the program ends.
    QLabel *note = addStatusNotice(QStringLiteral("viewNote"));
    connect(m_view, &ViewOptions::notice, note, [note](const QString &text) { showStatusNotice(note, text); });
}

void MainForm::createRecentMenu(QMenu *file)
{
    // Among the file commands, before the separator that sets Exit apart as
    // the last item; not a document item, so no rule hides it.
    QAction *exitLine = findChild<QAction *>(QStringLiteral("mnuFileLine5"));
    // Both the new separator and the recent submenu are inserted before mnuFileLine5, so the end
    // of the menu reads mnuFileLine6, the recent files, mnuFileLine5, Exit.
    file->insertSeparator(exitLine)->setObjectName(QStringLiteral("mnuFileLine6"));
    m_recentMenu = new RecentMenu(file);
    file->insertMenu(exitLine, m_recentMenu);
    // The menu reports the position of the chosen entry, which goes to the logic as it is.
    connect(m_recentMenu, &RecentMenu::chosen, this, [this](int index) { m_logic.openRecent(index); });
}

void MainForm::showRecentFiles(const QStringList &paths)
{
    // A call made before the menu exists is ignored.
    if (m_recentMenu)
        m_recentMenu->setPaths(paths);
}

void MainForm::createPrintItems(QMenu *file)
{
    // In the group of the recent files, ahead of them; the count rule hides
    // them with the other document items.
    QAction *recent = m_recentMenu->menuAction();
    // Each call inserts before the recent submenu, so the items land in call order: Print,
    // Preview, Export PDF, and then the recent files.
    const auto item = [this, file, recent](const char *name, const QString &caption, const QKeySequence &key,
                                           void (MainLogic::*command)()) {
        // Parented to the File menu, which owns them.
        auto *action = new QAction(caption, file);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        file->insertAction(recent, action);
        connect(action, &QAction::triggered, this, [this, command] { (m_logic.*command)(); });
    };
    item("mnuFilePrint", QStringLiteral("&Печать..."), QKeySequence(Qt::CTRL | Qt::Key_P), &MainLogic::print);
    item("mnuFilePreview", QStringLiteral("Пред&варительный просмотр"), {}, &MainLogic::printPreview);
    item("mnuFileExportPdf", QStringLiteral("Экспорт в &PDF..."), {}, &MainLogic::exportPdf);
}

QPrinter &MainForm::printer()
{
    // Made on first use at high resolution and then kept, so settings stored in the printer carry
    // over to later prints in the same run.
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        SetUpPrinter(*m_printer);
    }
    return *m_printer;
}

PrintSource MainForm::printSource(DocumentWindow *window)
{
    // The cast relies on the windows handed to the logic being DocumentForms, as
    // createDocumentWindow makes them.
    auto *form = static_cast<DocumentForm *>(window);
    PrintSource source;
    source.editor = form->editor();
    source.caption = form->caption();
    source.kind = form->kind();
    // For an HTML document, the source also carries page HTML. The editor's bytes are gathered
    // piece by piece, passed through PreviewHtml and decoded as UTF-8.
    if (source.kind == DocumentKind::Html) {
        QByteArray bytes;
        // Reserving the full length first avoids growing the array again as the pieces are
        // appended.
        bytes.reserve(source.editor->textLength());
        for (const QByteArrayView piece : source.editor->textPieces(0, source.editor->textLength()))
            bytes.append(piece);
        source.pageHtml = QString::fromUtf8(PreviewHtml(bytes));
        const Document *document = m_logic.document(form);
        // Set only for a saved file: for /tmp/site/index.html the folder is /tmp/site. An unsaved
        // document gets no folder.
        if (document && !document->path().isEmpty())
            source.baseFolder = QFileInfo(document->path()).absolutePath();
    }
    return source;
}

namespace {

// Maps the print module's result onto the Toolkit's outcome, and only a failure carries a reason.
// Failed breaks out of the switch, so the return after it also covers any value the switch does
// not list.
Toolkit::PrintOutcome outcomeOf(const PrintResult &result)
{
    using Status = Toolkit::PrintOutcome::Status;
    switch (result.status) {
    case PrintResult::Status::Done:
        return {Status::Done, {}};
    case PrintResult::Status::Cancelled:
        return {Status::Cancelled, {}};
    case PrintResult::Status::Failed:
        break;
    }
    return {Status::Failed, result.reason};
}

} // namespace

Toolkit::PrintOutcome MainForm::printDocument(DocumentWindow *window)
{
    // Uses the printer made on first use and the options kept from the last preview.
    return outcomeOf(PrintWithDialog(this, printer(), printSource(window), m_printOptions));
}

bool MainForm::previewDocument(DocumentWindow *window)
{
    PrintPreviewForm preview(printer(), printSource(window), m_printOptions, this);
    // Options changed in the preview are kept for later prints and previews. The result says
    // whether the user chose to print from it.
    preview.exec();
    m_printOptions = preview.options();
    return preview.printChosen();
}

Toolkit::PrintOutcome MainForm::exportPdf(DocumentWindow *window, const QString &path)
{
    // The box starts with a total of 0. advancePages gives it the done and total page counts as
    // ExportPdf reports them, and its result is handed back to ExportPdf.
    ProgressBox progress(ExportingProgressText(path), 0, this);
    PrintOptions options = m_printOptions;
    // The whole document: a selection is printed only when asked for in the print dialog.
    options.selectionOnly = false;
    return outcomeOf(ExportPdf(path, printSource(window), options,
                               [&progress](int done, int total) { return progress.advancePages(done, total); }));
}

void MainForm::updateFormatControls()
{
    const Document *document = m_logic.document(activeDocumentForm());
    // With no active document, the panel is emptied and hidden and the menus' checks are left as
    // they were.
    if (!document) {
        m_formatPanel->clear();
        m_formatPanel->hide();
        return;
    }
    const TextFormat format = document->format();
    // Entry i of m_encodingActions is kEncodings[i], as createFormatMenus built them.
    for (qsizetype i = 0; i < m_encodingActions.size(); ++i)
        m_encodingActions[i]->setChecked(kEncodings[i] == format.encoding);
    // Mixed line ends are none of the kinds until the user picks one.
    for (QAction *action : std::as_const(m_lineEndActions))
        action->setChecked(!format.mixedLineEnds
                           && action->objectName() == QStringLiteral("mnuLineEnds%1").arg(int(format.lineEnds)));
    // The panel reads "<encoding>, <line ends>", or "<encoding>, смешанные" when the line ends are
    // mixed.
    m_formatPanel->setText(EncodingName(format.encoding) + QStringLiteral(", ")
                           + (format.mixedLineEnds ? QStringLiteral("смешанные") : LineEndsName(format.lineEnds)));
    m_formatPanel->show();
}

void MainForm::fillWindowList()
{
    // The entries added the last time the menu opened, separator included, are taken out first, so
    // the list never grows from one opening to the next.
    for (QAction *action : std::as_const(m_windowList))
        m_windowMenu->removeAction(action), action->deleteLater();
    m_windowList.clear();
    const QList<QMdiSubWindow *> subs = m_mdi->subWindowList();
    // With no windows open, not even the separator is added.
    if (subs.isEmpty())
        return;
    m_windowList << m_windowMenu->addSeparator();
    QMdiSubWindow *current = m_mdi->currentSubWindow();
    for (QMdiSubWindow *sub : subs) {
        QString caption = sub->widget()->windowTitle();
        // A "&" in a caption would mark an access key, so it is doubled to show as itself:
        // "a&b.txt" becomes "a&&b.txt".
        QAction *action = m_windowMenu->addAction(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setCheckable(true);
        action->setChecked(sub == current);
        // The window may have been closed while the menu was open, so the area's list is checked
        // again before the window is activated.
        connect(action, &QAction::triggered, this, [this, sub] {
            if (m_mdi->subWindowList().contains(sub))
                m_mdi->setActiveSubWindow(sub);
        });
        m_windowList << action;
    }
}

void MainForm::arrange(Arrangement arrangement)
{
    const QList<QMdiSubWindow *> all = m_mdi->subWindowList();
    QList<QMdiSubWindow *> normal;
    // Minimised windows stay as icons; only the others are tiled.
    for (QMdiSubWindow *sub : all)
        if (!sub->isMinimized())
            normal << sub;
    const QRect area = m_mdi->viewport()->rect();
    switch (arrangement) {
    case Arrangement::Cascade:
        m_mdi->cascadeSubWindows();
        return;
    case Arrangement::TileHorizontally:
    case Arrangement::TileVertically: {
        if (normal.isEmpty())
            return;
        // The viewport is cut into n strips whose edges are computed from the whole size, so they
        // meet exactly. With a height of 600 and 7 windows, the edges are 0, 85, 171 and so on up
        // to 600, with no gap. TileHorizontally stacks full-width strips, and TileVertically sets
        // full-height columns side by side.
        const int n = int(normal.size());
        for (int i = 0; i < n; ++i) {
            QMdiSubWindow *sub = normal[i];
            // showNormal comes first, so a maximised window leaves that state before its geometry
            // is set.
            sub->showNormal();
            if (arrangement == Arrangement::TileHorizontally) {
                const int top = area.height() * i / n, bottom = area.height() * (i + 1) / n;
                sub->setGeometry(0, top, area.width(), bottom - top);
            } else {
                const int left = area.width() * i / n, right = area.width() * (i + 1) / n;
                sub->setGeometry(left, 0, right - left, area.height());
            }
        }
        return;
    }
    case Arrangement::LineUpIcons: {
        // Minimised windows are lined up from the bottom-left corner, left to right. y starts one
        // past the bottom and drops by an icon's height before the first placement: with a bottom
        // of 399 and icons 30 high, the first row sits at y 370.
        int x = 0;
        int y = area.bottom() + 1;
        for (QMdiSubWindow *sub : all) {
            if (!sub->isMinimized())
                continue;
            const QSize size = sub->size();
            // A row that would overflow the width starts a new row one icon higher. The x > 0 test
            // puts an icon wider than the area on a row of its own instead of moving it up again
            // and again.
            if (x > 0 && x + size.width() > area.width()) {
                x = 0;
                y -= size.height();
            }
            if (x == 0 && y == area.bottom() + 1)
                y -= size.height();
            sub->move(x, y);
            x += size.width();
        }
        return;
    }
    }
}

void MainForm::exitNow()
{
    // Ends the event loop without closing any window: no close path, no
    // prompt. What is unsaved stays in the journals, for the next start.
    if (!m_logic.prepareExit())
        return;
    // Reached only when prepareExit agrees. A false answer leaves the program running as it was.
    QCoreApplication::exit(0);
}

QIcon MainForm::programIcon()
{
    QIcon icon;
    // One icon holding six bitmaps, from 16 to 256 pixels square, taken from the resources; Qt
    // picks the size each place needs.
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/kestrova-quillora-%1.png").arg(size), QSize(size, size));
    return icon;
}

void MainForm::closeEvent(QCloseEvent *event)
{
    // The logic decides whether the main window may close. A false answer ignores the event and
    // keeps the program running.
    event->setAccepted(m_logic.closeMainWindow());
}

QStringList MainForm::droppedFiles(const QMimeData *data)
{
    // Only local files with a non-empty path count. Web links and other data give an empty list,
    // which the drag handlers refuse.
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files << url.toLocalFile();
    return files;
}

void MainForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainForm::dragMoveEvent(QDragMoveEvent *event)
{
    if (!droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainForm::dropEvent(QDropEvent *event)
{
    const QStringList files = droppedFiles(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // All the dropped files go to the logic in one call, in the order the drag carried them.
    m_logic.openFiles(files);
}

Toolkit::Answer MainForm::messageBox(const QString &text, const QString &title, Icon icon, Buttons buttons)
{
    return ShowMessageBox(this, text, title, icon, buttons);
}

QString MainForm::inputBox(const QString &prompt, const QString &title)
{
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("input_box"));
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    // The box always starts empty.
    dialog.setTextValue(QString());
    LiftLengthLimits(&dialog);
    // Cancel gives an empty string, just as an accepted empty entry does, so a caller cannot tell
    // the two apart.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.textValue();
}

Toolkit::FileChoice MainForm::openFileDialog(const QString &title, const QList<FileFilter> &filters, int filterIndex)
{
    return RunFileDialog(this, title, filters, filterIndex, false);
}

Toolkit::FileChoice MainForm::saveFileDialog(const QString &title, const QList<FileFilter> &filters, int filterIndex)
{
    return RunFileDialog(this, title, filters, filterIndex, true);
}

QString MainForm::browse(const QString &filterString)
{
    // The filter string is parsed into filters, and only the chosen path is kept from the file
    // choice.
    return openFileDialog(QStringLiteral("Выбрать файл"), ParseFilterString(filterString), 1).path;
}

QString MainForm::clipboardText()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // Empty when the clipboard holds no text, for example only an image.
    return data && data->hasText() ? data->text() : QString();
}

void MainForm::setClipboardText(const QString &text)
{
    // Clearing first drops any other formats the clipboard held, so only the text remains.
    QGuiApplication::clipboard()->clear();
    QGuiApplication::clipboard()->setText(text);
}

DocumentWindow *MainForm::createDocumentWindow(DocumentKind kind)
{
    // Each time the user closes the window, its close path asks the logic through mayCloseWindow.
    // The form has no parent until addSubWindow takes it below.
    auto *form = new DocumentForm(kind, [this](DocumentWindow *window) { return m_logic.mayCloseWindow(window); });
    // Every form's spell marks use the one Spelling made in createSpellingItem, and every editor
    // is attached to the one ViewOptions.
    form->spellMarks()->setSpelling(m_spelling);
    m_view->attach(form->editor());
    // Whether there is anything to undo is asked once the edit is made.
    connect(form->editor(), &SciEditor::edited, &m_undoState, qOverload<>(&QTimer::start));
    // A key of undo or redo right after a keystroke finds them up to date.
    connect(form->editor(), &SciEditor::menuKeyComing, this, qOverload<>(&MainForm::updateMenus));
    // The bar above the text answers into the logic, for that window.
    connect(form, &DocumentForm::reloadChosen, this, [this, form] { m_logic.reloadFile(form); });
    connect(form, &DocumentForm::keepTextChosen, this, [this, form] { m_logic.keepOwnText(form); });
    // A format change in a background window is ignored. The panel catches up when that window
    // becomes active, through subWindowActivated.
    connect(form, &DocumentForm::formatChanged, this, [this, form] {
        if (form == activeDocumentForm())
            updateFormatControls();
    });
    QMdiSubWindow *sub = m_mdi->addSubWindow(form);
    // Closing the frame deletes it together with the form inside.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The frame's own Close carries Ctrl+W as well as Ctrl+F4; two actions on
    // one key fire neither, and Ctrl+W belongs to File > Close.
    if (QMenu *system = sub->systemMenu()) {
        const QKeySequence ctrlW(Qt::CTRL | Qt::Key_W);
        for (QAction *action : system->actions()) {
            QList<QKeySequence> keys = action->shortcuts();
            // removeAll returns how many keys it took out, so only actions that carried Ctrl+W are
            // changed.
            if (keys.removeAll(ctrlW))
                action->setShortcuts(keys);
        }
    }
    sub->setWindowIcon(programIcon());
    sub->resize(560, 380);
    // Each new window a step down and right of the last, back to the corner
    // when it would leave the area.
    static constexpr int step = 24;
    // n is the new window's index, 0 for the first. fit is how many steps fit before the window
    // would leave the viewport, and at least 1. With an 800x600 area and a 560x380 window, fit is
    // min(240/24, 220/24)+1 = 10, so windows 0 to 9 step down to 216,216 and window 10 starts
    // again at 0,0.
    const int n = int(m_mdi->subWindowList().size()) - 1;
    const QSize area = m_mdi->viewport()->size();
    const int fit = std::max(1, std::min((area.width() - sub->width()) / step, (area.height() - sub->height()) / step) + 1);
    sub->move(step * (n % fit), step * (n % fit));
    return form;
}

QMdiSubWindow *MainForm::subWindowOf(DocumentWindow *window) const
{
    // Searches the area's windows by widget. The result is null for a window the area does not
    // hold, for example one already closed.
    for (QMdiSubWindow *sub : m_mdi->subWindowList())
        if (static_cast<DocumentForm *>(sub->widget()) == window)
            return sub;
    return nullptr;
}

void MainForm::subWindowActivated(QMdiSubWindow *sub)
{
    // Also emitted with none when the main window loses activation.
    if (sub)
        m_logic.windowActivated(static_cast<DocumentForm *>(sub->widget()));
    // Even when no window is active, the menus, the format panel and the preview are brought up to
    // date, and the find marks are redrawn soon for the new window.
    updateMenus();
    updateFormatControls();
    followInPreview();
    if (m_findForm)
        m_findForm->refreshSoon();
}

DocumentForm *MainForm::activeDocumentForm() const
{
    QMdiSubWindow *sub = m_mdi->currentSubWindow();
    // Uses currentSubWindow for the same reason as activeDocumentWindow below.
    return sub ? static_cast<DocumentForm *>(sub->widget()) : nullptr;
}

void MainForm::markFindMatches(const std::optional<FindRequest> &request)
{
    // A request marks the active window. No request, or a change of active window, clears the
    // marks left in the window marked before.
    DocumentForm *document = request ? activeDocumentForm() : nullptr;
    if (m_findMarked && m_findMarked != document)
        m_findMarked->searchMarks()->clear();
    m_findMarked = document;
    if (!document)
        return;
    // The callback captures a pointer to the text box and a copy of the request, and asks
    // FindCommands for the matches between the positions it is given.
    document->searchMarks()->show([box = &document->textBox(), asked = *request](qint64 from, qint64 to) {
        return FindCommands::matchesBetween(*box, asked, from, to);
    });
}

void MainForm::updateMenus()
{
    updateMenus(m_logic.menuState());
}

void MainForm::updateMenus(const MenuState &state)
{
    // The items are shown and hidden as the state changes; a refresh that
    // changes nothing there (one comes before each key that may reach a
    // menu) leaves them as they are.
    for (const MenuItemRow &row : kMenuItems) {
        const bool visible = MenuItemVisible(state, row.item);
        // When no state has been kept yet, every item is set.
        if (!m_menusShown || MenuItemVisible(*m_menusShown, row.item) != visible)
            m_ruledActions[int(row.item)]->setVisible(visible);
    }
    // Kept for the next comparison.
    m_menusShown = state;
    m_undo->setEnabled(state.canUndo);
    m_redo->setEnabled(state.canRedo);
    // The encoding and line-end menus need an active document.
    for (QMenu *menu : std::as_const(m_formatMenus))
        menu->setEnabled(state.active.has_value());
    // The page beside the documents and the browser are for HTML.
    const bool html = state.active == DocumentKind::Html;
    m_previewAction->setEnabled(html);
    m_browserAction->setEnabled(html);
    // Without dictionaries the spelling item says why it cannot be used.
    const bool found = m_spelling->dictionariesFound();
    m_spellingAction->setEnabled(found);
    m_spellingAction->setStatusTip(found ? QString() : Spelling::missingDictionariesText());
}

void MainForm::findAgain(bool upward)
{
    // What the find box shows is what is searched for, typed there or not
    // yet searched, the window open or closed again.
    const std::optional<FindOutcome> outcome = m_findForm && !m_findForm->request().findText.isEmpty()
                                                   ? m_findForm->searchAgain(upward)
                                                   : m_logic.find().findAgain(upward);
    // Nothing searched for yet: the find window asks what.
    if (!outcome) {
        m_logic.openFind();
        return;
    }
    // An open find window shows the outcome in its own status line, so the note stays as it is.
    if (m_findForm && m_findForm->isVisible()) {
        m_findForm->showOutcome(*outcome);
        return;
    }
    // With the find window closed, the status bar tells it for a while.
    m_findNote->setText(outcome->message);
    m_findNote->setAccessibleName(outcome->message);
    m_findNote->setVisible(!outcome->message.isEmpty());
    // Restarting the timer gives each new note its full six seconds. An empty message hides the
    // label at once.
    m_findNoteTimer.start();
}

Toolkit::UnencodableChoice MainForm::askUnencodable(const QString &message, bool offerReferences)
{
    QString shown = message;
    // The message's '\r' breaks become '\n' for the box.
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка"), shown, QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("unencodable"));
    box.setTextFormat(Qt::PlainText);
    // Both offered choices use AcceptRole; the button clicked, not its role, decides the answer
    // below.
    QPushButton *utf8 = box.addButton(QStringLiteral("Сохранить в UTF-8"), QMessageBox::AcceptRole);
    utf8->setObjectName(QStringLiteral("SaveInUtf8"));
    QPushButton *references = nullptr;
    if (offerReferences) {
        // A caption's "&" marks an access key: "&&" shows the ampersand.
        references = box.addButton(QStringLiteral("Записать как &&#NNNN;"), QMessageBox::AcceptRole);
        references->setObjectName(QStringLiteral("WriteReferences"));
    }
    QPushButton *cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelSave"));
    // Cancel is both the default and the escape button, so Enter or Esc on its own cancels the
    // save.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == utf8)
        return UnencodableChoice::SaveInUtf8;
    if (references && box.clickedButton() == references)
        return UnencodableChoice::WriteReferences;
    // Closing the box in any other way also gives Cancel.
    return UnencodableChoice::Cancel;
}

int MainForm::askChoice(const QString &text, const QString &title, const QStringList &buttons)
{
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(QMessageBox::Question, title, shown, QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("choice"));
    box.setTextFormat(Qt::PlainText);
    QList<QPushButton *> pushButtons;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        // The last button is the escape one and takes RejectRole, and the first is the default.
        // With the buttons "Да", "Нет", "Отмена", Enter gives 0 and Esc gives 2.
        const bool escape = i == buttons.size() - 1;
        QPushButton *button = box.addButton(buttons[i], escape ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
        button->setObjectName(QStringLiteral("choice%1").arg(i));
        pushButtons << button;
    }
    if (!pushButtons.isEmpty()) {
        box.setDefaultButton(pushButtons.first());
        box.setEscapeButton(pushButtons.last());
    }
    box.exec();
    const qsizetype chosen = pushButtons.indexOf(static_cast<QPushButton *>(box.clickedButton()));
    // A box closed with a button that is not in the list counts as the last, escape choice. With
    // no buttons at all, the result is -1.
    return int(chosen < 0 ? buttons.size() - 1 : chosen);
}

std::unique_ptr<Toolkit::Progress> MainForm::startProgress(const QString &text, qint64 total)
{
    // The box lives as long as the caller keeps the pointer.
    return std::make_unique<ProgressBox>(text, total, this);
}

std::optional<qint64> MainForm::askLineNumber(qint64 lineCount)
{
    GoToLineForm form(lineCount, this);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.line();
}

void MainForm::showFindDialog(const QString &findText)
{
    // Made once, on first use, and then kept, so later calls only reopen it.
    if (!m_findForm) {
        m_findForm = new FindForm(m_logic.find(), [this]() -> QWidget * { return activeDocumentForm(); }, this);
        connect(m_findForm, &FindForm::matchesToMark, this, &MainForm::markFindMatches);
        // The document's undo, redo, go to line and find again work from
        // the find window too, on the active document.
        for (const char *name :
             {"mnuEditUndo", "mnuEditRedo", "mnuEditGoToLine", "mnuEditFindNext", "mnuEditFindPrevious"})
            m_findForm->addAction(findChild<QAction *>(QString::fromLatin1(name)));
    }
    // The status note gives way, because the find window now tells the outcomes.
    m_findNote->hide();
    m_findForm->open(findText);
}

void MainForm::showDocumentWindow(DocumentWindow *window)
{
    QMdiSubWindow *sub = subWindowOf(window);
    if (!sub)
        return;
    sub->show();
    // The focus goes to the form, which passes it on to its editor as its focus proxy.
    sub->widget()->setFocus();
    if (m_mdi->activeSubWindow() != sub)
        m_mdi->setActiveSubWindow(sub);
    // Before the main window is shown the area activates nothing; the rule
    // must still run for the new window.
    if (m_mdi->activeSubWindow() != sub)
        m_logic.windowActivated(window);
}

DocumentWindow *MainForm::activeDocumentWindow()
{
    // currentSubWindow, not activeSubWindow: the latter is none while a
    // dialog has the focus.
    QMdiSubWindow *sub = m_mdi->currentSubWindow();
    return sub ? static_cast<DocumentForm *>(sub->widget()) : nullptr;
}

void MainForm::activateDocumentWindow(DocumentWindow *window)
{
    if (QMdiSubWindow *sub = subWindowOf(window)) {
        m_mdi->setActiveSubWindow(sub);
        // As in showDocumentWindow, the logic is told directly when the area did not make the
        // window active, for example before the main window is shown.
        if (m_mdi->activeSubWindow() != sub)
            m_logic.windowActivated(window);
    }
}

QList<DocumentWindow *> MainForm::documentWindows()
{
    QList<DocumentWindow *> windows;
    for (QMdiSubWindow *sub : m_mdi->subWindowList())
        windows << static_cast<DocumentForm *>(sub->widget());
    return windows;
}

bool MainForm::closeDocumentWindow(DocumentWindow *window)
{
    QMdiSubWindow *sub = subWindowOf(window);
    // A window not in the area counts as closed. Otherwise the frame's close runs the form's close
    // path, and its answer is returned.
    return !sub || sub->close();
}

namespace {

// A document window's frame: its place inside the main window and whether it
// is maximised or minimised.
constexpr quint32 kFrameMark = 0x4b514652; // "KQFR"

} // namespace

QByteArray MainForm::windowFrame(DocumentWindow *window)
{
    QMdiSubWindow *sub = subWindowOf(window);
    if (!sub)
        return {};
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    // Written in this order: the mark, the frame's geometry inside the area, and its window state
    // flags as a 32-bit number. An unknown window gives an empty array.
    out << kFrameMark << sub->geometry() << quint32(sub->windowState().toInt());
    return frame;
}

void MainForm::setWindowFrame(DocumentWindow *window, const QByteArray &frame)
{
    QMdiSubWindow *sub = subWindowOf(window);
    QDataStream in(frame);
    quint32 mark = 0;
    QRect geometry;
    quint32 state = 0;
    in >> mark >> geometry >> state;
    // Anything that does not read back cleanly is dropped whole. A short or empty array, another
    // mark or an invalid rectangle leaves the window where it is.
    if (!sub || in.status() != QDataStream::Ok || mark != kFrameMark || !geometry.isValid())
        return;
    sub->setGeometry(geometry);
    // Only maximised and minimised are taken from the stored state, and other flags are masked
    // off. A plain window just keeps the geometry set above.
    const Qt::WindowStates states = Qt::WindowStates::fromInt(int(state)) & (Qt::WindowMaximized | Qt::WindowMinimized);
    if (states)
        sub->setWindowState(states);
}

QByteArray MainForm::mainWindowFrame()
{
    return saveGeometry();
}

void MainForm::setMainWindowFrame(const QByteArray &frame)
{
    // An empty frame leaves the size the constructor set.
    if (!frame.isEmpty())
        restoreGeometry(frame);
}

void MainForm::setRecoveryWarning(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_recoveryWarning->setText(shown);
    m_recoveryWarning->setAccessibleName(shown);
    m_recoveryWarning->setVisible(!text.isEmpty());
}

void MainForm::showStatus(const QString &text)
{
    // A passing note: "Готово" comes back after it.
    statusBar()->showMessage(text, 10000);
}

namespace {

// Shows a form modally: what it holds when confirmed, nothing when cancelled.
template <typename Form, typename Read>
auto confirmed(Form &form, Read read) -> std::optional<decltype(read(form))>
{
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    // The value is read after exec returns, while the form still lives on the caller's stack.
    return read(form);
}

} // namespace

std::optional<FontTagInput> MainForm::askFontTag()
{
    FontForm form(this);
    return confirmed(form, [](const FontForm &f) { return f.input(); });
}

std::optional<ParagraphInput> MainForm::askParagraph()
{
    PForm form(this);
    return confirmed(form, [](const PForm &f) { return f.input(); });
}

std::optional<ImageTagInput> MainForm::askImage(const Check<ImageTagInput> &check)
{
    // The form browses with kImageFilter through browse() and is handed the caller's check.
    ImgForm form(check, [this] { return browse(kImageFilter); }, this);
    return confirmed(form, [](const ImgForm &f) { return f.input(); });
}

std::optional<LinkTagInput> MainForm::askLink(const QString &linkText)
{
    LinkForm form(linkText, [this] { return browse(kLinkFilter); }, this);
    return confirmed(form, [](const LinkForm &f) { return f.input(); });
}

std::optional<DivInput> MainForm::askDiv()
{
    DivForm form(this);
    return confirmed(form, [](const DivForm &f) { return f.input(); });
}

bool MainForm::askConvert(const QString &fileName, const Commit<ConvertRequest> &writePage)
{
    ConvertForm form(fileName, writePage, this);
    // The form commits through writePage itself. Only whether it was accepted comes back.
    return form.exec() == QDialog::Accepted;
}

void MainForm::showDocumentInfo(const DocumentInfo &info)
{
    InfoForm(info, this).exec();
}

bool MainForm::askOptions(const OptionsState &state, const Commit<OptionsState> &applyOptions)
{
    // The form applies the options through applyOptions itself. The result is only whether it was
    // accepted.
    ToolForm form(state, applyOptions, this);
    return form.exec() == QDialog::Accepted;
}

void MainForm::showAbout()
{
    AboutForm(this).exec();
}
