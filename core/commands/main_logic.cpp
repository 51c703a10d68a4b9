#include "main_logic.h"

#include "convert.h"
#include "document_io.h"
#include "font_tag.h"
#include "line_length.h"
#include "options.h"
#include "paragraph.h"
#include "tags.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QList<FileFilter> &documentFilters()
{
    static const QList<FileFilter> filters = ParseFilterString(kDocumentFilter);
    return filters;
}

} // namespace

DocumentKind KindForFilter(int filterIndex)
{
    return filterIndex == 2 ? DocumentKind::Html : DocumentKind::Text;
}

DocumentKind KindForName(const QString &path)
{
    for (const char *suffix : {".html", ".htm", ".hta"})
        if (path.endsWith(QLatin1String(suffix)))
            return DocumentKind::Html;
    return DocumentKind::Text;
}

std::optional<Notice> CheckImage(const ImageTagInput &input)
{
    if (input.path.isEmpty())
        return Notice{QStringLiteral("Выберите рисунок!"), QStringLiteral("Вставка рисунка"), MessageIcon::Error};
    return std::nullopt;
}

MainLogic::MainLogic(Toolkit &toolkit, QString programDirectory, int journalFlushMs)
    : m_tk(toolkit), m_programDirectory(std::move(programDirectory)),
      m_recovery(std::make_unique<RecoveryStore>(m_programDirectory + QStringLiteral("/recovery"), journalFlushMs)),
      m_find(toolkit)
{
    m_recovery->onTroubleChanged = [this] { tellRecoveryTrouble(); };
    m_watch = std::make_unique<FileWatch>([this] { checkFiles(); });
}

MainLogic::~MainLogic()
{
    // The toolkit may be going already: nothing more is told to it.
    m_recovery->onTroubleChanged = nullptr;
    // The windows go without their close path: their journals stay for the
    // next start as their documents go.
    m_recovery->releaseAll();
}

Document *MainLogic::document(const DocumentWindow *window) const
{
    const auto it = m_documents.find(window);
    return it == m_documents.end() ? nullptr : it->second.get();
}

void MainLogic::tellRecoveryTrouble()
{
    // Told in the main window, never in a box: it comes from a timer, while
    // the user may be typing.
    const RecoveryStore::Trouble trouble = m_recovery->trouble();
    if (trouble.documents == 0) {
        m_tk.setRecoveryWarning({});
        return;
    }
    m_tk.setRecoveryWarning(
        QStringLiteral("Несохраненный текст документов (%1) не защищен от сбоя: не удалось записать файл "
                       "восстановления в папку %2: %3 Попытки продолжаются; сохраните документы.")
            .arg(trouble.documents)
            .arg(QDir::toNativeSeparators(m_recovery->folder().path()), trouble.reason));
}

bool MainLogic::prepareExit()
{
    const int unprotected = m_recovery->flushAll(true);
    if (unprotected > 0) {
        const auto answer = m_tk.messageBox(
            QStringLiteral("Несохраненный текст документов (%1) не удалось записать в файл восстановления: после "
                           "выхода он будет потерян.\rВсе равно выйти?")
                .arg(unprotected),
            kProductName, Toolkit::Icon::None, Toolkit::Buttons::YesNo);
        if (answer != Toolkit::Answer::Yes)
            return false;
    }
    // Every window goes on in its journal at the next start.
    const QList<DocumentWindow *> windows = m_tk.documentWindows();
    QList<SessionWindow> kept;
    for (DocumentWindow *window : windows)
        kept << sessionWindow(window, true);
    rememberSession(kept, int(windows.indexOf(m_tk.activeDocumentWindow())));
    return true;
}

bool MainLogic::closeMainWindow()
{
    const QList<DocumentWindow *> windows = m_tk.documentWindows();
    const int active = int(windows.indexOf(m_tk.activeDocumentWindow()));
    m_leaving.emplace();
    const bool closed = closeAll();
    QList<SessionWindow> kept;
    for (DocumentWindow *window : windows) {
        const auto left = m_leaving->find(window);
        if (left != m_leaving->end())
            kept << left->second;
    }
    m_leaving.reset();
    if (closed)
        rememberSession(kept, active);
    return closed;
}

SessionWindow MainLogic::sessionWindow(DocumentWindow *window, bool journal) const
{
    const Document &document = *m_documents.at(window);
    SessionWindow kept;
    kept.kind = window->kind();
    kept.path = document.path();
    kept.caption = window->caption();
    // A journal made since the last read or save holds edits the file lacks.
    if (journal && document.journal().state() != JournalRecorder::State::Untouched)
        kept.journal = QFileInfo(document.journal().path()).fileName();
    kept.format = document.format();
    kept.place = window->place();
    if (document.stamp())
        kept.stamp = *document.stamp();
    kept.frame = m_tk.windowFrame(window);
    return kept;
}

void MainLogic::rememberSession(const QList<SessionWindow> &windows, int active)
{
    Session session;
    session.windows = windows;
    session.active = active;
    session.mainWindow = m_tk.mainWindowFrame();
    // Nothing to tell if it cannot be written: the program is going, and the
    // next start opens as it would without one.
    WriteWholeFile(SettingsFilePath(m_programDirectory, kSessionFile), FormatSession(session));
}

