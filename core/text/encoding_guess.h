#pragma once

// The guess at a file's encoding: a byte-order mark, an HTML page's
// declaration, UTF-8's own form, and the letter statistics of Russian text
// in the 8-bit code pages.

#include "encoding_facts.h"
#include "text_measure.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <functional>
#include <optional>

// UTF-8 with a few bytes damaged is still UTF-8: a file is read as UTF-8
// when its bytes are UTF-8 but for at most kMostInvalidUtf8Runs maximal
// ill-formed runs, with at least kUtf8BytesPerInvalidRun bytes of well-formed
// characters past ASCII for each of them (a stray 0xFF costs one run, a
// Windows-1251 word one run a letter or so). Russian text in an 8-bit code
// page is an ill-formed run nearly every letter: over the fortunes-ru texts
// the most well-formed bytes a run are 0.001 in Windows-1251, 0.02 in KOI8-R
// and 0.5 in CP866 (whose "р".."я" then "а".."п" make accidental three-byte
// characters), and 3 in the worst single short fortune in CP866, against 32
// here.
inline constexpr int kMostInvalidUtf8Runs = 64;
inline constexpr int kUtf8BytesPerInvalidRun = 32;

// The letter statistics that tell Windows-1251, KOI8-R and CP866 apart in
// Russian text, fed a file in order in pieces of any size. They read the
// first 8192 bytes past ASCII, or fewer: as many as the first 64 KB hold if
// that is at least 256; when it is less, they read on past the 64 KB until
// they have 256 (a Russian half after an English one, a log), or the file
// ends. What they read and where they stop depends on the bytes alone, never
// on the pieces.
class CodePageVote {
public:
    // Takes the bytes from where the last piece ended, as many as it needs.
    void feed(QByteArrayView bytes);
    // Whether the statistics have read all they need.
    bool done() const { return m_done; }
    // How many bytes of the file they read.
    qint64 bytesRead() const { return m_read; }
    // The likeliest code page for the bytes read: Windows-1251 when they
    // cannot tell (no Russian letters, a letter or two over and over, or no
    // reading that looks like Russian text).
    Encoding likeliest() const;
    // How many of the bytes read are three bytes long in UTF-8 in the code page.
    qint64 wideBytes(Encoding codePage) const;

private:
    // One code page's reading so far: its cost as Russian text in half bits.
    struct PageTally {
        qint64 cost = 0;
        qint64 wide = 0;
        int previous = -1; // the letter before, or -1 at the edge of a word
        int capitalsInRow = 0;
    };
    std::array<PageTally, 3> m_readings;
    std::array<bool, 128> m_seen{};
    int m_distinct = 0;
    qint64 m_high = 0;
    qint64 m_read = 0;
    bool m_done = false;
};

// Everything the guess at a file's encoding needs, gathered while the file is
// read through once: the pass that measures the text it reads as.
//
// In order: a byte-order mark; for an HTML file (.html, .htm, .hta), the
// encoding its first 4 KB declare (a UTF-16 declared without a mark is
// ignored: the declaration could only be read because the bytes are not
// UTF-16); UTF-8 when the whole file is UTF-8 with at least one character
// past ASCII, or UTF-8 with a few bytes damaged (kMostInvalidUtf8Runs);
// otherwise the likeliest of Windows-1251, KOI8-R and CP866 for Russian text
// by the letter statistics (CodePageVote: the first 64 KB, read on past them
// while they hold too few letters to tell), Windows-1251 when they cannot
// tell. The UTF-8 measure goes on to the end only while the file may still be
// UTF-8; past kMostInvalidUtf8Runs nothing later can make it so, and the code
// page's measure, which it kept too, goes on alone (so at most that many 64 KB
// chunks, one for each damaged run, take UTF-8's slower careful path). The
// statistics that read on past 64 KB skip ASCII sixteen bytes and more at a
// time. Memory stays bounded: the first 64 KB until a mark and a declaration
// are read, and the statistics' counts.
class EncodingSniffer {
public:
    explicit EncodingSniffer(const QString &fileName);
    EncodingSniffer(const EncodingSniffer &other);
    ~EncodingSniffer();

    // The file in order, in pieces of any size.
    void feed(QByteArrayView bytes);
    // After the last piece.
    Encoding guess() const;
    // After the last piece: the exact size of the text the file reads as in
    // the guessed encoding (what TextMeasure would give).
    qint64 textSize() const;

private:
    void settle();
    // The measures of a file that may be UTF-8 or a code page.
    void feedUnmarked(QByteArrayView bytes);
    // The same sniffer as if the file were long enough to settle.
    const EncodingSniffer &settled(std::optional<EncodingSniffer> &copy) const;
    // What the UTF-8 measure of a whole file says: UTF-8, with a few bytes
    // damaged at most.
    static bool readsAsUtf8(TextMeasure utf8);

    bool m_html = false;
    QByteArray m_head; // the first 64 KB, until the guess settles
    bool m_settled = false;
    std::optional<Encoding> m_marked; // by a byte-order mark or a declaration
    CodePageVote m_vote;
    qint64 m_fed = 0; // bytes fed to the measures of a file with no mark
    // While the file may still be UTF-8: its UTF-8 measure, counting for the
    // code page too.
    std::optional<TextMeasure> m_utf8;
    // The marked encoding's measure, or the code page's once the file cannot
    // be UTF-8.
    std::optional<TextMeasure> m_measure;
};

// The encodings' own pieces of the guess, for the sniffer and its tests.
// The byte-order mark bytes start with, if any.
std::optional<Encoding> EncodingByMark(QByteArrayView bytes);
// The encoding an HTML page's first bytes declare: <meta charset>, <meta
// http-equiv="Content-Type" content="…; charset=…">, or <?xml … encoding="…"?>.
std::optional<Encoding> DeclaredEncoding(QByteArrayView html);
// The labels that the declarations of an HTML page's first 4 KB name, in
// order, each with its offset in the page, until `each` says to stop.
void ForEachCharsetDeclaration(QByteArrayView html, const std::function<bool(QByteArrayView label, qsizetype at)> &each);
// The likeliest 8-bit code page of Russian text for these bytes, read from
// the start as CodePageVote reads a file.
Encoding LikeliestCodePage(QByteArrayView bytes);
