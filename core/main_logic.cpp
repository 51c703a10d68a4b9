/*
 * Carries out the main window's commands through Toolkit: start-up from the settings line, making
 * text and HTML document windows, keeping the open-document count and menu visibility in step, and
 * the open, save, close and edit commands on the active window. load raises m_openCount through
 * File_Open and closePath lowers it through File_Close; Test_Files switches the document menus
 * only at the counts 0 and 1. m_unread holds windows whose file did not load whole, and save asks
 * such windows for a new name. Saving refuses any path that names a settings file, in any written
 * form.
 */
#include "main_logic.h"

#include "document_io.h"
#include "options.h"
#include "tags.h"

#include <QDir>
#include <QFileInfo>

QString MenuItemName(MenuItem item)
{
    switch (item) {
    case MenuItem::FileClose: return QStringLiteral("mnuFileClose");
    case MenuItem::FileLine2: return QStringLiteral("mnuFileLine2");
    case MenuItem::FileSave: return QStringLiteral("mnuFileSave");
    case MenuItem::FileSaveAs: return QStringLiteral("mnuFileSaveAs");
    case MenuItem::FileLine4: return QStringLiteral("mnuFileLine4");
    case MenuItem::FileInfo: return QStringLiteral("mnuFileInfo");
    case MenuItem::Edit: return QStringLiteral("mnuEdit");
    case MenuItem::View: return QStringLiteral("mnuView");
    case MenuItem::Insert: return QStringLiteral("mnuInsert");
    case MenuItem::EditConvert: return QStringLiteral("mnuEditConvert");
    }
    return {};
}

DocumentKind KindForFilter(int filterIndex)
{
    // Index 2 is the second entry of kDocumentFilter, the HTML one, so indices count from 1; "all
    // files" and any other index open as text.
    return filterIndex == 2 ? DocumentKind::Html : DocumentKind::Text;
}

MainLogic::MainLogic(Toolkit &toolkit) : m_tk(toolkit)
{
    // Every item starts visible until Test_Files or load sets it.
    m_menu.fill(true);
}

void MainLogic::startUp()
{
    // The line is kept because ShowSave later reads the auto-save flag from it.
    m_settingsLine = ReadSettingsLine(m_tk.programDirectory());
    const QString action = StartupAction(m_settingsLine);
    // "1" and "2" open a new empty text or HTML document, "3" the open dialog, "4" nothing; any
    // other value is reported as a settings error.
    if (action == QLatin1String("1"))
        LoadTxt();
    else if (action == QLatin1String("2"))
        LoadHtm();
    else if (action == QLatin1String("3"))
        openCommand();
    else if (action != QLatin1String("4"))
        showError(SettingsErrorText(1), kSettingsErrorTitle);
}

void MainLogic::setMenu(MenuItem item, bool visible)
{
    // Recorded here too, so menuVisible answers without asking the window.
    m_menu[int(item)] = visible;
    m_tk.setMenuItemVisible(item, visible);
}

bool MainLogic::showError(const QString &text, const QString &title)
{
    m_tk.messageBox(text, title, Toolkit::Icon::Error, Toolkit::Buttons::Ok);
    return false;
}

DocumentWindow *MainLogic::load(DocumentKind kind)
{
    // Each kind numbers its untitled windows on its own counter, which only grows: after closing
    // the second text window, the next one gets 3.
    DocumentWindow *window = m_tk.createDocumentWindow(kind);
    if (kind == DocumentKind::Text)
        window->setCaption(kTextCaptionPrefix + QString::number(++m_textDocCounter));
    else
        window->setCaption(kHtmlCaptionPrefix + QString::number(++m_htmlDocCounter));
    // The font is read from the program folder again for each new window.
    window->applyFont(ReadEditorFont(m_tk.programDirectory()));
    // An HTML window starts from the template; openCommand clears it again before loading a file.
    if (kind == DocumentKind::Html)
        window->textBox().setText(HtmlTemplate());
    m_tk.showDocumentWindow(window);
    // Counted before the menus below are set: when this is the first window, Test_Files turns
    // every menu on, and the two lines after it hide the file-name items again.
    File_Open();
    setMenu(MenuItem::EditConvert, kind == DocumentKind::Text);
    // A new window is untitled, so the items that need a file name are hidden.
    setMenu(MenuItem::FileLine4, false);
    setMenu(MenuItem::FileInfo, false);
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
    static constexpr MenuItem nine[] = {MenuItem::FileClose, MenuItem::FileSave, MenuItem::FileSaveAs,
                                        MenuItem::FileLine2, MenuItem::FileLine4, MenuItem::FileInfo,
                                        MenuItem::Edit,      MenuItem::View,      MenuItem::Insert};
    // Going from 1 to 2 windows or back changes nothing here, so the items windowActivated set
    // stay as they were.
    if (m_openCount == 0) {
        for (MenuItem item : nine)
            setMenu(item, false);
    } else if (m_openCount == 1) {
        for (MenuItem item : nine)
            setMenu(item, true);
    }
}

