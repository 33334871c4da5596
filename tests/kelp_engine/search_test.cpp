#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>

#include "kelp/engine/distance.h"
#include "kelp/engine/engine.h"
#include "kelp/engine/tile_search.h"
#include "tests/kelp_engine/test_support.h"

namespace kelp {
namespace {

using test::flat;
using test::set_tile;

TEST(KelpSearch, TiesAndAmount) {
    Engine e;
    // Tiles 3 and 5 are both at distance 64 from flat 11; 0..2 and 4 farther.
    for (int t = 0; t < 256; ++t) set_tile(e, t, flat(200));
    set_tile(e, 3, flat(10));
    set_tile(e, 5, flat(12));
    set_tile(e, 7, flat(11));  // exact, but above A in the first two cases
    struct Case {
        int amount;
        int block;
        int expected;
    };
    const Case cases[] = {
        {6, 11, 3},               // tie: lowest tile number
        {7, 11, 3},  {8, 11, 7},  // exact match, distance 0
        {2, 11, 0},               // A = 2: only tiles 0 and 1, equal: tile 0
        {2, 200, 0}, {256, 12, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(e.nearest_tile(flat(c.block), c.amount), c.expected) << c.amount;
    set_tile(e, 1, flat(12));
    EXPECT_EQ(e.nearest_tile(flat(12), 256), 1);  // lower of two exact tiles
}

TEST(KelpSearch, FastSearchMatchesPlainScan) {
    // Few distinct values make many ties, which the fast search must break
    // the same way.
    std::mt19937 rng(7);
    auto e = std::make_unique<Engine>();
    for (int round = 0; round < 6; ++round) {
        const int levels = round < 3 ? 3 : 256;
        const int amount = (round % 3 == 0) ? 256 : (round % 3 == 1 ? 2 : 37);
        std::uniform_int_distribution<int> val(0, levels - 1);
        for (int i = 0; i < kCodebookValues; ++i)
            e->codebook().data()[i] = val(rng) * (255 / (levels - 1));
        TileSearch ts;
        ts.prepare(e->codebook(), amount);
        for (int n = 0; n < 2000; ++n) {
            Block b;
            std::uint8_t bytes[64];
            for (int i = 0; i < 64; ++i)
                bytes[i] = static_cast<std::uint8_t>(b[i] = val(rng) * (255 / (levels - 1)));
            if (n % 5 == 0)
                e->codebook().read_tile(n % amount, b), std::copy(b.begin(), b.end(), bytes);
            ASSERT_EQ(ts.nearest(bytes), e->nearest_tile(b, amount)) << round << " " << n;
        }
    }
}

// The weighted search counts the part of the squared error that lies in the
// block means at k / 8: a tile of the block's pattern, a little too bright,
// beats a flat tile of the block's brightness once k is low enough.
TEST(KelpSearch, WeightedSearchTradesMeanForPattern) {
    Engine e;
    Block halves, brighter;  // left half 100, right 140; the same 24 brighter
    for (int i = 0; i < 64; ++i) {
        halves[i] = (i & 7) < 4 ? 100 : 140;
        brighter[i] = halves[i] + 24;
    }
    for (int t = 0; t < kTiles; ++t) set_tile(e, t, flat(250));
    set_tile(e, 4, flat(120));  // squared error 64 x 20^2, all of it pattern
    set_tile(e, 9, brighter);   // squared error 64 x 24^2, all of it mean
    TileSearch ts;
    ts.prepare(e.codebook(), 256);
    std::uint8_t bytes[64];
    for (int i = 0; i < 64; ++i) bytes[i] = static_cast<std::uint8_t>(halves[i]);
    struct Case {
        int k;
        int expected;
    };
    // 512 x 25600 against 512 x 36864 - (8 - k) x 1536^2.
    const Case cases[] = {{8, 4}, {7, 4}, {6, 4}, {5, 9}, {4, 9}, {1, 9}};
    for (const Case& c : cases) EXPECT_EQ(ts.nearest_weighted(bytes, c.k), c.expected) << c.k;
    EXPECT_EQ(ts.nearest(bytes), 4);
}

TEST(KelpSearch, WeightedSearchMatchesPlainScan) {
    // The pruned walk must give the tile of a plain scan of the weighted
    // distance, ties to the lowest tile, for every weight and first guess;
    // with few distinct values there are many ties.
    std::mt19937 rng(11);
    auto e = std::make_unique<Engine>();
    for (int round = 0; round < 6; ++round) {
        const int levels = round < 3 ? 4 : 256;
        const int amount = (round % 3 == 0) ? 256 : (round % 3 == 1 ? 2 : 37);
        std::uniform_int_distribution<int> val(0, levels - 1);
        auto value = [&] {
            return levels == 4 ? std::array<int, 4>{0, 68, 108, 149}[std::size_t(val(rng))]
                               : val(rng);
        };
        for (int i = 0; i < kCodebookValues; ++i) e->codebook().data()[i] = value();
        TileSearch ts;
        ts.prepare(e->codebook(), amount);
        for (int n = 0; n < 1000; ++n) {
            std::uint8_t bytes[64];
            Block b;
            for (int i = 0; i < 64; ++i) bytes[i] = static_cast<std::uint8_t>(b[i] = value());
            if (n % 5 == 0) {
                e->codebook().read_tile(n % amount, b);
                for (int i = 0; i < 64; ++i) bytes[i] = static_cast<std::uint8_t>(b[i] + (n % 3));
            }
            for (int i = 0; i < 64; ++i) b[i] = bytes[i];
            long long block_sum = 0;
            for (int v : b) block_sum += v;
            for (int k : {1, 4, 6, 8}) {
                long long best = 0;
                int expected = -1;
                for (int t = 0; t < amount; ++t) {
                    Block tile;
                    e->codebook().read_tile(t, tile);
                    long long diff = -block_sum;
                    for (int v : tile) diff += v;
                    const long long d = 512LL * sse(tile, b) - (8 - k) * diff * diff;
                    if (expected < 0 || d < best) {
                        best = d;
                        expected = t;
                    }
                }
                ASSERT_EQ(ts.nearest_weighted(bytes, k), expected)
                    << round << " " << n << " k " << k;
                // A first guess, good or bad, changes nothing.
                for (int hint : {expected, n % amount, amount - 1})
                    ASSERT_EQ(ts.nearest_weighted(bytes, k, hint), expected)
                        << round << " " << n << " hint " << hint;
            }
            ASSERT_EQ(ts.nearest_weighted(bytes, 8), ts.nearest(bytes));
        }
    }
}

TEST(KelpSearch, RenderDrawsTilesAndClearsTail) {
    Engine e;
    set_tile(e, 0, flat(0));
    set_tile(e, 1, flat(300));  // beyond a grey level: drawn as 300 & 255
    test::fill_frame(e, 0, 255);
    test::fill_block(e, 0, 41, 0);
    e.render_frame(0, test::plain_settings(2));
    const IndexMap& map = e.index_map();
    EXPECT_EQ(map[0], 1);
    EXPECT_EQ(map[41], 0);
    for (int i = 1000; i < 1024; ++i) EXPECT_EQ(map[i], 0) << i;
    EXPECT_EQ(e.reconstruction_picture().pixels[0], 300 & 255);
    EXPECT_EQ(e.reconstruction_picture().row(8)[8], 0);
    EXPECT_EQ(e.source_picture().pixels[0], 255);
}

TEST(KelpSearch, SimdDistancesMatchPlainOnes) {
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> val(0, 255);
    for (int n = 0; n < 500; ++n) {
        Block a, b;
        std::uint8_t x[64], y[64];
        for (int i = 0; i < 64; ++i) {
            x[i] = static_cast<std::uint8_t>(a[i] = val(rng));
            y[i] = static_cast<std::uint8_t>(b[i] = (n & 1) ? val(rng) : 255 - a[i]);
        }
        ASSERT_EQ(sad_u8(x, y), sad(a, b));
        ASSERT_EQ(sse_u8(x, y), sse(a, b));
        const int limit = sse(a, b) / 2;
        ASSERT_GT(sse_u8_bounded(x, y, limit), limit);
        ASSERT_EQ(sse_u8_bounded(x, y, sse(a, b)), sse(a, b));
    }
}

}  // namespace
}  // namespace kelp
