#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One entry of a file dialog's filter list: the description shown exactly as
// written, and the patterns it matches ("*.*" matches every file).
struct FileFilter {
    QString description;
    QStringList patterns;

    friend bool operator==(const FileFilter &, const FileFilter &) = default;
};

// "description|patterns|description|patterns|...", patterns separated by ";".
QList<FileFilter> ParseFilterString(const QString &filter);

// Whether a file name matches one of the patterns, letter case aside.
bool MatchesPatterns(const QString &fileName, const QStringList &patterns);
