#include "kelp/engine/levels.h"

#include <algorithm>
#include <bit>
#include <cstdint>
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
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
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

int grey_colour(int grey) {
    switch (grey) {
    case 0: return 0;
    case 68: return 11;
    case 108: return 12;
    case 149: return 15;
    case 255: return 1;
    default: return -1;
    }
}

int grey_code(int level, const GreySet& g) {
    const int cell = g.darkest() == 0 ? 0 : 255;
    if (level == cell) return 3;
    static constexpr int kRankCode[3] = {1, 2, 0};  // the other three, darkest first
    int rank = 0;
    for (int i = 0; i < g.count && rank < 3; ++i) {
        const int grey = g.grey[std::size_t(i)];
        if (grey == cell) continue;
        if (level == grey) return kRankCode[rank];
        ++rank;
    }
    return 0;
}

GreySet classic_greys(OutputMode mode) {
    return mode == OutputMode::Hires ? GreySet{2, {0, 149, 0, 0}} : GreySet{4, {0, 68, 108, 149}};
}

void add_to_histogram(GreyHistogram& h, const std::uint8_t* frame, OutputMode mode) {
    if (mode != OutputMode::Hires) {
        for (int i = 0; i < kFramePixels; i += 2)
            ++h[std::size_t((frame[i] + frame[i + 1] + 1) >> 1)];
    } else {
        for (int i = 0; i < kFramePixels; ++i) ++h[frame[i]];
    }
}

namespace {

// The rule of nearest_dithered over any ascending levels[0..count-1] (the
// greys, or the interlaced mode's sums of two greys); returns the index of
// the level. Strength 0 gives the nearest level, ties to the lower one.
int dithered_index(int v, int t, int n, int strength, const int* levels, int count) {
    static constexpr int kSpread[4] = {0, 1, 2, 4};
    int i = 0;
    while (i + 1 < count && v >= levels[i + 1]) ++i;
    if (i + 1 >= count || v <= levels[i]) return i;
    const int lo = levels[i];
    const int hi = levels[i + 1];
    const int a = kSpread[std::clamp(strength, 0, 3)];
    const int x = 2 * (v - lo) - (hi - lo);
    return 4 * n * x > a * (2 * t + 1 - n) * (hi - lo) ? i + 1 : i;
}

}  // namespace

GreySet choose_greys(const GreyHistogram& h, OutputMode mode) {
    const int count = mode == OutputMode::Hires ? 2 : 4;
    GreySet best{count, mode == OutputMode::Hires ? std::array<int, 4>{0, 255, 0, 0}
                                                  : std::array<int, 4>{0, 68, 149, 255}};
    std::uint64_t total = 0;
    for (std::uint32_t n : h) total += n;
    if (total == 0) return best;
    std::uint64_t best_cost = UINT64_MAX;
    // Every subset of the five greys with `count` members, by bit mask in
    // increasing order (bit i = kC64Greys[i]).
    for (unsigned mask = 1; mask < 32; ++mask) {
        if (std::popcount(mask) != count) continue;
        GreySet g{count, {}};
        int k = 0;
        for (int i = 0; i < 5; ++i)
            if (mask & (1u << i)) g.grey[std::size_t(k++)] = kC64Greys[std::size_t(i)];
        std::uint64_t cost = 0;
        if (mode == OutputMode::Interlaced) {
            // A pair shows the mean of two greys: measured on sums, twice
            // the values.
            const BlendLevels b = blend_levels(g);
            for (int v = 0; v < 256; ++v) {
                const std::int64_t d = 2 * v - nearest_blend(2 * v, b);
                cost += std::uint64_t(d * d) * h[std::size_t(v)];
            }
        } else {
            for (int v = 0; v < 256; ++v) {
                const std::int64_t d = v - nearest_grey(v, g);
                cost += std::uint64_t(d * d) * h[std::size_t(v)];
            }
        }
        if (cost < best_cost) {
            best_cost = cost;
            best = g;
        }
    }
    return best;
}