QByteArray MainLogic::sessionMainWindowFrame() const
{
    QByteArray bytes;
    if (!ReadSmallFile(SettingsFilePath(m_programDirectory, kSessionFile), bytes))
        return {};
    const std::optional<Session> session = ParseSession(bytes);
    return session ? session->mainWindow : QByteArray();
}

std::optional<Session> MainLogic::takeSession()
{
    const QString path = SettingsFilePath(m_programDirectory, kSessionFile);
    QByteArray bytes;
    if (!ReadSmallFile(path, bytes))
        return std::nullopt;
    // Brought back once: a crash later in this run must not bring back the
    // same windows a second time beside its own journals.
    QFile::remove(path);
    return ParseSession(bytes);
}

QList<DocumentWindow *> MainLogic::restoreSession(const Session &session)
{
    m_tk.setMainWindowFrame(session.mainWindow);
    RecoveryFolder &folder = m_recovery->folder();
    const QStringList leftovers = folder.leftovers();
    QList<DocumentWindow *> back;
    DocumentWindow *active = nullptr;
    QStringList changed;
    RecoveryNotes notes;
    for (qsizetype i = 0; i < session.windows.size(); ++i) {
        const SessionWindow &w = session.windows[i];
        DocumentWindow *window = nullptr;
        const auto journal = std::find_if(leftovers.begin(), leftovers.end(), [&](const QString &leftover) {
            return !w.journal.isEmpty() && QFileInfo(leftover).fileName() == w.journal;
        });
        if (journal != leftovers.end()) {
            // The unsaved text, with its edits for undo to walk back through.
            window = recover(*journal, notes, JournalReplay::Undoable);
        } else if (!w.path.isEmpty()) {
            const FileStamp now = FileStamp::of(w.path);
            if (!now.exists()) {
                changed << QStringLiteral("%1: файл не найден").arg(QDir::toNativeSeparators(w.path));
                continue;
            }
            if (!now.sameAs(w.stamp))
                changed << QStringLiteral("%1: файл изменен другой программой").arg(QDir::toNativeSeparators(w.path));
            window = openPath(w.path, w.kind, w.format.encoding);
        } else if (w.journal.isEmpty()) {
            // An untitled window that had no edit: it comes back as new.
            window = load(w.kind);
        }
        if (!window || !m_tk.documentWindows().contains(window))
            continue;
        m_tk.setWindowFrame(window, w.frame);
        window->setPlace(w.place);
        back << window;
        if (i == session.active)
            active = window;
    }
    if (active)
        m_tk.activateDocumentWindow(active);
    for (const QString &document : std::as_const(notes.changedSince))
        changed << QStringLiteral("%1: файл изменен другой программой").arg(document);
    if (!changed.isEmpty())
        m_tk.messageBox(QStringLiteral("С прошлого сеанса изменились файлы:\r%1").arg(changed.join(QLatin1Char('\r'))),
                        kProductName, Toolkit::Icon::None, Toolkit::Buttons::Ok);
    if (!notes.incomplete.isEmpty())
        showError(IncompleteRecoveryText(notes.incomplete, folder.path()));
    return back;
}

void MainLogic::shutDown()
{
    recentLeaving(m_tk.documentWindows(), true);
    m_recovery->releaseAll();
}

QList<DocumentWindow *> MainLogic::offerRecovery()
{
    RecoveryFolder &folder = m_recovery->folder();
    const QStringList journals = folder.leftovers();
    if (journals.isEmpty()) {
        folder.removeStale();
        return {};
    }
    const auto answer = m_tk.messageBox(
        QStringLiteral("Найдены несохраненные документы (%1). Восстановить их?").arg(journals.size()), kProductName,
        Toolkit::Icon::None, Toolkit::Buttons::YesNoOrLater);
    // Put off: everything stays for the next start, which asks again.
    if (answer == Toolkit::Answer::Later)
        return {};
    QList<DocumentWindow *> restored;
    RecoveryNotes notes;
    for (const QString &journal : journals) {
        if (answer != Toolkit::Answer::Yes)
            folder.remove(journal);
        else if (DocumentWindow *window = recover(journal, notes))
            restored << window;
    }
    folder.removeStale();
    if (!notes.incomplete.isEmpty())
        showError(IncompleteRecoveryText(notes.incomplete, folder.path()));
    if (!notes.changedSince.isEmpty())
        m_tk.messageBox(QStringLiteral("Файлы восстановленных документов были изменены другой программой:\r%1\r"
                                       "Восстановлен несохраненный текст; сохранение спросит, записать ли его поверх файла.")
                            .arg(notes.changedSince.join(QLatin1Char('\r'))),
                        kProductName, Toolkit::Icon::None, Toolkit::Buttons::Ok);
    return restored;
}

QString IncompleteRecoveryText(const QStringList &documents, const QString &recoveryFolder)
{
    return QStringLiteral("Документы восстановлены не полностью, последние изменения могли пропасть:\r%1\r"
                          "Их файлы восстановления сохранены в папке %2.")
        .arg(documents.join(QLatin1Char('\r')), QDir::toNativeSeparators(recoveryFolder + QStringLiteral("/kept")));
}

