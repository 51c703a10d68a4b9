/*
 * Finds hunspell dictionaries on the system, loads the Russian and English ones into a
 * SpellChecker and answers whether a word is spelt right. A word arrives as UTF-8 bytes, is
 * normalised, sorted by the script of its letters and checked in the matching dictionary; Russian
 * words get a retry with "е" read as "ё". Verdicts are cached by the raw bytes. Words the user
 * adds or skips go into an accepted set and into the matching dictionary at run time, which clears
 * the cache. Added words are also written to the personal list, which the constructor reads back.
 */
#include "spell_checker.h"

#include "settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <hunspell.hxx>

#include <string>

namespace {

// The pair <name>.aff, <name>.dic in the folder, if both are there.
DictionaryFiles pairIn(const QString &folder, const QString &name)
{
    const QString affix = QDir(folder).filePath(name + QStringLiteral(".aff"));
    const QString words = QDir(folder).filePath(name + QStringLiteral(".dic"));
    // A pair is taken only when both are regular files, so a folder holding just one of the two is
    // passed over.
    if (!QFileInfo(affix).isFile() || !QFileInfo(words).isFile())
        return {};
    return {affix, words};
}

std::unique_ptr<Hunspell> open(const DictionaryFiles &files)
{
    if (!files.found())
        return nullptr;
    // QFile::encodeName turns each path into the local file-name encoding before hunspell opens
    // it.
    return std::make_unique<Hunspell>(QFile::encodeName(files.affix).constData(), QFile::encodeName(files.words).constData());
}

std::string toStd(const QString &word)
{
    const QByteArray utf8 = word.toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

constexpr char16_t kSmallYe = u'е';
constexpr char16_t kCapitalYe = u'Е';
constexpr char16_t kSmallYo = u'ё';
constexpr char16_t kCapitalYo = u'Ё';

} // namespace

QStringList SystemDictionaryFolders()
{
    // With XDG_DATA_DIRS unset this gives /usr/share/hunspell and then /usr/local/share/hunspell;
    // the second /usr/share/hunspell is dropped as a repeat.
    QStringList folders{QStringLiteral("/usr/share/hunspell")};
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString &dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString folder = QDir::cleanPath(dir + QStringLiteral("/hunspell"));
        if (!folders.contains(folder))
            folders << folder;
    }
    return folders;
}

SpellDictionaries FindDictionaries(const QStringList &folders)
{
    SpellDictionaries found;
    for (const QString &folder : folders) {
        if (!found.russian.found())
            found.russian = pairIn(folder, QStringLiteral("ru_RU"));
        if (!found.english.found())
            found.english = pairIn(folder, QStringLiteral("en_US"));
    }
    // A second pass lets en_US in any folder win over en_GB in an earlier one: a folder A holding
    // only en_GB followed by a folder B holding en_US gives B's en_US.
    for (const QString &folder : folders)
        if (!found.english.found())
            found.english = pairIn(folder, QStringLiteral("en_GB"));
    return found;
}

SpellChecker::SpellChecker(const SpellDictionaries &dictionaries, const QString &personalPath)
    : m_russian(open(dictionaries.russian)), m_english(open(dictionaries.english)), m_personalPath(personalPath)
{
    QByteArray bytes;
    // With no path, or no readable file, both word lists stay empty, while the dictionaries stay
    // loaded.
    if (personalPath.isEmpty() || !ReadSmallFile(personalPath, bytes))
        return;
    // Lines are split at LF and trimmed, so the CR LF list that add writes reads back. A word
    // already in the set is listed only once.
    for (const QByteArray &line : bytes.split('\n')) {
        const QString word = normalised(line.trimmed());
        if (word.isEmpty() || m_accepted.contains(word))
            continue;
        m_personal << word;
        accept(word);
    }
}

SpellChecker::~SpellChecker() = default;

QString SpellChecker::normalised(QByteArrayView word)
{
    QString text = QString::fromUtf8(word);
    // Not part of the spelling: soft hyphens and stress marks.
    text.remove(QChar(0x00AD)).remove(QChar(0x0301)).remove(QChar(0x0300));
    // The dictionaries spell hyphens and apostrophes in ASCII.
    text.replace(QChar(0x2010), QLatin1Char('-')).replace(QChar(0x2011), QLatin1Char('-'));
    text.replace(QChar(0x2019), QLatin1Char('\'')).replace(QChar(0x02BC), QLatin1Char('\''));
    return text;
}

SpellChecker::Script SpellChecker::scriptOf(const QString &word)
{
    bool cyrillic = false;
    bool latin = false;
    bool other = false;
    for (const QChar c : word) {
        // Only letters count: digits, hyphens and apostrophes decide nothing, and a word with no
        // letters at all is Other.
        if (!c.isLetter())
            continue;
        switch (c.script()) {
        case QChar::Script_Cyrillic:
            cyrillic = true;
            break;
        case QChar::Script_Latin:
            latin = true;
            break;
        default:
            other = true;
            break;
        }
    }
    // A single letter of a third script makes the whole word Other, even among Cyrillic letters.
    if (other)
        return Script::Other;
    if (cyrillic && latin)
        return Script::Mixed;
    return cyrillic ? Script::Cyrillic : latin ? Script::Latin : Script::Other;
}

bool SpellChecker::checkIn(Hunspell *dictionary, const QString &word) const
{
    // No dictionary for these letters: nothing to call them wrong by.
    return !dictionary || dictionary->spell(toStd(word));
}

