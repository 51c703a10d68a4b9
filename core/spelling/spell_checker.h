#pragma once

// The spelling of Russian and English words: the system's hunspell
// dictionaries, the user's own word list, the words skipped for this run,
// and the verdicts already given.
//
// A word is checked against the dictionary of its letters: Cyrillic words
// against Russian, Latin ones against English. A word of letters of both
// (a Latin "c" typed in a Russian word) is wrong unless its hyphenated parts
// are each right in their own language ("Wi-Fi-роутер"); letters of any
// other script have no dictionary here and are never called wrong.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class Hunspell;

// One language's pair of files: <name>.aff and <name>.dic in one folder.
struct DictionaryFiles {
    QString affix;
    QString words;
    bool found() const { return !affix.isEmpty() && !words.isEmpty(); }
};

struct SpellDictionaries {
    DictionaryFiles russian;
    DictionaryFiles english;
    bool any() const { return russian.found() || english.found(); }
};

// Where the system keeps hunspell dictionaries: /usr/share/hunspell, then
// <folder>/hunspell for each folder of XDG_DATA_DIRS (its default when unset).
QStringList SystemDictionaryFolders();
// Each language's pair from the first of the folders that holds it:
// ru_RU for Russian, en_US (else en_GB) for English.
SpellDictionaries FindDictionaries(const QStringList &folders);

// The user's own words, one a line, UTF-8, beside the settings files.
inline const QString kPersonalDictionaryFile = QStringLiteral("dictionary.txt");

class SpellChecker {
public:
    // Reads the dictionaries found and the word list at personalPath (none
    // when it is missing). Takes a while (about 0.1 s for both languages);
    // may run on any thread, the checker being used from one thread at a
    // time afterwards.
    SpellChecker(const SpellDictionaries &dictionaries, const QString &personalPath);
    ~SpellChecker();
    SpellChecker(const SpellChecker &) = delete;
    SpellChecker &operator=(const SpellChecker &) = delete;

    bool hasDictionaries() const { return m_russian || m_english; }

    // The word, UTF-8, as the word splitter found it. Soft hyphens and stress
    // marks are not part of its spelling; "е" stands for "ё" ("еще" is right
    // when "ещё" is a word). Answers from the verdicts already given when it
    // can.
    bool isCorrect(QByteArrayView word);
    // At most `most` corrections, the likeliest first.
    QStringList suggestions(QByteArrayView word, int most = 5);

    // Adds the word to the user's list and writes the list whole. Returns an
    // error text when the list cannot be written; the word is then accepted
    // for this run only.
    QString add(QByteArrayView word);
    // Accepts the word for this run.
    void skip(QByteArrayView word);

    // The user's list, in the order the words were added.
    const QStringList &personalWords() const { return m_personal; }
    // How many verdicts are kept; they are forgotten when a word is added or skipped.
    qsizetype verdictCount() const { return m_verdicts.size(); }

    // More verdicts than this and they are all forgotten: a bound on the
    // memory of a long run over many documents.
    static constexpr qsizetype kMaxVerdicts = 1 << 18;
    // Longer than this (in bytes) a run of letters is no word of any
    // dictionary: it is let be rather than looked up.
    static constexpr qsizetype kMaxWordBytes = 200;

private:
    enum class Script { Cyrillic, Latin, Mixed, Other };

    static QString normalised(QByteArrayView word);
    static Script scriptOf(const QString &word);
    bool check(const QString &word) const;
    bool checkIn(Hunspell *dictionary, const QString &word) const;
    bool checkWithYo(const QString &word) const;
    void accept(const QString &word);

    std::unique_ptr<Hunspell> m_russian;
    std::unique_ptr<Hunspell> m_english;
    QString m_personalPath;
    QStringList m_personal;
    // The personal words and those skipped, as written.
    QSet<QString> m_accepted;
    QHash<QByteArray, bool> m_verdicts;
};
