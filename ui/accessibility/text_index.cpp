/*
 * Keeps, for a UTF-8 text read through a Source, a vector of blocks that each record a byte length
 * and a UTF-16 unit count. A byte position becomes a unit offset, or the reverse, by summing whole
 * blocks and then reading the bytes of one block. build counts the whole text afresh, while
 * inserted and removing patch the counts in place. A block grown past twice the block size is
 * split when a question lands in it. Every change bumps m_generation, which invalidates the one
 * answer offsetAt caches; a change must be reported after an insertion lands and before removed
 * bytes leave.
 */
#include "text_index.h"

#include "utf16_units.h"

#include <algorithm>

TextIndex::TextIndex(const Source &source, qint64 blockBytes) : m_source(source), m_blockBytes(blockBytes) {}

// Piece boundaries may fall inside a character, since unitsOfByte charges only lead bytes and so
// adds up over any cut; an empty or reversed range gives 0.
qint64 TextIndex::unitsBetween(qint64 from, qint64 to) const
{
    if (to <= from)
        return 0;
    qint64 units = 0;
    for (const QByteArrayView piece : m_source.pieces(from, to))
        units += utf16::units(piece);
    return units;
}

void TextIndex::ensure()
{
    // A length that differs from the source's means a change went unreported, so the counts are
    // redone from scratch.
    if (!m_built || m_bytes != m_source.length())
        build();
}

void TextIndex::build()
{
    m_blocks.clear();
    const qint64 length = m_source.length();
    m_units = 0;
    // With 64 KiB blocks, a 150 KiB text gives blocks of 64, 64 and 22 KiB; an empty text gives no
    // blocks and zero units.
    for (qint64 at = 0; at < length; at += m_blockBytes) {
        const qint64 end = std::min(length, at + m_blockBytes);
        const qint64 units = unitsBetween(at, end);
        m_blocks.push_back({end - at, units});
        m_units += units;
    }
    m_bytes = length;
    m_built = true;
    ++m_generation;
}

void TextIndex::drop()
{
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_built = false;
    ++m_generation;
}

// The block that holds byte `position`; the last block for the end of the text.
TextIndex::Found TextIndex::find(qint64 position) const
{
    // With no blocks this returns block 0 with zero byte and unit, an index callers must check
    // against the size.
    Found found;
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        // With blocks of 10 and 5 bytes, position 15 fails the first test at i = 1 but is in the
        // last block, so it gets block 1 at byte 10; an insertion at the end thus grows the last
        // block.
        if (position < found.byte + m_blocks[i].bytes || i + 1 == m_blocks.size()) {
            found.block = i;
            return found;
        }
        found.byte += m_blocks[i].bytes;
        found.unit += m_blocks[i].units;
    }
    return found;
}

// A block that insertions grew past twice the usual size is counted again in
// blocks of the usual size, so that no question walks a long way in one.
void TextIndex::splitIfLarge(const Found &found)
{
    if (found.block >= m_blocks.size() || m_blocks[found.block].bytes <= 2 * m_blockBytes)
        return;
    const qint64 end = found.byte + m_blocks[found.block].bytes;
    std::vector<Block> pieces;
    // A 200 KiB block with 64 KiB blocks becomes pieces of 64, 64, 64 and 8 KiB; the source must
    // hold these bytes now, as they are counted again.
    for (qint64 at = found.byte; at < end; at += m_blockBytes) {
        const qint64 pieceEnd = std::min(end, at + m_blockBytes);
        pieces.push_back({pieceEnd - at, unitsBetween(at, pieceEnd)});
    }
    // The pieces' bytes sum to the old block's, so later blocks keep their start positions.
    m_blocks.erase(m_blocks.begin() + qsizetype(found.block));
    m_blocks.insert(m_blocks.begin() + qsizetype(found.block), pieces.begin(), pieces.end());
}

bool TextIndex::inserted(qint64 position, QByteArrayView bytes, qint64 *offset)
{
    const qint64 length = bytes.size();
    // The index must describe the text without the new bytes; otherwise the counts cannot be
    // patched.
    if (!m_built || m_bytes + length != m_source.length()) {
        drop();
        return false;
    }
    // The index holds the text as it was before: the offset is counted
    // there (the bytes before the insertion are as they were), then the
    // bytes are added.
    const Found found = find(position);
    // Counted before the block grows, in the old text where the bytes before the insertion are
    // unchanged.
    if (offset)
        *offset = found.unit + unitsBetween(found.byte, position);
    const qint64 units = utf16::units(bytes);
    if (m_blocks.empty()) {
        m_blocks.push_back({length, units});
    } else {
        // The block may now exceed twice the usual size; offsetAt and positionAt split it when
        // they land in it.
        Block &block = m_blocks[found.block];
        block.bytes += length;
        block.units += units;
    }
    m_bytes += length;
    m_units += units;
    ++m_generation;
    return true;
}

