#include "glint64/engine/palette.h"

#include <cstdint>

const COLORVALUE C64Palette[16] = {
    MakeColour(0, 0, 0),        // 0 black
    MakeColour(255, 255, 255),  // 1 white
    MakeColour(206, 26, 36),    // 2 red
    MakeColour(48, 230, 198),   // 3 cyan
    MakeColour(180, 26, 226),   // 4 purple
    MakeColour(31, 210, 30),    // 5 green
    MakeColour(33, 27, 174),    // 6 blue
    MakeColour(229, 246, 10),   // 7 yellow
    MakeColour(184, 65, 4),     // 8 orange
    MakeColour(106, 51, 4),     // 9 brown
    MakeColour(254, 74, 87),    // 10 light red
    MakeColour(66, 66, 66),     // 11 dark grey
    MakeColour(113, 113, 113),  // 12 grey
    MakeColour(89, 254, 89),    // 13 light green
    MakeColour(95, 83, 254),    // 14 light blue
    MakeColour(165, 165, 165),  // 15 light grey
};

int ColourNumberOf(COLORVALUE value) {
    for (int n = 0; n < 16; ++n)
        if (C64Palette[n] == value) return n;
    return 0;
}

namespace {

template <typename Wide>
int NearestOf(Wide r, Wide g, Wide b) {
    int best = 0;
    Wide bestDistance = 0;
    for (int n = 0; n < 16; ++n) {
        const Wide dr = RedOf(C64Palette[n]) - r;
        const Wide dg = GreenOf(C64Palette[n]) - g;
        const Wide db = BlueOf(C64Palette[n]) - b;
        const Wide d = dr * dr + dg * dg + db * db;
        if (n == 0 || d < bestDistance) {
            bestDistance = d;
            best = n;
        }
    }
    return best;
}

}  // namespace

int NearestColour(int r, int g, int b) {
    // Squared distances of targets within +-20,000 fit in 32 bits; dithering
    // error can carry a target further out, and then the distances are taken
    // in 64 bits so they cannot overflow into a wrong answer.
    constexpr int kNear = 20000;
    if (r >= -kNear && r <= kNear && g >= -kNear && g <= kNear && b >= -kNear && b <= kNear)
        return NearestOf<std::int32_t>(r, g, b);
    return NearestOf<std::int64_t>(r, g, b);
}

int NearestCandidate(int colour, const int* candidates, int count) {
    const COLORVALUE from = C64Palette[colour & 15];
    int best = candidates[0];
    std::int32_t bestDistance = INT32_MAX;
    for (int k = 0; k < count; ++k) {
        const COLORVALUE to = C64Palette[candidates[k] & 15];
        const std::int32_t dr = RedOf(to) - RedOf(from);
        const std::int32_t dg = GreenOf(to) - GreenOf(from);
        const std::int32_t db = BlueOf(to) - BlueOf(from);
        const std::int32_t d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = candidates[k];
        }
    }
    return best;
}