void MainLogic::keepJournal(const QString &journal, const QString &leftName, const QString &document,
                            const QString &reason)
{
    const QString kept = m_recovery->folder().keepAside(journal, leftName);
    showError(QStringLiteral("Документ %1 не удалось восстановить: %2\rЕго несохраненные изменения остались в файле %3.")
                  .arg(document, reason, QDir::toNativeSeparators(kept)));
}

namespace {

// What a read that did not take the file whole tells the user; nothing for
// one the user stopped.
QString loadFailureText(const QString &path, const LoadResult &read)
{
    switch (read.status) {
    case LoadResult::Status::Read:
    case LoadResult::Status::Cancelled:
        return {};
    case LoadResult::Status::CannotOpen:
        return QStringLiteral("Не удалось открыть файл %1:\r%2").arg(path, read.reason);
    case LoadResult::Status::TooLarge:
        return QStringLiteral("Файл %1 слишком большой:\rредактор открывает только файлы меньше 2 ГБ.").arg(path);
    case LoadResult::Status::LineTooLong:
        return QStringLiteral("Файл %1 не открыт:\rв нем есть строка длиннее %2 МБ, "
                              "а редактор показывает строки не длиннее %2 МБ.")
            .arg(path, QString::number(kMaxLineBytes >> 20));
    case LoadResult::Status::ReadFailed:
        return QStringLiteral("Не удалось прочитать файл %1:\r%2").arg(path, read.reason);
    }
    return {};
}

} // namespace

DocumentWindow *MainLogic::recover(const QString &journalPath, RecoveryNotes &notes, JournalReplay replay)
{
    RecoveryFolder &folder = m_recovery->folder();
    // Taken over first, so that a second copy starting now cannot take it too.
    const QString journal = folder.claim(journalPath);
    if (journal.isEmpty())
        return nullptr;
    const QString leftName = QFileInfo(journalPath).fileName();
    QFile file(journal);
    QByteArray bytes;
    if (!file.open(QIODevice::ReadOnly) || (bytes = file.readAll(), file.error() != QFileDevice::NoError)) {
        keepJournal(journal, leftName, leftName, file.errorString());
        return nullptr;
    }
    file.close();
    DocumentWindow *window = nullptr;
    const RecoveredDocument doc =
        RecoverJournal(bytes, RecoveryFolder::markedFailed(journal), [&](const JournalStart &start) -> TextBox & {
            // Its journal goes on from the one read back.
            window = load(start.kind, false);
            // Saved again in what it was saved in.
            m_documents.at(window)->useFormat(start.format);
            if (!IsUntitledCaption(start.caption)) {
                window->setCaption(start.caption);
                windowActivated(window);
            }
            return window->textBox();
        },
        replay);
    bytes.clear();
    bytes.squeeze();
    const JournalStart &start = doc.start;
    const QString document = start.caption.isEmpty() || IsUntitledCaption(start.caption)
        ? (window ? window->caption() : leftName)
        : QDir::toNativeSeparators(start.caption);
    if (doc.failed()) {
        if (window)
            m_tk.closeDocumentWindow(window);
        keepJournal(journal, leftName, document,
                    doc.unreadFile ? loadFailureText(start.path, *doc.unreadFile) : doc.failure);
        return nullptr;
    }
    window->markModified();
    if (doc.fileChangedSince)
        notes.changedSince << document;
    if (doc.incomplete) {
        // The journal as it was found stays aside; the window's text goes
        // into a fresh one.
        folder.keepAside(journal, leftName);
        notes.incomplete << document;
    }
    m_documents.at(window)->recovered(start, journal, doc.validBytes, doc.incomplete);
    watchFiles();
    return window;
}

void MainLogic::startUp(const QStringList &files)
{
    m_settingsLine = ReadSettingsLine(m_programDirectory);
    readRecentFiles();
    const std::optional<Session> session = takeSession();
    const QList<DocumentWindow *> resumed = session ? restoreSession(*session) : QList<DocumentWindow *>();
    const QList<DocumentWindow *> restored = offerRecovery();
    if (!files.isEmpty()) {
        // A file that came back, with its unsaved text or with the session,
        // opens once, as that window.
        const QList<DocumentWindow *> back = resumed + restored;
        QStringList others;
        for (const QString &name : files) {
            const QString path = QDir::cleanPath(QFileInfo(name).absoluteFilePath());
            const bool isBack = std::any_of(back.begin(), back.end(), [&](DocumentWindow *window) {
                return !name.isEmpty() && document(window) && document(window)->path() == path;
            });
            if (!isBack)
                others << name;
        }
        openFiles(others);
    } else if (resumed.isEmpty()) {
        const QString action = StartupAction(m_settingsLine);
        if (action == QLatin1String("1"))
            LoadTxt();
        else if (action == QLatin1String("2"))
            LoadHtm();
        else if (action == QLatin1String("3"))
            openCommand();
        else if (action != QLatin1String("4"))
            showError(SettingsErrorText(1), kSettingsErrorTitle);
    }
    // The restored documents in front, the last one active: they hold the
    // text the user came back for.
    const QList<DocumentWindow *> open = m_tk.documentWindows();
    for (DocumentWindow *window : restored)
        if (open.contains(window))
            m_tk.activateDocumentWindow(window);
}