// Before the bytes leave the text: their units are counted there.
void TextIndex::removing(qint64 position, qint64 length)
{
    if (!m_built)
        return;
    const qint64 end = position + length;
    qint64 blockStart = 0;
    for (std::size_t i = 0; i < m_blocks.size() && blockStart < end; ++i) {
        // blockEnd is taken before the block shrinks, so from and to stay positions in the text
        // before removal. Removing 5 bytes at 8 from blocks of 10 and 10 takes 2 bytes from the
        // first and 3 from the second.
        const qint64 blockEnd = blockStart + m_blocks[i].bytes;
        const qint64 from = std::max(position, blockStart);
        const qint64 to = std::min(end, blockEnd);
        if (from < to) {
            const qint64 units = unitsBetween(from, to);
            m_blocks[i].bytes -= to - from;
            m_blocks[i].units -= units;
            m_bytes -= to - from;
            m_units -= units;
        }
        blockStart = blockEnd;
    }
    // Emptied blocks go; a small one joins its neighbour.
    std::erase_if(m_blocks, [](const Block &block) { return block.bytes == 0; });
    // i is not advanced after a merge, so the merged block may absorb the next one too. With 64
    // KiB blocks, 10 and 40 KiB join into 50 KiB.
    for (std::size_t i = 0; i + 1 < m_blocks.size();) {
        Block &here = m_blocks[i];
        const Block &next = m_blocks[i + 1];
        if ((here.bytes < m_blockBytes / 4 || next.bytes < m_blockBytes / 4) && here.bytes + next.bytes <= m_blockBytes) {
            here.bytes += next.bytes;
            here.units += next.units;
            m_blocks.erase(m_blocks.begin() + qsizetype(i + 1));
        } else {
            ++i;
        }
    }
    ++m_generation;
}

qint64 TextIndex::characterCount()
{
    ensure();
    return m_units;
}

qint64 TextIndex::offsetAt(qint64 position)
{
    ensure();
    // The cache serves the caret, asked about the same position repeatedly between changes.
    const qint64 at = std::clamp<qint64>(position, 0, m_bytes);
    if (m_cachedGeneration == m_generation && m_cachedPosition == at)
        return m_cachedOffset;
    Found found = find(at);
    // After the split the block's index and start change, so find runs again; later questions then
    // read at most m_blockBytes of it.
    if (found.block < m_blocks.size() && m_blocks[found.block].bytes > 2 * m_blockBytes) {
        splitIfLarge(found);
        found = find(at);
    }
    m_cachedGeneration = m_generation;
    m_cachedPosition = at;
    m_cachedOffset = found.unit + unitsBetween(found.byte, at);
    return m_cachedOffset;
}

qint64 TextIndex::positionAt(qint64 offset, bool *inPair)
{
    ensure();
    if (inPair)
        *inPair = false;
    // Here 0 < offset < m_units, so at least one block exists below.
    if (offset <= 0)
        return 0;
    if (offset >= m_units)
        return m_bytes;
    std::size_t i = 0;
    qint64 byte = 0;
    qint64 unit = 0;
    // Runs at most twice: once to find the block, once more after splitting it.
    for (bool split = false;;) {
        i = 0;
        byte = 0;
        unit = 0;
        // An offset equal to a block's last unit count moves to the next block; the loop stops at
        // the last block.
        while (i + 1 < m_blocks.size() && offset >= unit + m_blocks[i].units) {
            byte += m_blocks[i].bytes;
            unit += m_blocks[i].units;
            ++i;
        }
        if (split || m_blocks[i].bytes <= 2 * m_blockBytes)
            break;
        splitIfLarge(Found{i, byte, unit});
        split = true;
    }
    // Walk the block to the byte that starts the character holding the unit.
    const qint64 end = byte + m_blocks[i].bytes;
    qint64 units = unit;
    qint64 from = byte;
    for (const QByteArrayView piece : m_source.pieces(byte, end)) {
        const qsizetype size = piece.size();
        qsizetype k = 0;
        // Eight bytes are skipped together only while their units keep the total at or below
        // offset.
        while (k + 8 <= size) {
            const qint64 eight = utf16::units(piece.sliced(k, 8));
            if (units + eight > offset)
                break;
            units += eight;
            k += 8;
        }
        for (; k < size; ++k) {
            // Continuation bytes count zero and are passed over, so the returned position is
            // always a lead byte.
            const int u = utf16::unitsOfByte(static_cast<unsigned char>(piece[k]));
            if (u == 0)
                continue;
            // With units at 10 and a four-byte lead worth 2, offset 11 returns that lead and sets
            // *inPair, since 11 > 10; offset 10 returns it without setting *inPair.
            if (units + u > offset) {
                if (inPair)
                    *inPair = offset > units;
                return from + k;
            }
            units += u;
        }
        from += size;
    }
    return end;
}
