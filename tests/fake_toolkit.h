#pragma once

// A scripted stand-in for the window toolkit: an in-memory text box with a
// caret and a selection, document windows that are plain objects, a clipboard
// string, and queues of answers for message boxes, input boxes and file
// dialogs. Everything asked of it is recorded.

#include "document.h"
#include "main_logic.h"
#include "options.h"
#include "settings.h"
#include "toolkit.h"
#include "test_helpers.h"

#include <QList>
#include <QTemporaryDir>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

class MemoryTextBox : public TextBox {
public:
    QByteArrayView textView() const override { return m_text; }
    void setText(QByteArrayView utf8) override
    {
        m_text = utf8.toByteArray();
        m_selStart = m_selEnd = 0;
        forgetUndo();
    }
    // An ordinary edit, as the editor makes it: told to the hook.
    void clearText() override
    {
        replaceRange(0, m_text.size(), {});
        m_selStart = m_selEnd = 0;
    }
    QByteArray selectedText() const override { return m_text.mid(m_selStart, m_selEnd - m_selStart); }
    void replaceSelection(QByteArrayView utf8) override
    {
        const qsizetype start = m_selStart;
        const QByteArray inserted = NormaliseLineEnds(utf8);
        replaceRange(start, m_selEnd, inserted);
        m_selStart = m_selEnd = start + inserted.size();
    }
    // The editor tells a replacement as a deletion, then an insertion; each
    // edit outside a step is a step of its own.
    void replaceRange(qint64 start, qint64 end, QByteArrayView utf8) override
    {
        const QByteArray inserted = NormaliseLineEnds(utf8);
        if (end <= start && inserted.isEmpty())
            return;
        if (m_stepDepth == 0 || !m_stepOpened) {
            m_undo.append(Step{});
            m_redo.clear();
            m_stepOpened = m_stepDepth > 0;
        }
        Step &step = m_undo.last();
        if (end > start) {
            step.append(Change{start, m_text.mid(start, end - start), {}});
            apply(step.last(), false);
        }
        if (!inserted.isEmpty()) {
            step.append(Change{start, {}, inserted});
            apply(step.last(), false);
        }
        changed();
    }
    qint64 selectionStart() const override { return m_selStart; }
    qint64 selectionEnd() const override { return m_selEnd; }
    void select(qint64 start, qint64 end, bool caretAtStart = false) override
    {
        m_selStart = start, m_selEnd = end;
        caretFirst = caretAtStart;
    }
    void beginUndoStep() override
    {
        if (m_stepDepth++ == 0)
            m_stepOpened = false;
    }
    void endUndoStep() override { --m_stepDepth; }
    bool canUndo() const override { return !m_undo.isEmpty(); }
    bool canRedo() const override { return !m_redo.isEmpty(); }
    // As the editor takes a step back: each of its edits undone, last first,
    // and told to the hook; redo makes them again in their order.
    void undo() override
    {
        if (m_undo.isEmpty())
            return;
        const Step step = m_undo.takeLast();
        for (auto change = step.crbegin(); change != step.crend(); ++change)
            apply(*change, true);
        m_redo.append(step);
        settleCaret();
    }
    void redo() override
    {
        if (m_redo.isEmpty())
            return;
        const Step step = m_redo.takeLast();
        for (const Change &change : step)
            apply(change, false);
        m_undo.append(step);
        settleCaret();
    }
    qint64 lineCount() const override { return m_text.count("\r\n") + 1; }
    void goToLine(qint64 line) override
    {
        qsizetype at = 0;
        for (qint64 i = 0; i < line && at >= 0; ++i) {
            at = m_text.indexOf("\r\n", at);
            if (at >= 0)
                at += 2;
        }
        setCaret(at < 0 ? m_text.size() : at);
    }
    void setEditHook(EditHook hook) override { m_hook = std::move(hook); }
    bool replayEdit(qint64 position, qint64 removed, QByteArrayView inserted) override
    {
        if (!EditFits(m_text.size(), position, removed))
            return false;
        m_text.replace(position, removed, inserted);
        forgetUndo();
        return true;
    }
    bool hooked() const { return bool(m_hook); }
    // Neither a load nor a replay can be undone.
    void beginLoad(qsizetype) override { m_text.clear(), m_selStart = m_selEnd = 0, ++loads, forgetUndo(); }
    void appendLoaded(QByteArrayView utf8) override { m_text.append(utf8); }
    void endLoad() override {}