MenuState MainLogic::menuState() const
{
    MenuState state = m_menu;
    if (DocumentWindow *window = m_tk.activeDocumentWindow()) {
        state.active = window->kind();
        state.canUndo = window->textBox().canUndo();
        state.canRedo = window->textBox().canRedo();
    }
    return state;
}

void MainLogic::showMenus()
{
    m_tk.updateMenus(menuState());
}

void MainLogic::showError(const QString &text, const QString &title)
{
    m_tk.messageBox(text, title, Toolkit::Icon::Error, Toolkit::Buttons::Ok);
}

DocumentWindow *MainLogic::load(DocumentKind kind, bool started)
{
    DocumentWindow *window = m_tk.createDocumentWindow(kind);
    // A new window, whatever its address: nothing known of an earlier one.
    std::unique_ptr<Document> &slot = m_documents[window];
    slot = std::make_unique<Document>(*window, *m_recovery, m_find);
    Document &document = *slot;
    if (kind == DocumentKind::Text)
        window->setCaption(kTextCaptionPrefix + QString::number(++m_textDocCounter));
    else
        window->setCaption(kHtmlCaptionPrefix + QString::number(++m_htmlDocCounter));
    window->applyFont(ReadEditorFont(m_programDirectory));
    if (kind == DocumentKind::Html)
        window->textBox().setText(HtmlTemplate());
    if (started)
        document.started();
    m_tk.showDocumentWindow(window);
    File_Open();
    m_menu.lastKind = kind;
    m_menu.information = false;
    showMenus();
    return window;
}

DocumentWindow *MainLogic::LoadTxt()
{
    return load(DocumentKind::Text);
}

DocumentWindow *MainLogic::LoadHtm()
{
    return load(DocumentKind::Html);
}

void MainLogic::File_Open()
{
    ++m_openCount;
    Test_Files();
}

void MainLogic::File_Close()
{
    --m_openCount;
    Test_Files();
}

void MainLogic::Test_Files()
{
    // What needs a document (the File items that close, save and inform,
    // and the Edit, View and Insert menus) goes with the last window and
    // comes back with the first.
    if (m_openCount == 0)
        m_menu.documents = m_menu.information = false;
    else if (m_openCount == 1)
        m_menu.documents = m_menu.information = true;
    showMenus();
}

void MainLogic::windowActivated(DocumentWindow *window)
{
    if (!window)
        return;
    // Each kind tests its own prefix only.
    const bool untitled = IsUntitledCaption(window->caption(), window->kind());
    m_menu.information = !untitled;
    m_menu.lastKind = window->kind();
    showMenus();
}

bool MainLogic::mayCloseWindow(DocumentWindow *window)
{
    // The prompt names, and the save acts on, the active window: make sure
    // that is the one closing, or a different document would be saved and the
    // closing one lost.
    if (m_tk.activeDocumentWindow() != window)
        m_tk.activateDocumentWindow(window);
    if (window->modified()) {
        // The save the close asked for did not happen: the text stays.
        const SaveOutcome outcome = ShowSave();
        if (outcome == SaveOutcome::Cancelled || outcome == SaveOutcome::Failed)
            return false;
    }
    // Saved or let go: nothing of it is left to recover. The session keeps
    // it as it is now, its file read again at the next start.
    if (m_leaving)
        m_leaving->insert_or_assign(window, sessionWindow(window, false));
    recentLeaving({window});
    m_documents.erase(window);
    watchFiles();
    File_Close();
    return true;
}

bool MainLogic::closeAll()
{
    for (DocumentWindow *window : m_tk.documentWindows()) {
        m_tk.activateDocumentWindow(window);
        // Saving that window's text failed: keep the program open rather than lose it.
        if (!m_tk.closeDocumentWindow(window))
            return false;
    }
    return true;
}

MainLogic::SaveOutcome MainLogic::ShowSave()
{
    const QString flag = AutoSaveFlag(m_settingsLine);
    if (flag == QLatin1String("1"))
        return SaveMe();
    if (flag != QLatin1String("0"))
        return SaveOutcome::Declined;
    DocumentWindow *active = m_tk.activeDocumentWindow();
    const QString caption = active ? active->caption() : QString();
    const auto answer = m_tk.messageBox(QStringLiteral("Сохранить изменения в ") + caption + QLatin1Char('?'),
                                        kProductName, Toolkit::Icon::None, Toolkit::Buttons::YesNo);
    return answer == Toolkit::Answer::Yes ? SaveMe() : SaveOutcome::Declined;
}

MainLogic::SaveOutcome MainLogic::SaveMe()
{
    return save();
}

void MainLogic::closeActive()
{
    if (DocumentWindow *window = m_tk.activeDocumentWindow())
        m_tk.closeDocumentWindow(window);
}

void MainLogic::openCommand()
{
    const Toolkit::FileChoice choice =
        m_tk.openFileDialog(QStringLiteral("Открыть файл"), documentFilters(), 1);
    const QString &path = choice.path;
    if (IsSettingsFile(m_programDirectory, path)) {
        OptRead();
        return;
    }
    if (path.isEmpty())
        return;
    recentOpened(openPath(path, KindForFilter(choice.filterIndex)));
}

