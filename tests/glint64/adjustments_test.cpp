#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "tests/glint64/test_pictures.h"

namespace {

// A one-pixel-row picture of the given (R, G, B) pixels, byte 3 set to 0x5A
// so a pass that touches it is caught.
std::unique_ptr<CPictureBuffer> Row(const std::vector<Rgb>& pixels) {
    auto pb = std::make_unique<CPictureBuffer>();
    pb->Create(int(pixels.size()), 1);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        std::uint8_t* p = pb->m_pBits + i * 4;
        p[0] = std::uint8_t(pixels[i][2]);
        p[1] = std::uint8_t(pixels[i][1]);
        p[2] = std::uint8_t(pixels[i][0]);
        p[3] = 0x5A;
    }
    return pb;
}

Rgb At(const CPictureBuffer& pb, int i) {
    const std::uint8_t* p = pb.m_pBits + i * 4;
    EXPECT_EQ(p[3], 0x5A) << "byte 3 must never be touched";
    return {p[2], p[1], p[0]};
}

// Pixels below are (R, G, B); the text of the adjustments speaks of (B, G, R)
// = (100, 150, 200), which is R 200, G 150, B 100 here.
TEST(Glint64Adjustments, SaturationCases) {
    struct Case {
        int percent;
        bool maximum;
        Rgb in, out;
    } cases[] = {
        {100, false, {200, 150, 100}, {200, 150, 100}},
        {0, false, {255, 0, 0}, {85, 85, 85}},
        {200, false, {200, 150, 100}, {250, 150, 50}},
        {300, false, {200, 150, 100}, {255, 150, 45}},  // search settles at m = 2.1
        {150, false, {255, 0, 0}, {255, 0, 0}},         // every factor above 1.0 overflows
        {100, true, {200, 150, 100}, {255, 150, 45}},
        {0, true, {200, 150, 100}, {255, 150, 45}},  // maximum at any percent
        {100, true, {255, 0, 0}, {255, 0, 0}},
        {100, true, {77, 77, 77}, {77, 77, 77}},  // grey pixels never change
        {250, false, {77, 77, 77}, {77, 77, 77}},
        {50, false, {200, 150, 100}, {175, 150, 125}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.percent << (c.maximum ? " max " : " ") << c.in[0]
                                          << "," << c.in[1] << "," << c.in[2]);
        auto pb = Row({c.in});
        pb->ApplySaturation(c.percent, c.maximum);
        EXPECT_EQ(At(*pb, 0), c.out);
    }
}

TEST(Glint64Adjustments, GreyscaleEmptiesTheAccumulatorsOtherPercentsKeepThem) {
    auto pb = UniformPicture({10, 20, 30});
    for (int p : {0, 319, 320, 63999}) pb->m_errB[p] = pb->m_errG[p] = pb->m_errR[p] = 77;
    pb->ApplySaturation(150, false);
    EXPECT_EQ(pb->m_errB[0], 77);
    pb->ApplySaturation(0, true);  // maximum, not greyscale
    EXPECT_EQ(pb->m_errR[63999], 77);
    pb->ApplySaturation(0, false);
    for (int p : {0, 319, 320, 63999}) {
        EXPECT_EQ(pb->m_errB[p], 0);
        EXPECT_EQ(pb->m_errG[p], 0);
        EXPECT_EQ(pb->m_errR[p], 0);
    }
}