void MainLogic::windowActivated(DocumentWindow *window)
{
    if (!window)
        return;
    const QString caption = window->caption();
    const bool text = window->kind() == DocumentKind::Text;
    // Untitled windows are told by their caption's first letters, with a different prefix for each
    // kind; a titled window's caption is its path.
    const bool untitled = caption.startsWith(text ? QStringLiteral("Текс") : QStringLiteral("HTML"));
    setMenu(MenuItem::FileLine4, !untitled);
    setMenu(MenuItem::FileInfo, !untitled);
    setMenu(MenuItem::EditConvert, text);
}

bool MainLogic::closePath(DocumentWindow *window)
{
    // The prompt names, and the save acts on, the active window: make sure
    // that is the one closing, or a different document would be saved and the
    // closing one lost.
    if (m_tk.activeDocumentWindow() != window)
        m_tk.activateDocumentWindow(window);
    // Only a failed save keeps the window open; a declined prompt or a cancelled dialog lets it
    // close and its changes go.
    if (window->modified() && ShowSave() == SaveOutcome::Failed)
        return false;
    // Dropped from the set, so that a later window at the same address is not taken as unread.
    m_unread.remove(window);
    File_Close();
    return true;
}

MainLogic::SaveOutcome MainLogic::ShowSave()
{
    // "1" saves without asking, "0" asks, and any other value closes without saving.
    const QString flag = AutoSaveFlag(m_settingsLine);
    if (flag == QLatin1String("1"))
        return SaveMe();
    if (flag != QLatin1String("0"))
        return SaveOutcome::Cancelled;
    DocumentWindow *active = m_tk.activeDocumentWindow();
    // With no active window, the question names nothing.
    const QString caption = active ? active->caption() : QString();
    const auto answer = m_tk.messageBox(QStringLiteral("Сохранить изменения в ") + caption + QLatin1Char('?'),
                                        kProductName, Toolkit::Icon::None, Toolkit::Buttons::YesNo);
    return answer == Toolkit::Answer::Yes ? SaveMe() : SaveOutcome::Cancelled;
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

bool MainLogic::IsSettingsFile(const QString &path)
{
    const QString dir = m_tk.programDirectory();
    // Compares the strings exactly; namesSettingsFile also catches other spellings of the same
    // file.
    return path == SettingsFilePath(dir, kPreferencesFile) || path == SettingsFilePath(dir, kFontFile);
}

bool MainLogic::namesSettingsFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (IsSettingsFile(path))
        return true;
    // The canonical path follows links but needs the file to exist; for a missing file the cleaned
    // absolute path is used, so "dir/./a" and "dir/a" still match.
    const auto resolved = [](const QString &p) {
        const QFileInfo info(p);
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    };
    const QString target = resolved(path);
    const QString dir = m_tk.programDirectory();
    return target == resolved(SettingsFilePath(dir, kPreferencesFile))
        || target == resolved(SettingsFilePath(dir, kFontFile));
}

void MainLogic::openCommand()
{
    const Toolkit::FileChoice choice =
        m_tk.openFileDialog(QStringLiteral("Открыть файл"), kDocumentFilter, 1);
    const QString &path = choice.path;
    // Choosing a settings file opens the options dialog instead of a document window.
    if (IsSettingsFile(path)) {
        OptRead();
        return;
    }
    if (path.isEmpty())
        return;
    DocumentWindow *window = nullptr;
    if (KindForFilter(choice.filterIndex) == DocumentKind::Html) {
        // The template that LoadHtm put in is removed before the file's text is loaded.
        window = LoadHtm();
        window->textBox().setText({});
    } else {
        window = LoadTxt();
    }
    // The caption becomes the path before loading, so the window is titled even when loading
    // fails.
    window->setCaption(path);
    const QString error = LoadDocument(path, window->textBox());
    // On an error the window stays open with whatever was loaded.
    if (!error.isEmpty()) {
        // A name that does not exist yet has nothing to lose: Save creates it.
        if (QFileInfo::exists(path))
            m_unread.insert(window);
        showError(error);
    }
}

void MainLogic::refuseSettingsFile()
{
    showError(QStringLiteral("Не возможно сохранить текстовой документ в этот файл!\r"
                             "Этот файл используется этой программой!"),
              QStringLiteral("Ошибка!"));
}

