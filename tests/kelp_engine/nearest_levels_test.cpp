// The nearest mapping: the greys it chooses, the mix a flat grey gets, the
// bit pairs the greys go to, and that pictures of the chosen greys stay as
// they are.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "kelp/engine/levels.h"
#include "kelp/engine/stores.h"

namespace kelp {
namespace {

constexpr GreySet kClassicFour{4, {0, 68, 108, 149}};
constexpr GreySet kBlackWhite{2, {0, 255, 0, 0}};

// A flat grey between two neighbouring greys shows the upper one on
// k = n (v - lo) / (hi - lo) of every n pixels at full strength (halves
// down), on fewer towards the nearer grey at lower strengths, and none or
// all at strength 0 (the nearest grey, ties to the darker one).
TEST(KelpNearestLevels, FlatGreyGivesTheDocumentedMix) {
    struct Case {
        OutputMode mode;
        int v;
        int strength;
        int lo, hi;
        int upper;  // pixels showing hi among the n of one matrix tile
    };
    const Case cases[] = {
        {OutputMode::Multicolour, 88, 3, 68, 108, 8},    // half way: 8 of 16
        {OutputMode::Multicolour, 78, 3, 68, 108, 4},    // a quarter: 4 of 16
        {OutputMode::Multicolour, 70, 3, 68, 108, 1},    // 16 x 2 / 40 = 0.8: 1
        {OutputMode::Multicolour, 83, 2, 68, 108, 4},    // 3/8 at strength 2: 4 of 16 (6 at 3)
        {OutputMode::Multicolour, 78, 2, 68, 108, 0},    // a quarter: outside the middle half
        {OutputMode::Multicolour, 88, 0, 68, 108, 0},    // tie: the darker grey
        {OutputMode::Multicolour, 89, 0, 68, 108, 16},   // nearer the upper grey
        {OutputMode::Multicolour, 120, 3, 108, 149, 5},  // 16 x 12 / 41 = 4.7: 5
        {OutputMode::Interlaced, 88, 3, 68, 108, 32},    // 32 of 64
        {OutputMode::Hires, 51, 3, 0, 255, 13},          // 64 / 5 = 12.8: 13 of 64
        {OutputMode::Hires, 200, 0, 0, 255, 64},
    };
    for (const Case& c : cases) {
        const GreySet g = c.mode == OutputMode::Hires ? kBlackWhite : kClassicFour;
        DitherSettings s;
        s.mode = c.mode;
        s.strength = c.strength;
        std::vector<std::int32_t> w(kFramePixels, c.v);
        map_frame_levels(w.data(), s, &g);
        // One tile of the matrix: 4 x 4 pairs, or 8 x 8 pixels.
        const int size = c.mode == OutputMode::Multicolour ? 4 : 8;
        const int step = c.mode == OutputMode::Multicolour ? 2 : 1;
        int upper = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const int v = w[y * kFrameWidth + x * step];
                ASSERT_TRUE(v == c.lo || v == c.hi) << c.v << " gave " << v;
                if (v == c.hi) ++upper;
            }
        EXPECT_EQ(upper, c.upper) << "grey " << c.v << " at strength " << c.strength;
        // The pattern repeats every 8 pixels, and the pair is one grey.
        for (int y = 0; y < kFrameHeight; ++y)
            for (int x = 0; x < kFrameWidth; ++x) {
                ASSERT_EQ(w[y * kFrameWidth + x], w[(y % 8) * kFrameWidth + x % 8])
                    << x << "," << y;
                if (step == 2) {
                    ASSERT_EQ(w[y * kFrameWidth + x], w[y * kFrameWidth + (x & ~1)]);
                }
            }
    }
}

// Values outside the greys' range go to the darkest or brightest grey; a
// pixel pair shows the grey of the mean of its two pixels.
TEST(KelpNearestLevels, EndsAndPairs) {
    DitherSettings s;
    s.strength = 3;
    const GreySet g{4, {68, 108, 149, 255}};
    EXPECT_EQ(nearest_dithered(0, 15, 16, 3, g), 68);
    EXPECT_EQ(nearest_dithered(255, 0, 16, 3, g), 255);
    EXPECT_EQ(nearest_dithered(300, 0, 16, 3, g), 255);
    std::vector<std::int32_t> w(kFramePixels, 0);
    w[0] = 0;
    w[1] = 255;  // mean 128: between 108 and 149, nearer 108
    w[2] = 100;
    w[3] = 200;  // mean 150: 149
    s.strength = 0;
    map_frame_levels(w.data(), s, &g);
    EXPECT_EQ(w[0], 108);
    EXPECT_EQ(w[1], 108);
    EXPECT_EQ(w[2], 149);
    EXPECT_EQ(w[3], 149);
}

// A picture made only of the chosen greys comes back exact, dithered or
// not, in every mode, for frames and for the codebook.
TEST(KelpNearestLevels, PictureOfTheGreysComesBackExact) {
    std::mt19937 rng(25);
    for (OutputMode mode : {OutputMode::Multicolour, OutputMode::Interlaced, OutputMode::Hires}) {
        const GreySet sets[] = {
            mode == OutputMode::Hires ? GreySet{2, {68, 255, 0, 0}} : GreySet{4, {0, 68, 149, 255}},
            mode == OutputMode::Hires ? kBlackWhite : GreySet{4, {68, 108, 149, 255}}};
        for (const GreySet& g : sets)
            for (int strength = 0; strength <= 3; ++strength) {
                DitherSettings s;
                s.mode = mode;
                s.strength = strength;
                std::vector<std::int32_t> frame(kFramePixels), cb(kCodebookValues);
                for (std::size_t i = 0; i < frame.size(); ++i)
                    frame[i] = g.grey[rng() % unsigned(g.count)];
                for (std::size_t i = 0; i < cb.size(); ++i)
                    cb[i] = g.grey[rng() % unsigned(g.count)];
                if (mode == OutputMode::Multicolour) {
                    for (std::size_t i = 0; i < frame.size(); i += 2) frame[i + 1] = frame[i];
                    for (std::size_t i = 0; i < cb.size(); i += 2) cb[i + 1] = cb[i];
                }
                const auto frame_in = frame;
                const auto cb_in = cb;
                map_frame_levels(frame.data(), s, &g);
                map_codebook_levels(cb.data(), s, &g);
                EXPECT_EQ(frame, frame_in) << int(mode) << " strength " << strength;
                EXPECT_EQ(cb, cb_in) << int(mode) << " strength " << strength;
            }
    }
}

TEST(KelpNearestLevels, ChoosesTheGreysThatFitBest) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> values;  // value, count
        OutputMode mode;
        GreySet want;
    };
    const Case cases[] = {
        {"nothing counted", {}, OutputMode::Multicolour, {4, {0, 68, 149, 255}}},
        {"the classic greys",
         {{0, 5}, {68, 5}, {108, 5}, {149, 5}},
         OutputMode::Multicolour,
         kClassicFour},
        {"black and white",
         {{0, 5}, {255, 5}, {68, 1}, {149, 1}},
         OutputMode::Multicolour,
         {4, {0, 68, 149, 255}}},
        {"no black",
         {{70, 9}, {110, 9}, {150, 9}, {250, 9}},
         OutputMode::Multicolour,
         {4, {68, 108, 149, 255}}},
        // Interlaced, 54 and 202 are the means of 0 + 108 and 149 + 255.
        {"interlaced, means of two greys",
         {{54, 9}, {202, 9}},
         OutputMode::Interlaced,
         {4, {0, 108, 149, 255}}},
        {"hires, black and white", {{0, 3}, {255, 3}}, OutputMode::Hires, kBlackWhite},
        {"hires, greys", {{70, 3}, {150, 3}}, OutputMode::Hires, {2, {68, 149, 0, 0}}},
    };
    for (const Case& c : cases) {
        GreyHistogram h{};
        for (auto [v, n] : c.values) h[std::size_t(v)] += std::uint32_t(n);
        EXPECT_EQ(choose_greys(h, c.mode), c.want) << c.what;
    }
}

