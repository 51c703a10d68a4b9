#pragma once

#include "toolkit.h"

class QWidget;

// The program's file dialog. Each filter's description is shown exactly as
// written and its patterns are matched as written, "*.*" meaning every file.
// No question about existing files, no suffix added, and the typed name stays
// as typed whatever filter is chosen.
Toolkit::FileChoice RunFileDialog(QWidget *parent, const QString &title, const QList<FileFilter> &filters,
                                  int filterIndex, bool forSaving);
