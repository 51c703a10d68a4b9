/*
 * Writes a Session as indented JSON and reads it back. FormatSession turns each SessionWindow into
 * an object through windowObject, with byte blobs as base64 and 64-bit numbers as decimal text.
 * ParseSession checks size, syntax and version, then rebuilds each window through windowOf. A
 * window whose object fails a check is dropped alone, and the active index is moved to match the
 * windows kept.
 */
#include "session.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

// JSON: Qt reads and writes it with every escape a path may need (a file
// name may hold a tab or a line break), and a person can read it.

namespace {

// Any other stored version makes ParseSession refuse the whole file.
constexpr int kVersion = 1;

// Base64 output is ASCII only, so the Latin-1 conversion loses nothing.
QString base64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// A missing or non-string value reads as empty text, so as empty bytes.
QByteArray fromBase64(const QJsonValue &value)
{
    return QByteArray::fromBase64(value.toString().toLatin1());
}

// Large numbers (a file's time in nanoseconds, an inode) do not fit a JSON
// number's 53 bits: they go as text.
QString number(qint64 n)
{
    return QString::number(n);
}

// Only string values count: a JSON number such as 12 gives empty text and fails, as does "12x";
// "12" gives 12.
std::optional<qint64> numberOf(const QJsonValue &value)
{
    bool ok = false;
    const qint64 n = value.toString().toLongLong(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

QJsonObject windowObject(const SessionWindow &w)
{
    // Encoding and line ends are stored as enum integers, so the stored meaning follows the enums'
    // order. Inode and device go through qint64 here and back to quint64 in windowOf, which keeps
    // their bits.
    return {
        {QStringLiteral("kind"), w.kind == DocumentKind::Html ? QStringLiteral("html") : QStringLiteral("text")},
        {QStringLiteral("path"), w.path},
        {QStringLiteral("caption"), w.caption},
        {QStringLiteral("journal"), w.journal},
        {QStringLiteral("encoding"), int(w.format.encoding)},
        {QStringLiteral("lineEnds"), int(w.format.lineEnds)},
        {QStringLiteral("finalLineEnd"), w.format.finalLineEnd},
        {QStringLiteral("mixedLineEnds"), w.format.mixedLineEnds},
        {QStringLiteral("anchor"), number(w.place.anchor)},
        {QStringLiteral("caret"), number(w.place.caret)},
        {QStringLiteral("firstLine"), number(w.place.firstLine)},
        {QStringLiteral("size"), number(w.stamp.size)},
        {QStringLiteral("modifiedNs"), number(w.stamp.modifiedNs)},
        {QStringLiteral("inode"), number(qint64(w.stamp.inode))},
        {QStringLiteral("device"), number(qint64(w.stamp.device))},
        {QStringLiteral("frame"), base64(w.frame)},
    };
}

std::optional<SessionWindow> windowOf(const QJsonObject &o)
{
    SessionWindow w;
    const QString kind = o.value(QStringLiteral("kind")).toString();
    // A missing kind or any other string drops the window.
    if (kind == QLatin1String("html"))
        w.kind = DocumentKind::Html;
    else if (kind != QLatin1String("text"))
        return std::nullopt;
    w.path = o.value(QStringLiteral("path")).toString();
    w.caption = o.value(QStringLiteral("caption")).toString();
    w.journal = o.value(QStringLiteral("journal")).toString();
    // A journal is named inside the recovery folder, never a path elsewhere.
    if (w.journal.contains(QLatin1Char('/')) || w.journal.startsWith(QLatin1Char('.')))
        return std::nullopt;
    // A missing or non-integer value becomes -1, so the range check below also refuses absent
    // fields.
    const int encoding = o.value(QStringLiteral("encoding")).toInt(-1);
    const int lineEnds = o.value(QStringLiteral("lineEnds")).toInt(-1);
    if (encoding < 0 || encoding >= int(kEncodings.size()) || lineEnds < 0 || lineEnds > int(LineEnds::Cr))
        return std::nullopt;
    // Absent flags default to a final line end and no mixed line ends.
    w.format = {Encoding(encoding), LineEnds(lineEnds), o.value(QStringLiteral("finalLineEnd")).toBool(true),
                o.value(QStringLiteral("mixedLineEnds")).toBool(false)};
    const auto anchor = numberOf(o.value(QStringLiteral("anchor")));
    const auto caret = numberOf(o.value(QStringLiteral("caret")));
    const auto firstLine = numberOf(o.value(QStringLiteral("firstLine")));
    const auto size = numberOf(o.value(QStringLiteral("size")));
    const auto modified = numberOf(o.value(QStringLiteral("modifiedNs")));
    const auto inode = numberOf(o.value(QStringLiteral("inode")));
    const auto device = numberOf(o.value(QStringLiteral("device")));
    // All seven numbers are required; one missing drops the window.
    if (!anchor || !caret || !firstLine || !size || !modified || !inode || !device)
        return std::nullopt;
    w.place = {*anchor, *caret, *firstLine};
    w.stamp = {*size, *modified, quint64(*inode), quint64(*device)};
    w.frame = fromBase64(o.value(QStringLiteral("frame")));
    return w;
}

} // namespace

QByteArray FormatSession(const Session &session)
{
    QJsonArray windows;
    for (const SessionWindow &w : session.windows)
        windows.append(windowObject(w));
    const QJsonObject root{
        {QStringLiteral("version"), kVersion},
        {QStringLiteral("active"), session.active},
        {QStringLiteral("mainWindow"), base64(session.mainWindow)},
        {QStringLiteral("windows"), windows},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<Session> ParseSession(QByteArrayView bytes)
{
    // Checked before parsing, so an oversized file is never parsed.
    if (bytes.size() > kSessionFileLimit)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    // A missing version reads as 0 and is refused.
    if (root.value(QStringLiteral("version")).toInt() != kVersion)
        return std::nullopt;
    Session session;
    session.mainWindow = fromBase64(root.value(QStringLiteral("mainWindow")));
    // A missing active reads as -1, which no index matches, so session.active keeps its default.
    const int active = root.value(QStringLiteral("active")).toInt(-1);
    const QJsonArray windows = root.value(QStringLiteral("windows")).toArray();
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const std::optional<SessionWindow> w = windowOf(windows[i].toObject());
        if (!w)
            continue;
        // The index among kept windows: with active 2 and window 1 dropped, session.active becomes
        // 1.
        if (i == active)
            session.active = int(session.windows.size());
        session.windows << *w;
    }
    return session;
}
