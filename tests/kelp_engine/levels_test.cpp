/*
 * Tests the level mapping from single values up to whole pictures. quantise4 and quantise2 are
 * pinned at their thresholds, dither at its clamp and mask. map_frame_levels and
 * map_codebook_levels are checked in place against quantise(dither(value, matrix entry doubled,
 * mask)), written out pixel by pixel for each output mode. The frame and codebook matrix columns
 * differ in interlaced mode.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kelp/engine/levels.h"
#include "kelp/engine/stores.h"

namespace kelp {
namespace {

// Each row sits on one side of a threshold: quantise4 steps at 35, 89 and 129, and quantise2 steps
// at 128. So 34 maps to 0 and 35 to 68 with four levels, and 127 maps to 0 and 128 to 149 with
// two.
TEST(KelpLevels, QuantiseBoundaries) {
    struct Case {
        int v;
        int four;
        int two;
    };
    const Case cases[] = {
        {0, 0, 0},     {34, 0, 0},      {35, 68, 0},     {88, 68, 0},     {89, 108, 0},
        {127, 108, 0}, {128, 108, 149}, {129, 149, 149}, {255, 149, 149},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quantise4(c.v), c.four) << c.v;
        EXPECT_EQ(quantise2(c.v), c.two) << c.v;
    }
}

TEST(KelpLevels, DitherClampsBeforeMask) {
    DitherSettings neg;  // dither on, negative
    DitherSettings pos;
    pos.positive = true;
    DitherSettings off;
    off.dither = false;
    EXPECT_EQ(dither(250, 120, 192, pos), 192);  // 255 & 192, not (370 & 192)
    // A negative dither subtracts the offset: 10 - 504 clamps to 0 before the mask, and 0 & 192
    // stays 0.
    EXPECT_EQ(dither(10, 504, 192, neg), 0);
    // 200 - 8 = 192, and the two-level mask keeps only bit 128, so 128 comes out.
    EXPECT_EQ(dither(200, 8, 128, neg), 128);
    // A zero offset still masks: 60 & 192 = 0.
    EXPECT_EQ(dither(60, 0, 192, neg), 0);
    EXPECT_EQ(dither(77, 500, 192, off), 77);  // off: no offset, no mask
}

// Maps a constant 320 x 200 picture and returns it.
std::vector<std::int32_t> map_constant(int v, const DitherSettings& s) {
    // The picture is mapped in place, so the returned vector holds levels rather than input
    // values.
    std::vector<std::int32_t> w(kFramePixels + 1, v);
    map_frame_levels(w.data(), s);
    return w;
}

TEST(KelpLevels, NegativeDitherAtMatrixZeroUsesTopBits) {
    // Pixel (0, 0) has matrix entry 0: the quantiser sees v & 192.
    DitherSettings s;
    s.strength = 3;
    struct Case {
        int v;
        int level;
    };
    // 127 & 192 = 64 and 191 & 192 = 128, so each 64-wide band of inputs lands on one level: 64 to
    // 127 give 68, and 128 to 191 give 108.
    const Case cases[] = {{0, 0},     {60, 0},    {63, 0},    {64, 68},  {127, 68},
                          {128, 108}, {191, 108}, {192, 149}, {255, 149}};
    for (const Case& c : cases) EXPECT_EQ(map_constant(c.v, s)[0], c.level) << c.v;
}

TEST(KelpLevels, MulticolourTakesPairsFromTheLeftPixel) {
    DitherSettings s;
    s.dither = false;
    std::vector<std::int32_t> w(kFramePixels + 1);
    // The right pixels are all 255, so a result that used them would show 149 on every pair, not
    // the left pixel's level.
    for (int i = 0; i < kFramePixels; ++i)
        w[i] = (i % 2) ? 255 : (i * 7) % 256;  // right pixels bright
    std::vector<std::int32_t> expect(w);
    map_frame_levels(w.data(), s);
    for (int i = 0; i < kFramePixels; i += 2) {
        ASSERT_EQ(w[i], quantise4(expect[i])) << i;
        ASSERT_EQ(w[i + 1], w[i]) << i;
    }
}

TEST(KelpLevels, ModesUseTheirMatrices) {
    // Every mode against the formula written out; the interlaced codebook
    // uses matrix columns 0..3 only, the interlaced frame all eight.
    for (OutputMode mode : {OutputMode::Multicolour, OutputMode::Interlaced, OutputMode::Hires}) {
        for (bool positive : {false, true}) {
            DitherSettings s;
            s.mode = mode;
            s.positive = positive;
            s.strength = 1;
            std::vector<std::int32_t> frame(kFramePixels + 1), cb(kCodebookValues);
            for (int i = 0; i < kFramePixels; ++i) frame[i] = (i * 37) % 256;
            for (int i = 0; i < kCodebookValues; ++i) cb[i] = (i * 53) % 256;
            // The mapping overwrites its input, so the untouched copies feed the per-pixel
            // expectation.
            const std::vector<std::int32_t> frame0(frame), cb0(cb);
            map_frame_levels(frame.data(), s);
            map_codebook_levels(cb.data(), s);
            // The matrix entry is doubled (<< 1) to form the offset. Multicolour reads the pair's
            // left pixel and indexes the 4-wide matrix by pair column, (x & ~1) >> 1. Interlaced
            // wraps its column at cols, which is 8 for frames and 4 for the codebook. Hires masks
            // with 128 and uses quantise2.
            auto expected = [&](const std::vector<std::int32_t>& src, int w, int x, int y,
                                int cols) {
                if (mode == OutputMode::Multicolour) {
                    const int left = x & ~1;
                    return quantise4(
                        dither(src[y * w + left], kBayer4[y % 4][(left >> 1) % 4] << 1, 192, s));
                }
                if (mode == OutputMode::Interlaced)
                    return quantise4(dither(src[y * w + x], kBayer8[y % 8][x % cols] << 1, 192, s));
                return quantise2(dither(src[y * w + x], kBayer8[y % 8][x % 8] << 1, 128, s));
            };
            for (int y = 0; y < kFrameHeight; ++y)
                for (int x = 0; x < kFrameWidth; ++x)
                    ASSERT_EQ(frame[y * kFrameWidth + x], expected(frame0, kFrameWidth, x, y, 8))
                        << x << "," << y;
            for (int y = 0; y < kCodebookSide; ++y)
                for (int x = 0; x < kCodebookSide; ++x)
                    ASSERT_EQ(cb[y * kCodebookSide + x], expected(cb0, kCodebookSide, x, y, 4))
                        << x << "," << y;
        }
    }
}

TEST(KelpLevels, InterlacedCodebookDiffersFromFramePattern) {
    // Grey 100 at strength 2, row 0, column 6: the frame pattern uses
    // matrix column 6 (offset 40), the codebook column 2 (offset 32).
    DitherSettings s;
    s.mode = OutputMode::Interlaced;
    std::vector<std::int32_t> frame(kFramePixels + 1, 100), cb(kCodebookValues, 100);
    map_frame_levels(frame.data(), s);
    map_codebook_levels(cb.data(), s);
    EXPECT_EQ(frame[6], 0);  // (100 - 40) & 192 = 0
    EXPECT_EQ(cb[6], 68);    // (100 - 32) & 192 = 64
}

}  // namespace
}  // namespace kelp
