#pragma once

#include "spell_checker.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <thread>

// The program's one spell checker, shared by every document window: where
// its dictionaries are, whether checking is on (kept in spelling.ini beside
// the settings files), and the words the user adds or skips. The
// dictionaries are read once, in a thread of their own, when load() is
// called (after the main window is drawn); the checker is used from the
// window thread alone once it is there.
class Spelling : public QObject {
    Q_OBJECT

public:
    // settingsDirectory: where spelling.ini and dictionary.txt live.
    explicit Spelling(const QString &settingsDirectory, QObject *parent = nullptr);
    ~Spelling() override;

    // Where the dictionaries are looked for; the system's folders unless
    // told otherwise. Looked through again when told, if not loaded yet.
    void setDictionaryFolders(const QStringList &folders);
    bool dictionariesFound() const { return m_dictionaries.any(); }

    // Starts reading the dictionaries, once; stateChanged() when they are
    // read. With checking off they are read when it is turned on.
    void load();
    bool isReady() const { return m_checker != nullptr; }

    // Whether the user wants checking (the menu item's state).
    bool isEnabled() const { return m_enabled; }
    // Also written to spelling.ini; a failure to write is told by notice().
    void setEnabled(bool enabled);

    // The checker when it is ready and checking is on; none otherwise.
    SpellChecker *checker() const { return m_enabled ? m_checker.get() : nullptr; }

    // To the personal list (accepted for this run only when the list cannot
    // be written; that is told once a run by notice()), or skipped for this
    // run. Either way every window takes the underline off the word.
    void addWord(QByteArrayView word);
    void skipWord(QByteArrayView word);

    static inline const QString kStateFile = QStringLiteral("spelling.ini");
    // What the menu item's status tip says when no dictionary is there.
    static QString missingDictionariesText();

Q_SIGNALS:
    // The dictionaries were found or not (after setDictionaryFolders).
    void availabilityChanged();
    // Checking is on and ready, or off: every window checks again or clears.
    void stateChanged();
    // A word became right: every window checks again at once.
    void wordsChanged();
    // A failure to tell without taking the keyboard.
    void notice(const QString &text);

private:
    void startLoading();
    void adopt(const std::shared_ptr<SpellChecker> &checker);
    void tellOnce(bool &told, const QString &text);

    QString m_settingsDirectory;
    SpellDictionaries m_dictionaries;
    bool m_enabled = true;
    bool m_loadWanted = false;
    bool m_loadStarted = false;
    std::shared_ptr<SpellChecker> m_checker;
    std::thread m_loader;
    bool m_toldList = false;
    bool m_toldState = false;
};
