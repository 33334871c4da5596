#include "kelp/engine/levels.h"

#include <algorithm>
#include <cstdlib>

#include "kelp/engine/settings.h"
#include "kelp/engine/stores.h"

namespace kelp {

const std::uint8_t kBayer4[4][4] = {
    {0, 8, 2, 10},
    {12, 4, 14, 6},
    {3, 11, 1, 9},
    {15, 7, 13, 5},
};

const std::uint8_t kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
};

int quantise4(int v) {
    static constexpr int kLevels[3] = {68, 108, 149};
    int best = 0;
    int best_d = std::abs(v);
    for (int level : kLevels) {
        const int d = std::abs(v - level);
        if (d < best_d) {
            best_d = d;
            best = level;
        }
    }
    return best;
}

int quantise2(int v) { return std::abs(v - 255) < std::abs(v) ? 149 : 0; }

int dither(int v, int o, int mask, const DitherSettings& s) {
    if (!s.dither) return v;
    if (s.positive)
        v = std::min(255, v + o);
    else
        v = std::max(0, v - o);
    return v & mask;
}

namespace {

// Maps a width x height array of values in place. `interlace_columns` is the
// number of matrix columns the interlaced mode cycles through (8 for frames,
// 4 for the codebook).
void map_levels(std::int32_t* values, int width, int height, const DitherSettings& s,
                int interlace_columns) {
    const int shift = std::clamp(s.strength, kStrengthLimits.min, kStrengthLimits.max);
    for (int y = 0; y < height; ++y) {
        std::int32_t* row = values + static_cast<std::size_t>(y) * width;
        switch (s.mode) {
            case OutputMode::Multicolour:
                // Only the left pixel of each pair is read; both get its level.
                for (int x = 0; x + 1 < width; x += 2) {
                    const int o = kBayer4[y & 3][(x >> 1) & 3] << shift;
                    row[x] = row[x + 1] = quantise4(dither(row[x], o, 192, s));
                }
                break;
            case OutputMode::Interlaced:
                for (int x = 0; x < width; ++x) {
                    const int o = kBayer8[y & 7][x % interlace_columns] << shift;
                    row[x] = quantise4(dither(row[x], o, 192, s));
                }
                break;
            case OutputMode::Hires:
                for (int x = 0; x < width; ++x) {
                    const int o = kBayer8[y & 7][x & 7] << shift;
                    row[x] = quantise2(dither(row[x], o, 128, s));
                }
                break;
        }
    }
}

}  // namespace

void map_frame_levels(std::int32_t* values, const DitherSettings& s) {
    map_levels(values, kFrameWidth, kFrameHeight, s, 8);
}

void map_codebook_levels(std::int32_t* values, const DitherSettings& s) {
    map_levels(values, kCodebookSide, kCodebookSide, s, 4);
}

}  // namespace kelp
