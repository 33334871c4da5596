#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "glint64/engine/brightness_rows.h"
#include "glint64/engine/share_table.h"
#include "tests/glint64/test_pictures.h"

namespace {

constexpr int D021 = 11, D800 = 1, M01 = 2, M10 = 5, M11 = 7;

void SetSlots(CPictureBuffer& pb) {
    pb.m_clrD021 = C64Palette[D021];
    pb.m_clrD800 = C64Palette[D800];
    pb.m_clrMulti01 = C64Palette[M01];
    pb.m_clrMulti10 = C64Palette[M10];
    pb.m_clrMulti11 = C64Palette[M11];
    pb.m_clrD020 = C64Palette[0];
}

int Pos(int x, int y) { return (199 - y) * 320 + x; }

TEST(Glint64Convert, ThresholdCases) {
    struct Case {
        const char* what;
        C64Mode mode;
        Rgb left, right;  // the pair x = 0, 1 of the bottom row; the rest is black
        int expectLeft;
    } cases[] = {
        {"hires sum 384", ModeHires, {128, 128, 128}, {0, 0, 0}, D021},
        {"hires sum 385", ModeHires, {129, 128, 128}, {0, 0, 0}, D800},
        {"multicolour v 63", ModeMulticolour, {64, 64, 63}, {64, 64, 64}, D021},
        {"multicolour v 64", ModeMulticolour, {64, 64, 64}, {64, 64, 64}, M01},
        {"multicolour v 191", ModeMulticolour, {191, 191, 191}, {191, 191, 191}, M10},
        {"multicolour v 192", ModeMulticolour, {192, 192, 192}, {192, 192, 192}, M11},
        {"interlaced v 63", ModeMulticolourInterlaced, {63, 63, 63}, {0, 0, 0}, D021},
        {"interlaced v 64", ModeMulticolourInterlaced, {64, 64, 64}, {0, 0, 0}, M01},
        {"interlaced v 128", ModeMulticolourInterlaced, {128, 128, 128}, {0, 0, 0}, M10},
        {"interlaced v 255", ModeMulticolourInterlaced, {255, 255, 255}, {0, 0, 0}, M11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto pb = MakePicture([&](int x, int y) {
            return y == 199 && x == 0 ? c.left : y == 199 && x == 1 ? c.right : Rgb{0, 0, 0};
        });
        SetSlots(*pb);
        pb->Convert(c.mode, false, false, false);
        EXPECT_EQ(PixelColourNumber(*pb, 0, 199), c.expectLeft);
        if (c.mode == ModeMulticolour) {
            EXPECT_EQ(PixelColourNumber(*pb, 1, 199), c.expectLeft);
        }
        EXPECT_EQ(PixelColourNumber(*pb, 5, 100), D021);
    }
}

TEST(Glint64Convert, HiresDitherOnMidGrey) {
    auto pb = UniformPicture({128, 128, 128});
    SetSlots(*pb);
    pb->Convert(ModeHires, true, false, false);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(PixelColourNumber(*pb, x, 199), x % 2 ? D800 : D021) << x;
    int on = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) on += PixelColourNumber(*pb, x, y) == D800;
    EXPECT_EQ(on, 32000);
}

TEST(Glint64Convert, MulticolourDitherFirstPairPassesItsError) {
    auto pb = UniformPicture({100, 100, 100});
    SetSlots(*pb);
    pb->Convert(ModeMulticolour, true, false, false);
    EXPECT_EQ(PixelColourNumber(*pb, 0, 199), M01);
    // The pair's error is 200 - 170 = 30 per channel; the next pair's entry
    // holds its right share and nothing else, and right-pixel entries are
    // never written.
    EXPECT_EQ(pb->m_errB[Pos(2, 199)], 30 * 69 / 163);
    EXPECT_EQ(pb->m_errR[Pos(2, 199)], 12);
    EXPECT_EQ(pb->m_errG[Pos(3, 199)], 0);
}

TEST(Glint64Convert, AccumulatorsCarryHalfTheBottomRowOnly) {
    // Black picture: no pixel makes error of its own, so only carried error
    // can switch a pixel on.
    auto pb = UniformPicture({0, 0, 0});
    SetSlots(*pb);
    pb->m_errB[0] = 771;               // halved to 385: the bottom-left pixel turns on
    pb->m_errB[5] = 769;               // halved to 384: stays off (and its right share is small)
    pb->m_errB[Pos(100, 100)] = 5000;  // not the bottom row: cleared
    pb->Convert(ModeHires, true, false, false);
    EXPECT_EQ(PixelColourNumber(*pb, 0, 199), D800);
    EXPECT_EQ(PixelColourNumber(*pb, 100, 100), D021);

    // Converting without dithering leaves the accumulators alone.
    auto still = UniformPicture({0, 0, 0});
    still->m_errG[Pos(7, 7)] = 1234;
    still->Convert(ModeMulticolour, false, false, false);
    EXPECT_EQ(still->m_errG[Pos(7, 7)], 1234);
}

TEST(Glint64Convert, DitherAfterGreyscaleStartsFromNothing) {
    auto photo = PhotoPicture();
    for (C64Mode mode :
         {ModeHires, ModeMulticolour, ModeMulticolourInterlaced, ModeFli, ModeFliInterlaced}) {
        SCOPED_TRACE(mode);
        auto a = std::make_unique<CPictureBuffer>(), b = std::make_unique<CPictureBuffer>();
        CopyState(*photo, *a);
        SetSlots(*a);
        a->Convert(mode, true, false, true);  // leaves error in the bottom row
        CopyState(*photo, *a);
        a->ApplySaturation(0, false);
        CopyState(*a, *b);  // b: same grey picture, accumulators as a has them
        std::fill(b->m_errB, b->m_errB + 64000, 0);
        std::fill(b->m_errG, b->m_errG + 64000, 0);
        std::fill(b->m_errR, b->m_errR + 64000, 0);
        SetSlots(*a);
        SetSlots(*b);
        a->Convert(mode, true, false, true);
        b->Convert(mode, true, false, true);
        ASSERT_EQ(std::memcmp(a->m_pBits, b->m_pBits, 256000), 0);
    }
}

TEST(Glint64Convert, MulticolourPairsAreAlwaysEqual) {
    auto photo = PhotoPicture();
    for (bool dither : {false, true}) {
        auto pb = std::make_unique<CPictureBuffer>();
        CopyState(*photo, *pb);
        SetSlots(*pb);
        pb->Convert(ModeMulticolour, dither, false, false);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; x += 2)
                ASSERT_EQ(PixelRgb(*pb, x, y), PixelRgb(*pb, x + 1, y)) << x << "," << y;
    }
}

