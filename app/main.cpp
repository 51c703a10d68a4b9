#include "main_form.h"
#include "russian.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

// The settings live beside the executable; an installed copy whose folder
// cannot be written keeps them in the user's configuration folder instead.
QString settingsDirectory()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    QTemporaryFile probe(programDir + QStringLiteral("/.write-test-XXXXXX"));
    if (probe.open())
        return programDir;
    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(configDir);
    return configDir;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrova-quillora"));
    QApplication::setOrganizationName(QStringLiteral("Kestrova Quillora"));

    // Russian standard buttons ("Да", "Нет", "Отмена") whatever the locale.
    InstallRussianTranslation();

    MainForm window(settingsDirectory());
    window.logic().startUp();
    window.show();
    return QApplication::exec();
}