TEST(KelpNearestLevels, HistogramCountsPairsExceptInHires) {
    std::vector<std::uint8_t> frame(kFramePixels, 10);
    for (int i = 1; i < kFramePixels; i += 2) frame[std::size_t(i)] = 21;  // pair mean 15.5 -> 16
    GreyHistogram multi{}, inter{}, hires{};
    add_to_histogram(multi, frame.data(), OutputMode::Multicolour);
    add_to_histogram(inter, frame.data(), OutputMode::Interlaced);
    add_to_histogram(hires, frame.data(), OutputMode::Hires);
    EXPECT_EQ(multi[16], std::uint32_t(kFramePixels / 2));
    EXPECT_EQ(inter, multi);
    EXPECT_EQ(hires[10], std::uint32_t(kFramePixels / 2));
    EXPECT_EQ(hires[21], std::uint32_t(kFramePixels / 2));
}

// Interlaced, a pixel pair goes to the nearest sum of two greys (ties to the
// lower sum), split with the brighter grey on the brighter pixel; with
// dithering a flat value between two sums mixes them as the greys of the
// other modes are mixed.
TEST(KelpNearestLevels, InterlacedPairsGoToTheNearestMeanOfTwoGreys) {
    const BlendLevels b = blend_levels(kClassicFour);
    ASSERT_EQ(b.count, 10);
    EXPECT_EQ(b.sum[5], 176);
    EXPECT_EQ(b.lo[5], 68);
    EXPECT_EQ(b.hi[5], 108);
    struct Case {
        int left, right;  // the pair
        int want_left, want_right;
    };
    const Case cases[] = {
        {88, 88, 68, 108},     // 176 = 68 + 108
        {100, 76, 108, 68},    // the same sum, brighter on the left
        {74, 74, 0, 149},      // 148: 149 = 0 + 149 is nearer than 136
        {71, 71, 68, 68},      // 142: 136 and 149 are as near; the lower
        {200, 200, 149, 149},  // above the brightest sum
        {10, 20, 0, 0},        // 30: nearer 0 than 68
        {108, 109, 68, 149},   // 217 = 68 + 149, just above 216 = 108 + 108
    };
    DitherSettings s;
    s.mode = OutputMode::Interlaced;
    s.strength = 0;
    for (const Case& c : cases) {
        std::vector<std::int32_t> w(kFramePixels, 0);
        w[0] = c.left;
        w[1] = c.right;
        map_frame_levels(w.data(), s, &kClassicFour);
        EXPECT_EQ(w[0], c.want_left) << c.left << "+" << c.right;
        EXPECT_EQ(w[1], c.want_right) << c.left << "+" << c.right;
    }
    // A flat 78 (sum 156, between 149 and 176) at full strength: 176 on
    // 16 (156 - 149) / 27 = 4.1, so 4 of the 16 pairs of a matrix tile.
    s.strength = 3;
    std::vector<std::int32_t> w(kFramePixels, 78);
    map_frame_levels(w.data(), s, &kClassicFour);
    int upper = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; x += 2) {
            const int sum = w[y * kFrameWidth + x] + w[y * kFrameWidth + x + 1];
            ASSERT_TRUE(sum == 149 || sum == 176) << sum;
            if (sum == 176) ++upper;
        }
    EXPECT_EQ(upper, 4);
}

