// The clip program file: where its parts lie, what the player is told, and
// the limits (size, speed, codebook) it refuses or cuts to.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>

#include "kelp/engine/stores.h"
#include "kelp/player/clip_program.h"
#include "kelp/player/player_program.h"
#include "tests/kelp_player/player_kit.h"

namespace kelp::player {
namespace {

using test::map_pointers;

std::uint16_t word_at(const std::vector<std::uint8_t>& prg, std::uint16_t address) {
    const std::size_t i = address - kLoadAddress + 2;
    return static_cast<std::uint16_t>(prg[i] | prg[i + 1] << 8);
}
std::uint8_t byte_at(const std::vector<std::uint8_t>& prg, std::uint16_t address) {
    return prg[address - kLoadAddress + 2];
}

// Frames whose tiles all change from one frame to the next (the largest
// streams), or that share most of their tiles.
std::vector<std::vector<std::uint8_t>> clip(int frames, bool all_change, unsigned seed = 5) {
    std::mt19937 rng(seed);
    std::vector<std::vector<std::uint8_t>> maps(static_cast<std::size_t>(frames),
                                                std::vector<std::uint8_t>(kBlocks));
    for (int f = 0; f < frames; ++f)
        for (int b = 0; b < kBlocks; ++b)
            maps[f][b] = all_change || f == 0 || b % 50 == f % 50 ? static_cast<std::uint8_t>(rng())
                                                                  : maps[f - 1][b];
    return maps;
}

TEST(ClipProgram, LoadsAtTheBasicStartWithASysLineAndTheDataBehindThePlayer) {
    const auto maps = clip(5, false);
    std::vector<std::uint8_t> codebook(2048);
    for (std::size_t i = 0; i < codebook.size(); ++i)
        codebook[i] = static_cast<std::uint8_t>(i * 7);
    const ClipProgram p = build_clip_program(codebook, map_pointers(maps), {});
    ASSERT_TRUE(p.ok) << p.error;
    const auto& prg = p.prg;
    EXPECT_EQ(prg[0], 0x01);
    EXPECT_EQ(prg[1], 0x08);
    // "10 SYS2088" and the end of the BASIC program.
    const std::uint8_t line[] = {0x0B, 0x08, 10, 0, 0x9E, '2', '0', '8', '8', 0, 0, 0};
    EXPECT_TRUE(std::equal(std::begin(line), std::end(line), prg.begin() + 2));
    EXPECT_EQ(kStartAddress, 2088);

    const std::uint16_t player_end = *player_label("player_end");
    EXPECT_EQ(p.layout.codebook, player_end);
    EXPECT_EQ(word_at(prg, kParamCodebook), player_end);
    EXPECT_EQ(byte_at(prg, kParamCodebookPages), 8);
    EXPECT_TRUE(std::equal(codebook.begin(), codebook.end(),
                           prg.begin() + (player_end - kLoadAddress + 2)));
    EXPECT_EQ(word_at(prg, kParamKey), player_end + 2048);
    EXPECT_EQ(word_at(prg, kParamFirst), p.layout.first);
    EXPECT_EQ(word_at(prg, kParamLoop), p.layout.loop);
    EXPECT_EQ(word_at(prg, kParamEnd), p.layout.end);
    EXPECT_EQ(p.layout.end, kLoadAddress + prg.size() - 2) << "the streams end the file";
    EXPECT_EQ(p.layout.end - p.layout.key, p.stream_bytes);
    EXPECT_LE(p.layout.end, kMemoryEnd);
    EXPECT_EQ(p.frames, 5);
    EXPECT_EQ(word_at(prg, kParamPeriod), 1024) << "12.5 fps: every 4th PAL frame";
    // Streams end with four zero bytes; the key codes all 1000 cells.
    EXPECT_GE(p.layout.first - p.layout.key, kBlocks + 4);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(byte_at(prg, static_cast<std::uint16_t>(p.layout.end - i)), 0);
}

TEST(ClipProgram, ColoursAndFlagsOfEachMode) {
    struct Case {
        OutputMode mode;
        std::size_t codebook;
        std::uint8_t flags, control2, bg0, bg1, bg2, cell, pages;
        std::optional<GreySet> greys = std::nullopt;  // none: the classic greys
    };
    const Case cases[] = {
        // Bit pairs %00 %01 %10 %11 = levels 149 68 108 0 = light grey, dark grey, grey, black.
        {OutputMode::Multicolour, 2048, 0, 0xD8, 15, 11, 12, 0x08, 8},
        {OutputMode::Interlaced, 4096, 1, 0xD8, 15, 11, 12, 0x08, 16},
        // Hires: clear bits black, set bits (149) light grey.
        {OutputMode::Hires, 2048, 0, 0xC8, 0, 0, 0, 15, 8},
        // Nearest greys: %00 %01 %10 %11 = 255 68 149 0 = white, dark grey, light grey, black.
        {OutputMode::Multicolour, 2048, 0, 0xD8, 1, 11, 15, 0x08, 8, GreySet{4, {0, 68, 149, 255}}},
        // Without black, white is the colour-RAM colour (multicolour cell, white):
        // %00 %01 %10 %11 = 149 68 108 255.
        {OutputMode::Interlaced, 4096, 1, 0xD8, 15, 11, 12, 0x09, 16,
         GreySet{4, {68, 108, 149, 255}}},
        // Hires: clear bits dark grey, set bits white.
        {OutputMode::Hires, 2048, 0, 0xC8, 11, 0, 0, 1, 8, GreySet{2, {68, 255, 0, 0}}},
    };
    const auto maps = clip(2, false);
    for (const Case& c : cases) {
        ClipOptions o;
        o.mode = c.mode;
        o.greys = c.greys;
        const ClipProgram p =
            build_clip_program(std::vector<std::uint8_t>(c.codebook), map_pointers(maps), o);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(byte_at(p.prg, kParamFlags), c.flags);
        EXPECT_EQ(byte_at(p.prg, kParamControl2), c.control2);
        EXPECT_EQ(byte_at(p.prg, kParamBackground0), c.bg0);
        if (c.mode != OutputMode::Hires) {
            EXPECT_EQ(byte_at(p.prg, kParamBackground1), c.bg1);
            EXPECT_EQ(byte_at(p.prg, kParamBackground2), c.bg2);
        }
        EXPECT_EQ(byte_at(p.prg, kParamCellColour), c.cell);
        EXPECT_EQ(byte_at(p.prg, kParamCodebookPages), c.pages);
    }
}

TEST(ClipProgram, FramePeriodInPalFrames) {
    const struct {
        double fps;
        int period;
    } cases[] = {{12.5, 1024}, {25, 512}, {50, 256}, {1, 12800}, {7, 1829}, {15, 853}};
    for (const auto& c : cases) EXPECT_EQ(frame_period(c.fps), c.period) << c.fps;
}

TEST(ClipProgram, RefusesBadInput) {
    const auto maps = clip(3, false);
    const auto ptrs = map_pointers(maps);
    ClipOptions multi;
    ClipOptions inter;
    inter.mode = OutputMode::Interlaced;
    EXPECT_FALSE(build_clip_program(std::vector<std::uint8_t>(4096), ptrs, multi).ok);
    EXPECT_FALSE(build_clip_program(std::vector<std::uint8_t>(2048), ptrs, inter).ok);
    EXPECT_FALSE(build_clip_program(std::vector<std::uint8_t>(2048), {}, multi).ok);
    for (double fps : {0.0, 0.99, 50.5, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
        ClipOptions o;
        o.fps = fps;
        const ClipProgram p = build_clip_program(std::vector<std::uint8_t>(2048), ptrs, o);
        EXPECT_FALSE(p.ok) << fps;
        EXPECT_FALSE(p.error.empty());
        EXPECT_TRUE(p.prg.empty());
    }
}

// Streams that do not fit below $D000 are refused with the number of frames
// that would fit, or, with fit, cut to exactly that many.
TEST(ClipProgram, TooLongAClipIsRefusedOrCutToTheFramesThatFit) {
    const auto maps = clip(80, true);
    const auto ptrs = map_pointers(maps);
    const std::vector<std::uint8_t> codebook(2048);

    const ClipProgram refused = build_clip_program(codebook, ptrs, {});
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.prg.empty());
    EXPECT_GT(refused.frames_fit, 30);
    EXPECT_LT(refused.frames_fit, 80);
    EXPECT_NE(refused.error.find(std::to_string(refused.frames_fit) + " of 80 frames fit"),
              std::string::npos)
        << refused.error;
    EXPECT_GT(refused.room, 45'000) << "about 45 KB of streams beside the player";

    ClipOptions fit;
    fit.fit = true;
    const ClipProgram cut = build_clip_program(codebook, ptrs, fit);
    ASSERT_TRUE(cut.ok) << cut.error;
    EXPECT_EQ(cut.frames, refused.frames_fit);
    EXPECT_LE(cut.layout.end, kMemoryEnd);
    EXPECT_LE(cut.stream_bytes, cut.room);

    // One frame more does not fit; the kept frames alone do, unchanged.
    const std::vector<const std::uint8_t*> one_more(ptrs.begin(), ptrs.begin() + cut.frames + 1);
    EXPECT_FALSE(build_clip_program(codebook, one_more, {}).ok);
    const std::vector<const std::uint8_t*> kept(ptrs.begin(), ptrs.begin() + cut.frames);
    const ClipProgram exact = build_clip_program(codebook, kept, {});
    ASSERT_TRUE(exact.ok);
    EXPECT_EQ(exact.prg, cut.prg);
}

}  // namespace
}  // namespace kelp::player
