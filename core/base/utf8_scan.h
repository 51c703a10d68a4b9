#pragma once

// The fast passes over text bytes that reading and writing share: whether a
// run is well-formed UTF-8, and how much longer its line breaks and bytes
// make it, sixteen bytes at a time where the processor allows.

#include <QtGlobal>

#include <array>

namespace utf8scan {

// One character at p the careful way. length 0: the bytes up to end are the
// start of a character that goes on past end. Otherwise length bytes make
// one character (valid) or one maximal ill-formed run that reads as one
// U+FFFD (not valid): a byte that cannot start a character, or a start cut
// short by a byte that cannot continue it.
struct Step {
    int length = 0;
    bool valid = false;
};

inline Step step(const unsigned char *p, const unsigned char *end)
{
    const unsigned char b = *p;
    if (b < 0x80)
        return {1, true};
    int need;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b < 0xC2) {
        return {1, false}; // a continuation byte, or an overlong two-byte form
    } else if (b < 0xE0) {
        need = 1;
    } else if (b < 0xF0) {
        need = 2;
        if (b == 0xE0)
            low = 0xA0; // overlong below
        else if (b == 0xED)
            high = 0x9F; // surrogates above
    } else if (b < 0xF5) {
        need = 3;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F; // past U+10FFFF above
    } else {
        return {1, false};
    }
    if (end - p < 2)
        return {0, false};
    if (p[1] < low || p[1] > high)
        return {1, false};
    for (int k = 2; k <= need; ++k) {
        if (end - p <= k)
            return {0, false};
        if ((p[k] & 0xC0) != 0x80)
            return {k, false};
    }
    return {need + 1, true};
}

// How many bytes at the end of a run start a character that the run cuts
// (0 to 3): a lead byte with fewer continuation bytes after it than it needs.
inline int cutTail(const unsigned char *p, qsizetype n)
{
    for (int back = 1; back <= 3 && back <= n; ++back) {
        const unsigned char b = p[n - back];
        if ((b & 0xC0) == 0x80)
            continue;
        const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

// A CR LF in the text is two bytes, as in the file; a lone CR or LF becomes
// two: each CR and each LF adds one, each pair takes two back. afterCr
// carries a CR at the end of one run to an LF at the start of the next.
struct LineTally {
    qint64 extra = 0;
    qint64 breaks = 0; // CRs and LFs, paired or not
    bool afterCr = false;
};

// A set of byte values from 80 to FF, in the form the block test reads:
// bit j of lowNibble[l] holds byte (8 + j) * 16 + l.
struct HighByteSet {
    alignas(16) std::array<unsigned char, 16> lowNibble{};
    void insert(unsigned char byte) { lowNibble[byte & 0x0F] |= static_cast<unsigned char>(1u << ((byte >> 4) - 8)); }
    bool contains(unsigned char byte) const
    {
        return byte >= 0x80 && (lowNibble[byte & 0x0F] >> ((byte >> 4) - 8) & 1);
    }
};

// What the same bytes would read as in an 8-bit code page: how many are past
// ASCII, and how many of those are in `wide` (three bytes of UTF-8 there
// rather than two). Counted while UTF-8 is checked, so that one pass
// measures a file both ways.
struct Census {
    HighByteSet wide;
    qint64 high = 0;
    qint64 wideCount = 0;
    void count(const unsigned char *p, qsizetype n)
    {
        for (qsizetype i = 0; i < n; ++i) {
            if (p[i] >= 0x80) {
                ++high;
                wideCount += wide.contains(p[i]);
            }
        }
    }
};

// Whether n bytes that start at a character are well-formed UTF-8 to their
// end, the last character whole; sets nonAscii when any byte is past ASCII.
bool wellFormed(const unsigned char *p, qsizetype n, bool &nonAscii);
// The same, adding the run's line breaks to the tally as it goes (the tally
// is of no use when the run is not well formed), and all its bytes to the
// census, if any, well formed or not.
bool wellFormedTallied(const unsigned char *p, qsizetype n, bool &nonAscii, LineTally &tally, Census *census = nullptr);

// For bytes of an 8-bit code page: how many are past ASCII, and how many of
// those are in `wide` (three bytes of UTF-8 rather than two); the line breaks
// go to the tally.
void tallyCodePage(const unsigned char *p, qsizetype n, const HighByteSet &wide, qint64 &high, qint64 &wideCount,
                   LineTally &tally);

// Copies text from p towards end with each CR LF written as lineEnd, a lone
// CR as it is, a block at a time, dst needing room for a block past what it
// writes; stops while the last block's worth is left (never reading a CR's
// next byte past end), for the caller to finish. Moves p; returns the new dst.
char *replaceCrLf(const unsigned char *&p, const unsigned char *end, char *dst, char lineEnd);

// The widest blocks the checks may use: 32, 16, or 0 for a byte at a time.
// For tests, to check each way on a processor that has them all.
void limitBlocks(int bytes);

// Where the first of the two bytes is, from p, or n.
qsizetype findEither(const unsigned char *p, qsizetype n, unsigned char a, unsigned char b);
// Where the first byte past ASCII is, from p, or n.
qsizetype findHigh(const unsigned char *p, qsizetype n);
// Where the byte is, from p, or n.
qsizetype findByte(const unsigned char *p, qsizetype n, unsigned char a);

} // namespace utf8scan