    // byte offsets into the UTF-8 text
    void selectText(const QByteArray &what)
    {
        const qsizetype at = m_text.indexOf(what);
        select(at, at + what.size());
    }
    void setCaret(qsizetype pos) { select(pos, pos); }
    QString qtext() const { return QString::fromUtf8(m_text); }

    int loads = 0;
    // Called on every edit (not on setText, a load or a replay), as the
    // editor tells its document window.
    std::function<void()> onEdit;

    bool caretFirst = false;

private:
    void changed()
    {
        if (onEdit)
            onEdit();
    }
    // One deletion or one insertion, as the editor's undo history keeps them.
    struct Change {
        qint64 position;
        QByteArray removed;
        QByteArray inserted;
    };
    using Step = QList<Change>;

    void forgetUndo() { m_undo.clear(), m_redo.clear(); }
    // Makes the change (or takes it back), told to the hook.
    void apply(const Change &change, bool back)
    {
        const QByteArray &out = back ? change.inserted : change.removed;
        const QByteArray &in = back ? change.removed : change.inserted;
        if (!out.isEmpty()) {
            if (m_hook)
                m_hook(change.position, out.size(), {});
            m_text.remove(change.position, out.size());
        }
        if (!in.isEmpty()) {
            m_text.insert(change.position, in);
            if (m_hook)
                m_hook(change.position, 0, in);
        }
    }
    void settleCaret()
    {
        m_selStart = m_selEnd = std::min(m_selEnd, m_text.size());
        changed();
    }

    QByteArray m_text;
    QList<Step> m_undo;
    QList<Step> m_redo;
    int m_stepDepth = 0;
    bool m_stepOpened = false;
    EditHook m_hook;
    qsizetype m_selStart = 0;
    qsizetype m_selEnd = 0;
};

class FakeWindow : public DocumentWindow {
public:
    // Any edit of its text counts the window as changed, as in the real one.
    explicit FakeWindow(DocumentKind kind) : m_kind(kind)
    {
        box.onEdit = [this] { isModified = true; };
    }
    FakeWindow(const FakeWindow &) = delete;
    FakeWindow &operator=(const FakeWindow &) = delete;
    DocumentKind kind() const override { return m_kind; }
    QString caption() const override { return m_caption; }
    void setCaption(const QString &caption) override { m_caption = caption; }
    bool modified() const override { return isModified; }
    void markModified() override { isModified = true; }
    TextBox &textBox() override { return box; }
    void applyFont(const EditorFont &f) override { font = f; }
    void showFormat(const TextFormat &f) override { shownFormat = f; }
    void setNotice(const QString &text) override { notice = text; }
    void setReadOnly(bool on) override { readOnly = on; }
    ViewPlace place() const override
    {
        const qint64 start = box.selectionStart();
        const qint64 end = box.selectionEnd();
        return box.caretFirst ? ViewPlace{end, start, firstLine} : ViewPlace{start, end, firstLine};
    }
    void setPlace(const ViewPlace &p) override
    {
        const qint64 size = box.textSize();
        const qint64 anchor = std::clamp<qint64>(p.anchor, 0, size);
        const qint64 caret = std::clamp<qint64>(p.caret, 0, size);
        box.select(std::min(anchor, caret), std::max(anchor, caret), caret < anchor);
        firstLine = std::clamp<qint64>(p.firstLine, 0, box.lineCount() - 1);
    }
    void showFileBar(FileBar bar) override { fileBar = bar; }

