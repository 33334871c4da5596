/*
 * Tests Engine::centroid_merge. For iterations + 1 passes, it moves each of the first `amount`
 * codebook tiles to the mean of the blocks nearest to it and leaves the tiles at or above amount
 * alone. One test follows a single block through hand-computed passes. The other compares the
 * engine with plain_merge, a direct every-block-against-every-tile version, on random smooth
 * frames for amounts 2, 40 and 256, matching every tile exactly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "kelp/engine/engine.h"
#include "tests/kelp_engine/test_support.h"

namespace kelp {
namespace {

using test::fill_block;
using test::fill_frame;
using test::flat;
using test::set_tile;
using test::tile_of;

TEST(KelpCentroidMerge, PassesAndMembers) {
    // Tile 1 attracts only block 5 of frame 0; tile 2 attracts nothing.
    struct Case {
        int iterations;
        int amount;
        int tile1;
    };
    // Block 5 (101) is nearer 200 than 0, so it joins tile 1. The tile counts as one member
    // itself: (200 + 101) / 2 = 150, then (150 + 101) / 2 = 125, then (125 + 101) / 2 = 113. The
    // zero blocks go to tile 0, which stays 0.
    const Case cases[] = {
        {0, 3, 150},  // one pass: (200 + 101) / 2, truncated
        {1, 3, 125},  // It = 1 is two passes: (150 + 101) / 2
        {2, 3, 113},
    };
    for (const Case& c : cases) {
        auto e = std::make_unique<Engine>();
        fill_frame(*e, 0, 0);
        fill_block(*e, 0, 5, 101);
        // Every tile starts at 7 first, so the tiles at or above amount can be checked as
        // untouched.
        for (int t = 0; t < kTiles; ++t) set_tile(*e, t, flat(7));
        set_tile(*e, 0, flat(0));
        set_tile(*e, 1, flat(200));
        set_tile(*e, 2, flat(255));
        EncoderSettings s = test::plain_settings(c.amount);
        s.iterations = c.iterations;
        const auto r = e->centroid_merge(s);
        ASSERT_TRUE(r);
        EXPECT_EQ(tile_of(*e, 1), flat(c.tile1)) << c.iterations;
        EXPECT_EQ(tile_of(*e, 0), flat(0));
        EXPECT_EQ(tile_of(*e, 2), flat(255));  // no members: unchanged
        for (int t = 3; t < kTiles; ++t) ASSERT_EQ(tile_of(*e, t), flat(7)) << t;  // at or above A
        EXPECT_EQ(r->passes, c.iterations + 1);                                    // It + 1 passes
    }
}

// The merge written out plainly: every block against every tile.
void plain_merge(std::vector<Block>& tiles, const std::vector<std::vector<Block>>& frames,
                 int amount, int iterations) {
    // Each pass assigns every block using the tiles from the previous pass; no tile moves until
    // all blocks have been assigned.
    for (int p = 0; p <= iterations; ++p) {
        std::vector<std::vector<long>> acc(kTiles, std::vector<long>(64, 0));
        // The sums start at the tile's own values and the counts at 1, so the old tile weighs as
        // one member and a tile with no members keeps its value.
        std::vector<long> counts(kTiles, 1);
        for (int t = 0; t < amount; ++t)
            for (int i = 0; i < 64; ++i) acc[t][i] = tiles[t][i];
        for (const auto& frame : frames)
            for (const Block& b : frame) {
                int best = 0;
                long best_d = -1;
                for (int t = 0; t < amount; ++t) {
                    long d = 0;
                    for (int i = 0; i < 64; ++i)
                        d += long(b[i] - tiles[t][i]) * (b[i] - tiles[t][i]);
                    // The strict < keeps the lowest-numbered tile on a tie; the engine has to
                    // break ties the same way for the tiles to match.
                    if (best_d < 0 || d < best_d) best_d = d, best = t;
                }
                for (int i = 0; i < 64; ++i) acc[best][i] += b[i];
                ++counts[best];
            }
        for (int t = 0; t < amount; ++t)
            for (int i = 0; i < 64; ++i) tiles[t][i] = static_cast<int>(acc[t][i] / counts[t]);
    }
}

TEST(KelpCentroidMerge, MatchesThePlainAlgorithm) {
    std::mt19937 rng(5);
    for (int amount : {2, 40, 256}) {
        auto e = std::make_unique<Engine>();
        // Frames 3 and 4 are painted and given to plain_settings as the current frame and the
        // count.
        const int c = 3, n = 2;
        std::vector<std::vector<Block>> frames(n, std::vector<Block>(kBlocks));
        for (int f = 0; f < n; ++f)
            for (int b = 0; b < kBlocks; ++b) {
                // Smooth blocks from a few shapes, so ties and near-ties occur.
                const int base = static_cast<int>(rng() % 8) * 32;
                test::paint_block(*e, c + f, b, [&](int i, int j) {
                    return std::min(255, base + (b % 3) * (i + j));
                });
                frames[f][b] = test::block_of(*e, c + f, b);
            }
        std::vector<Block> tiles(kTiles);
        for (int t = 0; t < kTiles; ++t) {
            // Tile values are only 0, 64, 128 or 192, which makes equal distances common.
            for (int i = 0; i < 64; ++i) tiles[t][i] = static_cast<int>(rng() % 4) * 64;
            set_tile(*e, t, tiles[t]);
        }
        // One iteration is two passes, matching s.iterations = 1 below.
        plain_merge(tiles, frames, amount, 1);
        EncoderSettings s = test::plain_settings(amount, c, n);
        s.iterations = 1;
        ASSERT_TRUE(e->centroid_merge(s));
        for (int t = 0; t < kTiles; ++t)
            ASSERT_EQ(tile_of(*e, t), tiles[t]) << "A " << amount << " tile " << t;
    }
}

}  // namespace
}  // namespace kelp
