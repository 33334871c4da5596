#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kelp/engine/engine.h"
#include "test_support.h"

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
                test::paint_block(*e, f, b, [&](int i, int j) { return (b * 13 + i * 17 + j * 5 + f * 31) % 256; });
        for (int t = 0; t < kTiles; ++t)
            e->codebook().write_tile(t, [&] {
                Block b;
                for (int i = 0; i < 64; ++i) b[i] = (t * 7 + i * 3) % 256;
                return b;
            }());
        set_tile(*e, 3, flat(40));
        set_tile(*e, 7, flat(50));
        RenderSettings rs;
        rs.dither.mode = mode;
        rs.dither.strength = 1;
        std::vector<std::string> texts;
        e->reindex_c64(4, 3, rs, Reporter{[&](const std::string& s) { texts.push_back(s); }, nullptr});

        EXPECT_FALSE(rs.dither.dither);
        ASSERT_TRUE(e->reindexed().set);
        EXPECT_EQ(e->reindexed().start, 4);
        EXPECT_EQ(e->reindexed().count, 3);
        EXPECT_EQ(e->reindexed().mode, mode);
        ASSERT_EQ(texts.size(), 4u);
        EXPECT_EQ(texts[0], "Reindexing to C64 image:0");
        EXPECT_EQ(texts[3], "Reindexed to C64 image");
        for (int f = 4; f < 7; ++f) EXPECT_TRUE(only_levels(e->frames().frame(f), kFramePixels)) << f;
        EXPECT_EQ(e->frames().frame(7)[0], 0);  // outside the window: untouched
        std::vector<std::uint8_t> cb(kCodebookValues);
        for (int i = 0; i < kCodebookValues; ++i) cb[i] = static_cast<std::uint8_t>(e->codebook().data()[i]);
        EXPECT_TRUE(only_levels(cb.data(), kCodebookValues));
        // With negative dither at strength 1, 40 and 50 both become 0: tile 7
        // goes, the tiles after it move down, and the last tile is empty.
        EXPECT_EQ(tile_of(*e, 3), flat(0));
        EXPECT_NE(tile_of(*e, 7), flat(0));
        EXPECT_EQ(tile_of(*e, 255), flat(0));
        // Reindexed frames render to a C64 preview equal to the reconstruction.
        for (int f = 4; f < 7; ++f) {
            e->render_frame(f, rs);
            EXPECT_EQ(std::memcmp(e->c64_picture().pixels.get(), e->reconstruction_picture().pixels.get(),
                                  kFramePixels),
                      0)
                << f;
        }
    }
}

TEST(KelpReindex, ClampedWindowAndReset) {
    auto e = std::make_unique<Engine>();
    for (int f = 250; f < 256; ++f) test::fill_frame(*e, f, 100);
    set_tile(*e, 0, flat(100));
    RenderSettings rs = test::plain_settings();
    std::string last;
    e->reindex_c64(254, 10, rs, Reporter{[&](const std::string& s) { last = s; }, nullptr});
    EXPECT_EQ(e->reindexed().count, 2);
    EXPECT_EQ(last, "Reindexed to C64 image (Amount of Frames limited to 2: frames 255 to 256)");
    EXPECT_EQ(e->frames().frame(255)[0], 108);
    EXPECT_EQ(e->frames().frame(253)[0], 100);

    std::vector<std::string> texts;
    e->reset(254, rs, Reporter{[&](const std::string& s) { texts.push_back(s); }, nullptr});
    EXPECT_EQ(texts, (std::vector<std::string>{"Transferring back original buffer", "Transfer complete"}));
    EXPECT_FALSE(e->reindexed().set);
    EXPECT_EQ(e->frames().frame(255)[0], 100);
    for (int t = 0; t < kTiles; ++t) ASSERT_EQ(tile_of(*e, t), flat(0)) << t;  // no codebook loaded: black
    EXPECT_EQ(e->codebook_picture().pixels[0], 0);
}

}  // namespace
}  // namespace kelp