    MemoryTextBox box;
    QString notice;
    bool readOnly = false;
    EditorFont font;
    TextFormat shownFormat;
    // The first line in sight, as the window was told it.
    qint64 firstLine = 0;
    // How it stands in the main window, as the session was told it.
    QByteArray frame;
    bool isModified = false;
    bool open = true;
    // The bar about its file as last told.
    FileBar fileBar = FileBar::None;

private:
    DocumentKind m_kind;
    QString m_caption;
};

class FakeToolkit : public Toolkit {
public:
    struct Message {
        QString text;
        QString title;
        Icon icon;
        Buttons buttons;
    };
    struct Dialog {
        QString title;
        QList<FileFilter> filters;
        int filterIndex;
    };
    // A dialog's scripted answers, one per time the user confirms it; nothing
    // (or an empty queue) is Cancel. A notice from the dialog's check is
    // recorded as a message and the dialog stays open for the next answer.
    template <typename T>
    struct Script {
        QList<std::optional<T>> answers;
        int shown = 0;

        std::optional<T> run(FakeToolkit &tk, const Check<T> &check = {})
        {
            ++shown;
            while (!answers.isEmpty()) {
                std::optional<T> answer = answers.takeFirst();
                if (!answer)
                    return std::nullopt;
                const std::optional<Notice> notice = check ? check(*answer) : std::nullopt;
                if (!notice)
                    return answer;
                tk.messages << Message{notice->text, notice->title, notice->icon, Buttons::Ok};
            }
            return std::nullopt;
        }
    };

    FakeToolkit() = default;

    Answer messageBox(const QString &text, const QString &title, Icon icon, Buttons buttons) override
    {
        messages << Message{text, title, icon, buttons};
        if (buttons == Buttons::Ok)
            return Answer::Ok;
        const Answer answer = answers.isEmpty() ? Answer::No : answers.takeFirst();
        // Later is Escape or the close box, which a Yes/No box does not take.
        if (buttons == Buttons::YesNo && answer == Answer::Later)
            qFatal("a Yes/No box cannot be put off: script Yes or No for \"%s\"", qPrintable(text));
        return answer;
    }
    QString inputBox(const QString &prompt, const QString &title) override
    {
        inputPrompts << prompt + QLatin1Char('|') + title;
        return inputAnswers.isEmpty() ? QString() : inputAnswers.takeFirst();
    }
    FileChoice openFileDialog(const QString &title, const QList<FileFilter> &filters, int filterIndex) override
    {
        openDialogs << Dialog{title, filters, filterIndex};
        return fileChoices.isEmpty() ? FileChoice{} : fileChoices.takeFirst();
    }
    FileChoice saveFileDialog(const QString &title, const QList<FileFilter> &filters, int filterIndex) override
    {
        saveDialogs << Dialog{title, filters, filterIndex};
        return fileChoices.isEmpty() ? FileChoice{} : fileChoices.takeFirst();
    }
    QString clipboardText() override { return clipboard; }
    void setClipboardText(const QString &text) override { clipboard = text; }

