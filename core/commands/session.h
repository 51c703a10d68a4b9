#pragma once

#include "document.h"
#include "file_stamp.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// What the program remembers of its windows when the user leaves it, to
// bring them back at the next start: kept in session.ini beside the
// settings files, and taken away once read, so that only the last Exit is
// ever brought back.
struct SessionWindow {
    DocumentKind kind = DocumentKind::Text;
    // The document's file; empty for an untitled window.
    QString path;
    // What the window was called: an untitled one comes back under it.
    QString caption;
    // The journal of its unsaved edits in the recovery folder (its file
    // name); empty when it had none, and its text was its file's.
    QString journal;
    TextFormat format;
    ViewPlace place;
    // Its file as the window last knew it: a file changed since is named.
    FileStamp stamp;
    // How the window stood inside the main window, as the window keeps it.
    QByteArray frame;
    bool operator==(const SessionWindow &) const = default;
};

struct Session {
    QList<SessionWindow> windows;
    // The active window's index; -1 with none.
    int active = -1;
    // The main window's size and place, as the main window keeps them.
    QByteArray mainWindow;
    bool operator==(const Session &) const = default;
};

inline const QString kSessionFile = QStringLiteral("session.ini");
// A session file larger than this is not one of ours.
inline constexpr qint64 kSessionFileLimit = qint64(4) << 20;

QByteArray FormatSession(const Session &session);
// Nothing when the bytes are not a session this program wrote; a window
// whose entry is damaged is left out, the others kept.
std::optional<Session> ParseSession(QByteArrayView bytes);
