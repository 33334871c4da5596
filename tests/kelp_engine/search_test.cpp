#include <gtest/gtest.h>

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
    struct Case { int amount; int block; int expected; };
    const Case cases[] = {
        {6, 11, 3},     // tie: lowest tile number
        {7, 11, 3},
        {8, 11, 7},     // exact match, distance 0
        {2, 11, 0},     // A = 2: only tiles 0 and 1, equal: tile 0
        {2, 200, 0},
        {256, 12, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(e.nearest_tile(flat(c.block), c.amount), c.expected) << c.amount;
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
        for (int i = 0; i < kCodebookValues; ++i) e->codebook().data()[i] = val(rng) * (255 / (levels - 1));
        TileSearch ts;
        ts.prepare(e->codebook(), amount);
        for (int n = 0; n < 2000; ++n) {
            Block b;
            std::uint8_t bytes[64];
            for (int i = 0; i < 64; ++i) bytes[i] = static_cast<std::uint8_t>(b[i] = val(rng) * (255 / (levels - 1)));
            if (n % 5 == 0) e->codebook().read_tile(n % amount, b), std::copy(b.begin(), b.end(), bytes);
            ASSERT_EQ(ts.nearest(bytes), e->nearest_tile(b, amount)) << round << " " << n;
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