TEST(Glint64Convert, InvertRunsForEveryModeCode) {
    for (int code : {0, 3, 99}) {
        auto pb = UniformPicture({0, 128, 255});
        pb->Convert(C64Mode(code), true, true, true);
        EXPECT_EQ(PixelRgb(*pb, 3, 3), (Rgb{255, 127, 0}));
    }
}

// Straightforward transcriptions of the dithered brightness modes: every
// share computed in place with all edge checks spelt out. The conversions
// must match them byte for byte, accumulators included.
void ReferenceDither(CPictureBuffer& pb, int mode) {
    std::int32_t* acc[3] = {pb.m_errB, pb.m_errG, pb.m_errR};
    for (auto* a : acc) {
        for (int p = 0; p < 320; ++p) a[p] /= 2;
        for (int p = 320; p < 64000; ++p) a[p] = 0;
    }
    const COLORVALUE level[4] = {pb.m_clrD021, pb.m_clrMulti01, pb.m_clrMulti10, pb.m_clrMulti11};
    auto levelOf = [](int v) { return v < 64 ? 0 : v < 128 ? 1 : v < 192 ? 2 : 3; };
    if (mode == ModeHires) {
        for (int p = 0; p < 64000; ++p) {
            std::uint8_t* px = pb.m_pBits + p * 4;
            int e[3];
            for (int ch = 0; ch < 3; ++ch) e[ch] = px[ch] + acc[ch][p];
            const bool on = e[0] + e[1] + e[2] >= 385;
            PutColour(px, on ? pb.m_clrD800 : pb.m_clrD021);
            for (int ch = 0; ch < 3; ++ch) {
                const int err = on ? e[ch] - 255 : e[ch];
                const int to[4] = {p + 1, p + 319, p + 320, p + 321};
                const int w[4] = {69, 31, 49, 13};
                for (int k = 0; k < 4; ++k)
                    if (to[k] < 64000) acc[ch][to[k]] += err * w[k] / 163;
            }
        }
        return;
    }
    const int step = mode == ModeMulticolour ? 2 : 1;
    for (int p = 0; p < 64000; p += step) {
        const int x = p % 320, y = 199 - p / 320;
        std::uint8_t* px = pb.m_pBits + p * 4;
        int sum = 0, err[3];
        for (int ch = 0; ch < 3; ++ch) {
            const int c = step == 2 ? px[ch] + px[ch + 4] : px[ch];
            sum += c + acc[ch][p] + (step == 2 ? acc[ch][p + 1] : 0);
            err[ch] = c + acc[ch][p];
        }
        const int l = levelOf(sum / (3 * step));
        PutColour(px, level[l]);
        if (step == 2) PutColour(px + 4, level[l]);
        for (int ch = 0; ch < 3; ++ch) {
            const int e = err[ch] - l * 85 * step;
            if (x + step <= 319) acc[ch][p + step] += e * 69 / 163;
            if (y >= 1) {
                if (x - step >= 0) acc[ch][p + 320 - step] += e * 31 / 163;
                acc[ch][p + 320] += e * 49 / 163;
                if (x + step <= 319) acc[ch][p + 320 + step] += e * 13 / 163;
            }
        }
    }
}