void MainLogic::openFiles(const QStringList &paths)
{
    for (const QString &name : paths) {
        if (name.isEmpty())
            continue;
        const QString path = QDir::cleanPath(QFileInfo(name).absoluteFilePath());
        if (IsSettingsFile(m_programDirectory, path))
            OptRead();
        else
            recentOpened(openPath(path, KindForName(path)));
    }
}

DocumentWindow *MainLogic::openPath(const QString &path, DocumentKind kind, std::optional<Encoding> encoding)
{
    // Journaled from the file once it is read, not from a new window's text.
    DocumentWindow *window = load(kind, false);
    if (kind == DocumentKind::Html)
        window->textBox().setText({});
    window->setCaption(path);
    readFile(window, path, encoding);
    return window;
}

void MainLogic::readFile(DocumentWindow *window, const QString &path, std::optional<Encoding> encoding)
{
    // Before reading: a change made while it is read shows at Save.
    const FileStamp stamp = FileStamp::of(path);
    const std::unique_ptr<Toolkit::Progress> progress =
        m_tk.startProgress(ReadingProgressText(path), std::max<qint64>(stamp.size, 0));
    // A read-only text takes no load either.
    window->setReadOnly(false);
    const LoadResult read =
        LoadDocument(path, window->textBox(), [&](qint64 done) { return progress->advance(done); }, encoding);
    const QString error = loadFailureText(path, read);
    // A file that is not text is shown, never rewritten: saving the text it
    // reads as would change its bytes.
    const bool binary = stamp.exists() && read.binary;
    window->setReadOnly(binary);
    window->setNotice(binary ? BinaryFileNotice()
                      : read.malformedBytes > 0 ? MalformedBytesNotice(read.malformedBytes, read.format.encoding)
                                                : QString());
    // Stopped by the user, it is as a file not read whole: Save asks for a
    // name rather than write over the part that was not read. A name that
    // does not exist yet has nothing to lose: Save creates it.
    // A file that was there is saved again as it came; a new name keeps
    // what the document had.
    m_documents.at(window)->read(path, stamp, read.whole() || !stamp.exists(), binary,
                                 stamp.exists() ? std::optional(read.format) : std::nullopt);
    watchFiles();
    if (!error.isEmpty())
        showError(error);
}

bool MainLogic::mayWriteOver(DocumentWindow *window, const QString &path)
{
    const FileStamp now = FileStamp::of(path);
    const std::optional<FileStamp> &known = m_documents.at(window)->stamp();
    if (!now.exists() || !known || known->sameAs(now))
        return true;
    const auto answer = m_tk.messageBox(QStringLiteral("Файл %1 был изменен другой программой после открытия. "
                                                       "Сохранить поверх него?")
                                            .arg(path),
                                        kProductName, Toolkit::Icon::None, Toolkit::Buttons::YesNo);
    return answer == Toolkit::Answer::Yes;
}

void MainLogic::refuseSettingsFile()
{
    showError(QStringLiteral("Не возможно сохранить текстовой документ в этот файл!\r"
                             "Этот файл используется этой программой!"),
              QStringLiteral("Ошибка!"));
}

QString MainLogic::AskSavePath(const QString &title)
{
    QString path = m_tk.saveFileDialog(title, documentFilters(), 1).path;
    // Refused as long as it names a settings file, in whatever written form.
    while (NamesSettingsFile(m_programDirectory, path)) {
        refuseSettingsFile();
        path = m_tk.saveFileDialog(title, documentFilters(), 1).path;
    }
    return path;
}

MainLogic::SaveOutcome MainLogic::write(DocumentWindow *window, const QString &path)
{
    const TextBox &box = window->textBox();
    Document &document = *m_documents.at(window);
    WriteFormat how{document.format()};
    if (how.format.mixedLineEnds) {
        // The text holds every line break as CR LF: which kind the file gets
        // is the user's to say, once.
        const int chosen = m_tk.askChoice(MixedLineEndsQuestion(path), kProductName,
                                          {LineEndsName(LineEnds::CrLf), LineEndsName(LineEnds::Lf),
                                           LineEndsName(LineEnds::Cr), QStringLiteral("Отмена")});
        if (chosen < 0 || chosen > 2)
            return SaveOutcome::Cancelled;
        how.format.lineEnds = LineEnds(chosen);
        how.format.mixedLineEnds = false;
        document.useFormat(how.format);
    }
    for (;;) {
        const std::unique_ptr<Toolkit::Progress> progress = m_tk.startProgress(SavingProgressText(path), box.textSize());
        const WriteResult result =
            WriteDocument(path, box.textPieces(), how, [&](qint64 done) { return progress->advance(done); });
        if (result.ok())
            return SaveOutcome::Saved;
        // Stopped by the user: the file is as it was, nothing to tell.
        if (result.status == WriteResult::Status::Cancelled)
            return SaveOutcome::Cancelled;
        if (result.status != WriteResult::Status::Unencodable) {
            showError(result.message);
            return SaveOutcome::Failed;
        }
        // A character the encoding cannot hold: the user says how to go on.
        switch (m_tk.askUnencodable(result.message, window->kind() == DocumentKind::Html)) {
        case Toolkit::UnencodableChoice::SaveInUtf8:
            how.format.encoding = Encoding::Utf8;
            // The document is UTF-8 from now on, and a page says so.
            document.useFormat(how.format);
            declareEncoding(window, how.format.encoding);
            break;
        case Toolkit::UnencodableChoice::WriteReferences:
            how.references = true;
            break;
        case Toolkit::UnencodableChoice::Cancel:
            return SaveOutcome::Failed;
        }
    }
}

