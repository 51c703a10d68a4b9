/*
 * Keeps the program's spell-checking state: whether checking is on, read from the state file at
 * construction and written on each change; which dictionaries were found; and the checker once it
 * exists. load() only records that loading is wanted. startLoading() builds the checker on a
 * thread of its own and queues adopt() back to this object's thread, which installs the checker
 * and emits stateChanged(). Write failures are reported through notice(), at most once a run for
 * each kind.
 */
#include "spelling.h"

#include "settings.h"


namespace {

// spelling.ini: one line, "1" checking on, "0" off; on when missing.
bool readEnabled(const QString &path)
{
    QByteArray bytes;
    if (!ReadSmallFile(path, bytes))
        return true;
    // Only "0" after trimming turns checking off, so "0\r\n" is off, and any other content or an
    // unreadable file is on.
    return bytes.trimmed() != "0";
}

} // namespace

Spelling::Spelling(const QString &settingsDirectory, QObject *parent)
    : QObject(parent), m_settingsDirectory(settingsDirectory),
      m_dictionaries(FindDictionaries(SystemDictionaryFolders())),
      m_enabled(readEnabled(SettingsFilePath(settingsDirectory, kStateFile)))
{
}

Spelling::~Spelling()
{
    // The thread still reading tells a window that is gone: its checker goes
    // with the queued call that no one runs.
    if (m_loader.joinable())
        m_loader.join();
}

QString Spelling::missingDictionariesText()
{
    return QStringLiteral("Словари не найдены: установите пакеты hunspell-ru и hunspell-en-us.");
}

void Spelling::setDictionaryFolders(const QStringList &folders)
{
    // Once loading has begun, the thread holds its own copy of the dictionaries, so later folders
    // are ignored and no signal is sent.
    if (m_loadStarted)
        return;
    m_dictionaries = FindDictionaries(folders);
    Q_EMIT availabilityChanged();
}

void Spelling::load()
{
    m_loadWanted = true;
    // Off, the memory of the dictionaries (some 20 MiB) waits until it is on.
    if (m_enabled)
        startLoading();
}

void Spelling::startLoading()
{
    // Called from both load() and setEnabled(true). m_loadWanted keeps setEnabled from loading
    // before load() was called, m_loadStarted starts the thread at most once, and with no
    // dictionaries found nothing starts.
    if (m_loadStarted || !m_loadWanted || !m_dictionaries.any())
        return;
    m_loadStarted = true;
    // Copies are captured so that the thread reads none of this object's members.
    const SpellDictionaries dictionaries = m_dictionaries;
    const QString personal = SettingsFilePath(m_settingsDirectory, kPersonalDictionaryFile);
    m_loader = std::thread([this, dictionaries, personal] {
        auto checker = std::make_shared<SpellChecker>(dictionaries, personal);
        QMetaObject::invokeMethod(this, [this, checker] { adopt(checker); }, Qt::QueuedConnection);
    });
}

void Spelling::adopt(const std::shared_ptr<SpellChecker> &checker)
{
    // The queued call is the thread's last step, so join only waits for that lambda to return.
    if (m_loader.joinable())
        m_loader.join();
    m_checker = checker;
    Q_EMIT stateChanged();
}

void Spelling::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled)
        startLoading();
    // m_enabled is already changed, so a failed write still keeps the choice for this run.
    const QString error = WriteWholeFile(SettingsFilePath(m_settingsDirectory, kStateFile), enabled ? "1\r\n" : "0\r\n");
    if (!error.isEmpty())
        tellOnce(m_toldState, QStringLiteral("Проверка орфографии %1 только до конца работы программы: %2")
                                  .arg(enabled ? QStringLiteral("включена") : QStringLiteral("выключена"), error));
    Q_EMIT stateChanged();
}

void Spelling::addWord(QByteArrayView word)
{
    if (!m_checker)
        return;
    const QString error = m_checker->add(word);
    if (!error.isEmpty())
        tellOnce(m_toldList, QStringLiteral("Личный словарь не записан, слово «%1» пропускается до конца работы программы. %2")
                                 .arg(QString::fromUtf8(word), error));
    // Emitted whether or not the personal list was written.
    Q_EMIT wordsChanged();
}

void Spelling::skipWord(QByteArrayView word)
{
    if (!m_checker)
        return;
    m_checker->skip(word);
    Q_EMIT wordsChanged();
}

void Spelling::tellOnce(bool &told, const QString &text)
{
    if (told)
        return;
    // One flag per kind of failure: the first failure emits notice(), and later ones are dropped.
    told = true;
    QString shown = text;
    // Carriage returns become spaces so that a multi-line error shows as one line.
    shown.replace(QLatin1Char('\r'), QLatin1Char(' '));
    Q_EMIT notice(shown);
}
