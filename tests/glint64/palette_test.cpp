#include <gtest/gtest.h>

#include "glint64/engine/palette.h"

namespace {

TEST(Glint64Palette, TableValuesAreDistinctAndLaidOutRedLow) {
    EXPECT_EQ(C64Palette[2], 0x00241ACEu);  // red 206, 26, 36
    for (int a = 0; a < 16; ++a)
        for (int b = a + 1; b < 16; ++b) EXPECT_NE(C64Palette[a], C64Palette[b]) << a << " " << b;
}

TEST(Glint64Palette, NearestColour) {
    struct Case {
        int r, g, b, expect;
    } cases[] = {
        {33, 33, 33, 0},     // equally far from black and dark grey: the lower number
        {128, 128, 128, 12},
        {-300, 600, 0, 5},   // outside the byte range, matched unclamped
        {255, 255, 255, 1},
        {95, 83, 254, 14},
        {100000, -100000, 50000, 4},  // far targets must not overflow into a wrong answer
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearestColour(c.r, c.g, c.b), c.expect) << c.r << "," << c.g << "," << c.b;
}

TEST(Glint64Palette, ColourNumberByWholeValue) {
    EXPECT_EQ(ColourNumberOf(0x000441B8), 8);
    EXPECT_EQ(ColourNumberOf(0x0004336A), 9);
    for (int n = 0; n < 16; ++n) EXPECT_EQ(ColourNumberOf(C64Palette[n]), n);
}

TEST(Glint64Palette, NearestCandidateKeepsListOrderOnTies) {
    // White among black, light grey, red, blue: light grey is nearest.
    const int list[] = {0, 15, 2, 6};
    EXPECT_EQ(NearestCandidate(1, list, 4), 15);
    // The same candidate twice: the earlier entry (same number) wins.
    const int same[] = {11, 11, 12};
    EXPECT_EQ(NearestCandidate(12, same, 3), 12);
    // An exact tie in distance goes to the earlier candidate in list order,
    // not to the lower colour number.
    const int tie[] = {12, 11};
    EXPECT_EQ(NearestCandidate(12, tie, 2), 12);
}

}  // namespace
