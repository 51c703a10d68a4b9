#include "command_line.h"
#include "main_form.h"
#include "russian.h"
#include "settings.h"
#include "spelling.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

#include <functional>

#include <cstdio>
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

// Runs work once the window is on the screen and drawn, or after two
// seconds whatever the window system did with it.
void whenDrawn(QWidget &window, std::function<void()> work, int triesLeft = 200)
{
    const QWindow *handle = window.windowHandle();
    if ((handle && handle->isExposed()) || triesLeft == 0) {
        window.repaint();
        work();
        return;
    }
    QTimer::singleShot(10, &window, [&window, work = std::move(work), triesLeft] { whenDrawn(window, work, triesLeft - 1); });
}

} // namespace

int main(int argc, char *argv[])
{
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
    // Where the last session left it, before it shows.
    window.setMainWindowFrame(window.logic().sessionMainWindowFrame());
    // The window first, then the files: a large one takes a while to read,
    // and its progress shows over the window.
    window.show();
    whenDrawn(window, [&window, &line] {
        // The dictionaries are read in a thread of their own, while the files
        // named are read here; the windows check their text once they are in.
        window.spelling().load();
        if (!line.error.isEmpty()) {
            print(stderr, QString(line.error).replace(QLatin1Char('\r'), QLatin1Char('\n')) + QLatin1Char('\n'));
            window.messageBox(line.error, kProductName, Toolkit::Icon::Error, Toolkit::Buttons::Ok);
        }
        window.logic().startUp(line.files);
    });
    return QApplication::exec();
}
