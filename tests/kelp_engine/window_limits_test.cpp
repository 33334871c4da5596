/*
 * Checks that frame windows are clamped to the slots of the store, and that every engine operation
 * still succeeds when given windows or slots past either end, keeping its reads and writes inside
 * the stores.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kelp/engine/engine.h"
#include "tests/kelp_engine/test_support.h"

namespace kelp {
namespace {

TEST(KelpWindowLimits, ClampFrames) {
    struct Case {
        int c, n, start, expected;
        bool clamped;
    };
    // 224 + 32 ends exactly at slot 255 and is not clamped, while 225 + 32 keeps 31 frames and
    // reports it. A request of 0 frames gives one frame without counting as clamped. A negative
    // start moves to 0, and a start of 400 moves to 255, leaving one frame.
    const Case cases[] = {
        {0, 32, 0, 32, false},    {224, 32, 224, 32, false}, {225, 32, 225, 31, true},
        {254, 255, 254, 2, true}, {0, 0, 0, 1, false},       {-3, 3, 0, 3, false},
        {400, 40, 255, 1, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clamp_frames(c.c, c.n), c.expected) << c.c << "+" << c.n;
        const FrameWindow w = frame_window(c.c, c.n);
        EXPECT_EQ(w.start, c.start) << c.c << "+" << c.n;
        EXPECT_EQ(w.count, c.expected) << c.c << "+" << c.n;
        EXPECT_EQ(w.requested, c.n) << c.c << "+" << c.n;
        EXPECT_EQ(w.clamped(), c.clamped) << c.c << "+" << c.n;
    }
}

// Every operation given a window or a slot outside the store stays inside
// it (the sanitizer build checks every access).
TEST(KelpWindowLimits, OperationsStayInsideTheStores) {
    auto e = std::make_unique<Engine>();
    // Slots 0, 254 and 255 get different flat values (100, 103, 104), so the windows near the top
    // of the store see real pictures.
    for (int s : {0, 254, 255}) test::fill_frame(*e, s, 100 + s % 7);
    struct Case {
        int c, n, amount;
    };
    const Case cases[] = {{-3, 3, 0}, {250, 255, 2}, {255, 255, 1000}, {400, 40, 1}, {254, 0, 256}};
    for (const Case& k : cases) {
        EncoderSettings s = test::plain_settings(k.amount, k.c, k.n);
        // One merge iteration is enough, since only the reach of the accesses is tested.
        s.iterations = 1;
        EXPECT_TRUE(e->render_frame(k.c, s));
        EXPECT_TRUE(e->compute_index_map(k.c, k.amount));
        s.tolerance = 256;
        EXPECT_TRUE(e->motion_static(s));
        s.tolerance = 0;
        EXPECT_TRUE(e->select_threshold(s));
        EXPECT_TRUE(e->centroid_merge(s));
        EXPECT_TRUE(e->select_exhaustive(s));
        const auto r = e->reindex_c64(s);
        ASSERT_TRUE(r);
        EXPECT_LE(e->reindexed().start + e->reindexed().count, kSlots);
        // Compression uses the dither switches that reindexing settled on, as the encoder does.
        s.dither = r->dither;
        const auto coded = e->compress(s, DeltaMethod::XyDelta);
        ASSERT_TRUE(coded);
        EXPECT_EQ(coded->frames, e->reindexed().count);
    }
    // Entries past the first 1000 (one per block) stay zero after all the calls, so no case above
    // wrote beyond a frame's cells.
    for (int i = 1000; i < kIndexMapSize; ++i) EXPECT_EQ(e->index_map()[i], 0);
}

}  // namespace
}  // namespace kelp
