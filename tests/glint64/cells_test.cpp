// The conversions that choose their colours: hires-cells, multicolour-cells
// and FLI with perceptual matching, and the palettes they match against.
#include <gtest/gtest.h>

#include <random>

#include "glint64/engine/palette.h"
#include "glint64/engine/perceptual.h"
#include "tests/glint64/test_pictures.h"

namespace {

Rgb RgbOf(COLORVALUE c) { return {RedOf(c), GreenOf(c), BlueOf(c)}; }

// The colour number at (x, y) of the cell picture, decoded from its bytes.
int CellColour(const C64CellPicture& cells, C64Mode mode, int x, int y) {
    const int cell = (y / 8) * 40 + x / 8;
    const int byte = cells.bitmap[cell * 8 + y % 8];
    if (mode == ModeHiresCells)
        return byte >> (7 - x % 8) & 1 ? cells.screen[cell] >> 4 : cells.screen[cell] & 15;
    const int bits = byte >> (6 - 2 * (x % 8 / 2)) & 3;
    return bits == 0   ? cells.background & 15
           : bits == 1 ? cells.screen[cell] >> 4
           : bits == 2 ? cells.screen[cell] & 15
                       : cells.colour[cell] & 15;
}

TEST(Glint64Palette, PublishedPalettes) {
    // Pepto's and Colodore's tables as published, 0xRRGGBB per colour number.
    const std::uint32_t pepto[16] = {0x000000, 0xFFFFFF, 0x68372B, 0x70A4B2, 0x6F3D86, 0x588D43,
                                     0x352879, 0xB8C76F, 0x6F4F25, 0x433900, 0x9A6759, 0x444444,
                                     0x6C6C6C, 0x9AD284, 0x6C5EB5, 0x959595};
    const std::uint32_t colodore[16] = {0x000000, 0xFFFFFF, 0x813338, 0x75CEC8, 0x8E3C97, 0x56AC4D,
                                        0x2E2C9B, 0xEDF171, 0x8E5029, 0x553800, 0xC46C71, 0x4A4A4A,
                                        0x7B7B7B, 0xA9FF9F, 0x706DEB, 0xB2B2B2};
    for (int n = 0; n < 16; ++n) {
        auto hex = [](COLORVALUE c) {
            return std::uint32_t(RedOf(c) << 16 | GreenOf(c) << 8 | BlueOf(c));
        };
        EXPECT_EQ(hex(PaletteColours(PaletteId::Pepto)[n]), pepto[n]) << n;
        EXPECT_EQ(hex(PaletteColours(PaletteId::Colodore)[n]), colodore[n]) << n;
        EXPECT_EQ(PaletteColours(PaletteId::Glint)[n], C64Palette[n]) << n;
    }
}

// A picture made only of what the mode can show, drawn in the palette the
// conversion matches against, comes back pixel for pixel, and the C64 bytes
// decode to it.
TEST(Glint64Cells, RepresentablePicturesComeBackExact) {
    const C64Mode modes[] = {ModeHiresCells, ModeMulticolourCells};
    const PaletteId palettes[] = {PaletteId::Glint, PaletteId::Colodore, PaletteId::Pepto};
    const DitherKind dithers[] = {DitherKind::FloydSteinberg, DitherKind::Classic,
                                  DitherKind::Atkinson,       DitherKind::Bayer4,
                                  DitherKind::BlueNoise,      DitherKind::None};
    for (C64Mode mode : modes)
        for (PaletteId palette : palettes)
            for (DitherKind dither : dithers) {
                SCOPED_TRACE(testing::Message()
                             << NamesOf(mode)->name << " " << OptionNameOf(kPaletteNames, palette)
                             << " " << OptionNameOf(kDitherNames, dither));
                // Each cell: two (hires) or three plus the background 6
                // (multicolour) distinct colours, and a random pattern.
                std::mt19937 rng(int(mode) * 100 + int(palette) * 10 + int(dither));
                int colours[1000][4];
                for (auto& cell : colours) {
                    std::vector<int> pool;
                    for (int n = 0; n < 16; ++n)
                        if (mode == ModeHiresCells || n != 6) pool.push_back(n);
                    std::shuffle(pool.begin(), pool.end(), rng);
                    cell[0] = mode == ModeHiresCells ? pool[0] : 6;
                    for (int k = 1; k < 4; ++k) cell[k] = pool[k];
                }
                const int choices = mode == ModeHiresCells ? 2 : 4;
                std::vector<int> pick(320 * 200);
                for (int y = 0; y < 200; ++y)
                    for (int x = 0; x < 320; ++x)
                        pick[y * 320 + x] = mode == ModeHiresCells || x % 2 == 0
                                                ? int(rng() % choices)
                                                : pick[y * 320 + x - 1];
                const auto& drawn = PaletteColours(palette);
                auto expected = [&](int x, int y) {
                    return colours[(y / 8) * 40 + x / 8][pick[y * 320 + x]];
                };
                auto pb = MakePicture([&](int x, int y) { return RgbOf(drawn[expected(x, y)]); });
                CConvertOptions options;
                options.palette = palette;
                options.dither = dither;
                pb->SetConvertOptions(options);
                pb->Convert(mode, true, false, true);
                int wrong = 0;
                for (int y = 0; y < 200; ++y)
                    for (int x = 0; x < 320; ++x) {
                        const int want = expected(x, y);
                        wrong += PixelRgb(*pb, x, y) != RgbOf(drawn[want]) ||
                                 CellColour(pb->m_cells, mode, x, y) != want;
                    }
                EXPECT_EQ(wrong, 0);
                EXPECT_EQ(pb->m_cells.background, mode == ModeMulticolourCells ? 6 : 0);
            }
}

// On a photograph, in every dither: the preview is what the C64 bytes show,
// and a fixed multicolour background is kept.
TEST(Glint64Cells, PreviewIsWhatTheBytesShow) {
    for (C64Mode mode : {ModeHiresCells, ModeMulticolourCells})
        for (DitherKind dither :
             {DitherKind::FloydSteinberg, DitherKind::Bayer8, DitherKind::None}) {
            SCOPED_TRACE(testing::Message()
                         << NamesOf(mode)->name << " " << OptionNameOf(kDitherNames, dither));
            auto pb = PhotoPicture();
            CConvertOptions options;
            options.dither = dither;
            options.palette = PaletteId::Colodore;
            if (mode == ModeMulticolourCells) options.background = 9;
            pb->SetConvertOptions(options);
            pb->Convert(mode, true, false, true);
            int wrong = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 320; ++x)
                    wrong += PixelRgb(*pb, x, y) !=
                             RgbOf(PaletteColours(
                                 PaletteId::Colodore)[CellColour(pb->m_cells, mode, x, y)]);
            EXPECT_EQ(wrong, 0);
            if (mode == ModeMulticolourCells) {
                EXPECT_EQ(pb->m_cells.background, 9);
            }
        }
}

