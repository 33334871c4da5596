#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/engine/engine.h"
#include "test_support.h"

namespace kelp {
namespace {

using test::block_of;
using test::fill_block;
using test::flat;

struct Case {
    const char* name;
    std::vector<int> frames;  // flat value of block 0 in slots 0, 1, ...
    int n;
    int tolerance;
    std::vector<int> expected;
};

TEST(KelpMotionStatic, Table) {
    const Case cases[] = {
        {"one frame changes nothing", {100, 101}, 1, 256, {100, 101}},
        {"tolerance 0 changes nothing", {100, 100, 101}, 3, 0, {100, 100, 101}},
        {"mean equal to T is kept", {100, 108}, 2, 8, {100, 108}},
        {"mean below T is copied", {100, 108}, 2, 9, {100, 100}},
        {"T 256 copies frame c forward", {0, 255, 17, 255}, 4, 256, {0, 0, 0, 0}},
        {"copies carry forward, drifts stop", {100, 104, 108, 112}, 4, 5, {100, 100, 108, 108}},
        {"frames past N untouched", {100, 101, 102}, 2, 8, {100, 100, 102}},
    };
    for (const Case& c : cases) {
        Engine e;
        for (std::size_t s = 0; s < c.frames.size(); ++s) fill_block(e, static_cast<int>(s), 0, c.frames[s]);
        e.motion_static(0, c.n, c.tolerance, test::plain_settings(), Reporter{});
        for (std::size_t s = 0; s < c.expected.size(); ++s)
            EXPECT_EQ(block_of(e, static_cast<int>(s), 0), flat(c.expected[s])) << c.name << " slot " << s;
        // The as-loaded store keeps the frames as loaded.
        Block b;
        e.loaded_frames().read_block(1, 0, b);
        EXPECT_EQ(b, flat(c.frames[1])) << c.name;
    }
}

TEST(KelpMotionStatic, StatusAndClampedWindow) {
    Engine e;
    for (int s = 250; s < 256; ++s) fill_block(e, s, 999, 50 + s - 250);
    std::vector<std::string> texts;
    std::vector<int> bars;
    Reporter rep{[&](const std::string& t) { texts.push_back(t); }, [&](int v) { bars.push_back(v); }};
    e.motion_static(250, 32, 8, test::plain_settings(), rep);
    ASSERT_EQ(texts.size(), 26u);
    EXPECT_EQ(texts[0], "Motionstatic process:0%. Using Tolerance:8");
    EXPECT_EQ(texts[24], "Motionstatic process:96%. Using Tolerance:8");
    EXPECT_EQ(texts[25], "Motionstatic process complete (Amount of Frames limited to 6: frames 251 to 256)");
    EXPECT_EQ(bars[1], 10);   // 4 x 2.55 rounded
    EXPECT_EQ(bars[24], 245);
    EXPECT_EQ(bars.back(), 0);
    for (int s = 250; s < 256; ++s) EXPECT_EQ(block_of(e, s, 999), flat(50)) << s;
}

}  // namespace
}  // namespace kelp
