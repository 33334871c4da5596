// The clip program on the test C64: every PAL frame shows exactly the
// engine's C64 preview of the clip frame on view, frames follow the chosen
// speed, and a key brings BASIC back as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "kelp/engine/stores.h"
#include "kelp/player/clip_program.h"
#include "kelp/player/player_program.h"
#include "tests/kelp_player/player_kit.h"

namespace kelp::player {
namespace {

using test::EncodedClip;
using test::PlayedFrame;

const std::string kSamples = TOOLKIT_SAMPLES_DIR;

std::vector<std::uint8_t> build(const EncodedClip& clip, double fps) {
    ClipOptions o;
    o.mode = clip.mode;
    o.greys = clip.greys;
    o.fps = fps;
    const auto maps = clip.maps();
    const ClipProgram p = build_clip_program(clip.codebook, maps, o);
    EXPECT_TRUE(p.ok) << p.error;
    return p.prg;
}

// Index of the first pixel that differs, or -1.
int first_difference(const std::vector<std::uint8_t>& want, const c64::Frame& got) {
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x)
            if (got.at(x, y) != want[y * kFrameWidth + x]) return y * kFrameWidth + x;
    return -1;
}

struct PlayCase {
    const char* name;
    const char* picture;
    OutputMode mode;
    int frames;
    int dx, dy;
    double fps;
    Levels levels = Levels::Classic;
};

class PlayerPlays : public ::testing::TestWithParam<PlayCase> {};

// Each PAL frame the machine draws must be the preview of the clip frame on
// view (with the character set on view when interlaced): no frame is ever
// seen half-drawn, the loop joins up, and the pictures match the encoder's.
TEST_P(PlayerPlays, EveryPalFrameIsThePreviewOfTheFrameOnView) {
    const PlayCase& c = GetParam();
    const EncodedClip clip = test::encode_pan(kSamples + "/" + c.picture, c.frames, 10, 20, c.dx,
                                              c.dy, c.mode, 0, c.levels);
    ASSERT_EQ(int(clip.index_maps.size()), c.frames);
    if (c.levels == Levels::Nearest) {
        // These photographs get greys other than the classic ones (without
        // black in multicolour, so white is the colour-RAM colour).
        ASSERT_NE(clip.greys, classic_greys(c.mode));
        if (c.mode != OutputMode::Hires) {
            ASSERT_EQ(clip.greys.brightest(), 255);
        }
    }
    const auto prg = build(clip, c.fps);
    const double period = frame_period(c.fps) / 256.0;
    // Two passes through the clip and a bit (a frame may take up to three
    // PAL frames to come when decoding sets the pace).
    const int pal_frames = static_cast<int>(std::ceil(std::max(period, 3.0) * (2 * c.frames + 3)));

    int checked = 0;
    bool last_b = false;
    const auto pb = test::play(prg, pal_frames, [&](const PlayedFrame& f, const c64::Frame& pic) {
        const int frame = f.shown % c.frames;
        const auto want = test::expected_screen(clip, frame, f.charset_b);
        const int at = first_difference(want, pic);
        ASSERT_EQ(at, -1) << "PAL frame " << f.number << ", clip frame " << frame
                          << (f.charset_b ? " (set B)" : "") << ": pixel (" << at % kFrameWidth
                          << ", " << at / kFrameWidth << ")";
        if (c.mode == OutputMode::Interlaced && checked > 0) {
            EXPECT_NE(f.charset_b, last_b) << "the character sets alternate every PAL frame";
        }
        last_b = f.charset_b;
        ++checked;
    });
    EXPECT_EQ(checked, pal_frames);
    ASSERT_GE(int(pb.flip_frames.size()), 2 * c.frames) << "the clip did not play twice through";

    // Timing: when every decode fits in a period, each frame comes exactly
    // when due (whole periods, or their floor and ceiling for a fractional
    // one, averaging the period); otherwise as soon as it is ready.
    const std::uint64_t slowest =
        *std::max_element(pb.decode_cycles.begin(), pb.decode_cycles.end());
    const bool fits =
        slowest < static_cast<std::uint64_t>((std::floor(period) - 1) * c64::kCyclesPerFrame);
    std::vector<int> gaps;
    for (std::size_t i = 1; i < pb.flip_frames.size(); ++i)
        gaps.push_back(static_cast<int>(pb.flip_frames[i] - pb.flip_frames[i - 1]));
    for (int g : gaps) {
        EXPECT_GE(g, 1);
        if (fits) {
            EXPECT_GE(g, static_cast<int>(std::floor(period)));
            EXPECT_LE(g, static_cast<int>(std::ceil(period)));
        }
    }
    if (fits) {
        double sum = 0;
        for (int g : gaps) sum += g;
        EXPECT_NEAR(sum / static_cast<double>(gaps.size()), period,
                    1.0 / static_cast<double>(gaps.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clips, PlayerPlays,
    ::testing::Values(
        PlayCase{"MulticolourPan", "chelsea.png", OutputMode::Multicolour, 6, 8, 2, 12.5},
        PlayCase{"OddFrameCount", "coffee.png", OutputMode::Multicolour, 5, 4, 4, 25.0},
        PlayCase{"FractionalSpeed", "chelsea.png", OutputMode::Multicolour, 4, 8, 0, 15.0},
        PlayCase{"HiresPan", "coffee.png", OutputMode::Hires, 5, 8, 4, 12.5},
        PlayCase{"InterlacedPan", "chelsea.png", OutputMode::Interlaced, 4, 8, 0, 12.5},
        // Faster than full-screen changes decode: frames come as they are ready.
        PlayCase{"AsFastAsDecoding", "chelsea.png", OutputMode::Multicolour, 5, 16, 8, 50.0},
        PlayCase{"TwoFrames", "coffee.png", OutputMode::Multicolour, 2, 8, 8, 12.5},
        PlayCase{"OneFrame", "coffee.png", OutputMode::Hires, 1, 0, 0, 12.5},
        // The greys the nearest mapping chose, whichever C64 colours they are.
        PlayCase{"NearestMulticolour", "coffee.png", OutputMode::Multicolour, 4, 8, 2, 12.5,
                 Levels::Nearest},
        PlayCase{"NearestHires", "coffee.png", OutputMode::Hires, 3, 8, 4, 12.5, Levels::Nearest},
        PlayCase{"NearestInterlaced", "coffee.png", OutputMode::Interlaced, 3, 8, 0, 12.5,
                 Levels::Nearest}),
    [](const ::testing::TestParamInfo<PlayCase>& i) { return std::string(i.param.name); });

// The screen on view holds the clip frame's tile numbers, frame after frame,
// also for a clip cut short by fit (whose loop closes on its last kept frame).
TEST(PlayerScreens, ScreenMemoryFollowsTheIndexMapsOfAClipCutToFit) {
    std::mt19937 rng(17);
    std::vector<std::vector<std::uint8_t>> maps(60, std::vector<std::uint8_t>(kBlocks));
    for (auto& m : maps)
        for (auto& t : m) t = static_cast<std::uint8_t>(rng());
    const auto ptrs = test::map_pointers(maps);
    ClipOptions o;
    o.fit = true;
    o.fps = 25;
    const std::vector<std::uint8_t> codebook(2048, 0x1B);
    const ClipProgram p = build_clip_program(codebook, ptrs, o);
    ASSERT_TRUE(p.ok) << p.error;
    ASSERT_LT(p.frames, 60);
    const int kept = p.frames;

    // Frame by frame, the screen on view.
    auto m = std::make_unique<c64::Machine>();
    m->load_prg(p.prg);
    m->start_sys(*m->basic_sys_address());
    ASSERT_EQ(
        m->run(20'000'000, [](const c64::Machine& mm) { return mm.vic_bank() == 0xC000; }).reason,
        c64::Stop::Condition);
    int shown = 0;
    std::uint8_t screen = m->io_peek(0xD018) & 0xF0;
    for (int i = 0; i < 2 * (kept + 2) * 2; ++i) {
        m->run_frames(1);
        const std::uint8_t now = m->io_peek(0xD018) & 0xF0;
        if (now != screen) {
            ++shown;
            screen = now;
        }
        const std::uint16_t at = screen == 0x80 ? kScreenA : kScreenB;
        const auto ram = m->ram();
        ASSERT_TRUE(
            std::equal(maps[shown % kept].begin(), maps[shown % kept].end(), ram.begin() + at))
            << "clip frame " << shown % kept << " after " << shown << " flips";
    }
    EXPECT_GE(shown, 2 * kept);
}

// Started from a SYS in the middle of a PAL frame (raster line 100), the
// player switches its display on in the border below the display window, so
// no frame shows part BASIC and part clip, and the first clip frame stays on
// view for a whole period, like every later one.
TEST(PlayerStart, ClipComesUpWholeAndTheFirstFrameGetsAWholePeriod) {
    const struct {
        const char* name;
        OutputMode mode;
        double fps;
        int first_frame_pal_frames;  // the period's whole PAL frames
    } cases[] = {
        {"12.5 fps", OutputMode::Multicolour, 12.5, 4},
        {"15 fps", OutputMode::Multicolour, 15.0, 3},
        {"25 fps interlaced", OutputMode::Interlaced, 25.0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EncodedClip clip = test::encode_pan(kSamples + "/coffee.png", 2, 0, 0, 16, 8, c.mode);
        const auto prg = build(clip, c.fps);
        auto m = std::make_unique<c64::Machine>();
        m->load_prg(prg);
        // BASIC waiting in a loop of its own until raster line 100.
        m->ram()[0xC000] = 0x4C, m->ram()[0xC001] = 0x00, m->ram()[0xC002] = 0xC0;  // JMP $C000
        m->jump(0xC000);
        const auto idle =
            m->run(1'000'000, [](const c64::Machine& mm) { return mm.raster_line() == 100; });
        ASSERT_EQ(idle.reason, c64::Stop::Condition);
        m->clear_io_writes();
        m->start_sys(*m->basic_sys_address());

        // Every write of the set-up to what the VIC-II shows falls in the
        // border below or above the display window (lines 251..311, 0..50).
        const std::uint16_t play = *player_label("decode_start");
        m->run(20'000'000, [&](const c64::Machine& mm) { return mm.cpu().pc == play; });
        ASSERT_EQ(m->cpu().pc, play);
        for (const c64::IoWrite& w : m->io_writes()) {
            const int reg = w.addr & 0xFF3F;
            const bool shows =
                (w.addr & 0xFF00) == 0xD000 && (reg == 0xD011 || reg == 0xD016 || reg == 0xD018 ||
                                                (reg >= 0xD020 && reg <= 0xD023));
            const bool bank = (w.addr & 0xFF0F) == 0xDD00;
            if (shows || bank) {
                EXPECT_TRUE(w.raster >= 251 || w.raster < 51)
                    << "$" << std::hex << w.addr << std::dec << " written in raster line "
                    << w.raster;
            }
        }

        // Frame by frame from there: the clip frame each PAL frame shows.
        std::vector<int> shown;  // 0, 1 or -1 (neither), one a PAL frame
        for (int k = 0; k < 12; ++k) {
            const std::uint64_t f = m->frame_number();
            const bool charset_b = (m->io_peek(0xD018) & 0x0E) == 0x0C;  // in force for this frame
            m->run(1'000'000, [&](const c64::Machine& mm) { return mm.frame_number() != f; });
            const c64::Frame& pic = m->last_frame();
            int which = -1;
            for (int frame : {0, 1})
                if (first_difference(test::expected_screen(clip, frame, charset_b), pic) == -1)
                    which = frame;
            shown.push_back(which);
        }
        // The frame being drawn when the display came on is not counted;
        // from the next one on, frame 0 for a period, then frame 1.
        const auto first = std::find(shown.begin(), shown.end(), 0);
        ASSERT_NE(first, shown.end());
        EXPECT_LE(first - shown.begin(), 1) << "the display came on late";
        const auto next = std::find_if(first, shown.end(), [](int w) { return w != 0; });
        EXPECT_EQ(next - first, c.first_frame_pal_frames);
        ASSERT_NE(next, shown.end());
        EXPECT_EQ(*next, 1);
    }
}

// A key ends playback: once it is released the program returns to BASIC with
// the text screen, colours, colour RAM, memory configuration and the
// KERNAL's timer interrupt as they were.
TEST(PlayerExit, KeyReturnsToBasicWithEverythingRestored) {
    const EncodedClip clip =
        test::encode_pan(kSamples + "/coffee.png", 3, 0, 0, 8, 8, OutputMode::Multicolour);
    const auto prg = build(clip, 12.5);
    auto m = std::make_unique<c64::Machine>();
    m->load_prg(prg);
    const auto text_before =
        std::vector<std::uint8_t>(m->ram().begin() + 0x0400, m->ram().begin() + 0x0800);
    const auto colour_before =
        std::vector<std::uint8_t>(m->colour_ram().begin(), m->colour_ram().begin() + 1000);
    const std::vector<std::uint8_t> zp_before(m->ram().begin() + 0xF7, m->ram().begin() + 0xFE);
    m->poke(0xD015, 0x05);  // two sprites on
    m->start_sys(*m->basic_sys_address());
    // RETURN of RUN still held at the start: it must not stop playback.
    m->set_key(c64::kKeyReturn, true);
    m->run_frames(10);
    m->set_key(c64::kKeyReturn, false);
    m->run_frames(20);
    EXPECT_EQ(m->vic_bank(), 0xC000) << "still playing";
    EXPECT_EQ(m->io_peek(0xD015), 0) << "no sprites over the clip";
    m->set_key(c64::kKeySpace, true);
    m->schedule_key(m->cycles() + 200'000, c64::kKeySpace, false);
    const auto r = m->run(5'000'000);
    ASSERT_EQ(r.reason, c64::Stop::RomCall);
    EXPECT_EQ(r.pc, c64::kBasicReturn);
    EXPECT_GE(m->cycles(), 200'000u) << "returned before the key was released";
    EXPECT_EQ(m->port_bits() & 7, 7);
    EXPECT_EQ(m->vic_bank(), 0x0000);
    EXPECT_EQ(m->io_peek(0xD018), 0x15);
    EXPECT_EQ(m->io_peek(0xD011) & 0x7F, 0x1B);
    EXPECT_EQ(m->io_peek(0xD016), 0xC8);
    EXPECT_EQ(m->io_peek(0xD015), 0x05);
    EXPECT_EQ(m->io_peek(0xD020) & 0x0F, 0x0E);
    EXPECT_EQ(m->io_peek(0xD021) & 0x0F, 0x06);
    EXPECT_EQ(m->io_peek(0xDC00), 0x7F);
    EXPECT_TRUE(m->cia1().state.icr_mask & 0x01) << "timer A interrupt enabled again";
    EXPECT_FALSE(m->cpu().p & 0x04) << "interrupts enabled";
    EXPECT_TRUE(std::equal(text_before.begin(), text_before.end(), m->ram().begin() + 0x0400));
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(m->colour_ram()[i] & 0x0F, colour_before[i] & 0x0F) << i;
    EXPECT_TRUE(std::equal(zp_before.begin(), zp_before.end(), m->ram().begin() + 0xF7));
}

}  // namespace
}  // namespace kelp::player
