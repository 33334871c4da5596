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

namespace {

constexpr COLORVALUE Hex(std::uint32_t rgb) {
    return MakeColour(int(rgb >> 16), int(rgb >> 8 & 255), int(rgb & 255));
}

const std::array<COLORVALUE, 16> kGlint = {
    C64Palette[0],  C64Palette[1],  C64Palette[2],  C64Palette[3], C64Palette[4],  C64Palette[5],
    C64Palette[6],  C64Palette[7],  C64Palette[8],  C64Palette[9], C64Palette[10], C64Palette[11],
    C64Palette[12], C64Palette[13], C64Palette[14], C64Palette[15]};

// Philip "Pepto" Timmermann's palette, from his 2001 article on calculating
// the colour palette of the VIC-II: the sRGB table the article publishes,
// derived from the chip's luminance levels and colour angles.
constexpr std::array<COLORVALUE, 16> kPepto = {
    Hex(0x000000), Hex(0xFFFFFF), Hex(0x68372B), Hex(0x70A4B2), Hex(0x6F3D86), Hex(0x588D43),
    Hex(0x352879), Hex(0xB8C76F), Hex(0x6F4F25), Hex(0x433900), Hex(0x9A6759), Hex(0x444444),
    Hex(0x6C6C6C), Hex(0x9AD284), Hex(0x6C5EB5), Hex(0x959595),
};

// The Colodore palette, also Pepto's: the RGB values his 2017 Colodore model
// of the VIC-II's video output publishes at its default settings (brightness
// 50, contrast 100, saturation 50), from measurements of real machines.
constexpr std::array<COLORVALUE, 16> kColodore = {
    Hex(0x000000), Hex(0xFFFFFF), Hex(0x813338), Hex(0x75CEC8), Hex(0x8E3C97), Hex(0x56AC4D),
    Hex(0x2E2C9B), Hex(0xEDF171), Hex(0x8E5029), Hex(0x553800), Hex(0xC46C71), Hex(0x4A4A4A),
    Hex(0x7B7B7B), Hex(0xA9FF9F), Hex(0x706DEB), Hex(0xB2B2B2),
};

}  // namespace

const std::array<COLORVALUE, 16>& PaletteColours(PaletteId palette) {
    switch (palette) {
    case PaletteId::Pepto: return kPepto;
    case PaletteId::Colodore: return kColodore;
    default: return kGlint;
    }
}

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