TEST(Glint64Adjustments, ContrastGammaAndInvertCases) {
    struct Case {
        const char* what;
        std::function<void(CPictureBuffer&)> pass;
        Rgb in, out;
    } cases[] = {
        {"contrast 0",
         [](CPictureBuffer& p) { p.ApplyContrast(0, 50); },
         {0, 77, 255},
         {128, 128, 128}},
        {"contrast 100",
         [](CPictureBuffer& p) { p.ApplyContrast(100, 50); },
         {0, 200, 128},
         {0, 255, 128}},
        {"neutral", [](CPictureBuffer& p) { p.ApplyContrast(50, 50); }, {0, 99, 255}, {0, 99, 255}},
        {"brightness 60",
         [](CPictureBuffer& p) { p.ApplyContrast(50, 60); },
         {0, 128, 250},
         {40, 168, 255}},
        {"gamma 2", [](CPictureBuffer& p) { p.ApplyGamma(2.0); }, {64, 0, 255}, {128, 0, 255}},
        {"gamma 1", [](CPictureBuffer& p) { p.ApplyGamma(1.0); }, {1, 128, 255}, {1, 128, 255}},
        {"gamma 0", [](CPictureBuffer& p) { p.ApplyGamma(0.0); }, {1, 128, 255}, {0, 0, 0}},
        {"gamma negative",
         [](CPictureBuffer& p) { p.ApplyGamma(-1.0); },
         {0, 128, 255},
         {255, 255, 255}},
        {"invert",
         [](CPictureBuffer& p) { p.Convert(ModeNone, false, true, false); },
         {0, 128, 255},
         {255, 127, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto pb = Row({c.in});
        c.pass(*pb);
        EXPECT_EQ(At(*pb, 0), c.out);
    }
}

TEST(Glint64Adjustments, GammaEqualsPowPerChannel) {
    std::vector<Rgb> all;
    for (int v = 0; v < 256; ++v) all.push_back({v, 255 - v, v / 2});
    for (double gamma : {0.1, 0.29, 0.5, 1.0, 1.37, 2.2, 3.0}) {
        auto pb = Row(all);
        pb->ApplyGamma(gamma);
        for (int i = 0; i < 256; ++i)
            for (int ch = 0; ch < 3; ++ch) {
                const int want = int(std::trunc(std::pow(all[i][ch] / 256.0, 1.0 / gamma) * 256.0));
                ASSERT_EQ(At(*pb, i)[ch], want) << gamma << " " << all[i][ch];
            }
    }
}

// The saturation pass transcribed step by step (walk from 1.0 in coarse
// steps, back one, walk in fine steps, back one), to prove the faster search
// gives the same bytes.
void ReferenceSaturation(CPictureBuffer& pb, int percent, bool maximum) {
    const std::size_t n = std::size_t(pb.m_size.cx) * pb.m_size.cy;
    double coarse = percent <= 200 ? 0.1 : 0.2, fine = percent <= 200 ? 0.01 : 0.02;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t* q = pb.m_pBits + i * 4;
        const int B = q[0], G = q[1], R = q[2], s = B + G + R;
        int out[3];
        auto fits = [&](double m) {
            const long long b = (long long)(B * m), g = (long long)(G * m), r = (long long)(R * m);
            const long long d = (s - b - g - r) / 3;
            out[0] = int(b + d), out[1] = int(g + d), out[2] = int(r + d);
            return out[0] >= 0 && out[0] <= 255 && out[1] >= 0 && out[1] <= 255 && out[2] >= 0 &&
                   out[2] <= 255;
        };
        bool up = percent / 100.0 >= 1.0;
        bool search = false;
        if (maximum && !(B == G && G == R)) {
            up = true;
            coarse = 0.5;
            fine = 0.05;
            search = true;
        } else if (!fits(percent / 100.0)) {
            search = true;
        }
        if (search) {
            double m = 1.0;
            for (;;) {
                m = up ? m + coarse : m - coarse;
                if (!fits(m)) break;
            }
            m = up ? m - coarse : m + coarse;
            for (;;) {
                m = up ? m + fine : m - fine;
                if (!fits(m)) break;
            }
            m = up ? m - fine : m + fine;
            fits(m);
        }
        q[0] = std::uint8_t(out[0]);
        q[1] = std::uint8_t(out[1]);
        q[2] = std::uint8_t(out[2]);
    }
}

TEST(Glint64Adjustments, SaturationEqualsTheStepByStepSearch) {
    // A strip of the photograph, nearly grey pixels (the long searches) and
    // random colours, at the percentages where the steps change.
    auto photo = PhotoPicture();
    std::vector<Rgb> pixels;
    for (int y = 60; y < 200; y += 7)
        for (int x = 0; x < 320; x += 3) pixels.push_back(PixelRgb(*photo, x, y));
    std::mt19937 rng(42);
    for (int i = 0; i < 1500; ++i) {
        const int base = int(rng() % 256);
        pixels.push_back({base, std::clamp(base + int(rng() % 5) - 2, 0, 255),
                          std::clamp(base + int(rng() % 3) - 1, 0, 255)});
        pixels.push_back({int(rng() % 256), int(rng() % 256), int(rng() % 256)});
    }
    for (int a = 0; a < 256; a += 15)
        for (int b = 0; b < 256; b += 15) pixels.push_back({a, b, 255 - a});
    // One picture converted again and again, as in the live view: results
    // remembered from one pass must never leak into another.
    auto fast = Row(pixels);
    const std::vector<std::uint8_t> original(fast->m_pBits, fast->m_pBits + pixels.size() * 4);
    for (int round = 0; round < 2; ++round)
        for (int percent : {1, 50, 99, 100, 101, 150, 199, 200, 201, 260, 300, 400}) {
            for (bool maximum : {false, true}) {
                if (maximum && percent != 100 && percent != 300) continue;
                std::memcpy(fast->m_pBits, original.data(), original.size());
                auto slow = Row(pixels);
                fast->ApplySaturation(percent, maximum);
                ReferenceSaturation(*slow, percent, maximum);
                ASSERT_EQ(std::memcmp(fast->m_pBits, slow->m_pBits, pixels.size() * 4), 0)
                    << percent << (maximum ? " maximum" : "");
            }
        }
    // The same settings pass after pass over changing pictures, as in the
    // live view: remembered results belong to colours, never to positions.
    std::mt19937 pick(7);
    auto again = Row(pixels);
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<Rgb> shuffled = pixels;
        std::shuffle(shuffled.begin(), shuffled.end(), pick);
        for (int i = 0; i < 200; ++i)
            shuffled[i] = {int(pick() % 256), int(pick() % 256), int(pick() % 256)};
        auto slow = Row(shuffled);
        std::memcpy(again->m_pBits, slow->m_pBits, shuffled.size() * 4);
        again->ApplySaturation(pass < 2 ? 300 : 150, pass == 3);
        ReferenceSaturation(*slow, pass < 2 ? 300 : 150, pass == 3);
        ASSERT_EQ(std::memcmp(again->m_pBits, slow->m_pBits, shuffled.size() * 4), 0) << pass;
    }
    // Many passes over a small picture, past the point where the pass
    // numbers of the remembered results wrap around.
    auto small = Row({{200, 150, 100}, {10, 200, 30}});
    for (int pass = 0; pass < 600; ++pass) {
        const int percent = pass % 3 == 0 ? 300 : pass % 3 == 1 ? 150 : 250;
        small->m_pBits[0] = 100, small->m_pBits[1] = 150, small->m_pBits[2] = 200;
        small->m_pBits[4] = 30, small->m_pBits[5] = 200, small->m_pBits[6] = 10;
        auto slow = Row({{200, 150, 100}, {10, 200, 30}});
        small->ApplySaturation(percent, false);
        ReferenceSaturation(*slow, percent, false);
        ASSERT_EQ(std::memcmp(small->m_pBits, slow->m_pBits, 8), 0) << pass;
    }
}

