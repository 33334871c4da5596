// Mapping grey values onto the C64's output levels, with optional ordered
// dithering.
#pragma once

#include <array>
#include <cstdint>

namespace kelp {

// Output mode of the C64 preview and of the reindexed data. Hires wins when
// both hires and interlace are asked for.
enum class OutputMode : int { Multicolour = 0, Interlaced = 1, Hires = 2 };

constexpr OutputMode output_mode(bool hires, bool interlace) {
    return hires ? OutputMode::Hires
                 : (interlace ? OutputMode::Interlaced : OutputMode::Multicolour);
}

// How grey values are put on the C64's greys.
//   Classic: the four greys 0, 68, 108 and 149 (hires: 0 and 149); with
//            dithering on, a value's top bits pick the grey after the
//            dither offset, so 64..127 shows as 68 and white is never used.
//   Nearest: the greys that fit the clip best, chosen from all five the C64
//            has (black, dark grey, grey, light grey, white), and each value
//            (each pixel pair in multicolour) goes to the nearest of them,
//            or with dithering on to a mix of the two greys on either side.
//            Interlaced, each pixel pair goes to the nearest mean of two
//            greys (BlendLevels), one shown by each character set.
enum class Levels : int { Classic = 0, Nearest = 1 };

// The C64's five greys, as grey values: black, dark grey, grey, light grey
// and white.
inline constexpr std::array<int, 5> kC64Greys = {0, 68, 108, 149, 255};

// The greys a mode shows, darkest first: four in the multicolour and
// interlaced modes, two in hires.
struct GreySet {
    int count = 4;
    std::array<int, 4> grey{};

    constexpr int darkest() const { return grey[0]; }
    constexpr int brightest() const { return grey[std::size_t(count - 1)]; }
    bool operator==(const GreySet&) const = default;
};

// C64 colour number a grey shows as: 0 -> 0 (black), 68 -> 11 (dark grey),
// 108 -> 12 (grey), 149 -> 15 (light grey), 255 -> 1 (white); -1 for any
// other value.
int grey_colour(int grey);

// Multicolour bit pair (0..3) that shows `level` of a set of four greys:
// %11, the colour-RAM colour (which can only be one of colours 0 to 7), for
// black, or for white when the set has no black; of the other three greys
// the darkest gets %01 ($D022), the middle one %10 ($D023), the brightest
// %00 ($D021). The classic greys give 149 -> 00, 68 -> 01, 108 -> 10,
// 0 -> 11. A value that is not one of the greys gives %00.
int grey_code(int level, const GreySet& g);

// The classic greys: 0, 68, 108, 149 (hires 0, 149).
GreySet classic_greys(OutputMode mode);

// Counts of the values the nearest mapping sees: for each value 0..255, how
// many pixels (pixel pairs in multicolour and interlaced, taken as the mean of
// the two) of the pictures have it.
using GreyHistogram = std::array<std::uint32_t, 256>;
void add_to_histogram(GreyHistogram& h, const std::uint8_t* frame, OutputMode mode);

// The greys of the nearest mapping for pictures with histogram h: of all
// sets of four (hires: two) of the five C64 greys, the one that puts the
// counted values on their nearest grey (interlaced: the nearest mean of two
// of the greys) with the least sum of squared differences; ties go to the set that comes first in
// the order of kC64Greys. Every set of four holds black or white, which a multicolour cell's
// colour-RAM colour can show. An empty histogram gives 0, 68, 149, 255 (hires 0, 255).
GreySet choose_greys(const GreyHistogram& h, OutputMode mode);

// The dither switches of the C64 mapping.
struct DitherSettings {
    bool dither = true;     // ordered dithering on
    bool positive = false;  // add the offset instead of subtracting it
    int strength = 2;       // S: the offset is the matrix entry << S, 0..3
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
// the levels of s.mode in place, as the frame render does. Classic unless
// `nearest` is given, which then holds the greys of the nearest mapping.
void map_frame_levels(std::int32_t* values, const DitherSettings& s,
                      const GreySet* nearest = nullptr);
// Maps the 128 x 128 codebook onto the levels in place, as reindexing does
// (classic interlaced uses only the first four columns of the 8 x 8 matrix).
void map_codebook_levels(std::int32_t* values, const DitherSettings& s,
                         const GreySet* nearest = nullptr);
// Maps one 8 x 8 block (64 values, row-major) onto the greys g of the
// nearest mapping in place: the same as a block of a frame or a tile of the
// codebook gets, as the dither matrices repeat every 8 pixels.
void map_block_levels(std::int32_t* values, const DitherSettings& s, const GreySet& g);

// What a pixel pair of the interlaced mode can show: the two character sets
// show its pixels in turn, so the eye sees the mean of two of the greys. The
// sums lo + hi of every two greys (a grey with itself too), ascending, each
// with its split (lo <= hi; of two splits of one sum the nearer greys).
struct BlendLevels {
    int count = 0;
    std::array<int, 10> sum{};
    std::array<int, 10> lo{};
    std::array<int, 10> hi{};
};
BlendLevels blend_levels(const GreySet& g);
// Whether pictures of this mode and mapping are compared by the means of
// their pixel pairs: interlaced nearest greys, whose pairs show a mean.
constexpr bool seen_as_pair_means(OutputMode mode, Levels levels) {
    return mode == OutputMode::Interlaced && levels == Levels::Nearest;
}
// The nearest of the sums to `sum` (0..510), ties to the lower one.
int nearest_blend(int sum, const BlendLevels& b);

// The nearest mapping of one value v at dither threshold t of n (0 <= t < n,
// the Bayer matrix entry of the pixel; n = 16 for the order-4 matrix, 64 for
// order 8) with dither strength S. With lo <= v < hi the greys of g around
// v, x = 2 (v - lo) - (hi - lo) and the spread a = 0, 1, 2, 4 for S = 0..3:
// hi when 4 n x > a (2 t + 1 - n) (hi - lo), else lo. At S = 3 a flat value
// shows hi on k of every n pixels, k = n (v - lo) / (hi - lo) rounded to the
// nearest whole number (halves down); lower strengths mix only the values
// nearer the middle between the two greys (S = 2: the middle half) and put
// the rest on their nearest grey; S = 0 is the nearest grey, ties to the
// darker one. Values below the darkest grey give it, values from the
// brightest up give the brightest.
int nearest_dithered(int v, int t, int n, int strength, const GreySet& g);
// The nearest grey of g, ties to the darker one.
int nearest_grey(int v, const GreySet& g);

}  // namespace kelp
