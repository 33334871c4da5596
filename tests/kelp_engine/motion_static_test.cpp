/*
 * Tests motion_static on a table of flat blocks and on a window cut short at the end of the store.
 * Each slot's block is compared with the slot before it as already updated. It is replaced by that
 * block when the difference is strictly below the tolerance. The as-loaded store must keep the
 * input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/engine/engine.h"
#include "tests/kelp_engine/test_support.h"

namespace kelp {
namespace {

using test::block_of;
using test::fill_block;
using test::flat;

// One row of the table: block 0 of each listed slot is painted flat, and the step runs over the
// first n slots with the given tolerance.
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
        // A fresh engine per row keeps one row's copies out of the next.
        Engine e;
        for (std::size_t s = 0; s < c.frames.size(); ++s)
            fill_block(e, static_cast<int>(s), 0, c.frames[s]);
        EncoderSettings s = test::plain_settings(256, 0, c.n);
        s.tolerance = c.tolerance;
        const auto r = e.motion_static(s);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->tolerance, c.tolerance) << c.name;
        for (std::size_t s = 0; s < c.expected.size(); ++s)
            EXPECT_EQ(block_of(e, static_cast<int>(s), 0), flat(c.expected[s]))
                << c.name << " slot " << s;
        // The as-loaded store keeps the frames as loaded.
        Block b;
        e.loaded_frames().read_block(1, 0, b);
        EXPECT_EQ(b, flat(c.frames[1])) << c.name;
    }
}

// A start of 250 with 32 frames is cut to the six slots 250..255, and the result reports the
// window as clamped.
TEST(KelpMotionStatic, ClampedWindowAndCount) {
    Engine e;
    // Block 999 holds 50, 51, ... 55. Each step is 1, below tolerance 8, and compares with the
    // updated slot before it, so 50 carries through all six slots.
    for (int s = 250; s < 256; ++s) fill_block(e, s, 999, 50 + s - 250);
    EncoderSettings s = test::plain_settings(256, 250, 32);
    s.tolerance = 8;
    const auto r = e.motion_static(s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->window.start, 250);
    EXPECT_EQ(r->window.count, 6);
    EXPECT_TRUE(r->window.clamped());
    // Every block of the five pairs is within the tolerance (equal blocks
    // are copied too): 1000 x 5 copies.
    EXPECT_EQ(r->blocks_copied, 5000);
    EXPECT_EQ(e.job().bar.load(), 0);
    for (int slot = 250; slot < 256; ++slot) EXPECT_EQ(block_of(e, slot, 999), flat(50)) << slot;
}

}  // namespace
}  // namespace kelp