    DocumentWindow *createDocumentWindow(DocumentKind kind) override
    {
        windows.push_back(std::make_unique<FakeWindow>(kind));
        return windows.back().get();
    }
    void showDocumentWindow(DocumentWindow *window) override { activateDocumentWindow(window); }
    DocumentWindow *activeDocumentWindow() override { return active; }
    void activateDocumentWindow(DocumentWindow *window) override
    {
        active = window;
        if (logic)
            logic->windowActivated(window);
    }
    QList<DocumentWindow *> documentWindows() override
    {
        QList<DocumentWindow *> open;
        for (const auto &w : windows)
            if (w->open)
                open << w.get();
        return open;
    }
    bool closeDocumentWindow(DocumentWindow *window) override
    {
        if (!logic || !logic->mayCloseWindow(window))
            return false;
        static_cast<FakeWindow *>(window)->open = false;
        // the next open window becomes the active one, as in the real main window
        active = nullptr;
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            if ((*it)->open) {
                activateDocumentWindow(it->get());
                break;
            }
        }
        return true;
    }
    void updateMenus(const MenuState &state) override
    {
        menuState = state;
        ++menuUpdates;
    }
    void setRecoveryWarning(const QString &text) override { recoveryWarnings << text; }
    void showStatus(const QString &text) override { statuses << text; }
    QByteArray windowFrame(DocumentWindow *window) override { return static_cast<FakeWindow *>(window)->frame; }
    void setWindowFrame(DocumentWindow *window, const QByteArray &frame) override
    {
        static_cast<FakeWindow *>(window)->frame = frame;
    }
    QByteArray mainWindowFrame() override { return mainFrame; }
    void setMainWindowFrame(const QByteArray &frame) override { mainFrame = frame; }
    QByteArray mainFrame;

    std::optional<FontTagInput> askFontTag() override { return fontTag.run(*this); }
    std::optional<ParagraphInput> askParagraph() override { return paragraph.run(*this); }
    std::optional<ImageTagInput> askImage(const Check<ImageTagInput> &check) override { return image.run(*this, check); }
    std::optional<LinkTagInput> askLink(const QString &linkText) override
    {
        offeredLinkTexts << linkText;
        return link.run(*this);
    }
    std::optional<DivInput> askDiv() override { return div.run(*this); }
    bool askConvert(const QString &fileName, const Commit<ConvertRequest> &writePage) override
    {
        offeredFileNames << fileName;
        return convertPage.run(*this, writePage).has_value();
    }
    void showDocumentInfo(const DocumentInfo &info) override { infoShown << info; }
    bool askOptions(const OptionsState &state, const Commit<OptionsState> &applyOptions) override
    {
        optionsShown << state;
        return options.run(*this, applyOptions).has_value();
    }

    // Each progress shown: its text, its total and the furthest it came.
    struct ProgressShown {
        QString text;
        qint64 total = 0;
        qint64 furthest = -1;
    };
    class FakeProgress : public Progress {
    public:
        FakeProgress(FakeToolkit &tk, qsizetype index) : m_tk(tk), m_index(index) {}
        bool advance(qint64 done) override
        {
            m_tk.progresses[m_index].furthest = done;
            return m_tk.cancelProgressAt < 0 || done < m_tk.cancelProgressAt;
        }

    private:
        FakeToolkit &m_tk;
        qsizetype m_index;
    };
    // Recorded as a message; the answer scripted, Cancel when none is.
    UnencodableChoice askUnencodable(const QString &message, bool offerReferences) override
    {
        messages << Message{message, QStringLiteral("Ошибка"), Icon::Error, Buttons::Ok};
        referencesOffered << offerReferences;
        return unencodableChoices.isEmpty() ? UnencodableChoice::Cancel : unencodableChoices.takeFirst();
    }
    // Recorded as a message; the answer scripted, the escape (the last
    // button) when none is.
    int askChoice(const QString &text, const QString &title, const QStringList &buttons) override
    {
        messages << Message{text, title, Icon::None, Buttons::Ok};
        choiceButtons << buttons;
        return choices.isEmpty() ? int(buttons.size()) - 1 : choices.takeFirst();
    }
    std::unique_ptr<Progress> startProgress(const QString &text, qint64 total) override
    {
        progresses << ProgressShown{text, total};
        return std::make_unique<FakeProgress>(*this, progresses.size() - 1);
    }
    std::optional<qint64> askLineNumber(qint64 lineCount) override
    {
        lineCountsAsked << lineCount;
        return lineNumbers.isEmpty() ? std::nullopt : lineNumbers.takeFirst();
    }
    void showFindDialog(const QString &findText) override { findDialogTexts << findText; }
    bool openInBrowser(const QString &path) override
    {
        browserPaths << path;
        return browserAnswers;
    }

    void showRecentFiles(const QStringList &paths) override { recentShown << paths; }
    // Every list of recent files the File menu was told, in turn.
    QList<QStringList> recentShown;

    // Each window printed, previewed or exported (with its path), in turn;
    // printing and exporting answer with printOutcome.
    PrintOutcome printDocument(DocumentWindow *window) override
    {
        printed << window;
        return printOutcome;
    }
    bool previewDocument(DocumentWindow *window) override
    {
        previewed << window;
        return printFromPreview;
    }
    PrintOutcome exportPdf(DocumentWindow *window, const QString &path) override
    {
        exported << std::pair{window, path};
        return printOutcome;
    }
    QList<DocumentWindow *> printed;
    QList<DocumentWindow *> previewed;
    QList<std::pair<DocumentWindow *, QString>> exported;
    PrintOutcome printOutcome;
    bool printFromPreview = false;

    FakeWindow *window(int i) { return windows.at(i).get(); }
    FakeWindow *activeFake() { return static_cast<FakeWindow *>(active); }
    int openWindows() const
    {
        int n = 0;
        for (const auto &w : windows)
            n += w->open;
        return n;
    }
    // Whether the item shows in the menu state last told.
    bool visible(MenuItem item) const { return MenuItemVisible(menuState, item); }
    // The names of the menu items that state hides, in table order.
    QStringList hiddenItems() const
    {
        QStringList names;
        for (const MenuItemRow &row : kMenuItems)
            if (!visible(row.item))
                names << QString::fromLatin1(row.objectName);
        return names;
    }

    MainLogic *logic = nullptr;
    DocumentWindow *active = nullptr;
    std::vector<std::unique_ptr<FakeWindow>> windows;
    QList<Message> messages;
    // Every warning set, an empty one where it was taken away.
    QStringList recoveryWarnings;
    // Every note shown in the status bar.
    QStringList statuses;
    QList<Answer> answers;
    QStringList inputPrompts;
    QStringList inputAnswers;
    // The go-to-line dialog: the line counts it was shown with, its answers.
    QList<qint64> lineCountsAsked;
    QList<std::optional<qint64>> lineNumbers;
    QStringList findDialogTexts;
    // What Open in Browser handed over, and whether a browser took it.
    QStringList browserPaths;
    bool browserAnswers = true;
    QList<ProgressShown> progresses;
    QList<UnencodableChoice> unencodableChoices;
    QList<int> choices;
    QList<QStringList> choiceButtons;
    QList<bool> referencesOffered;
    // The user cancels a progress once it has come this far; -1: never.
    qint64 cancelProgressAt = -1;
    QList<Dialog> openDialogs;
    QList<Dialog> saveDialogs;
    QList<FileChoice> fileChoices;
    QString clipboard;
    Script<FontTagInput> fontTag;
    Script<ParagraphInput> paragraph;
    Script<ImageTagInput> image;
    Script<LinkTagInput> link;
    QStringList offeredLinkTexts;
    Script<DivInput> div;
    Script<ConvertRequest> convertPage;
    QStringList offeredFileNames;
    QList<DocumentInfo> infoShown;
    Script<OptionsState> options;
    QList<OptionsState> optionsShown;
    // The menu state last told, as the main window starts with until then,
    // and how many times it was told.
    MenuState menuState;
    int menuUpdates = 0;
};

// One program run against the fake toolkit, in a temporary program folder
// whose prefences.ini holds the given bytes.
struct LogicRun {
    QTemporaryDir dir;
    FakeToolkit tk;
    MainLogic logic{tk, dir.path()};

    explicit LogicRun(const QByteArray &preferences = "10")
    {
        tk.logic = &logic;
        writeFile(SettingsFilePath(dir.path(), kPreferencesFile), preferences);
    }
    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
};
