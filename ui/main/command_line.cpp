/*
 * Turns the program's arguments into a CommandLine in one pass: the help and version flags, the
 * files to open, the parser's error text and its help text. Every field is filled whether or not
 * parsing succeeded.
 */
#include "command_line.h"

#include "main_logic.h"

#include <QCommandLineParser>

QString VersionText()
{
    return kProductName + QStringLiteral(" 2.7");
}

CommandLine ParseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    // "-x.txt" is told to the user as one unknown name, not as five letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Редактор текстовых и HTML-документов в кодировке Windows-1251."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Показать эту справку и выйти."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Показать версию программы и выйти."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(
        QStringLiteral("файлы"),
        QStringLiteral("Файлы, которые нужно открыть. Имя, которое начинается с дефиса, пишите после --."),
        QStringLiteral("[файлы...]"));

    CommandLine line;
    // A failed parse does not return early. The flags and files below are still read from what the
    // parser took, and the hint about -- is added to its message.
    if (!parser.parse(arguments)) {
        line.error = parser.errorText()
            + QStringLiteral("\rЧтобы открыть файл, имя которого начинается с дефиса, напишите перед ним --.");
    }
    line.help = parser.isSet(help);
    line.version = parser.isSet(version);
    line.files = parser.positionalArguments();
    // Taken every time, whatever was asked, so it is ready for a help request.
    line.helpText = parser.helpText();
    return line;
}
