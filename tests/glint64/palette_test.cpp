#include <gtest/gtest.h>

#include "glint64/engine/nearest_colour.h"
#include "glint64/engine/palette.h"

#include <random>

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
        {33, 33, 33, 0},  // equally far from black and dark grey: the lower number
        {128, 128, 128, 12},
        {-300, 600, 0, 5},  // outside the byte range, matched unclamped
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

// The key search must give exactly the plain search's answer: on a lattice
// around the palette's own components (ties and near-ties), on random
// targets near and far, at the edges of its 16-bit range and beyond it.
TEST(Glint64Palette, KeySearchEqualsTheFullSearch) {
    auto reference = [](long long r, long long g, long long b) {
        int best = 0;
        long long bestDistance = -1;
        for (int n = 0; n < 16; ++n) {
            const long long dr = RedOf(C64Palette[n]) - r, dg = GreenOf(C64Palette[n]) - g,
                            db = BlueOf(C64Palette[n]) - b;
            const long long d = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = n;
        }
        return best;
    };
    const CNearestColourSearch& search = NearestColourSearch();
    std::vector<int> lattice;
    for (int v = -260; v <= 516; v += 32) {
        lattice.push_back(v);
        lattice.push_back(v + 1);
        lattice.push_back(v + 31);
    }
    for (int r : lattice)
        for (int g : lattice)
            for (int b : lattice)
                ASSERT_EQ(search.Nearest(r, g, b), reference(r, g, b)) << r << "," << g << "," << b;
    // Midpoints between palette colours are where ties and off-by-one keys
    // would show.
    for (int m = 0; m < 16; ++m)
        for (int n = 0; n < 16; ++n)
            for (int dr = -1; dr <= 1; ++dr)
                for (int dg = -1; dg <= 1; ++dg) {
                    const int r = (RedOf(C64Palette[m]) + RedOf(C64Palette[n])) / 2 + dr;
                    const int g = (GreenOf(C64Palette[m]) + GreenOf(C64Palette[n])) / 2 + dg;
                    const int b = (BlueOf(C64Palette[m]) + BlueOf(C64Palette[n])) / 2;
                    ASSERT_EQ(search.Nearest(r, g, b), reference(r, g, b))
                        << r << "," << g << "," << b;
                }
    std::mt19937 rng(3);
    for (int i = 0; i < 300000; ++i) {
        const int span = i % 3 == 0 ? 65536 : i % 3 == 1 ? 4000 : 900;
        const int r = int(rng() % span) - span / 2, g = int(rng() % span) - span / 2,
                  b = int(rng() % span) - span / 2;
        ASSERT_EQ(search.Nearest(r, g, b), reference(r, g, b)) << r << "," << g << "," << b;
    }
    for (int r : {-100000, -32769, -32768, -32767, -1, 0, 255, 32767, 32768, 100000, 1000000})
        for (int g : {-70000, -32768, 5, 32767, 70000})
            for (int b : {-32768, 128, 32767, 40000}) {
                ASSERT_EQ(search.Nearest(r, g, b), reference(r, g, b)) << r << "," << g << "," << b;
                if (CNearestColourSearch::InRange(r, g, b)) {
                    ASSERT_EQ(search.NearestInRange(r, g, b), reference(r, g, b))
                        << r << "," << g << "," << b;
                }
            }
    EXPECT_TRUE(CNearestColourSearch::InRange(-32768, 32767, 0));
    EXPECT_FALSE(CNearestColourSearch::InRange(-32769, 0, 0));
    EXPECT_FALSE(CNearestColourSearch::InRange(0, 0, 32768));
}

}  // namespace
