#pragma once

#include "settings.h"
#include "toolkit.h"

#include <QSet>

#include <array>

inline const QString kProductName = QStringLiteral("Kestrova Quillora");

// The filter list of the open and save dialogs.
inline const QString kDocumentFilter = QStringLiteral(
    "Текстовые документы (*.txt, *.ini, *.inf, *.log)|*.txt; *.ini; *.inf; *.log|"
    "HTML документы(*.html, *.htm, *.hta)|*.html; *.htm; *.hta|Все файлы(*.*)|*.*");

DocumentKind KindForFilter(int filterIndex);

// The main window's logic: start-up, the count of open documents and the menu
// rules, document windows' life cycle, and the commands that work on the
// active document. Everything it needs from the windows goes through Toolkit.
class MainLogic {
public:
    explicit MainLogic(Toolkit &toolkit);

    // Start-up: reads prefences.ini and performs its start-up action.
    void startUp();

    qint16 openCount() const { return m_openCount; }
    const SettingsLine &settingsLine() const { return m_settingsLine; }
    qint32 textDocCounter() const { return m_textDocCounter; }
    qint32 htmlDocCounter() const { return m_htmlDocCounter; }
    bool menuVisible(MenuItem item) const { return m_menu[int(item)]; }

    // Document windows.
    DocumentWindow *LoadTxt();
    DocumentWindow *LoadHtm();
    void File_Open();
    void File_Close();
    void Test_Files();
    void windowActivated(DocumentWindow *window);
    // Runs when a document window is asked to close. Returns false when the
    // window must stay open because saving its text failed; otherwise the
    // window closes and File_Close has run.
    bool closePath(DocumentWindow *window);

    enum class SaveOutcome { Saved, Cancelled, Failed };
    // The save prompt of a closing window.
    SaveOutcome ShowSave();
    SaveOutcome SaveMe();

    // File menu.
    void closeActive();
    void openCommand();
    SaveOutcome save();
    SaveOutcome saveAs();
    bool IsSettingsFile(const QString &path);
    // IsSettingsFile, or another written form of the same file.
    bool namesSettingsFile(const QString &path);
    QString AskSavePath(const QString &title);
    void showInfo();

    // Edit menu.
    void cut();
    void copy();
    void paste();
    void clearDocument();
    void convert();

    // Insert menu.
    void wrap(const QString &openingTag, const QString &closingTag);
    void insertTag(const QString &tag);
    void insertBookmark();
    void openInsertDialog(DialogId dialog);

    // Tools menu.
    void OptRead();

private:
    DocumentWindow *load(DocumentKind kind);
    void setMenu(MenuItem item, bool visible);
    bool showError(const QString &text, const QString &title = QStringLiteral("Ошибка"));
    void refuseSettingsFile();
    SaveOutcome write(DocumentWindow *window, const QString &path);

    Toolkit &m_tk;
    qint16 m_openCount = 0;
    SettingsLine m_settingsLine;
    qint32 m_textDocCounter = 0;
    qint32 m_htmlDocCounter = 0;
    std::array<bool, kMenuItemCount> m_menu;
    // Windows whose file could not be read whole: saving over that file would
    // replace it with what the window holds, so their Save asks for a name.
    QSet<DocumentWindow *> m_unread;
};