MainLogic::SaveOutcome MainLogic::save()
{
    DocumentWindow *window = m_tk.activeDocumentWindow();
    if (!window)
        return SaveOutcome::Cancelled;
    Document &document = *m_documents.at(window);
    const QString file = document.path();
    bool titled = !file.isEmpty();
    // A settings file opened under another written form is not written over.
    if (titled && NamesSettingsFile(m_programDirectory, file)) {
        refuseSettingsFile();
        titled = false;
    }
    if (titled && document.unread()) {
        showError(QStringLiteral("Файл %1 не был прочитан полностью: сохранение поверх него уничтожило бы его "
                                 "содержимое.\rВыберите другое имя файла.")
                      .arg(file));
        titled = false;
    }
    if (titled && document.binary()) {
        showError(QStringLiteral("Файл %1 похож на двоичный: сохранение поверх него изменило бы его.\r"
                                 "Выберите другое имя файла.")
                      .arg(file));
        titled = false;
    }
    QString path = file;
    if (titled) {
        if (!mayWriteOver(window, file))
            return SaveOutcome::Cancelled;
    } else {
        path = AskSavePath(QStringLiteral("Сохранить файл"));
        if (path.isEmpty())
            return SaveOutcome::Cancelled;
    }
    const SaveOutcome outcome = write(window, path);
    if (outcome != SaveOutcome::Saved)
        return outcome;
    // The document knows its file before the caption names it, so that
    // whatever follows the caption finds the file.
    document.saved(path);
    watchFiles();
    recentOpened(window);
    if (!titled) {
        window->setCaption(path);
        m_menu.information = true;
        showMenus();
    }
    return SaveOutcome::Saved;
}

MainLogic::SaveOutcome MainLogic::saveAs()
{
    DocumentWindow *window = m_tk.activeDocumentWindow();
    if (!window)
        return SaveOutcome::Cancelled;
    const QString path = AskSavePath(QStringLiteral("Сохранить файл как..."));
    if (path.isEmpty())
        return SaveOutcome::Cancelled;
    const SaveOutcome outcome = write(window, path);
    if (outcome != SaveOutcome::Saved)
        return outcome;
    // Reloaded from what was written, in the encoding it was written in; the
    // caption names the file once the document has it.
    readFile(window, path, m_documents.at(window)->format().encoding);
    window->setCaption(path);
    recentOpened(window);
    m_menu.information = true;
    showMenus();
    return SaveOutcome::Saved;
}

void MainLogic::showInfo()
{
    DocumentWindow *window = m_tk.activeDocumentWindow();
    if (!window) {
        showError(QStringLiteral("Нет файла! Ошибка в программе! Таково не должно быть!"),
                  QStringLiteral("Критическая ошибка!"));
        return;
    }
    m_tk.showDocumentInfo(DocumentInfoOf(window->caption(), window->textBox().textView()));
}

void MainLogic::cut()
{
    DocumentWindow *window = m_tk.activeDocumentWindow();
    if (!window)
        return;
    m_tk.setClipboardText(QString::fromUtf8(window->textBox().selectedText()));
    window->textBox().replaceSelection({});
}

void MainLogic::copy()
{
    if (DocumentWindow *window = m_tk.activeDocumentWindow())
        m_tk.setClipboardText(QString::fromUtf8(window->textBox().selectedText()));
}

void MainLogic::paste()
{
    if (DocumentWindow *window = m_tk.activeDocumentWindow())
        window->textBox().replaceSelection(m_tk.clipboardText().toUtf8());
}

void MainLogic::clearDocument()
{
    if (DocumentWindow *window = m_tk.activeDocumentWindow())
        window->textBox().clearText();
}

void MainLogic::undo()
{
    if (DocumentWindow *window = m_tk.activeDocumentWindow())
        window->textBox().undo();
}

void MainLogic::redo()
{
    if (DocumentWindow *window = m_tk.activeDocumentWindow())
        window->textBox().redo();
}

void MainLogic::openFind()
{
    // Nothing to search without a document (its menu is hidden then).
    DocumentWindow *window = m_tk.activeDocumentWindow();
    if (!window)
        return;
    // The selection up to its first line break, as the find box holds one
    // line; read in place, as the selection may be the whole of a huge text.
    const TextBox &box = window->textBox();
    QByteArray firstLine;
    for (const QByteArrayView piece : box.textPieces(box.selectionStart(), box.selectionEnd())) {
        const auto lineBreak = std::find_if(piece.begin(), piece.end(), [](char c) { return c == '\r' || c == '\n'; });
        firstLine.append(piece.first(lineBreak - piece.begin()));
        if (lineBreak != piece.end())
            break;
    }
    m_tk.showFindDialog(QString::fromUtf8(firstLine));
}

