#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kelp/engine/engine.h"
#include "tests/kelp_engine/test_support.h"

namespace kelp {
namespace {

using test::distinct_block;
using test::flat;
using test::set_tile;
using test::tile_of;

TEST(KelpDedup, DuplicateTileMovesTheRestDown) {
    Engine e;
    for (int t = 0; t < kTiles; ++t) set_tile(e, t, distinct_block(t + 1));
    set_tile(e, 7, distinct_block(4));  // same as tile 3
    e.dedup_codebook();
    for (int t = 0; t < 7; ++t) EXPECT_EQ(tile_of(e, t), distinct_block(t + 1)) << t;
    for (int t = 7; t < 255; ++t) EXPECT_EQ(tile_of(e, t), distinct_block(t + 2)) << t;
    EXPECT_EQ(tile_of(e, 255), flat(0));
}

bool only_levels(const std::uint8_t* p, int count) {
    for (int i = 0; i < count; ++i)
        if (p[i] != 0 && p[i] != 68 && p[i] != 108 && p[i] != 149) return false;
    return true;
}

TEST(KelpReindex, BakesLevelsIntoFramesAndCodebook) {
    for (OutputMode mode : {OutputMode::Multicolour, OutputMode::Interlaced, OutputMode::Hires}) {
        auto e = std::make_unique<Engine>();
        for (int f = 4; f < 7; ++f)
            for (int b = 0; b < kBlocks; ++b)
                test::paint_block(*e, f, b, [&](int i, int j) {
                    return (b * 13 + i * 17 + j * 5 + f * 31) % 256;
                });
        for (int t = 0; t < kTiles; ++t)
            e->codebook().write_tile(t, [&] {
                Block b;
                for (int i = 0; i < 64; ++i) b[i] = (t * 7 + i * 3) % 256;
                return b;
            }());
        set_tile(*e, 3, flat(40));
        set_tile(*e, 7, flat(50));
        EncoderSettings rs;
        rs.current_frame = 4;
        rs.frames = 3;
        rs.dither.mode = mode;
        rs.dither.strength = 1;
        const EncoderSettings before = rs;
        const auto r = e->reindex_c64(rs);
        ASSERT_TRUE(r);

        // The caller's settings stay; the result carries dithering switched off.
        EXPECT_TRUE(rs.dither.dither);
        EXPECT_TRUE(r->dither_switched_off);
        EXPECT_FALSE(r->dither.dither);
        EXPECT_EQ(r->dither.strength, before.dither.strength);
        EXPECT_EQ(r->dither.mode, mode);
        EXPECT_EQ(r->mode, mode);
        EXPECT_EQ(r->window.start, 4);
        EXPECT_EQ(r->window.count, 3);
        EXPECT_FALSE(r->window.clamped());
        rs.dither = r->dither;
        ASSERT_TRUE(e->reindexed().set);
        EXPECT_EQ(e->reindexed().start, 4);
        EXPECT_EQ(e->reindexed().count, 3);
        EXPECT_EQ(e->reindexed().mode, mode);
        for (int f = 4; f < 7; ++f)
            EXPECT_TRUE(only_levels(e->frames().frame(f), kFramePixels)) << f;
        EXPECT_EQ(e->frames().frame(7)[0], 0);  // outside the window: untouched
        std::vector<std::uint8_t> cb(kCodebookValues);
        for (int i = 0; i < kCodebookValues; ++i)
            cb[i] = static_cast<std::uint8_t>(e->codebook().data()[i]);
        EXPECT_TRUE(only_levels(cb.data(), kCodebookValues));
        // With negative dither at strength 1, 40 and 50 both become 0: tile 7
        // goes, the tiles after it move down, and the last tile is empty.
        EXPECT_EQ(tile_of(*e, 3), flat(0));
        EXPECT_NE(tile_of(*e, 7), flat(0));
        EXPECT_EQ(tile_of(*e, 255), flat(0));
        // Reindexed frames render to a C64 preview equal to the reconstruction.
        for (int f = 4; f < 7; ++f) {
            e->render_frame(f, rs);
            EXPECT_EQ(std::memcmp(e->c64_picture().pixels.get(),
                                  e->reconstruction_picture().pixels.get(), kFramePixels),
                      0)
                << f;
        }
    }
}

// Mapping a codebook onto the nearest greys can leave tiles that no block
// uses (here every tile is the same flat grey); reindexing gives them the
// blocks the codebook shows worst, so a window of few patterns on the greys
// comes out exact, and with less weight on the mean the compressor still
// picks each block's own tile.
TEST(KelpReindex, NearestGivesUnusedTilesTheBlocksShownWorst) {
    struct Case {
        int frames;
        int patterns;  // distinct blocks of the window, at most 255
    };
    const Case cases[] = {{1, 2}, {3, 40}, {2, 200}};
    for (const Case& c : cases) {
        auto e = std::make_unique<Engine>();
        const int greys[4] = {0, 68, 108, 149};
        auto pattern = [&](int id, int i, int j) {
            // Four bits of the id a row of pixel pairs, spread over the greys.
            const int pair = (j * 4 + i / 2) % 16;
            return greys[((id * 7 + pair * (id % 5 + 1)) >> (pair % 3)) & 3];
        };
        for (int f = 0; f < c.frames; ++f)
            for (int b = 0; b < kBlocks; ++b) {
                const int id = (b * 3 + f * 11) % c.patterns;
                test::paint_block(*e, f, b, [&](int i, int j) { return pattern(id, i, j); });
            }
        for (int t = 0; t < kTiles; ++t) set_tile(*e, t, flat(100));
        EncoderSettings s = test::plain_settings(256, 0, c.frames);
        s.levels = Levels::Nearest;
        const auto r = e->reindex_c64(s);
        ASSERT_TRUE(r);
        s.dither = r->dither;
        for (int f = 0; f < c.frames; ++f) {
            e->render_frame(f, s);
            ASSERT_EQ(
                std::memcmp(e->c64_picture().pixels.get(), e->frames().frame(f), kFramePixels), 0)
                << c.patterns << " patterns, frame " << f;
        }
    }
}

// Interlaced, the eye sees each pixel pair as the mean of its two greys: a
// window whose pairs all sum to sums of two of the greys comes out with every
// pair showing its own mean, whichever two pixels made it up. (Compared
// pixel by pixel, a pair of 88 and 88 is as far from 68 + 108 as from
// 68 + 68.)
TEST(KelpReindex, NearestInterlacedShowsEveryPairItsMean) {
    auto e = std::make_unique<Engine>();
    // Sums of two of 0, 68, 108, 149; every grey is needed for one of them.
    const int sums[] = {0, 68, 136, 176, 216, 217, 257, 298};
    auto pair_sum = [&](int id, int pair) { return sums[(id * 5 + pair * (id % 3 + 1)) % 8]; };
    const int frames = 2, patterns = 60;
    for (int f = 0; f < frames; ++f)
        for (int b = 0; b < kBlocks; ++b) {
            const int id = (b * 7 + f * 13) % patterns;
            test::paint_block(*e, f, b, [&](int i, int j) {
                const int sum = pair_sum(id, j * 4 + i / 2);
                // Split unevenly and either way round, by the block.
                const int left = (id & 1) ? sum / 2 : sum - sum / 2;
                return i % 2 == 0 ? left : sum - left;
            });
        }
    for (int t = 0; t < kTiles; ++t) set_tile(*e, t, flat(100));
    EncoderSettings s = test::plain_settings(256, 0, frames);
    s.levels = Levels::Nearest;
    s.dither.mode = OutputMode::Interlaced;
    const auto r = e->reindex_c64(s);
    ASSERT_TRUE(r);
    EXPECT_EQ(e->reindexed().greys, (GreySet{4, {0, 68, 108, 149}}));
    s.dither = r->dither;
    for (int f = 0; f < frames; ++f) {
        e->render_frame(f, s);
        const std::uint8_t* shown = e->c64_picture().pixels.get();
        const std::uint8_t* source = e->frames().frame(f);
        for (int i = 0; i < kFramePixels; i += 2)
            ASSERT_EQ(shown[i] + shown[i + 1], source[i] + source[i + 1])
                << "frame " << f << " pixel " << i;
    }
}

TEST(KelpReindex, ClampedWindowAndReset) {
    auto e = std::make_unique<Engine>();
    for (int f = 250; f < 256; ++f) test::fill_frame(*e, f, 100);
    set_tile(*e, 0, flat(100));
    EncoderSettings rs = test::plain_settings(256, 254, 10);
    const auto r = e->reindex_c64(rs);
    ASSERT_TRUE(r);
    EXPECT_EQ(e->reindexed().count, 2);
    EXPECT_EQ(r->window.count, 2);
    EXPECT_EQ(r->window.requested, 10);
    EXPECT_TRUE(r->window.clamped());
    EXPECT_EQ(e->frames().frame(255)[0], 108);
    EXPECT_EQ(e->frames().frame(253)[0], 100);

    ASSERT_TRUE(e->reset(rs));
    EXPECT_FALSE(e->reindexed().set);
    EXPECT_EQ(e->frames().frame(255)[0], 100);
    for (int t = 0; t < kTiles; ++t)
        ASSERT_EQ(tile_of(*e, t), flat(0)) << t;  // no codebook loaded: black
    EXPECT_EQ(e->codebook_picture().pixels[0], 0);
}

}  // namespace
}  // namespace kelp
