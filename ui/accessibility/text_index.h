#pragma once

#include "text_pieces.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <vector>

// Converts between the byte positions of a UTF-8 text and offsets in UTF-16
// units, as Qt's text interfaces count them (CR LF is two, a character
// outside the BMP two), without a copy of the text: it keeps the units of
// each block of about 64 KiB and, for a question, reads the bytes of one
// block. The text is read through a Source; whoever changes it tells the
// index of each change.
class TextIndex {
public:
    // Where the index reads the text.
    class Source {
    public:
        virtual ~Source() = default;
        virtual qint64 length() const = 0;
        // The bytes from `from` to `to`, in place.
        virtual TextPieces pieces(qint64 from, qint64 to) const = 0;
    };

    static constexpr qint64 kBlockBytes = 64 * 1024;

    explicit TextIndex(const Source &source, qint64 blockBytes = kBlockBytes);

    // The questions count the text afresh when the index was dropped or its
    // length is not the text's.
    qint64 characterCount();
    // UTF-16 units before the byte position (a character boundary), clamped
    // to the text.
    qint64 offsetAt(qint64 position);
    // The byte position of the character that holds UTF-16 unit `offset`;
    // *inPair is set when the offset falls between the two halves of a
    // surrogate pair. An offset at or past the end gives the length.
    qint64 positionAt(qint64 offset, bool *inPair = nullptr);

    // `bytes` went into the text at `position`, and are there now. False when
    // the index did not hold the text as it was before (it is dropped then);
    // otherwise *offset, when asked for, is where they went in UTF-16 units.
    bool inserted(qint64 position, QByteArrayView bytes, qint64 *offset = nullptr);
    // `length` bytes at `position` are leaving the text, and are still there.
    void removing(qint64 position, qint64 length);
    // Forgets the blocks until the next question.
    void drop();

private:
    struct Block {
        qint64 bytes = 0;
        qint64 units = 0;
    };
    struct Found {
        std::size_t block = 0;
        qint64 byte = 0;
        qint64 unit = 0;
    };

    void ensure();
    void build();
    qint64 unitsBetween(qint64 from, qint64 to) const;
    Found find(qint64 position) const;
    void splitIfLarge(const Found &found);

    const Source &m_source;
    const qint64 m_blockBytes;
    std::vector<Block> m_blocks;
    bool m_built = false;
    qint64 m_bytes = 0;
    qint64 m_units = 0;
    // Counts the changes, for the answer of offsetAt kept for the caret,
    // which is asked about again and again.
    quint64 m_generation = 0;
    quint64 m_cachedGeneration = ~quint64(0);
    qint64 m_cachedPosition = -1;
    qint64 m_cachedOffset = 0;
};