void MainLogic::openInBrowser()
{
    DocumentWindow *window = m_tk.activeDocumentWindow();
    if (!window || window->kind() != DocumentKind::Html)
        return;
    // The browser reads the file, so the file must hold what the window shows.
    // A window's own edits since it was read or saved are what its journal
    // records; an untitled window has no file at all.
    const Document &document = *m_documents.at(window);
    if (document.path().isEmpty() || document.journal().state() != JournalRecorder::State::Untouched) {
        if (save() != SaveOutcome::Saved)
            return;
    }
    const QString path = document.path();
    if (!m_tk.openInBrowser(path))
        showError(QStringLiteral("Не удалось открыть %1 в браузере: в системе не найдена программа для просмотра "
                                 "веб-страниц.")
                      .arg(QDir::toNativeSeparators(path)));
}

void MainLogic::goToLine()
{
    DocumentWindow *window = m_tk.activeDocumentWindow();
    if (!window)
        return;
    const std::optional<qint64> line = m_tk.askLineNumber(window->textBox().lineCount());
    // The dialog is modal: the window it asked about is still the active one.
    if (line && m_tk.activeDocumentWindow() == window)
        window->textBox().goToLine(*line - 1);
}

QString BinaryFileNotice()
{
    return QStringLiteral("Файл похож на двоичный: сохранение изменило бы его. Он открыт только для чтения; "
                          "«Сохранить как...» запишет текст в другой файл.");
}

QString MalformedBytesNotice(qint64 bytes, Encoding encoding)
{
    return QStringLiteral("Байтов, недопустимых в кодировке %1: %2. Они показаны в рамках и сохраняются как были.")
        .arg(EncodingName(encoding))
        .arg(bytes);
}

QString MixedLineEndsQuestion(const QString &path)
{
    return QStringLiteral("Строки файла %1 кончаются по-разному (CR LF, LF, CR). "
                          "Какими концами строк записать его?")
        .arg(QDir::toNativeSeparators(path));
}

QString ReadingProgressText(const QString &path)
{
    return QStringLiteral("Чтение файла %1…").arg(QFileInfo(path).fileName());
}

QString SavingProgressText(const QString &path)
{
    return QStringLiteral("Сохранение файла %1…").arg(QFileInfo(path).fileName());
}

std::optional<qint64> ParseLineNumber(const QString &typed, qint64 lineCount)
{
    const QString trimmed = typed.trimmed();
    // Digits only: no sign, no spaces inside, no other form of number.
    if (trimmed.isEmpty() || trimmed.size() > 18)
        return std::nullopt;
    for (const QChar c : trimmed)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const qint64 line = trimmed.toLongLong();
    if (line < 1 || line > lineCount)
        return std::nullopt;
    return line;
}

QString LineNumberPrompt(qint64 lineCount)
{
    return QStringLiteral("Номер строки (1–%1):").arg(lineCount);
}

QString LineNumberRefusal(qint64 lineCount)
{
    return QStringLiteral("Введите целое число от 1 до %1.").arg(lineCount);
}

void MainLogic::chooseEncoding(Encoding encoding)
{
    DocumentWindow *window = m_tk.activeDocumentWindow();
    if (!window || m_documents.at(window)->format().encoding == encoding)
        return;
    Document &document = *m_documents.at(window);
    const QString path = document.path();
    const bool hasItsFile = !path.isEmpty() && document.stamp() && !document.unread() && FileStamp::of(path).exists();
    if (hasItsFile && document.journal().state() == JournalRecorder::State::Untouched) {
        readFile(window, path, encoding);
        return;
    }
    if (hasItsFile) {
        // Reading the file again would lose the edits: the user says which.
        const QString name = EncodingName(encoding);
        const int chosen =
            m_tk.askChoice(QStringLiteral("Перечитать файл в кодировке %1? Несохраненные изменения будут потеряны.")
                               .arg(name),
                           kProductName,
                           {QStringLiteral("Перечитать"), QStringLiteral("Сохранять в %1").arg(name),
                            QStringLiteral("Отмена")});
        if (chosen == 0) {
            readFile(window, path, encoding);
            return;
        }
        if (chosen != 1)
            return;
    }
    TextFormat format = document.format();
    format.encoding = encoding;
    document.setFormat(format);
    declareEncoding(window, encoding);
}

namespace {
// How far into a page its declaration of its encoding is looked for.
constexpr qint64 kDeclarationSearchBytes = 4096;
} // namespace

void MainLogic::declareEncoding(DocumentWindow *window, Encoding encoding)
{
    if (window->kind() != DocumentKind::Html)
        return;
    TextBox &box = window->textBox();
    const QByteArrayView head = box.textRange(0, std::min<qint64>(box.textSize(), kDeclarationSearchBytes));
    qsizetype from = -1;
    qsizetype size = 0;
    ForEachCharsetDeclaration(head, [&](QByteArrayView label, qsizetype at) {
        from = at;
        size = label.size();
        return true;
    });
    if (from < 0)
        return;
    const QByteArray label = head.sliced(from, size).toByteArray();
    const QByteArray wanted = CharsetLabel(encoding);
    // A label that already names the encoding stays as the page's author wrote it.
    if (const auto named = EncodingForLabel(label); named && CharsetLabel(*named) == wanted)
        return;
    UndoStep step(box);
    box.replaceRange(from, from + size, wanted);
}