BlendLevels blend_levels(const GreySet& g) {
    BlendLevels b;
    for (int i = 0; i < g.count; ++i)
        for (int j = i; j < g.count; ++j) {
            const int lo = g.grey[std::size_t(i)], hi = g.grey[std::size_t(j)];
            const int sum = lo + hi;
            // Of two splits of one sum, the one of the nearer greys flickers less.
            int k = 0;
            while (k < b.count && b.sum[std::size_t(k)] < sum) ++k;
            if (k < b.count && b.sum[std::size_t(k)] == sum) {
                if (hi - lo < b.hi[std::size_t(k)] - b.lo[std::size_t(k)]) {
                    b.lo[std::size_t(k)] = lo;
                    b.hi[std::size_t(k)] = hi;
                }
                continue;
            }
            for (int m = b.count; m > k; --m) {
                b.sum[std::size_t(m)] = b.sum[std::size_t(m - 1)];
                b.lo[std::size_t(m)] = b.lo[std::size_t(m - 1)];
                b.hi[std::size_t(m)] = b.hi[std::size_t(m - 1)];
            }
            b.sum[std::size_t(k)] = sum;
            b.lo[std::size_t(k)] = lo;
            b.hi[std::size_t(k)] = hi;
            ++b.count;
        }
    return b;
}

int nearest_blend(int sum, const BlendLevels& b) {
    return b.sum[std::size_t(dithered_index(sum, 0, 16, 0, b.sum.data(), b.count))];
}

int nearest_dithered(int v, int t, int n, int strength, const GreySet& g) {
    return g.grey[std::size_t(dithered_index(v, t, n, strength, g.grey.data(), g.count))];
}

int nearest_grey(int v, const GreySet& g) { return nearest_dithered(v, 0, 16, 0, g); }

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
void map_levels_classic(std::int32_t* values, int width, int height, const DitherSettings& s,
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

// Maps a width x height array of values in place with the nearest mapping.
// Both sizes are multiples of 8 and the dither matrices repeat every 8
// pixels, so a block of a frame and the same picture as a codebook tile get
// the same pattern.
void map_levels_nearest(std::int32_t* values, int width, int height, const DitherSettings& s,
                        const GreySet& g) {
    const int strength = s.dither ? s.strength : 0;
    const BlendLevels b = s.mode == OutputMode::Interlaced ? blend_levels(g) : BlendLevels{};
    for (int y = 0; y < height; ++y) {
        std::int32_t* row = values + static_cast<std::size_t>(y) * width;
        if (s.mode == OutputMode::Multicolour) {
            // A pixel pair shows one grey: the mean of the two.
            for (int x = 0; x + 1 < width; x += 2) {
                const int v = std::clamp((row[x] + row[x + 1] + 1) >> 1, 0, 255);
                row[x] = row[x + 1] =
                    nearest_dithered(v, kBayer4[y & 3][(x >> 1) & 3], 16, strength, g);
            }
        } else if (s.mode == OutputMode::Interlaced) {
            // The two character sets show a pair's pixels in turn, so the eye
            // sees the mean of two greys: the pair's sum goes to the nearest
            // sum of two greys, the brighter grey on the brighter pixel.
            for (int x = 0; x + 1 < width; x += 2) {
                const int sum = std::clamp(row[x], 0, 255) + std::clamp(row[x + 1], 0, 255);
                const int k = dithered_index(sum, kBayer4[y & 3][(x >> 1) & 3], 16, strength,
                                             b.sum.data(), b.count);
                const bool right_brighter = row[x + 1] >= row[x];
                row[x] = right_brighter ? b.lo[std::size_t(k)] : b.hi[std::size_t(k)];
                row[x + 1] = right_brighter ? b.hi[std::size_t(k)] : b.lo[std::size_t(k)];
            }
        } else {
            for (int x = 0; x < width; ++x)
                row[x] = nearest_dithered(std::clamp(row[x], 0, 255), kBayer8[y & 7][x & 7], 64,
                                          strength, g);
        }
    }
}

}  // namespace

void map_frame_levels(std::int32_t* values, const DitherSettings& s, const GreySet* nearest) {
    if (nearest)
        map_levels_nearest(values, kFrameWidth, kFrameHeight, s, *nearest);
    else
        map_levels_classic(values, kFrameWidth, kFrameHeight, s, 8);
}

void map_codebook_levels(std::int32_t* values, const DitherSettings& s, const GreySet* nearest) {
    if (nearest)
        map_levels_nearest(values, kCodebookSide, kCodebookSide, s, *nearest);
    else
        map_levels_classic(values, kCodebookSide, kCodebookSide, s, 4);
}

void map_block_levels(std::int32_t* values, const DitherSettings& s, const GreySet& g) {
    map_levels_nearest(values, 8, 8, s, g);
}

}  // namespace kelp
