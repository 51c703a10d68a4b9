#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for: help or the version (printed, then the
// program ends), and the files to open in place of the start-up action.
struct CommandLine {
    bool help = false;
    bool version = false;
    QStringList files;
    // Options the program does not know, told to the user; the files named
    // are opened all the same.
    QString error;
    QString helpText;
};

// arguments: the program's own name first, as QCoreApplication::arguments().
// Names after "--" are files even when they begin with a dash.
CommandLine ParseCommandLine(const QStringList &arguments);

// "Kestrova Quillora 2.7"
QString VersionText();
