// The renderer: frames of hand-made bitmaps, borders, scrolling and an FLI
// picture shown by a 6502 program, against straightforward decoders of the
// C64 formats.
#include <gtest/gtest.h>

#include <random>

#include "tests/c64/c64_test_support.h"

namespace {

using c64::Machine;
using c64_test::hires_pixel;
using c64_test::machine_with;
using c64_test::multicolour_pixel;

// A machine with the CPU idling (SEI; JMP *), video bank 1, screen at $6000,
// bitmap at $4000 and random bitmap, screen and colour RAM contents.
std::unique_ptr<Machine> bitmap_machine(uint8_t d011, uint8_t d016, uint32_t seed) {
    auto m = machine_with(0x1000, {0x78, 0x4C, 0x01, 0x10});
    std::mt19937 rng(seed);
    for (int i = 0; i < 8000; ++i) m->ram()[0x4000 + i] = static_cast<uint8_t>(rng());
    for (int i = 0; i < 1000; ++i) m->ram()[0x6000 + i] = static_cast<uint8_t>(rng());
    for (int i = 0; i < 1000; ++i)
        m->colour_ram()[static_cast<size_t>(i)] = static_cast<uint8_t>(rng() & 15);
    m->poke(0xD011, d011);
    m->poke(0xD016, d016);
    m->poke(0xD018, 0x85);  // screen at bank + $2000, bitmap at bank + $0000
    m->poke(0xDD00, 0x96);  // bank 1
    m->poke(0xD020, 0x02);
    m->poke(0xD021, 0x09);
    m->jump(0x1000);
    c64_test::settle(*m, 1);
    return m;
}

int count_mismatches(const c64::Frame& f, const std::function<uint8_t(int, int)>& expected,
                     std::string* first) {
    int bad = 0;
    for (int y = 0; y < c64::kFrameHeight; ++y)
        for (int x = 0; x < c64::kFrameWidth; ++x)
            if (f.at(x, y) != expected(x, y)) {
                if (bad++ == 0 && first)
                    *first = "(" + std::to_string(x) + "," + std::to_string(y) + "): got " +
                             std::to_string(f.at(x, y)) + ", want " +
                             std::to_string(expected(x, y));
            }
    return bad;
}

TEST(Vic2Render, HiresBitmap) {
    auto m = bitmap_machine(0x3B, 0xC8, 1);
    const uint8_t* bm = &m->ram()[0x4000];
    const uint8_t* sc = &m->ram()[0x6000];
    std::string first;
    EXPECT_EQ(count_mismatches(
                  m->last_frame(), [&](int x, int y) { return hires_pixel(bm, sc, x, y); }, &first),
              0)
        << first;
    EXPECT_TRUE(m->last_frame().complete);
    EXPECT_EQ(m->last_frame().border[0], 2);
}

TEST(Vic2Render, MulticolourBitmap) {
    auto m = bitmap_machine(0x3B, 0xD8, 2);
    const uint8_t* bm = &m->ram()[0x4000];
    const uint8_t* sc = &m->ram()[0x6000];
    const uint8_t* cr = m->colour_ram().data();
    std::string first;
    EXPECT_EQ(count_mismatches(
                  m->last_frame(),
                  [&](int x, int y) { return multicolour_pixel(bm, sc, cr, 9, x, y); }, &first),
              0)
        << first;
}

// XSCROLL = 1 moves the picture one pixel right: pixel 0 shows $D021, the
// last pixel of the bitmap falls into the border.
TEST(Vic2Render, HorizontalScrollByOnePixel) {
    auto m = bitmap_machine(0x3B, 0xD9, 3);
    const uint8_t* bm = &m->ram()[0x4000];
    const uint8_t* sc = &m->ram()[0x6000];
    const uint8_t* cr = m->colour_ram().data();
    std::string first;
    auto want = [&](int x, int y) {
        return x == 0 ? uint8_t{9} : multicolour_pixel(bm, sc, cr, 9, x - 1, y);
    };
    EXPECT_EQ(count_mismatches(m->last_frame(), want, &first), 0) << first;
}

// 24 rows and 38 columns cover the picture's edges with the border; a frame
// with the display disabled is all border.
TEST(Vic2Render, BorderCoversRowsAndColumns) {
    struct Case {
        uint8_t d011, d016;
        int top, bottom, left, right;  // border widths in pixels
    };
    const Case cases[] = {
        {0x33, 0xC8, 4, 4, 0, 0},    // 24 rows
        {0x3B, 0xC0, 0, 0, 7, 9},    // 38 columns
        {0x2B, 0xC8, 200, 0, 0, 0},  // display disabled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.d011) * 256 + c.d016);
        auto m = bitmap_machine(c.d011, c.d016, 4);
        const uint8_t* bm = &m->ram()[0x4000];
        const uint8_t* sc = &m->ram()[0x6000];
        auto want = [&](int x, int y) -> uint8_t {
            if (y < c.top || y >= 200 - c.bottom || x < c.left || x >= 320 - c.right) return 2;
            return hires_pixel(bm, sc, x, y);
        };
        std::string first;
        EXPECT_EQ(count_mismatches(m->last_frame(), want, &first), 0) << first;
    }
}

// An FLI picture shown by the 6502 program fli_display: every raster line
// takes its colours from screen bank (line AND 7); the last four lines are
// border because the loop switches to 24 rows there. In the first three
// columns the CPU still has the bus when the VIC-II fetches the colours, so
// from the second line on they read $FF and colour $F: a bitmap of 0 there
// shows $D021, anything else light grey.
TEST(Vic2Render, FliPictureFromPerLineBankSwitches) {
    for (bool left_columns_blank : {true, false}) {
        SCOPED_TRACE(left_columns_blank ? "left columns blank" : "left columns drawn");
        auto m = std::make_unique<Machine>();
        uint16_t at = m->load_prg(c64_test::program("fli_display"));
        std::mt19937 rng(5);
        for (int i = 0; i < 8 * 0x400; ++i) m->ram()[0x4000 + i] = static_cast<uint8_t>(rng());
        for (int i = 0; i < 8000; ++i)
            m->ram()[0x6000 + i] =
                static_cast<uint8_t>(left_columns_blank && (i / 8) % 40 < 3 ? 0 : rng());
        for (int i = 0; i < 1000; ++i)
            m->colour_ram()[static_cast<size_t>(i)] = static_cast<uint8_t>(rng() & 15);
        m->poke(0xD020, 0x02);
        m->poke(0xD021, 0x0B);
        m->start_sys(at);
        c64_test::settle(*m, 2);

        const uint8_t* bm = &m->ram()[0x6000];
        const uint8_t* cr = m->colour_ram().data();
        std::vector<uint8_t> ff_screen(1000, 0xFF), ff_colour(1000, 0x0F);
        auto want = [&](int x, int y) -> uint8_t {
            if (y >= 196) return 2;
            if (x < 24 && y > 0)
                return multicolour_pixel(bm, ff_screen.data(), ff_colour.data(), 0x0B, x, y);
            const uint8_t* screen = &m->ram()[0x4000 + (y % 8) * 0x400];
            return multicolour_pixel(bm, screen, cr, 0x0B, x, y);
        };
        std::string first;
        EXPECT_EQ(count_mismatches(m->last_frame(), want, &first), 0) << first;

        // The same picture in the next frame: the display is stable.
        m->run_frames(1);
        EXPECT_EQ(count_mismatches(m->last_frame(), want, &first), 0) << first;
    }
}

// Two successive frames of interlace_flip: one shows bank 1 unshifted, the
// other bank 3 one pixel to the right, because the program flips $DD00 and
// $D016 below the picture once per frame.
TEST(Vic2Render, InterlacedFramesAlternateBankAndScroll) {
    auto m = std::make_unique<Machine>();
    uint16_t at = m->load_prg(c64_test::program("interlace_flip"));
    std::mt19937 rng(6);
    for (uint16_t base : {0x4000, 0xC000}) {
        for (int i = 0; i < 8000; ++i) m->ram()[base + i] = static_cast<uint8_t>(rng());
        for (int i = 0; i < 1000; ++i) m->ram()[base + 0x2000 + i] = static_cast<uint8_t>(rng());
    }
    for (int i = 0; i < 1000; ++i)
        m->colour_ram()[static_cast<size_t>(i)] = static_cast<uint8_t>(rng() & 15);
    m->poke(0xD021, 0x00);
    m->start_sys(at);
    c64_test::settle(*m, 2);

    const uint8_t* cr = m->colour_ram().data();
    auto field = [&](uint16_t base, int shift) {
        return [&, base, shift](int x, int y) -> uint8_t {
            if (x < shift) return 0;
            return multicolour_pixel(&m->ram()[base], &m->ram()[base + 0x2000], cr, 0, x - shift,
                                     y);
        };
    };
    c64::Frame a = m->last_frame();
    m->run_frames(1);
    c64::Frame b = m->last_frame();
    EXPECT_EQ(b.number, a.number + 1);
    bool a_is_bank1 = count_mismatches(a, field(0x4000, 0), nullptr) == 0;
    const c64::Frame& even = a_is_bank1 ? a : b;
    const c64::Frame& odd = a_is_bank1 ? b : a;
    std::string first;
    EXPECT_EQ(count_mismatches(even, field(0x4000, 0), &first), 0) << first;
    EXPECT_EQ(count_mismatches(odd, field(0xC000, 1), &first), 0) << first;
}

}  // namespace
