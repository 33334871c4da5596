#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kelp/engine/engine.h"
#include "test_support.h"

namespace kelp {
namespace {

TEST(KelpWindowLimits, ClampFrames) {
    struct Case { int c, n, expected; const char* note; };
    const Case cases[] = {
        {0, 32, 32, ""},
        {224, 32, 32, ""},
        {225, 32, 31, " (Amount of Frames limited to 31: frames 226 to 256)"},
        {254, 255, 2, " (Amount of Frames limited to 2: frames 255 to 256)"},
        {0, 0, 1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clamp_frames(c.c, c.n), c.expected) << c.c << "+" << c.n;
        EXPECT_EQ(window_note(c.c, c.n), c.note) << c.c << "+" << c.n;
    }
}

// Every operation given a window or a slot outside the store stays inside
// it (the sanitizer build checks every access).
TEST(KelpWindowLimits, OperationsStayInsideTheStores) {
    auto e = std::make_unique<Engine>();
    for (int s : {0, 254, 255}) test::fill_frame(*e, s, 100 + s % 7);
    struct Case { int c, n, amount; };
    const Case cases[] = {{-3, 3, 0}, {250, 255, 2}, {255, 255, 1000}, {400, 40, 1}, {254, 0, 256}};
    for (const Case& k : cases) {
        RenderSettings rs = test::plain_settings(k.amount);
        e->render_frame(k.c, rs);
        e->compute_index_map(k.c, k.amount);
        e->motion_static(k.c, k.n, 256, rs, Reporter{});
        e->select_threshold(k.c, k.n, 0, rs, Reporter{});
        CentroidParams cp;
        cp.current_frame = k.c;
        cp.frames = k.n;
        cp.iterations = 1;
        cp.settings = rs;
        e->centroid_merge(cp);
        ExhaustiveParams ep;
        ep.current_frame = k.c;
        ep.frames = k.n;
        ep.amount = k.amount;
        e->select_exhaustive(ep);
        RenderSettings r2 = rs;
        e->reindex_c64(k.c, k.n, r2, Reporter{});
        EXPECT_LE(e->reindexed().start + e->reindexed().count, kSlots);
        e->fill_frame_index_maps(r2);
        e->build_delta_maps();
        e->encode_all(DeltaMethod::XyDelta);
    }
    for (int i = 1000; i < kIndexMapSize; ++i) EXPECT_EQ(e->index_map()[i], 0);
}

}  // namespace
}  // namespace kelp