// Perceptual FLI: the preview is what the FLI bytes show, within the display
// limits of the mode (the three left columns and the bottom four lines show
// the background).
TEST(Glint64FliPerceptual, PreviewIsWhatTheBytesShowWithinTheLimits) {
    for (C64Mode mode : {ModeFli, ModeFliInterlaced})
        for (bool optimise : {true, false}) {
            SCOPED_TRACE(testing::Message() << NamesOf(mode)->name << " optimise " << optimise);
            auto pb = PhotoPicture();
            pb->m_clrD020 = C64Palette[9];
            CConvertOptions options;
            options.match = MatchRule::Perceptual;
            options.dither = DitherKind::FloydSteinberg;
            options.palette = PaletteId::Pepto;
            pb->SetConvertOptions(options);
            pb->Convert(mode, true, false, optimise);
            if (!optimise) {
                EXPECT_EQ(pb->m_fliBackground, 9);
            }
            const int background = pb->m_fliBackground;
            int wrong = 0, outside = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 320; ++x) {
                    // Field of the pixel and its position in that field.
                    const int field = mode == ModeFliInterlaced ? x & 1 : 0;
                    const int fx = x - field;
                    int n = background;
                    if (fx >= 24 && y < 196) {
                        const int cell = (y / 8) * 40 + fx / 8;
                        const int bits =
                            pb->m_fliBitmap[field][cell * 8 + y % 8] >> (6 - 2 * (fx % 8 / 2)) & 3;
                        const int screen = pb->m_fliScreen[field][y % 8][cell];
                        n = bits == 0   ? background
                            : bits == 1 ? screen >> 4
                            : bits == 2 ? screen & 15
                                        : pb->m_fliColour[cell];
                    } else {
                        outside += pb->m_fliBitmap[field][((y / 8) * 40 + fx / 8) * 8 + y % 8] != 0;
                    }
                    wrong += PixelRgb(*pb, x, y) != RgbOf(PaletteColours(PaletteId::Pepto)[n]);
                }
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(outside, 0);
        }
}

