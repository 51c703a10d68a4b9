#pragma once

// For each mask of eight bits, the byte shuffle (for _mm_shuffle_epi8) that
// packs the bytes whose bits are set to the front, 0x80 shuffling in a zero,
// and how many there are: the vector paths of the codecs drop bytes with it.

#include <QtGlobal>

#include <array>
#include <cstring>

struct ByteCompaction {
    std::array<quint64, 256> shuffle{};
    std::array<unsigned char, 256> count{};
    ByteCompaction()
    {
        for (int mask = 0; mask < 256; ++mask) {
            unsigned char indices[8];
            std::memset(indices, 0x80, sizeof indices);
            int n = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (mask & (1 << bit))
                    indices[n++] = static_cast<unsigned char>(bit);
            std::memcpy(&shuffle[mask], indices, 8);
            count[mask] = static_cast<unsigned char>(n);
        }
    }
};

inline const ByteCompaction kByteCompaction;
