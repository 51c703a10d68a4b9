#pragma once

// The 8-bit code pages of Russian text: Windows-1251, KOI8-R and DOS's CP866.
// Each maps every byte value to one character and back, so any file survives
// an open and a save byte for byte. One engine serves them all; a page that
// holds the Russian letters А to я in order (Windows-1251, CP866) writes
// them sixteen bytes at a time.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

// A character that an encoding cannot hold.
struct Unencodable {
    qsizetype utf8Offset = 0; // where it starts in the UTF-8 input
    char32_t codePoint = 0;
};

class CodePage {
public:
    // The characters of bytes 80 to FF; 00 to 7F are ASCII.
    explicit CodePage(const std::array<char16_t, 128> &highHalf);

    char16_t toUnicode(unsigned char byte) const
    {
        return byte < 0x80 ? char16_t(byte) : m_highHalf[byte - 0x80];
    }
    // The byte that holds a code point, or -1.
    int fromUnicode(char32_t codePoint) const
    {
        if (codePoint < 0x80)
            return int(codePoint);
        if (codePoint >= m_reverse.size() || !m_reverse[codePoint])
            return -1;
        return m_reverse[codePoint];
    }
    // Bytes of a character's UTF-8 form.
    int utf8Length(unsigned char byte) const { return m_length[byte]; }

    // Writes the UTF-8 form of the bytes at dst, which must have room for
    // three bytes a byte and one more; returns the end of what it wrote.
    char *writeUtf8(QByteArrayView bytes, char *dst) const;
    // Appends the UTF-8 form of the bytes to out.
    void appendUtf8(QByteArrayView bytes, QByteArray &out) const;
    QString toQString(QByteArrayView bytes) const;

    // Appends the code page's form of UTF-8 text to out. Stops at the first
    // character the page cannot hold (or a malformed UTF-8 sequence, as
    // U+FFFD) and reports it; out then holds the bytes encoded before it.
    std::optional<Unencodable> appendFromUtf8(QByteArrayView utf8, QByteArray &out) const;

    // Where the page holds А to п (U+0410 to U+043F) as 48 bytes in a row
    // and р to я (U+0440 to U+044F) as 16 in a row: each letter's byte is
    // its UTF-8 second byte plus what its lead byte (D0 or D1) adds.
    struct LetterRuns {
        unsigned char addAfterD0 = 0;
        unsigned char addAfterD1 = 0;
    };

private:
    int encodeOne(const unsigned char *p, const unsigned char *end, unsigned char &byte, char32_t &codePoint) const;

    std::array<char16_t, 128> m_highHalf;
    // Each byte's UTF-8 form, packed into the low bytes of a word so that
    // one store writes it whatever its length.
    std::array<quint32, 256> m_packed{};
    std::array<unsigned char, 256> m_length{};
    // Code point to byte for all the characters above 7F, 0 for none.
    std::array<unsigned char, 0x2600> m_reverse{};
    std::optional<LetterRuns> m_letterRuns;
};

const CodePage &Windows1251Page();
const CodePage &Koi8rPage();
const CodePage &Cp866Page();
