/*
 * Stats a file, following links, and compares two stamps to tell whether the file was written or
 * replaced since.
 */
#include "file_stamp.h"

#include <QFile>

#include <sys/stat.h>

FileStamp FileStamp::of(const QString &path)
{
    FileStamp stamp;
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.size = qint64(st.st_size);
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
    stamp.inode = quint64(st.st_ino);
    stamp.device = quint64(st.st_dev);
    return stamp;
}

bool FileStamp::sameAs(const FileStamp &other) const
{
    if (size != other.size)
        return false;
    // Both absent counts as the same.
    if (size < 0)
        return true;
    if (inode == 0 || other.inode == 0)
        return modifiedNs / 1000000 == other.modifiedNs / 1000000;
    return modifiedNs == other.modifiedNs && inode == other.inode && device == other.device;
}
