#pragma once

// The encodings a user's text files come in, and what the program knows of
// each: one row of facts per encoding, read wherever an encoding's name,
// label, byte-order mark or kind of bytes matters.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

class CodePage;

// The numbers are stored on disk: a journal records the encoding its
// document is saved in as this number, and a journal written by an earlier
// build must read back the same. They must never change; a new encoding
// takes the next number.
enum class Encoding {
    Windows1251 = 0,
    Utf8 = 1,
    Utf8Bom = 2,
    Koi8R = 3,
    Cp866 = 4,
    Utf16Le = 5,
    Utf16Be = 6,
};

// In the order a menu lists them.
inline constexpr std::array<Encoding, 7> kEncodings = {
    Encoding::Windows1251, Encoding::Utf8,  Encoding::Utf8Bom, Encoding::Koi8R,
    Encoding::Cp866,       Encoding::Utf16Le, Encoding::Utf16Be,
};

// Stored on disk as well, beside the encoding in a journal: never renumbered.
enum class LineEnds { CrLf = 0, Lf = 1, Cr = 2 };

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

// How an encoding's bytes make characters.
enum class EncodingFamily {
    SingleByte, // one byte a character, through a 256-entry code page
    Utf8,
    Utf16,
};

struct EncodingFacts {
    Encoding encoding;
    // Shown to the user (status bar, menu).
    QStringView name;
    // What an HTML page declares in <meta charset="…">.
    QByteArrayView charsetLabel;
    // Written at the start of a file, and dropped from the start when read.
    QByteArrayView byteOrderMark;
    EncodingFamily family;
    // Bytes in a code unit: 2 for UTF-16, 1 for every other encoding.
    int unitBytes;
    // UTF-16: the high byte of each unit first.
    bool bigEndian;
    // SingleByte: the code page's table.
    const CodePage &(*codePage)();

    bool singleByte() const { return family == EncodingFamily::SingleByte; }
};

const EncodingFacts &FactsOf(Encoding encoding);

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
