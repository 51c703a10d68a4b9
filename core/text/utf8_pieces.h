#pragma once

// The pieces that reading and measuring UTF-8 share: files come in pieces of
// any size, read a chunk at a time, and a character cut by a piece's end is
// held until the next one completes it. For this folder's readers only.

#include "utf8.h"
#include "utf8_scan.h"

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <cstring>

namespace utf8pieces {

inline constexpr QByteArrayView kUtf8Mark("\xEF\xBB\xBF", 3);
inline constexpr qsizetype kChunk = 1 << 16;

inline const unsigned char *bytesOf(QByteArrayView bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.data());
}

// The end of a chunk of at most kChunk bytes from p, moved back to where a
// character starts unless that is p itself (a run of stray continuation
// bytes, cut anywhere).
inline const unsigned char *chunkEnd(const unsigned char *p, const unsigned char *end)
{
    if (end - p <= kChunk)
        return end;
    const unsigned char *e = p + kChunk;
    const unsigned char *back = e;
    while (back > p && e - back < 4 && utf8::isContinuation(*back))
        --back;
    return back > p && !utf8::isContinuation(*back) ? back : e;
}

// Feeds the characters that start in `pending` (the start of a character
// that the last piece cut), completed from the start of `bytes`, to
// `character` (p, step); returns how many bytes of `bytes` they used, or -1
// when the piece was too short to complete them (it is then in `pending`).
template <typename Character>
qsizetype completePending(QByteArray &pending, QByteArrayView bytes, Character character)
{
    unsigned char buf[8];
    const int held = int(pending.size());
    std::memcpy(buf, pending.constData(), size_t(held));
    const int taken = int(std::min<qsizetype>(3, bytes.size()));
    std::memcpy(buf + held, bytes.data(), size_t(taken));
    const int total = held + taken;
    int q = 0;
    while (q < held) {
        const utf8scan::Step s = utf8scan::step(buf + q, buf + total);
        if (s.length == 0) {
            pending = QByteArray(reinterpret_cast<const char *>(buf + q), total - q);
            return -1;
        }
        character(buf + q, s);
        q += s.length;
    }
    pending.clear();
    return q - held;
}

// The characters of the last bytes of a file, cut short: each maximal
// ill-formed run one U+FFFD.
template <typename Character>
void flushPending(QByteArray &pending, Character character)
{
    const auto *p = bytesOf(pending);
    const auto *end = p + pending.size();
    while (p < end) {
        utf8scan::Step s = utf8scan::step(p, end);
        if (s.length == 0)
            s = {int(end - p), false};
        character(p, s);
        p += s.length;
    }
    pending.clear();
}

inline void appendCodePoint(char32_t cp, QByteArray &out)
{
    char b[4];
    int n;
    if (cp < 0x80) {
        b[0] = char(cp);
        n = 1;
    } else if (cp < 0x800) {
        b[0] = char(0xC0 | (cp >> 6));
        b[1] = char(0x80 | (cp & 0x3F));
        n = 2;
    } else if (cp < 0x10000) {
        b[0] = char(0xE0 | (cp >> 12));
        b[1] = char(0x80 | ((cp >> 6) & 0x3F));
        b[2] = char(0x80 | (cp & 0x3F));
        n = 3;
    } else {
        b[0] = char(0xF0 | (cp >> 18));
        b[1] = char(0x80 | ((cp >> 12) & 0x3F));
        b[2] = char(0x80 | ((cp >> 6) & 0x3F));
        b[3] = char(0x80 | (cp & 0x3F));
        n = 4;
    }
    out.append(b, n);
}

// A step inside a chunk that ends where a character starts (or the piece
// ends): nothing read there runs past the chunk, but a character cut by
// the piece's end is malformed here.
inline utf8scan::Step carefulStep(const unsigned char *p, const unsigned char *chunkEnd, const unsigned char *end)
{
    const utf8scan::Step s = utf8scan::step(p, end);
    if (s.length == 0 || p + s.length > chunkEnd)
        return {int(std::max<qsizetype>(1, chunkEnd - p)), false};
    return s;
}

// Walks the bytes of a piece (after what completed `pending`) a chunk at a
// time, keeping the start of a character that the piece's end cuts in
// `pending` for the next one. A chunk that `whole` (p, end) takes as
// well-formed is done; any other goes a character at a time to `character`
// (p, step).
template <typename Whole, typename Character>
void forEachChunk(QByteArrayView bytes, QByteArray &pending, Whole whole, Character character)
{
    const unsigned char *p = bytesOf(bytes);
    const unsigned char *end = p + bytes.size();
    while (p < end) {
        const unsigned char *e = chunkEnd(p, end);
        bool last = false;
        if (e == end) {
            const int cut = utf8scan::cutTail(p, e - p);
            e -= cut;
            pending = QByteArray(reinterpret_cast<const char *>(e), cut);
            last = true;
        }
        if (e > p && !whole(p, e)) {
            for (const unsigned char *q = p; q < e;) {
                const utf8scan::Step s = carefulStep(q, e, end);
                character(q, s);
                q += s.length;
            }
        }
        p = last ? end : e;
    }
}

inline char32_t codePointOf(const unsigned char *p, int length)
{
    switch (length) {
    case 1:
        return p[0];
    case 2:
        return (char32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    case 3:
        return (char32_t(p[0] & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    default:
        return (char32_t(p[0] & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6)
            | (p[3] & 0x3F);
    }
}


} // namespace utf8pieces