void MainLogic::chooseLineEnds(LineEnds lineEnds)
{
    DocumentWindow *window = m_tk.activeDocumentWindow();
    if (!window)
        return;
    Document &document = *m_documents.at(window);
    TextFormat format = document.format();
    if (format.lineEnds == lineEnds && !format.mixedLineEnds)
        return;
    format.lineEnds = lineEnds;
    format.mixedLineEnds = false;
    document.setFormat(format);
}

void MainLogic::convert()
{
    // Without a window there is no caption to name the page after and no text to convert.
    DocumentWindow *window = m_tk.activeDocumentWindow();
    if (!window)
        return;
    // Done as the user presses Convert: a refusal or a failed write keeps the
    // dialog open. It is modal: the window and its text stay as they are.
    const TextFormat format = m_documents.at(window)->format();
    const auto writePage = [window, format](const ConvertRequest &request) -> std::optional<Notice> {
        const QString refusal = ValidateRequest(request);
        if (!refusal.isEmpty())
            return Notice{refusal, kConvertRefusalTitle, MessageIcon::None};
        // In the document's own encoding and line ends.
        const WriteResult result = WriteHtmlPage(request, window->textBox().textView(), format);
        // The entries stay as typed, so the user can pick another file and retry.
        if (!result.ok())
            return Notice{result.message, QStringLiteral("Ошибка"), MessageIcon::Error};
        return std::nullopt;
    };
    m_tk.askConvert(DefaultHtmlName(window->caption()), writePage);
}

void MainLogic::wrap(const QString &openingTag, const QString &closingTag)
{
    if (DocumentWindow *window = m_tk.activeDocumentWindow())
        WrapSelection(*window, openingTag, closingTag);
}

void MainLogic::insertTag(const QString &tag)
{
    if (DocumentWindow *window = m_tk.activeDocumentWindow())
        window->textBox().replaceSelection(tag.toUtf8());
}

void MainLogic::insertBookmark()
{
    if (!m_tk.activeDocumentWindow())
        return;
    const QString name = m_tk.inputBox(QStringLiteral("Введите имя закладки"), QStringLiteral("Вставка закладки"));
    if (name.isEmpty())
        return;
    // The input box is modal: the active window cannot have changed, but ask again all the same.
    DocumentWindow *window = m_tk.activeDocumentWindow();
    if (!window)
        return;
    TextBox &box = window->textBox();
    box.replaceSelection(BookmarkTag(name, QString::fromUtf8(box.selectedText())).toUtf8());
}

void MainLogic::replaceSelection(const std::function<QString(const QString &)> &make)
{
    // The dialogs are modal: the active window is the one the command started on.
    if (DocumentWindow *window = m_tk.activeDocumentWindow()) {
        TextBox &box = window->textBox();
        box.replaceSelection(make(QString::fromUtf8(box.selectedText())).toUtf8());
    }
}

void MainLogic::insertParagraph()
{
    if (!m_tk.activeDocumentWindow())
        return;
    if (const auto input = m_tk.askParagraph())
        replaceSelection([&](const QString &) { return ParagraphTag(input->alignmentWord, input->text); });
}

void MainLogic::insertImage()
{
    if (!m_tk.activeDocumentWindow())
        return;
    if (const auto input = m_tk.askImage(CheckImage))
        replaceSelection([&](const QString &) { return ImageTag(*input); });
}

void MainLogic::insertLink()
{
    DocumentWindow *window = m_tk.activeDocumentWindow();
    if (!window)
        return;
    // The selected text is offered as the link's text.
    if (const auto input = m_tk.askLink(QString::fromUtf8(window->textBox().selectedText())))
        replaceSelection([&](const QString &) { return LinkTag(*input); });
}

void MainLogic::insertDiv()
{
    if (!m_tk.activeDocumentWindow())
        return;
    if (const auto input = m_tk.askDiv())
        replaceSelection([&](const QString &selected) {
            return DivTag(input->width, input->widthUnit, input->height, input->heightUnit, selected);
        });
}

void MainLogic::insertFontTag()
{
    if (!m_tk.activeDocumentWindow())
        return;
    if (const auto input = m_tk.askFontTag())
        replaceSelection([&](const QString &selected) {
            return FontTagBuilder(selected, input->faceRow, input->colourRow, input->sizeRow, QLatin1Char('#'));
        });
}

void MainLogic::OptRead()
{
    const OptionsReading reading = ReadOptions(m_programDirectory);
    for (const int character : reading.badCharacters)
        showError(SettingsErrorText(character), kSettingsErrorTitle);
    // Done as the user presses Apply: a failure keeps the dialog open.
    const auto applyOptions = [dir = m_programDirectory](const OptionsState &state) -> std::optional<Notice> {
        // Prefences.ini goes first; if it fails, font.ini is not touched.
        const QString error = ApplyOptions(dir, state);
        if (!error.isEmpty())
            return Notice{error, QStringLiteral("Ошибка"), MessageIcon::Error};
        return std::nullopt;
    };
    m_tk.askOptions(reading.state, applyOptions);
}
