#pragma once

#include <QString>
#include <QtGlobal>

// What the system says of a file at one moment: enough to tell that another
// program has written it since, without reading it.
struct FileStamp {
    qint64 size = -1; // -1: there was no such file
    qint64 modifiedNs = 0; // modification time, nanoseconds since the epoch
    quint64 inode = 0; // 0: not known (a stamp that only knew milliseconds)
    quint64 device = 0;

    // The file as it is now (a link is followed).
    static FileStamp of(const QString &path);
    bool exists() const { return size >= 0; }
    // The same file with the same size and time. A replaced file (a new
    // inode) differs even when its size and time were copied over.
    bool sameAs(const FileStamp &other) const;
    bool operator==(const FileStamp &) const = default;
};
