#pragma once

// The HTML a preview draws, made from a document's markup, and the files the
// preview may read for it.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

// How many places a page may name (id="..." and <a name="...">) before the
// ones nothing links to are left out of its preview. Qt's rich text takes
// time that grows with the square of their number: about half a second for
// 5,000, half an hour for a hundred thousand.
inline constexpr int kPreviewAnchorLimit = 1000;

// The page as the preview draws it: the markup unchanged, but in a page that
// names more than kPreviewAnchorLimit places, the id and name attributes of
// start tags whose value no link of the page points to (href="#value") are
// left out. What the page shows does not change; links within it still lead
// where they did.
QByteArray PreviewHtml(const QByteArray &html, int anchorLimit = kPreviewAnchorLimit);

// One version of a file on disk: a write, a replacement or a touch changes
// at least one of these.
struct FileVersion {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileVersion &) const = default;
};

// Opens a file the preview may read as an image or a style sheet: a regular
// file of a disk's file system. Never a device, pipe or socket, nor a file
// of the kernel's own file systems (/proc, /sys and the like), whose size
// says nothing of what reading it gives: /proc/self/pagemap reads as empty
// and yields gigabytes. Told from the opened file, so a link is judged by
// what it leads to, whatever its name; the open never waits for a pipe.
std::optional<FileVersion> OpenPreviewFile(QFile &file, const QString &path);

// What a local path names, following links, told without opening it.
enum class LocalFileKind { Missing, Folder, Special, Regular };
// Special: a device, pipe or socket, or a file of the kernel's own file
// systems.
LocalFileKind KindOfLocalFile(const QString &path);

// The rest of an open file when it holds at most limit bytes; nothing when
// it holds more or cannot be read. Never asks for more memory than the
// bytes read and one chunk.
std::optional<QByteArray> ReadAtMost(QFile &file, qint64 limit);
