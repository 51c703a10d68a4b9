#pragma once

#include "encoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The longest line the editor shows. The editing widget lays out a whole line
// before it draws any of it, measuring every character: about a second for
// each MB of a line of text and ten bytes of memory for each of its bytes (a
// line of 64 MB took a minute and 680 MB), and again after each edit in it.
// A minified page of a few MB still opens.
inline constexpr qint64 kMaxLineBytes = qint64(4) << 20;

// The longest line of a file read in pieces of any size: the bytes of the
// file between two line breaks, where a CR LF, a lone LF and a lone CR each
// end a line, and the break itself is not counted. In UTF-16 a break is a
// whole code unit of CR or LF, and a line is still counted in bytes; a
// leading byte-order mark is no part of the first line.
class LineLength {
public:
    // The file's encoding when it is known; otherwise a UTF-16 byte-order
    // mark tells, and any other file is counted byte by byte (a line break
    // is the same byte in every other encoding the editor reads).
    explicit LineLength(std::optional<Encoding> encoding = std::nullopt);

    // The file in order.
    void feed(QByteArrayView bytes);
    // Of the bytes fed so far, the last line counted as far as it goes.
    qint64 longest() const;

private:
    void count(QByteArrayView bytes);
    void countUnits(QByteArrayView bytes);
    void lineEnd(qint64 more);

    std::optional<Encoding> m_encoding;
    bool m_decided = false;
    QByteArray m_head;       // the first bytes, until they show whether a mark starts the file
    bool m_units = false;    // UTF-16: counted in code units of two bytes
    bool m_bigEndian = false;
    int m_halfUnit = -1;     // the first byte of a code unit cut by the end of a piece
    qint64 m_run = 0;        // bytes of the line not yet ended
    qint64 m_longest = 0;
};
