#include "command_line.h"
#include "main_form.h"
#include "russian.h"
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Where the default settings of an installed copy are: <prefix>/share/kestrova-quillora.
QString installedDefaults(const QString &programDir)
{
    return QDir::cleanPath(programDir + QStringLiteral("/../share/kestrova-quillora"));
}

// The settings live beside the executable, where a build puts them. An
// installed copy, or one whose folder the user may not write, keeps them in
// the user's configuration folder instead, starting from the installed
// defaults. Whether the folder may be written is asked of the system (no
// probe file is made there on every start).
QString settingsDirectory()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString defaults = installedDefaults(programDir);
    const bool installed = QFileInfo::exists(defaults + QLatin1Char('/') + kPreferencesFile);
    if (!installed && ::access(QFile::encodeName(programDir).constData(), W_OK) == 0)
        return programDir;
    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(configDir);
    for (const QString &name : {kPreferencesFile, kFontFile}) {
        const QString target = SettingsFilePath(configDir, name);
        // The user's own file is never replaced.
        if (!QFileInfo::exists(target) && installed)
            QFile::copy(defaults + QLatin1Char('/') + name, target);
    }
    return configDir;
}

void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

#if defined(__linux__) && defined(__GLIBC__)
// What GLIBC_TUNABLES held before the restart below: "=value", or empty for unset.
constexpr const char *kOriginalTunables = "KESTROVA_QUILLORA_ORIGINAL_TUNABLES";
#endif

// A large document lives in a few big buffers, and filling them costs a page
// fault for every 4 KiB touched. Where the kernel hands out huge pages only to
// memory that asks for them, the C library asks when this tunable is set, but
// reads it only as the process starts: so the program starts itself once more
// with it. Opening a 50 MB file then takes about a third less time on such a
// system. A user's own setting of the tunable is left alone.
void restartWithHugePages(char *argv[])
{
#if defined(__linux__) && defined(__GLIBC__)
    if (const char *original = std::getenv(kOriginalTunables)) {
        // Restarted: the library has read it; what this process starts gets
        // the environment it was given.
        if (*original)
            setenv("GLIBC_TUNABLES", original + 1, 1);
        else
            unsetenv("GLIBC_TUNABLES");
        unsetenv(kOriginalTunables);
        return;
    }
    const char *tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, "glibc.malloc.hugetlb"))
        return;
    const std::string original = tunables ? std::string("=") + tunables : std::string();
    const std::string wanted = tunables && *tunables ? std::string(tunables) + ":glibc.malloc.hugetlb=1"
                                                     : std::string("glibc.malloc.hugetlb=1");
    // By its own path, not /proc/self/exe, so that the process keeps its name.
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return;
    self[length] = '\0';
    setenv(kOriginalTunables, original.c_str(), 1);
    setenv("GLIBC_TUNABLES", wanted.c_str(), 1);
    execv(self, argv);
    // Not restarted: go on as before.
    if (tunables)
        setenv("GLIBC_TUNABLES", original.c_str() + 1, 1);
    else
        unsetenv("GLIBC_TUNABLES");
    unsetenv(kOriginalTunables);
#else
    Q_UNUSED(argv);
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    restartWithHugePages(argv);
    // --help and --version answer on the terminal, with no window and no display.
    CommandLine line;
    {
        QCoreApplication probe(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("kestrova-quillora"));
        InstallRussianTranslation();
        line = ParseCommandLine(QCoreApplication::arguments());
        if (line.help) {
            print(stdout, line.helpText);
            return 0;
        }
        if (line.version) {
            print(stdout, VersionText() + QLatin1Char('\n'));
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrova-quillora"));
    QApplication::setOrganizationName(QStringLiteral("Kestrova Quillora"));
    // Lets the desktop match the windows to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("kestrova-quillora"));
    QApplication::setWindowIcon(MainForm::programIcon());

    // Russian standard buttons ("Да", "Нет", "Отмена") whatever the locale.
    InstallRussianTranslation();

    MainForm window(settingsDirectory());
    if (!line.error.isEmpty()) {
        print(stderr, QString(line.error).replace(QLatin1Char('\r'), QLatin1Char('\n')) + QLatin1Char('\n'));
        window.messageBox(line.error, kProductName, Toolkit::Icon::Error, Toolkit::Buttons::Ok);
    }
    window.logic().startUp(line.files);
    window.show();
    return QApplication::exec();
}