QString MainLogic::AskSavePath(const QString &title)
{
    // A cancelled dialog gives an empty path, which namesSettingsFile lets through at once.
    QString path = m_tk.saveFileDialog(title, kDocumentFilter, 1).path;
    // Refused as long as it names a settings file, in whatever written form.
    while (namesSettingsFile(path)) {
        refuseSettingsFile();
        path = m_tk.saveFileDialog(title, kDocumentFilter, 1).path;
    }
    return path;
}

MainLogic::SaveOutcome MainLogic::write(DocumentWindow *window, const QString &path)
{
    // Only writes: the caption, the unread mark and the menus are left to the callers.
    const WriteResult result = WriteDocument(path, window->textBox().textView());
    if (result.ok())
        return SaveOutcome::Saved;
    showError(result.message);
    return SaveOutcome::Failed;
}

MainLogic::SaveOutcome MainLogic::save()
{
    DocumentWindow *window = m_tk.activeDocumentWindow();
    if (!window)
        return SaveOutcome::Cancelled;
    const QString caption = window->caption();
    bool titled = !IsUntitledCaption(caption);
    // A settings file opened under another written form is not written over.
    if (titled && namesSettingsFile(caption)) {
        refuseSettingsFile();
        titled = false;
    }
    // The window holds only part of that file, so writing it there would cut the file short; the
    // name dialog below is used instead.
    if (titled && m_unread.contains(window)) {
        showError(QStringLiteral("Файл %1 не был прочитан полностью: сохранение поверх него уничтожило бы его "
                                 "содержимое.\rВыберите другое имя файла.")
                      .arg(caption));
        titled = false;
    }
    // Reached untitled, refused or unread, the save falls through to the name dialog.
    if (titled)
        return write(window, caption);

    const QString path = AskSavePath(QStringLiteral("Сохранить файл"));
    if (path.isEmpty())
        return SaveOutcome::Cancelled;
    const SaveOutcome outcome = write(window, path);
    if (outcome != SaveOutcome::Saved)
        return outcome;
    // After a save under a new name, the window holds everything that file has, so it leaves
    // m_unread and gets the items that need a file name.
    m_unread.remove(window);
    window->setCaption(path);
    setMenu(MenuItem::FileLine4, true);
    setMenu(MenuItem::FileInfo, true);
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
    window->setCaption(path);
    // The written file is read back into the window. If that fails, the window is marked unread so
    // that a later Save asks for a name, yet Saved is still returned because the write succeeded.
    const QString error = LoadDocument(path, window->textBox());
    if (error.isEmpty()) {
        m_unread.remove(window);
    } else {
        m_unread.insert(window);
        showError(error);
    }
    setMenu(MenuItem::FileLine4, true);
    setMenu(MenuItem::FileInfo, true);
    return SaveOutcome::Saved;
}

void MainLogic::showInfo()
{
    if (!m_tk.activeDocumentWindow()) {
        showError(QStringLiteral("Нет файла! Ошибка в программе! Таково не должно быть!"),
                  QStringLiteral("Критическая ошибка!"));
        return;
    }
    m_tk.showDialog(DialogId::Info);
}

void MainLogic::cut()
{
    DocumentWindow *window = m_tk.activeDocumentWindow();
    if (!window)
        return;
    // The text box holds UTF-8 bytes; the selection is copied before it is removed.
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
    // Clipboard text goes back into the box as UTF-8.
    if (DocumentWindow *window = m_tk.activeDocumentWindow())
        window->textBox().replaceSelection(m_tk.clipboardText().toUtf8());
}

void MainLogic::clearDocument()
{
    if (DocumentWindow *window = m_tk.activeDocumentWindow())
        window->textBox().clearText();
}

void MainLogic::convert()
{
    // There is no caption to name the page after and no text to convert.
    if (m_tk.activeDocumentWindow())
        m_tk.showDialog(DialogId::Convert);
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
    // An empty name, as from a cancelled box, inserts nothing.
    const QString name = m_tk.inputBox(QStringLiteral("Введите имя закладки"), QStringLiteral("Вставка закладки"));
    if (name.isEmpty())
        return;
    // The input box is modal: the active window cannot have changed, but ask again all the same.
    DocumentWindow *window = m_tk.activeDocumentWindow();
    if (!window)
        return;
    TextBox &box = window->textBox();
    // The selected text goes inside the bookmark tag, and the tag replaces the selection.
    box.replaceSelection(BookmarkTag(name, QString::fromUtf8(box.selectedText())).toUtf8());
}

void MainLogic::openInsertDialog(DialogId dialog)
{
    if (m_tk.activeDocumentWindow())
        m_tk.showDialog(dialog);
}

void MainLogic::OptRead()
{
    // The options are read again each time the dialog opens.
    m_tk.showOptionsDialog(ReadOptions(m_tk));
}
