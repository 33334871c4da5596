/*
 * Tests CSettings: the defaults an empty profile gives, gamma stored as whole hundredths, range
 * clamping on load, the bounds of EffectiveGamma, the order of keys Save writes and reading them
 * back, and copying to and from CSettingsFields. It also tests how menu command numbers map to
 * mode codes and grab origins. The last test runs the settings through SetColourSlots and
 * AdjustAndConvert on uniform pictures.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "glint64/engine/conversion_pipeline.h"
#include "tests/glint64/test_pictures.h"

namespace {

TEST(Glint64Settings, FreshProfileDefaults) {
    CSettings s;
    // The profile is empty, so every value is Load's own fallback.
    LoadDefaults(s);
    EXPECT_DOUBLE_EQ(s.Gamma, 1.0);
    EXPECT_FALSE(s.EnableGamma);
    EXPECT_EQ(s.Contrast, 50);
    EXPECT_EQ(s.Brightness, 50);
    EXPECT_FALSE(s.EnableContrast);
    EXPECT_EQ(s.Saturation, 100);
    EXPECT_EQ(s.MaxSaturation, 0);
    EXPECT_FALSE(s.EnableSaturation);
    EXPECT_FALSE(s.Invert);
    EXPECT_TRUE(s.Dithering);
    EXPECT_TRUE(s.OptimizeBorderFLI);
    EXPECT_EQ(s.Location, ID_SOURCE_TOP);
    EXPECT_EQ(s.Mode, ID_MODE_HIRES);
    EXPECT_EQ(s.d020, 0);
    EXPECT_EQ(s.d021, 11);
    EXPECT_EQ(s.d800, 15);
    EXPECT_EQ(s.MULTI01, 11);
    EXPECT_EQ(s.MULTI10, 12);
    EXPECT_EQ(s.MULTI11, 15);
}

TEST(Glint64Settings, GammaStorage) {
    struct Case {
        int stored;
        double loaded;
        int savedBack;
    } cases[] = {
        {29, 0.29, 28},  // 0.29 * 100 is 28.999...: truncated
        {100, 1.0, 100},  {300, 3.0, 300},
        {-1, 3.0, 300},    // a negative number reads unsigned: far above the range, so its top
        {4000, 3.0, 300},  // above the dialog's range
    };
    // Each case starts from a profile that holds only the Gamma key, stored as hundredths.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        CMemoryProfile p;
        p.WriteProfileInt("Settings", "Gamma", c.stored);
        CSettings s;
        s.Load(p);
        EXPECT_DOUBLE_EQ(s.Gamma, c.loaded);
        CMemoryProfile out;
        ASSERT_TRUE(s.Save(out));
        // The 12345 fallback would show if Save had not written Gamma.
        EXPECT_EQ(out.GetProfileInt("Settings", "Gamma", 12345), c.savedBack);
    }
}

// Every number read from a profile comes into its range: a damaged or
// hand-edited profile cannot hand the dialog or the pipeline a value they
// cannot take (a contrast of 2147483648 overflowed the dialog's label).
TEST(Glint64Settings, LoadBringsEveryNumberIntoItsRange) {
    constexpr int lowest = std::numeric_limits<int>::min(),
                  highest = std::numeric_limits<int>::max();
    struct Case {
        const char* key;
        int stored;
        // A pointer to member lets one table check different fields. It is read back through
        // s.*c.field.
        int CSettingsFields::*field;
        int loaded;
    } cases[] = {
        {"Contrast", highest, &CSettingsFields::Contrast, 100},
        {"Contrast", lowest, &CSettingsFields::Contrast, 0},
        {"Contrast", 70, &CSettingsFields::Contrast, 70},
        {"Brightness", 101, &CSettingsFields::Brightness, 100},
        {"Brightness", -1, &CSettingsFields::Brightness, 0},
        {"Saturation", 401, &CSettingsFields::Saturation, 400},
        {"Saturation", lowest, &CSettingsFields::Saturation, 0},
        {"MaxSaturation", highest, &CSettingsFields::MaxSaturation, 1},
        {"d020", 17, &CSettingsFields::d020,
         1},  // the low four bits, as the pipeline always used them
        {"d800", -16, &CSettingsFields::d800, 0},
        {"MULTI11", highest, &CSettingsFields::MULTI11, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + std::to_string(c.stored));
        CMemoryProfile p;
        // Every other key is missing, so it falls back to its default.
        p.WriteProfileInt("Settings", c.key, c.stored);
        CSettings s;
        s.Load(p);
        EXPECT_EQ(s.*c.field, c.loaded);
    }
}

TEST(Glint64Settings, EffectiveGammaStaysInTheDialogsRange) {
    CSettings s;
    // Gamma is set directly, bypassing Load. EffectiveGamma still clamps it to 0.1 through 3.0:
    // 4e7 becomes 3.0, while 0 and -2 become 0.1.
    for (auto [stored, used] : {std::pair{4e7, 3.0}, {0.0, 0.1}, {1.5, 1.5}, {-2.0, 0.1}}) {
        s.Gamma = stored;
        EXPECT_DOUBLE_EQ(s.EffectiveGamma(), used) << stored;
    }
}

TEST(Glint64Settings, SaveWritesEveryValueInOrderAndLoadReadsThemBack) {
    CSettings s;
    LoadDefaults(s);
    s.Gamma = 2.5;
    s.EnableGamma = true;
    s.Location = ID_SOURCE_LEFT;
    s.Mode = ID_MODE_FLI;
    s.Dithering = false;
    s.Contrast = 70;
    s.Brightness = 20;
    s.d020 = 3;
    s.MULTI11 = 9;
    s.Saturation = 250;
    s.MaxSaturation = 1;
    s.OptimizeBorderFLI = false;
    CMemoryProfile p;
    ASSERT_TRUE(s.Save(p));
    const std::vector<std::string> order = {"Gamma",         "EnableGamma",
                                            "Contrast",      "EnableContrast",
                                            "Brightness",    "d020",
                                            "d021",          "d800",
                                            "MULTI01",       "MULTI10",
                                            "MULTI11",       "Invert",
                                            "Saturation",    "EnableSaturation",
                                            "MaxSaturation", "OptimizeBorderFLI",
                                            "Location",      "Dithering",
                                            "Mode"};
    // m_writes lists the keys in the order Save wrote them, so a reordered or extra write fails
    // here.
    EXPECT_EQ(p.m_writes, order);
    // 2.5 is stored as 250 hundredths.
    EXPECT_EQ(p.GetProfileInt("Settings", "Gamma", 0), 250);
    CSettings back;
    back.Load(p);
    EXPECT_DOUBLE_EQ(back.Gamma, 2.5);
    EXPECT_EQ(back.Location, ID_SOURCE_LEFT);
    EXPECT_EQ(back.Mode, ID_MODE_FLI);
    EXPECT_FALSE(back.Dithering);
    EXPECT_EQ(back.Brightness, 20);
    EXPECT_EQ(back.MULTI11, 9);
    EXPECT_EQ(back.MaxSaturation, 1);
    EXPECT_FALSE(back.OptimizeBorderFLI);
}

TEST(Glint64Settings, RecordFromFields) {
    CSettings live;
    LoadDefaults(live);
    // Fields returns a copy, so changing it leaves live untouched. Constructing from it and
    // SetFields both take the changed value.
    CSettingsFields fields = live.Fields();
    fields.d020 = 6;
    CSettings fromFields(fields);
    EXPECT_EQ(fromFields.d020, 6);
    EXPECT_EQ(live.d020, 0);
    live.SetFields(fields);
    EXPECT_EQ(live.Fields(), fromFields.Fields());
}

TEST(Glint64Settings, ModeAndLocationNumbers) {
    struct {
        int command, code;
    } modes[] = {{32796, 1}, {32797, 8}, {32798, 9}, {32799, 16}, {32800, 17}, {0, 0}, {32801, 0}};
    for (auto m : modes) {
        EXPECT_EQ(ModeCodeOf(m.command), m.code) << m.command;
        if (m.code) {
            EXPECT_EQ(CommandOf(ModeCodeOf(m.command)), m.command);
        }
    }
    EXPECT_EQ(CommandOf(ModeNone), 0);
    for (const ModeNames& m : kModeNames) EXPECT_EQ(ModeOfName(m.name), m.mode) << m.name;
    EXPECT_EQ(ModeOfName("Hires"), ModeNone);
    struct {
        int location, x, y;
    } places[] = {{32788, 102, -146},
                  {32785, 102, 310},
                  {32786, -226, 102},
                  {32787, 430, 102},
                  {7, 102, -146}};
    for (auto p : places) {
        const GrabOrigin o = GrabOriginFor(p.location, 100, 100);
        EXPECT_EQ(o.x, p.x) << p.location;
        EXPECT_EQ(o.y, p.y) << p.location;
    }
}

TEST(Glint64Settings, PipelineUsesLowFourBitsAndSkipsUnknownModes) {
    CSettings s;
    LoadDefaults(s);
    s.d800 = 17;      // shown and used as 1, white
    s.d021 = -16;     // low bits 0, black
    s.MULTI01 = 255;  // 15
    auto pb = UniformPicture({200, 200, 200});
    // SetColourSlots keeps the low four bits: 17 gives 1, -16 gives 0 and 255 gives 15.
    SetColourSlots(*pb, s);
    EXPECT_EQ(pb->m_clrD800, C64Palette[1]);
    EXPECT_EQ(pb->m_clrD021, C64Palette[0]);
    EXPECT_EQ(pb->m_clrMulti01, C64Palette[15]);
    s.Dithering = false;
    AdjustAndConvert(*pb, s);
    // Converted without dithering, the uniform (200, 200, 200) picture comes out as colour 1.
    EXPECT_EQ(PixelColourNumber(*pb, 10, 10), 1);

    // An unknown mode converts nothing, but invert still runs.
    auto raw = UniformPicture({10, 20, 30});
    s.Mode = 4;
    s.Invert = true;
    AdjustAndConvert(*raw, s);
    // Inverting gives 255 minus each component: (10, 20, 30) becomes (245, 235, 225).
    EXPECT_EQ(PixelRgb(*raw, 0, 0), (Rgb{245, 235, 225}));

    // A damaged gamma far above 3 is used as 3.
    auto g = UniformPicture({64, 64, 64}), ref = UniformPicture({64, 64, 64});
    // Mode 0, like 4, has mode code 0, so only the gamma adjustment touches the picture.
    s.Mode = 0;
    s.Invert = false;
    s.EnableGamma = true;
    // 4294967295 / 100 is 42949672.95, far above 3.
    s.Gamma = 4294967295 / 100.0;
    AdjustAndConvert(*g, s);
    ref->ApplyGamma(3.0);
    EXPECT_EQ(PixelRgb(*g, 0, 0), PixelRgb(*ref, 0, 0));
}

}  // namespace
