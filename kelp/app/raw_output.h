// The raw binary files for a C64 player: the codebook as character-cell
// bitmap data in the three modes, and VQ tables (the tile numbers of a frame).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "kelp/engine/levels.h"

namespace kelp {

enum class CodebookMode { Hires, Multicolour, Interlaced };

// The mode in force: hires wins over interlaced; multicolour when neither is on.
CodebookMode codebook_mode(bool hires, bool interlace);

// Two-bit code of an output level in a multicolour set of greys
// (kelp::grey_code): classic 149 -> 00, 68 -> 01, 108 -> 10, 0 -> 11; any
// other value gives 00.
std::uint8_t level_code(std::int32_t level,
                        const GreySet& greys = classic_greys(OutputMode::Multicolour));

// The C64 colour numbers the bit pairs %00, %01, %10, %11 of a multicolour
// set stand for (hires: a clear and a set bit, then two zeros). The set's
// greys as C64 colours: 0 black, 68 dark grey (11), 108 grey (12), 149
// light grey (15), 255 white (1).
std::array<std::uint8_t, 4> grey_colours(const GreySet& greys);

// The raw codebook: 256 tiles of 8 bytes (one a tile row) from a 128 x 128
// codebook of values (element (x, y) at y * 128 + x). 2048 bytes for hires and
// multicolour, 4096 for interlaced (two halves with bit pairs 1 and 3
// exchanged between them), with the codes of level_code. Hires: a set bit
// for the brighter of the two greys.
std::vector<std::uint8_t> build_raw_codebook(
    std::span<const std::int32_t, 128 * 128> codebook, CodebookMode mode,
    const GreySet& greys = classic_greys(OutputMode::Multicolour));

// The status text after saving a raw codebook of that mode.
const char* codebook_saved_message(CodebookMode mode);

inline constexpr std::size_t kVqTableSize = 1024;

// Appends one VQ table: the tile numbers of blocks 0 to 999, then 24 zeros.
void append_vq_table(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> index_map);

}  // namespace kelp
