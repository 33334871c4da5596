// Mapping grey values onto the C64's output levels, with optional ordered
// dithering.
#pragma once

#include <cstdint>

namespace kelp {

// Output mode of the C64 preview and of the reindexed data. Hires wins when
// both hires and interlace are asked for.
enum class OutputMode : int { Multicolour = 0, Interlaced = 1, Hires = 2 };

constexpr OutputMode output_mode(bool hires, bool interlace) {
    return hires ? OutputMode::Hires : (interlace ? OutputMode::Interlaced : OutputMode::Multicolour);
}

// The dither switches of the C64 mapping.
struct DitherSettings {
    bool dither = true;           // ordered dithering on
    bool positive = false;        // add the offset instead of subtracting it
    int strength = 2;             // S: the offset is the matrix entry << S, 0..3
    OutputMode mode = OutputMode::Multicolour;
};

// The standard recursive Bayer index matrices, [row][column].
extern const std::uint8_t kBayer4[4][4];
extern const std::uint8_t kBayer8[8][8];

// Nearest of 0, 68, 108, 149; ties go to the darker level.
int quantise4(int v);
// 149 when v is nearer to 255 than to 0, else 0 (128 and above give 149).
int quantise2(int v);
// Applies the dither switches to v with offset o and mask (192 or 128):
// unchanged when dithering is off, else v + o (positive) or v - o clamped to
// 0..255, then ANDed with the mask.
int dither(int v, int o, int mask, const DitherSettings& s);

// Maps a 320 x 200 picture of grey values (one int per pixel, row-major) onto
// the levels of s.mode in place, as the frame render does.
void map_frame_levels(std::int32_t* values, const DitherSettings& s);
// Maps the 128 x 128 codebook onto the levels in place, as reindexing does
// (the interlaced mode uses only the first four columns of the 8 x 8 matrix).
void map_codebook_levels(std::int32_t* values, const DitherSettings& s);

}  // namespace kelp