// Two flat saturated areas side by side, neither of which the palette has:
// the error the dither cannot place must not run from one into the other.
// Away from the edge, each area looks as it does in a picture of that colour
// alone.
TEST(Glint64Cells, FlatAreasDoNotSmearAcrossAnEdge) {
    const Rgb cyan = {0, 255, 255}, magenta = {255, 0, 255};
    // Mean linear colour of the columns [x0, x1).
    auto mean = [](const CPictureBuffer& pb, int x0, int x1) {
        double sum[3] = {};
        for (int y = 0; y < 200; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 3; ++c) sum[c] += LinearOf(PixelRgb(pb, x, y)[c]);
        for (double& v : sum) v /= 200.0 * (x1 - x0);
        return std::array<double, 3>{sum[0], sum[1], sum[2]};
    };
    for (C64Mode mode : {ModeHiresCells, ModeMulticolourCells, ModeFli, ModeFliInterlaced}) {
        SCOPED_TRACE(NamesOf(mode)->name);
        CConvertOptions options;
        options.match = MatchRule::Perceptual;
        options.palette = PaletteId::Colodore;
        options.dither = DitherKind::FloydSteinberg;
        auto convert = [&](const std::function<Rgb(int, int)>& colour) {
            auto pb = MakePicture(colour);
            pb->SetConvertOptions(options);
            pb->Convert(mode, true, false, true);
            return pb;
        };
        auto split = convert([&](int x, int) { return x < 160 ? cyan : magenta; });
        auto allCyan = convert([&](int, int) { return cyan; });
        auto allMagenta = convert([&](int, int) { return magenta; });
        const auto a = mean(*split, 80, 144), b = mean(*allCyan, 80, 144);
        const auto c = mean(*split, 176, 240), d = mean(*allMagenta, 176, 240);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(a[k], b[k], 0.02) << k;
            EXPECT_NEAR(c[k], d[k], 0.02) << k;
        }
    }
}

// The original conversions in another palette: the same colour numbers,
// drawn in that palette.
TEST(Glint64Cells, OriginalModesKeepTheirColourNumbersInAnyPalette) {
    for (C64Mode mode : {ModeHires, ModeMulticolour, ModeFli, ModeFliInterlaced}) {
        SCOPED_TRACE(NamesOf(mode)->name);
        auto glint = PhotoPicture(), colodore = PhotoPicture();
        CSettings settings;
        LoadDefaults(settings);
        for (auto* pb : {glint.get(), colodore.get()}) {
            pb->m_clrD800 = C64Palette[settings.d800];
            pb->m_clrD021 = C64Palette[settings.d021];
            pb->m_clrMulti01 = C64Palette[settings.MULTI01];
            pb->m_clrMulti10 = C64Palette[settings.MULTI10];
            pb->m_clrMulti11 = C64Palette[settings.MULTI11];
        }
        CConvertOptions options;
        options.palette = PaletteId::Colodore;
        colodore->SetConvertOptions(options);
        glint->Convert(mode, true, false, true);
        colodore->Convert(mode, true, false, true);
        int wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                wrong +=
                    PixelRgb(*colodore, x, y) !=
                    RgbOf(PaletteColours(PaletteId::Colodore)[PixelColourNumber(*glint, x, y)]);
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
