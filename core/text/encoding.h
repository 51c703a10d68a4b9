#pragma once

// The encodings a user's text files come in, and the streams between a file's
// bytes and the program's text: UTF-8 with every line ending in CR LF. Every
// class here works on a file in pieces of any size, read once, so that a
// 2 GB document never needs to be in memory as bytes and as text at once.

#include "codec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

enum class Encoding { Windows1251, Utf8, Utf8Bom, Koi8R, Cp866, Utf16Le, Utf16Be };

// In the order a menu lists them.
inline constexpr std::array<Encoding, 7> kEncodings = {
    Encoding::Windows1251, Encoding::Utf8,  Encoding::Utf8Bom, Encoding::Koi8R,
    Encoding::Cp866,       Encoding::Utf16Le, Encoding::Utf16Be,
};

enum class LineEnds { CrLf, Lf, Cr };

struct TextFormat {
    Encoding encoding = Encoding::Windows1251;
    LineEnds lineEnds = LineEnds::CrLf;
    // The file's last line had its line end (a new document counts as one
    // that did): a save gives the text one only then.
    bool finalLineEnd = true;
    // The file's lines ended in more than one way; the text holds them all as
    // CR LF, so the first save asks which to write.
    bool mixedLineEnds = false;
    bool operator==(const TextFormat &) const = default;
};

// Windows-1251 with CR LF, the program's own format, read and written line by
// line: every line read gets a CR LF, the last one too, and every save writes
// the text followed by one more. Every other format is read and written
// byte for byte.
bool IsLineByLineFormat(const TextFormat &format);

// Names shown to the user (status bar, menu): "Windows-1251", "UTF-8",
// "UTF-8 с BOM", "KOI8-R", "DOS (CP866)", "UTF-16 LE", "UTF-16 BE".
QString EncodingName(Encoding encoding);
// "CR LF", "LF", "CR".
QString LineEndsName(LineEnds lineEnds);

// The label an HTML page declares in <meta charset="…">: "windows-1251",
// "utf-8" (with or without a byte-order mark), "koi8-r", "ibm866",
// "utf-16le", "utf-16be".
QByteArray CharsetLabel(Encoding encoding);

// The encoding a charset label names, by the labels browsers accept for these
// encodings ("cp1251", "x-cp1251", "utf8", "koi8", "866", "csibm866",
// "unicode", ...): ASCII case ignored, surrounding white space trimmed.
// Nothing for a label of any other encoding. UTF-8 is never Utf8Bom here.
std::optional<Encoding> EncodingForLabel(QByteArrayView label);

// The refusal to write a file: "Файл <path> не сохранен: <what> нельзя
// записать в кодировке <name>." For Windows-1251 it is word for word
// cp1251::unencodableFileMessage.
QString UnencodableFileMessage(const QString &path, const QString &what, Encoding encoding);

// The size of the text a file reads as in one encoding, fed the same pieces
// as the TextDecoder that will read it, to size the editor's buffer up front.
class TextMeasure {
public:
    explicit TextMeasure(Encoding encoding);
    TextMeasure(const TextMeasure &other);
    TextMeasure &operator=(const TextMeasure &other);
    ~TextMeasure();

    void feed(QByteArrayView bytes);
    void finish();
    // After finish(): the exact size of TextDecoder's text for the same bytes
    // (without the CR LF the line-by-line format gives an open last line).
    qint64 size() const;

    // For UTF-8: whether every byte so far belongs to a well-formed
    // character (a character cut by the end of the last piece counts as
    // well formed until finish()), and whether any of them was not ASCII.
    bool wellFormed() const;
    bool sawNonAscii() const;

private:
    friend class EncodingSniffer;
    // The sniffer's one pass over a file that may be UTF-8 or an 8-bit code
    // page: a UTF-8 measure that also counts what the bytes would read as in
    // a code page, and, once they are not UTF-8, the code page's measure of
    // the same bytes, to go on with. Which code page may be told only later
    // in the file: until countWideFrom(), on either measure, the bytes that
    // are three bytes of UTF-8 in it are not counted, and wideSoFar brings
    // those before.
    void countAlso();
    void countWideFrom(Encoding codePage, qint64 wideSoFar);
    TextMeasure continuedAsCodePage() const;
    // For UTF-8: the maximal ill-formed runs so far (kept in the text as
    // they are), and, with countAlso() and after finish(), the bytes of
    // well-formed characters past ASCII.
    qint64 invalidRuns() const;
    qint64 wellFormedHighBytes() const;

    struct State;
    std::unique_ptr<State> m;
};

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

// Turns a file's bytes, fed in pieces of any size, into the program's text:
// UTF-8 with every line break (CR LF, lone LF, lone CR) made CR LF, a leading
// byte-order mark dropped. Bytes that are not UTF-8 in a UTF-8 file stay in
// the text as they are, so that a save writes them back; a lone surrogate or
// an odd last byte of UTF-16 becomes U+FFFD.
class TextDecoder {
public:
    explicit TextDecoder(Encoding encoding);
    TextDecoder(const TextDecoder &other);
    ~TextDecoder();

    // Appends the text of these bytes; a character cut by the end of the
    // piece is completed by the next one.
    void feed(QByteArrayView bytes, QByteArray &out);
    // The end of the file: a character it cut short is read as it is. The
    // last line gets no line end it did not have (see lastLineOpen).
    void finish(QByteArray &out);
    // The file's last line had no line end (false for an empty file).
    bool lastLineOpen() const;
    // The lines ended in more than one way (CR LF, LF, CR).
    bool mixedLineEnds() const;
    // Bytes that were no character in the encoding: in UTF-8 kept as they
    // are, in UTF-16 read as U+FFFD.
    qint64 malformedBytes() const;
    // The kind of line end most lines of the file used: CrLf when it had
    // none, and on a tie CR LF before LF before CR.
    LineEnds lineEnds() const;

private:
    struct State;
    std::unique_ptr<State> m;
};

// File bytes for the program's text (UTF-8 with CR LF), fed in pieces that
// start at characters; a CR LF split across two pieces is one line break.
class TextEncoder {
public:
    // references: a character the encoding cannot hold is written as
    // "&#NNNN;" (its decimal code point) instead of stopping. Malformed UTF-8
    // is no character and stops either way.
    explicit TextEncoder(TextFormat format, bool references = false);
    ~TextEncoder();

    // The byte-order mark for Utf8Bom and UTF-16, to start the file with;
    // empty otherwise.
    QByteArray start() const;
    // Appends the bytes; CR LF written as the format's line end, a lone CR or
    // LF as it is. Stops at the first character the encoding cannot hold (or
    // malformed UTF-8, as U+FFFD) and reports where it starts in this piece
    // and the code point; out then holds the bytes before it. UTF-8 holds
    // every character and is written as the text holds it, unchecked: the
    // text is well-formed by construction.
    std::optional<cp1251::Unencodable> feed(QByteArrayView utf8, QByteArray &out);
    // A CR held back at the end of the last piece, written as it is.
    void finish(QByteArray &out);

private:
    struct State;
    std::unique_ptr<State> m;
};