// A block mapped by itself gets exactly what it gets as part of a frame, in
// every mode and at every strength (the dither matrices repeat every 8
// pixels).
TEST(KelpNearestLevels, BlockMapsAsInTheFrame) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> val(0, 255);
    std::vector<std::int32_t> frame(kFramePixels);
    for (auto& v : frame) v = val(rng);
    struct Case {
        OutputMode mode;
        int strength;
        GreySet g;
    };
    const Case cases[] = {
        {OutputMode::Multicolour, 0, kClassicFour},
        {OutputMode::Multicolour, 3, {4, {68, 108, 149, 255}}},
        {OutputMode::Interlaced, 2, kClassicFour},
        {OutputMode::Hires, 1, kBlackWhite},
    };
    for (const Case& c : cases) {
        DitherSettings s;
        s.mode = c.mode;
        s.strength = c.strength;
        std::vector<std::int32_t> mapped = frame;
        map_frame_levels(mapped.data(), s, &c.g);
        for (int b : {0, 1, 41, 999}) {
            const int x0 = (b % 40) * 8, y0 = (b / 40) * 8;
            std::int32_t block[64];
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i)
                    block[j * 8 + i] = frame[std::size_t((y0 + j) * kFrameWidth + x0 + i)];
            map_block_levels(block, s, c.g);
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i)
                    ASSERT_EQ(block[j * 8 + i],
                              mapped[std::size_t((y0 + j) * kFrameWidth + x0 + i)])
                        << int(c.mode) << " strength " << c.strength << " block " << b;
        }
    }
}

// The colour-RAM pair %11 only shows colours 0 to 7: black, or white in a
// set without black. The other greys keep the classic order of brightness.
TEST(KelpNearestLevels, BitPairsAndColours) {
    struct Case {
        GreySet g;
        int codes[4];  // of the greys, darkest first
    };
    const Case cases[] = {
        {kClassicFour, {3, 1, 2, 0}},
        {{4, {0, 68, 149, 255}}, {3, 1, 2, 0}},
        {{4, {68, 108, 149, 255}}, {1, 2, 0, 3}},
    };
    for (const Case& c : cases)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(grey_code(c.g.grey[std::size_t(i)], c.g), c.codes[i]) << i;
    EXPECT_EQ(grey_code(50, kClassicFour), 0);
    const int colours[][2] = {{0, 0}, {68, 11}, {108, 12}, {149, 15}, {255, 1}, {100, -1}};
    for (auto [grey, colour] : colours) EXPECT_EQ(grey_colour(grey), colour) << grey;
}

}  // namespace
}  // namespace kelp
