/*
 * PreviewHtml scans the start tags of a page with HtmlScanner and cuts unlinked id and name
 * attributes out of large pages. The other functions decide which local files the preview may read
 * and read them under a size cap. OpenPreviewFile also returns a FileVersion for the open file.
 */
#include "preview_html.h"

#include "html_scan.h"
#include "regular_file.h"

#include <QList>
#include <QSet>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>

QByteArray PreviewHtml(const QByteArray &html, int anchorLimit)
{
    // The whole page is a single piece starting at byte 0, so token and attribute offsets are
    // offsets into html.
    const HtmlText text({QByteArrayView(html)}, 0);
    HtmlScanner scanner(text);
    HtmlToken token;
    QList<HtmlAttribute> anchors;
    QSet<QByteArray> linked;
    while (scanner.next(token)) {
        // Only start tags count, and not those flagged open.
        if (token.kind != HtmlToken::Kind::StartTag || token.open)
            continue;
        qsizetype at = token.nameEnd;
        while (const std::optional<HtmlAttribute> attribute = NextHtmlAttribute(html, at)) {
            const auto is = [&](const char *name) { return attribute->name.compare(name, Qt::CaseInsensitive) == 0; };
            // An href="#top" records "top", so an id or name with that value is kept.
            if (is("id") || is("name"))
                anchors.append(*attribute);
            else if (is("href") && attribute->value.startsWith('#'))
                linked.insert(attribute->value.sliced(1).toByteArray());
        }
    }
    // A page at the limit or below comes back unchanged, and nothing is copied.
    if (anchors.size() <= anchorLimit)
        return html;
    QByteArray page;
    page.reserve(html.size());
    qsizetype copied = 0;
    for (const HtmlAttribute &anchor : std::as_const(anchors)) {
        if (linked.contains(anchor.value.toByteArray()))
            continue;
        // Copies the bytes up to the attribute's start and then skips to its end. Anchors were
        // gathered in document order, so copied only grows.
        page.append(html.constData() + copied, anchor.start - copied);
        copied = anchor.end;
    }
    page.append(html.constData() + copied, html.size() - copied);
    return page;
}

namespace {

// Files made up by the kernel as they are read; their size is no bound.
bool IsKernelFileSystem(const struct statfs &fs)
{
    switch (static_cast<quint64>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case EFIVARFS_MAGIC:
    case PSTOREFS_MAGIC:
        return true;
    default:
        return false;
    }
}

qint64 Nanoseconds(const struct timespec &time)
{
    // Folds seconds and nanoseconds into one count: 2 s and 5 ns give 2000000005.
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

} // namespace

std::optional<FileVersion> OpenPreviewFile(QFile &file, const QString &path)
{
    QString reason;
    if (!OpenRegularFile(file, path, reason))
        return std::nullopt;
    struct stat st {};
    struct statfs fs {};
    // The checks run on the opened descriptor, so the file-system test applies to whatever a link
    // led to. A refused file is closed before returning.
    if (::fstat(file.handle(), &st) != 0 || ::fstatfs(file.handle(), &fs) != 0 || IsKernelFileSystem(fs)) {
        file.close();
        return std::nullopt;
    }
    return FileVersion{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), Nanoseconds(st.st_mtim),
                       Nanoseconds(st.st_ctim)};
}

LocalFileKind KindOfLocalFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return LocalFileKind::Missing;
    if (S_ISDIR(st.st_mode))
        return LocalFileKind::Folder;
    struct statfs fs {};
    if (!S_ISREG(st.st_mode) || ::statfs(native.constData(), &fs) != 0 || IsKernelFileSystem(fs))
        return LocalFileKind::Special;
    return LocalFileKind::Regular;
}

std::optional<QByteArray> ReadAtMost(QFile &file, qint64 limit)
{
    constexpr qint64 kChunk = 1 << 16;
    QByteArray bytes;
    // The size is a hint for the buffer only: the file may have grown since.
    bytes.reserve(qsizetype(qBound<qint64>(0, file.size(), limit) + 1));
    for (;;) {
        // At most limit+1 bytes are ever asked for, and reading that one extra byte is what proves
        // the file too long. With limit 10, an 11-byte file fills room down to 0 and gives
        // nothing, while a 10-byte file reads 0 on its next pass and is returned.
        const qint64 room = limit + 1 - bytes.size();
        if (room <= 0)
            return std::nullopt;
        const qsizetype at = bytes.size();
        bytes.resize(at + qsizetype(qMin(room, kChunk)));
        const qint64 got = file.read(bytes.data() + at, bytes.size() - at);
        if (got < 0)
            return std::nullopt;
        bytes.resize(at + qsizetype(got));
        if (got == 0)
            return bytes;
    }
}
