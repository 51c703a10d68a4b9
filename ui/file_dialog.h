#pragma once

#include "toolkit.h"

#include <QStringList>

class QWidget;

// The program's file dialog. filter is the "description|patterns|..." string;
// each description is shown exactly as written and its patterns (separated by
// ";") are matched as written, "*.*" meaning every file. No question about
// existing files, no suffix added.
Toolkit::FileChoice RunFileDialog(QWidget *parent, const QString &title, const QString &filter, int filterIndex,
                                  bool forSaving);

struct NameFilter {
    QString description;
    QStringList patterns;
};
QList<NameFilter> ParseFilterString(const QString &filter);
bool MatchesPatterns(const QString &fileName, const QStringList &patterns);