// Every percent from 0 to 400 in steps of 7 and both sides of each change
// of step size, with and without the maximum setting, one after the other on
// the same picture as a dragged slider gives them: random colours, nearly
// grey ones (the long walks) and the extremes. The pixel count is not a
// multiple of the vector width, so the last pixels take the plain path.
TEST(Glint64Adjustments, SaturationEqualsTheWalkAtEveryPercent) {
    std::vector<Rgb> pixels = {{101, 100, 100}, {1, 0, 0},       {254, 255, 255}, {0, 0, 0},
                               {255, 255, 255}, {255, 0, 0},     {0, 255, 255},   {128, 127, 128},
                               {2, 1, 0},       {255, 254, 253}, {100, 100, 101}, {0, 1, 0}};
    std::mt19937 rng(1234);
    for (int i = 0; i < 1500; ++i) {
        pixels.push_back({int(rng() % 256), int(rng() % 256), int(rng() % 256)});
        const int base = int(rng() % 256);
        pixels.push_back({base, std::clamp(base + int(rng() % 3) - 1, 0, 255),
                          std::clamp(base + int(rng() % 2), 0, 255)});
    }
    pixels.push_back({7, 7, 8});
    std::vector<std::pair<int, bool>> settings;
    for (int percent = 0; percent <= 400; percent += 7) settings.push_back({percent, false});
    for (int percent : {99, 100, 101, 200, 201, 400}) settings.push_back({percent, false});
    for (int percent : {0, 50, 100, 250, 400}) settings.push_back({percent, true});
    // The same settings again, backwards, so results kept by the first
    // round meet every setting.
    for (std::size_t i = settings.size(); i-- > 0;) settings.push_back(settings[i]);

    auto fast = Row(pixels);
    const std::vector<std::uint8_t> original(fast->m_pBits, fast->m_pBits + pixels.size() * 4);
    for (const auto& [percent, maximum] : settings) {
        std::memcpy(fast->m_pBits, original.data(), original.size());
        auto slow = Row(pixels);
        fast->ApplySaturation(percent, maximum);
        ReferenceSaturation(*slow, percent, maximum);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            ASSERT_EQ(At(*fast, int(i)), At(*slow, int(i)))
                << percent << (maximum ? " maximum, pixel " : ", pixel ") << pixels[i][0] << ","
                << pixels[i][1] << "," << pixels[i][2];
    }
    // A picture of another size in the same buffer starts afresh.
    fast->Create(3, 1);
    const std::vector<Rgb> three = {{200, 150, 100}, {101, 100, 100}, {10, 200, 30}};
    for (int i = 0; i < 3; ++i) {
        std::uint8_t* p = fast->m_pBits + i * 4;
        p[0] = std::uint8_t(three[i][2]), p[1] = std::uint8_t(three[i][1]),
        p[2] = std::uint8_t(three[i][0]), p[3] = 0x5A;
    }
    auto slow = Row(three);
    fast->ApplySaturation(300, false);
    ReferenceSaturation(*slow, 300, false);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(At(*fast, i), At(*slow, i));
}

}  // namespace
