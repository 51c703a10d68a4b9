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
    // the code page, and, once they are not UTF-8, the code page's measure
    // of the same bytes, to go on with.
    void countAlso(Encoding codePage);
    TextMeasure continuedAs(Encoding codePage) const;

    struct State;
    std::unique_ptr<State> m;
};

// Everything the guess at a file's encoding needs, gathered while the file is
// read through once: the pass that measures the text it reads as.
//
// In order: a byte-order mark; for an HTML file (.html, .htm, .hta), the
// encoding its first 4 KB declare (a UTF-16 declared without a mark is
// ignored: the declaration could only be read because the bytes are not
// UTF-16); UTF-8 when the whole file is well-formed UTF-8 with at least one
// character past ASCII; otherwise the likeliest of Windows-1251, KOI8-R and
// CP866 for Russian text by the first 64 KB, Windows-1251 when they cannot
// tell.
class EncodingSniffer {
public:
    explicit EncodingSniffer(const QString &fileName);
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
    void leaveUtf8IfBroken();

    bool m_html = false;
    QByteArray m_head; // the first 64 KB
    bool m_settled = false;
    std::optional<Encoding> m_marked; // by a byte-order mark or a declaration
    Encoding m_codePage = Encoding::Windows1251;
    // While the file may still be UTF-8: its UTF-8 measure, counting for the
    // code page too.
    std::optional<TextMeasure> m_utf8;
    // The marked encoding's measure, or the code page's once the file is not UTF-8.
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
// The likeliest 8-bit code page of Russian text for these bytes.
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