TEST(Glint64Convert, DitheredBrightnessModesEqualTheTranscription) {
    auto photo = PhotoPicture();
    for (C64Mode mode : {ModeHires, ModeMulticolour, ModeMulticolourInterlaced}) {
        SCOPED_TRACE(mode);
        auto fast = std::make_unique<CPictureBuffer>(), slow = std::make_unique<CPictureBuffer>();
        CopyState(*photo, *fast);
        SetSlots(*fast);
        // Carried error in the bottom row, as after an earlier conversion.
        for (int p = 0; p < 320; ++p) fast->m_errB[p] = (p * 37) % 301 - 150, fast->m_errR[p] = -p;
        CopyState(*fast, *slow);
        fast->Convert(mode, true, false, false);
        ReferenceDither(*slow, mode);
        ASSERT_EQ(std::memcmp(fast->m_pBits, slow->m_pBits, 256000), 0);
        ASSERT_EQ(std::memcmp(fast->m_errB, slow->m_errB, 256000), 0);
        ASSERT_EQ(std::memcmp(fast->m_errG, slow->m_errG, 256000), 0);
        ASSERT_EQ(std::memcmp(fast->m_errR, slow->m_errR, 256000), 0);
    }
}

// Random pictures, colour slots and carried error, converted twice in a row
// so what the first conversion leaves in the accumulators is carried into
// the second, as in the live view. A uniform saturated picture drives the
// per-channel error far out (one channel is always short of its level), and
// carried error up to a million reaches beyond the shares' fast table.
TEST(Glint64Convert, DitheredBrightnessModesEqualTheTranscriptionOnRandomInput) {
    std::mt19937 rng(2024);
    auto randomPicture = [&](int kind) {
        return MakePicture([&](int x, int y) -> Rgb {
            switch (kind) {
            case 0: return {int(rng() % 256), int(rng() % 256), int(rng() % 256)};
            case 1: return {255, 0, 0};
            default: return {(x * 255) / 319, (y * 255) / 199, int(rng() % 256)};
            }
        });
    };
    for (C64Mode mode : {ModeHires, ModeMulticolour, ModeMulticolourInterlaced})
        for (int carried : {0, 300, 20000, 36000, 1000000})
            for (int kind = 0; kind < 3; ++kind) {
                SCOPED_TRACE(::testing::Message()
                             << "mode " << mode << " carried " << carried << " kind " << kind);
                auto fast = randomPicture(kind);
                fast->m_clrD021 = C64Palette[rng() % 16];
                fast->m_clrD800 = C64Palette[rng() % 16];
                fast->m_clrMulti01 = C64Palette[rng() % 16];
                fast->m_clrMulti10 = C64Palette[rng() % 16];
                fast->m_clrMulti11 = C64Palette[rng() % 16];
                std::uniform_int_distribution<int> error(-carried, carried);
                for (auto* acc : {fast->m_errB, fast->m_errG, fast->m_errR})
                    for (int p = 0; p < 64000; ++p) acc[p] = error(rng);
                auto slow = std::make_unique<CPictureBuffer>();
                CopyState(*fast, *slow);
                for (int round = 0; round < 2; ++round) {
                    fast->Convert(mode, true, false, false);
                    ReferenceDither(*slow, mode);
                    ASSERT_EQ(std::memcmp(fast->m_pBits, slow->m_pBits, 256000), 0) << round;
                    ASSERT_EQ(std::memcmp(fast->m_errB, slow->m_errB, 256000), 0) << round;
                    ASSERT_EQ(std::memcmp(fast->m_errG, slow->m_errG, 256000), 0) << round;
                    ASSERT_EQ(std::memcmp(fast->m_errR, slow->m_errR, 256000), 0) << round;
                    // A new picture; the accumulators stay.
                    auto next = randomPicture(kind);
                    std::memcpy(fast->m_pBits, next->m_pBits, 256000);
                    std::memcpy(slow->m_pBits, next->m_pBits, 256000);
                }
            }
}

