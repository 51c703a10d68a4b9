#pragma once

#include "document.h"
#include "encoding_facts.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// The files the user opened or saved last, latest first, as the File menu
// lists them, and what each was like when its window last closed: the kind
// of window, the encoding the user read it in, the caret, selection and
// first line in sight.
//
// Kept in recent.ini beside the settings files, UTF-8, lines ending in LF:
//   Kestrova Quillora recent files 1
//   <text|html> TAB <encoding number> TAB <anchor> TAB <caret> TAB <first line> TAB <path>
// one line per file, latest first. The path comes last, so a tab in it needs
// nothing; a backslash, a line feed and a carriage return in it are written
// "\\", "\n" and "\r". A line that cannot be read is left out; a file without
// the first line is no list of ours, and gives an empty one.
struct RecentFile {
    QString path;
    DocumentKind kind = DocumentKind::Text;
    Encoding encoding = Encoding::Windows1251;
    ViewPlace place;
    bool operator==(const RecentFile &) const = default;
};

inline const QString kRecentFile = QStringLiteral("recent.ini");
// Ten paths of a few kilobytes each at most: anything larger is not ours.
inline constexpr qint64 kRecentFileLimit = qint64(256) << 10;

// Whether two written forms of a path name the same file: their canonical
// paths when the files exist, their cleaned absolute forms when not.
bool SameFile(const QString &a, const QString &b);

class RecentFiles {
public:
    static constexpr int kMax = 10;

    const QList<RecentFile> &entries() const { return m_entries; }
    QStringList paths() const;
    bool isEmpty() const { return m_entries.isEmpty(); }

    // The file goes first, under the path as now written; an entry of the
    // same file goes, and the eleventh falls off the end.
    void add(const RecentFile &file);
    // The listed entry of that file takes the encoding and place, where it
    // stands; false when the file is not listed, and nothing changes.
    bool update(const QString &path, Encoding encoding, const ViewPlace &place);
    // The entry of that file leaves the list; false when it is not listed.
    bool remove(const QString &path);

    QByteArray format() const;
    // At most kMax entries, each file once, whatever the bytes hold.
    static RecentFiles parse(QByteArrayView bytes);

    bool operator==(const RecentFiles &) const = default;

private:
    qsizetype indexOf(const QString &path) const;

    QList<RecentFile> m_entries;
};

// The menu item of the entry at index (from 0): "&1 " to "&9 " before the
// first nine, nothing before the tenth; an "&" of the path doubled, so that
// it shows rather than marks an access key.
QString RecentMenuCaption(int index, const QString &path);
