#pragma once

#include <QFile>
#include <QString>

// Opens a file for reading only when it is a regular file. A device such as
// /dev/zero never ends and a pipe blocks until some writer comes: reading
// either would freeze the program. The open itself does not wait for a pipe.
// On failure, reason says why in words for the user.
bool OpenRegularFile(QFile &file, const QString &path, QString &reason);