// The row passes take shares from single-precision arithmetic where every
// error is small, and the chains take right shares from tables: both must
// hold exactly the computed shares.
TEST(Glint64Convert, FastSharesEqualTheComputedShares) {
    for (int weight : {kShareUpLeft, kShareUp, kShareUpRight, kShareRight})
        for (std::int32_t e = -brightness::kSmallError; e <= brightness::kSmallError; ++e)
            ASSERT_EQ(brightness::ShareBySingle(e, weight), Share(e, weight)) << e << " " << weight;
    const std::int16_t* right = brightness::RightShares();
    for (std::int32_t e = -brightness::kSpan; e < brightness::kSpan; ++e)
        ASSERT_EQ(right[e], Share(e, 69)) << e;
    for (int n : {85, 170}) {
        const std::uint64_t* shares = brightness::LevelShares(n);
        for (std::int32_t v = -brightness::kSpan; v < brightness::kSpan; v += 7)
            for (int l = 0; l < 4; ++l)
                ASSERT_EQ(std::int32_t((shares[v] >> (16 * l)) & 0xffff) - brightness::kShareBias,
                          Share(v - l * n, 69))
                    << v << " " << l;
        // The level selectors before the shares: the level is the number of
        // the thresholds 64, 128 and 192 (times 3 or 6) that a sum reaches.
        const auto* selectors = reinterpret_cast<const std::uint16_t*>(
            reinterpret_cast<const char*>(shares) - brightness::kLevelTableOffset);
        const std::int64_t step = n == 85 ? 192 : 384;
        for (std::int64_t sum = -brightness::kLevelSumBias; sum < brightness::kLevelSumBias;
             ++sum) {
            const int level = int(sum >= step) + int(sum >= 2 * step) + int(sum >= 3 * step);
            ASSERT_EQ(selectors[(sum + brightness::kLevelSumBias) >> 6],
                      brightness::LevelSelector(level))
                << sum;
        }
    }
}

TEST(Glint64Convert, ShareTableHoldsTheComputedShares) {
    const CShareTable& table = CShareTable::Get();
    for (std::int32_t e = -40000; e <= 40000; ++e) {
        const Shares s = table.Of(e);
        ASSERT_EQ(s.right, e * 69 / 163) << e;
        ASSERT_EQ(s.upLeft, e * 31 / 163) << e;
        ASSERT_EQ(s.up, e * 49 / 163) << e;
        ASSERT_EQ(s.upRight, e * 13 / 163) << e;
    }
    // The 16-bit entries, over their whole range.
    const CShareEntries::Entry* entries = CShareEntries::Get().At();
    for (std::int32_t e = -CShareEntries::kSpan; e < CShareEntries::kSpan; ++e) {
        ASSERT_EQ(entries[e].right, e * 69 / 163) << e;
        ASSERT_EQ(entries[e].upLeft, e * 31 / 163) << e;
        ASSERT_EQ(entries[e].up, e * 49 / 163) << e;
        ASSERT_EQ(entries[e].upRight, e * 13 / 163) << e;
    }
    // The window holds exactly the errors that have an entry.
    for (std::int32_t e : {-CShareEntries::kSpan - 1, -CShareEntries::kSpan,
                           CShareEntries::kSpan - 1, CShareEntries::kSpan, -1000000, 1000000})
        EXPECT_EQ(CShareEntries::InWindow(e),
                  e >= -CShareEntries::kSpan && e < CShareEntries::kSpan)
            << e;
}

}  // namespace
