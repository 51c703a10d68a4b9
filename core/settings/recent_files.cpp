/*
 * Keeps the list of recently opened files, newest first and at most kMax long, and stores it as
 * text. The text is a header line, then one line per file with its kind, encoding, anchor, caret
 * and first line as tab-separated fields and its escaped path last. Files are matched by a
 * comparable form of their path, so add moves an existing entry to the front instead of listing it
 * twice. update and remove act on the entry found that way, and parse drops any line it cannot
 * read and keeps the rest.
 */
#include "recent_files.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

const QByteArray kHeader = QByteArrayLiteral("Kestrova Quillora recent files 1");

// canonicalFilePath resolves links on disk but is empty for a file that does not exist, so such a
// path falls back to its cleaned absolute form.
QString comparable(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Backslash, LF and CR are escaped so that a path stays on its one line; tabs are left alone,
// since the path is the last field.
QByteArray escaped(const QString &path)
{
    QByteArray out;
    for (const char c : path.toUtf8()) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::optional<QString> unescaped(QByteArrayView bytes)
{
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash at the end, or before any byte but \, n or r, makes the whole path
        // unreadable.
        if (++i == bytes.size())
            return std::nullopt;
        switch (bytes[i]) {
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return std::nullopt;
        }
    }
    // Bytes that are no UTF-8 name no file this program wrote down.
    const QString path = QString::fromUtf8(out);
    // fromUtf8 replaces invalid bytes, so the re-encoded bytes differ exactly when the stored
    // bytes were not valid UTF-8.
    if (path.toUtf8() != out)
        return std::nullopt;
    return path;
}

std::optional<qint64> number(QByteArrayView field)
{
    bool ok = false;
    const qint64 n = field.toLongLong(&ok);
    // Negative or non-numeric fields are rejected.
    return ok && n >= 0 ? std::optional(n) : std::nullopt;
}

std::optional<RecentFile> entryOf(QByteArrayView line)
{
    // Five fields, then the path, which may hold tabs itself.
    QList<QByteArrayView> fields;
    qsizetype from = 0;
    for (int i = 0; i < 5; ++i) {
        const qsizetype tab = line.indexOf('\t', from);
        if (tab < 0)
            return std::nullopt;
        fields << line.sliced(from, tab - from);
        from = tab + 1;
    }
    RecentFile file;
    // Only "html" and "text" are accepted; "text" keeps the kind RecentFile starts with.
    if (fields[0] == "html")
        file.kind = DocumentKind::Html;
    else if (fields[0] != "text")
        return std::nullopt;
    const auto encoding = number(fields[1]);
    const auto anchor = number(fields[2]);
    const auto caret = number(fields[3]);
    const auto firstLine = number(fields[4]);
    const auto path = unescaped(line.sliced(from));
    // The encoding must index kEncodings, and an empty path is rejected.
    if (!encoding || *encoding >= qint64(kEncodings.size()) || !anchor || !caret || !firstLine || !path ||
        path->isEmpty())
        return std::nullopt;
    file.encoding = Encoding(*encoding);
    file.place = {*anchor, *caret, *firstLine};
    file.path = *path;
    return file;
}

} // namespace

bool SameFile(const QString &a, const QString &b)
{
    return comparable(a) == comparable(b);
}

QStringList RecentFiles::paths() const
{
    QStringList out;
    for (const RecentFile &file : m_entries)
        out << file.path;
    return out;
}

qsizetype RecentFiles::indexOf(const QString &path) const
{
    const QString key = comparable(path);
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (comparable(m_entries[i].path) == key)
            return i;
    return -1;
}

void RecentFiles::add(const RecentFile &file)
{
    const qsizetype at = indexOf(file.path);
    if (at >= 0)
        m_entries.removeAt(at);
    m_entries.prepend(file);
    // Re-adding a file already in a full list moves it to the front and drops nothing; a new file
    // drops the oldest entry.
    while (m_entries.size() > kMax)
        m_entries.removeLast();
}

bool RecentFiles::update(const QString &path, Encoding encoding, const ViewPlace &place)
{
    const qsizetype at = indexOf(path);
    if (at < 0)
        return false;
    m_entries[at].encoding = encoding;
    m_entries[at].place = place;
    return true;
}

bool RecentFiles::remove(const QString &path)
{
    const qsizetype at = indexOf(path);
    if (at < 0)
        return false;
    m_entries.removeAt(at);
    return true;
}

QByteArray RecentFiles::format() const
{
    QByteArray out = kHeader + '\n';
    for (const RecentFile &file : m_entries) {
        out += file.kind == DocumentKind::Html ? "html" : "text";
        for (const qint64 n : {qint64(file.encoding), file.place.anchor, file.place.caret, file.place.firstLine})
            out += '\t' + QByteArray::number(n);
        out += '\t' + escaped(file.path) + '\n';
    }
    return out;
}

RecentFiles RecentFiles::parse(QByteArrayView bytes)
{
    RecentFiles list;
    // Input over kRecentFileLimit bytes, or whose first line is not exactly the header, gives an
    // empty list.
    if (bytes.size() > kRecentFileLimit)
        return list;
    const QList<QByteArray> lines = bytes.toByteArray().split('\n');
    if (lines.first() != kHeader)
        return list;
    // The empty piece after the final newline has no tab, so entryOf drops it.
    for (qsizetype i = 1; i < lines.size() && list.m_entries.size() < kMax; ++i) {
        const std::optional<RecentFile> file = entryOf(lines[i]);
        // A file listed twice (written in by hand) keeps its first, latest place.
        if (file && list.indexOf(file->path) < 0)
            list.m_entries << *file;
    }
    return list;
}

QString RecentMenuCaption(int index, const QString &path)
{
    QString shown = QDir::toNativeSeparators(path);
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // A & in the path is doubled so the menu shows it instead of taking it as a shortcut. The
    // first nine entries get &1 to &9, so index 0 shows as "&1 " followed by the path.
    return index < 9 ? QStringLiteral("&%1 ").arg(index + 1) + shown : shown;
}
