/*
 * Converts a 128 x 128 codebook of grey levels and per-frame tile-number maps into the raw bytes a
 * C64 player reads. Levels map to two-bit codes through grey_code, and to C64 colour numbers
 * through grey_colour. build_raw_codebook walks the 256 tiles row by row and packs each row into
 * one byte per mode, or into a byte in each half for interlaced. VQ tables are fixed 1024-byte
 * records appended one after another.
 */
#include "kelp/app/raw_output.h"

namespace kelp {

CodebookMode codebook_mode(bool hires, bool interlace) {
    if (hires) return CodebookMode::Hires;
    return interlace ? CodebookMode::Interlaced : CodebookMode::Multicolour;
}

std::uint8_t level_code(std::int32_t level, const GreySet& g) {
    return std::uint8_t(grey_code(level, g));
}

std::array<std::uint8_t, 4> grey_colours(const GreySet& g) {
    std::array<std::uint8_t, 4> colours{};
    // A two-grey set is laid out in the set's own order, clear bit then set bit, with the last two
    // bytes zero.
    if (g.count == 2)
        return {std::uint8_t(grey_colour(g.grey[0])), std::uint8_t(grey_colour(g.grey[1])), 0, 0};
    // Other sets place each grey's colour at the index of its code, so the byte order follows the
    // bit pairs, not the order of the greys.
    for (int i = 0; i < g.count; ++i)
        colours[std::size_t(grey_code(g.grey[std::size_t(i)], g))] =
            std::uint8_t(grey_colour(g.grey[std::size_t(i)]));
    return colours;
}

namespace {

// Value of pixel (i, j) of tile t.
std::int32_t tile_value(std::span<const std::int32_t, 128 * 128> cb, int t, int i, int j) {
    // Tiles sit in a 16 x 16 grid of 8 x 8 cells: t & 15 is the column and t >> 4 the row, so tile
    // 17, pixel (0, 0) is element 8 * 128 + 8 = 1032.
    return cb[std::size_t(((t >> 4) * 8 + j) * 128 + (t & 15) * 8 + i)];
}

// Four two-bit codes of the pixels first, first + step, ... of a tile row,
// the first in bits 7-6.
std::uint8_t pack_codes(std::span<const std::int32_t, 128 * 128> cb, int t, int j, int first,
                        int step, const GreySet& greys) {
    std::uint8_t byte = 0;
    for (int p = 0; p < 4; ++p)
        byte = std::uint8_t(byte | level_code(tile_value(cb, t, first + p * step, j), greys)
                                       << (6 - 2 * p));
    return byte;
}

}  // namespace

std::vector<std::uint8_t> build_raw_codebook(std::span<const std::int32_t, 128 * 128> cb,
                                             CodebookMode mode, const GreySet& greys) {
    // Interlaced needs a second 2048-byte half for the other frame; every byte starts at zero.
    std::vector<std::uint8_t> out(mode == CodebookMode::Interlaced ? 4096 : 2048, 0);
    for (int t = 0; t < 256; ++t) {
        for (int j = 0; j < 8; ++j) {
            // Byte n is row j of tile t: eight consecutive bytes per tile, as C64 character data
            // is laid out.
            const std::size_t n = std::size_t(t) * 8 + j;
            switch (mode) {
            case CodebookMode::Hires: {
                std::uint8_t byte = 0;
                for (int i = 0; i < 8; ++i)
                    if (tile_value(cb, t, i, j) != greys.darkest())
                        byte = std::uint8_t(byte | 0x80 >> i);
                out[n] = byte;
                break;
            }
            case CodebookMode::Multicolour:
                // Odd pixels equal their left neighbour after reindexing.
                out[n] = pack_codes(cb, t, j, 0, 2, greys);
                break;
            case CodebookMode::Interlaced: {
                const std::uint8_t a = pack_codes(cb, t, j, 0, 2, greys);  // even pixels
                const std::uint8_t b = pack_codes(cb, t, j, 1, 2, greys);  // odd pixels
                // Exchange bit pairs 1 and 3 so that each half shows two
                // pixels of each pair of the other frame.
                out[n] = std::uint8_t((a & 0xCC) | (b & 0x33));
                out[2048 + n] = std::uint8_t((b & 0xCC) | (a & 0x33));
                break;
            }
            }
        }
    }
    return out;
}

void append_vq_table(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> index_map) {
    const std::size_t start = out.size();
    out.resize(start + kVqTableSize, 0);
    // Only the first 1000 map entries are used; bytes 1000-1023, and any left by a shorter map,
    // stay zero from the resize.
    for (std::size_t b = 0; b < 1000 && b < index_map.size(); ++b) out[start + b] = index_map[b];
}

}  // namespace kelp