bool SpellChecker::checkWithYo(const QString &word) const
{
    // "е" written for "ё": the word with some of its "е" as "ё". Every
    // choice when there are few of them, else each one alone (a word has
    // one "ё" at most but for a handful of compounds).
    QList<qsizetype> ye;
    for (qsizetype i = 0; i < word.size(); ++i)
        if (word[i] == QChar(kSmallYe) || word[i] == QChar(kCapitalYe))
            ye << i;
    // A word with no "е" has no other spelling to try.
    if (ye.isEmpty())
        return false;
    const auto variant = [&](unsigned choice) {
        QString yo = word;
        for (qsizetype bit = 0; bit < ye.size(); ++bit)
            if (choice & (1u << bit))
                yo[ye[bit]] = word[ye[bit]] == QChar(kSmallYe) ? QChar(kSmallYo) : QChar(kCapitalYo);
        return yo;
    };
    // With up to three, every non-empty choice is tried: "еще" has two, at 0 and 2, tried as "ёще"
    // (1), "ещё" (2) and "ёщё" (3). With more, they are tried one at a time, and only the first
    // eight positions.
    if (ye.size() <= 3) {
        for (unsigned choice = 1; choice < (1u << ye.size()); ++choice)
            if (checkIn(m_russian.get(), variant(choice)))
                return true;
        return false;
    }
    for (qsizetype bit = 0; bit < std::min<qsizetype>(ye.size(), 8); ++bit)
        if (checkIn(m_russian.get(), variant(1u << bit)))
            return true;
    return false;
}

bool SpellChecker::check(const QString &word) const
{
    // The accepted set is matched exactly, after normalisation, before any dictionary is asked.
    if (word.isEmpty() || m_accepted.contains(word))
        return true;
    switch (scriptOf(word)) {
    case Script::Other:
        return true;
    case Script::Latin:
        return checkIn(m_english.get(), word);
    case Script::Cyrillic:
        return checkIn(m_russian.get(), word) || (m_russian && checkWithYo(word));
    case Script::Mixed:
        break;
    }
    // Letters of both alphabets: right only as hyphenated parts each of one.
    const QStringList parts = word.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    // A word that is a single part is wrong. Each part must be of one script and right on its own,
    // so the recursion goes only one level deep.
    if (parts.size() < 2)
        return false;
    for (const QString &part : parts)
        if (scriptOf(part) == Script::Mixed || !check(part))
            return false;
    return true;
}

bool SpellChecker::isCorrect(QByteArrayView word)
{
    // Without dictionaries, or past kMaxWordBytes, the word counts as right and nothing is cached.
    if (!hasDictionaries() || word.size() > kMaxWordBytes)
        return true;
    // fromRawData wraps the caller's bytes for the lookup without copying them; the key stored
    // below is a copy, since those bytes do not outlive the call.
    const QByteArray key = QByteArray::fromRawData(word.data(), word.size());
    const auto known = m_verdicts.constFind(key);
    if (known != m_verdicts.constEnd())
        return *known;
    const bool correct = check(normalised(word));
    // At kMaxVerdicts the cache is cleared whole rather than trimmed.
    if (m_verdicts.size() >= kMaxVerdicts)
        m_verdicts.clear();
    m_verdicts.insert(word.toByteArray(), correct);
    return correct;
}

QStringList SpellChecker::suggestions(QByteArrayView word, int most)
{
    const QString text = normalised(word);
    QList<Hunspell *> dictionaries;
    switch (scriptOf(text)) {
    case Script::Cyrillic:
        dictionaries = {m_russian.get()};
        break;
    case Script::Latin:
        dictionaries = {m_english.get()};
        break;
    case Script::Mixed:
    case Script::Other:
        // Mixed words and those of no known script ask both dictionaries, Russian first.
        dictionaries = {m_russian.get(), m_english.get()};
        break;
    }
    QStringList found;
    for (Hunspell *dictionary : dictionaries) {
        if (!dictionary)
            continue;
        for (const std::string &suggestion : dictionary->suggest(toStd(text))) {
            const QString s = QString::fromUtf8(suggestion.data(), qsizetype(suggestion.size()));
            // Duplicates and the word itself are left out. Once `most` suggestions are found the
            // rest are read but not kept, and a `most` of 0 or less gives none.
            if (found.size() < most && s != text && !found.contains(s))
                found << s;
        }
    }
    return found;
}

void SpellChecker::accept(const QString &word)
{
    m_accepted.insert(word);
    // The dictionary of its letters takes it too, so that it is also right
    // in capitals and at a sentence's start ("Квиллора", "КВИЛЛОРА").
    const Script script = scriptOf(word);
    // A Mixed or Other word stays only in the accepted set, so only its exact form counts as
    // right.
    if (script == Script::Cyrillic && m_russian)
        m_russian->add(toStd(word));
    if (script == Script::Latin && m_english)
        m_english->add(toStd(word));
    // Cached verdicts of false may no longer hold, so every verdict is dropped.
    m_verdicts.clear();
}

QString SpellChecker::add(QByteArrayView word)
{
    const QString text = normalised(word);
    if (text.isEmpty())
        return {};
    // The word is accepted before the list is written, so a failed write still leaves it right for
    // this run.
    accept(text);
    if (m_personal.contains(text))
        return {};
    m_personal << text;
    // The whole list is rewritten as UTF-8 with CR LF endings, which the constructor's LF split
    // and trim read back.
    const QString error = WriteWholeFile(m_personalPath, (m_personal.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    // Not written: accepted for this run alone, and not written with the next word either.
    if (!error.isEmpty())
        m_personal.removeLast();
    return error;
}

void SpellChecker::skip(QByteArrayView word)
{
    const QString text = normalised(word);
    // Nothing goes into the personal list or the file.
    if (!text.isEmpty())
        accept(text);
}
