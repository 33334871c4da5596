// The self-displaying programs run on the test C64: each is loaded at $0801
// and started like RUN does, and what the VIC-II draws must be the picture
// that Convert produced, pixel for pixel, in the colours patched in. A key of
// the keyboard line of space, 1, 2, Q, left arrow, CTRL, Commodore and
// RUN/STOP must end it the documented way. For the FLI viewers the display
// loop must take one raster line a pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/picture_io.h"
#include "glint64/engine/memory_grab_source.h"
#include "glint64/engine/mode_codes.h"
#include "glint64/engine/palette.h"
#include "glint64/engine/picture_buffer.h"
#include "glint64/output/c64_data.h"
#include "glint64/output/exe_builder.h"
#include "tests/c64/c64.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kStartBudget = 5'000'000;  // cycles to set up a picture
constexpr std::uint64_t kFrameCycles = c64::kCyclesPerFrame;

// The colours chosen for every mode: all six different.
const ExeColours kColours{6, 0, 1, 11, 12, 15};  // d020, d021, d800, %01, %10, %11

// The cat photograph, cut to 320 x 200 and converted like the live view
// does (with dithering, so that every slot and many FLI colours occur), in
// the given palette with the mode's own dither.
std::unique_ptr<CPictureBuffer> ConvertedPhoto(C64Mode mode, PaletteId palette = PaletteId::Glint) {
    common::RgbImage photo;
    std::string error;
    EXPECT_TRUE(common::read_picture(TOOLKIT_SAMPLES_DIR "/chelsea.png", photo, &error)) << error;
    auto picture = std::make_unique<CPictureBuffer>();
    picture->Create(320, 200);
    CMemoryGrabSource source(
        {photo.rgb.data(), photo.width, photo.height, std::size_t(photo.width) * 3});
    picture->Grab(source, 60, 40, 320, 200);
    picture->m_clrD020 = C64Palette[kColours.d020];
    picture->m_clrD021 = C64Palette[kColours.d021];
    picture->m_clrD800 = C64Palette[kColours.d800];
    picture->m_clrMulti01 = C64Palette[kColours.multi01];
    picture->m_clrMulti10 = C64Palette[kColours.multi10];
    picture->m_clrMulti11 = C64Palette[kColours.multi11];
    CConvertOptions options;
    options.palette = palette;
    options.dither = DefaultDitherFor(mode, options.match);
    picture->SetConvertOptions(options);
    picture->Convert(mode, true, false, true);
    return picture;
}

// The colour number of a pixel of the picture, in the palette it was drawn
// in; -1 for a colour that is none of it.
int ColourAt(const CPictureBuffer& picture, int x, int y) {
    const std::uint8_t* p = picture.PixelAt(x, y);
    const auto value = static_cast<COLORVALUE>(p[2] | (p[1] << 8) | (p[0] << 16));
    const auto& colours = PaletteColours(picture.ConvertOptions().palette);
    for (int n = 0; n < 16; ++n)
        if (colours[std::size_t(n)] == value) return n;
    return -1;
}

// Pixels of the frame that differ from the picture, for the columns `pick`
// accepts; the first few are described in `where`.
int Mismatches(
    const c64::Frame& frame, const CPictureBuffer& picture, std::string& where,
    bool (*pick)(int x) = [](int) { return true; }) {
    int count = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            if (!pick(x)) continue;
            const int want = ColourAt(picture, x, y);
            if (frame.at(x, y) != want) {
                if (++count <= 5)
                    where += " (" + std::to_string(x) + "," + std::to_string(y) + "): shows " +
                             std::to_string(frame.at(x, y)) + " wants " + std::to_string(want);
            }
        }
    return count;
}

// A machine with the program loaded and started as RUN does.
std::unique_ptr<c64::Machine> Start(const Bytes& program) {
    auto m = std::make_unique<c64::Machine>();
    EXPECT_EQ(m->load_prg(program), 0x0801);
    const auto sys = m->basic_sys_address();
    EXPECT_TRUE(sys.has_value());
    m->start_sys(sys.value_or(0));
    return m;
}

Bytes Program(const CPictureBuffer& picture, int modeCommand) {
    Bytes program;
    EXPECT_TRUE(BuildC64Executable(picture, ModeCodeOf(modeCommand), kColours, program));
    return program;
}

bool BitmapModeOn(const c64::Machine& m) { return (m.io_peek(0xD011) & 0x20) != 0; }

// The FLI viewers have finished setting up once their raster interrupt is
// enabled and the CPU takes interrupts.
bool RasterInterruptRunning(const c64::Machine& m) {
    return (m.io_peek(0xD01A) & 1) && !(m.cpu().p & c64::kFlagI);
}

std::string ScreenText(const c64::Machine& m) {
    std::string s;
    for (int i = 0; i < 16; ++i) s += static_cast<char>(m.ram()[0x0400 + i]);
    return s;
}

// "C64 PICTURE VIEW" as screen codes.
std::string ExpectedText() {
    std::string s = "C64 PICTURE VIEW";
    for (char& c : s) c = static_cast<char>(c & 0x3F);
    return s;
}

bool WroteIo(const c64::Machine& m, std::uint16_t addr, std::uint8_t value) {
    return std::any_of(m.io_writes().begin(), m.io_writes().end(),
                       [&](const c64::IoWrite& w) { return w.addr == addr && w.value == value; });
}

// Where a byte sequence sits in the program, as a C64 address.
std::uint16_t AddressOf(const Bytes& program, const Bytes& pattern) {
    const auto it = std::search(program.begin(), program.end(), pattern.begin(), pattern.end());
    EXPECT_NE(it, program.end());
    return static_cast<std::uint16_t>(0x07FF + (it - program.begin()));
}

// ---- hires and multicolour ---------------------------------------------------

struct SimpleViewer {
    const char* name;
    int modeCommand;
    bool returnsToBasic;  // multicolour: RTS; hires: JMP ($FFFC)
};

const SimpleViewer kSimpleViewers[] = {
    {"hires", ID_MODE_HIRES, false},
    {"multicolour", ID_MODE_MULTICOLOUR, true},
};

TEST(ViewerOnC64, HiresAndMulticolourShowThePictureAndLeave) {
    for (const SimpleViewer& v : kSimpleViewers) {
        SCOPED_TRACE(v.name);
        const auto picture = ConvertedPhoto(ModeCodeOf(v.modeCommand));
        const Bytes program = Program(*picture, v.modeCommand);
        auto m = Start(program);
        const std::uint8_t border = m->io_peek(0xD020), background = m->io_peek(0xD021);

        ASSERT_EQ(m->run(kStartBudget, BitmapModeOn).reason, c64::Stop::Condition);
        m->run_frames(3);
        std::string where;
        EXPECT_EQ(Mismatches(m->last_frame(), *picture, where), 0) << where;
        EXPECT_EQ(m->last_frame().border[100], kColours.d020);

        // A key ends it: registers back, KERNAL called, text written.
        m->clear_io_writes();
        m->set_key(c64::kKeySpace, true);
        auto r = m->run(kFrameCycles);
        ASSERT_EQ(r.reason, c64::Stop::RomCall);
        EXPECT_EQ(r.pc, 0xE55E);
        EXPECT_EQ(m->io_peek(0xD011), 0x1B);
        EXPECT_EQ(m->io_peek(0xD018), 0x15);
        EXPECT_EQ(m->vic_bank(), 0x0000);
        EXPECT_EQ(m->io_peek(0xD020) & 15, border & 15);
        EXPECT_EQ(m->io_peek(0xD021) & 15, background & 15);
        EXPECT_EQ(m->io_peek(0xD016), 0xC8);
        m->return_from_rom_call();
        r = m->run(100'000);
        ASSERT_EQ(r.reason, c64::Stop::RomCall);
        EXPECT_EQ(ScreenText(*m), ExpectedText());
        if (v.returnsToBasic) {
            EXPECT_EQ(r.pc, c64::kBasicReturn);
            EXPECT_FALSE(m->cpu().p & c64::kFlagI);  // BASIC scans the keyboard in the interrupt
        } else {
            EXPECT_EQ(r.pc, c64::kResetEntry);
            EXPECT_TRUE(WroteIo(*m, 0xDE00, 0x00));
        }
    }
}

// The page copies put their operands back: the multicolour viewer, which
// returns to BASIC, shows the same picture when started a second time.
TEST(ViewerOnC64, MulticolourCanBeStartedAgain) {
    const auto picture = ConvertedPhoto(ModeMulticolour);
    auto m = Start(Program(*picture, ID_MODE_MULTICOLOUR));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(m->run(kStartBudget, BitmapModeOn).reason, c64::Stop::Condition);
        m->run_frames(2);
        std::string where;
        EXPECT_EQ(Mismatches(m->last_frame(), *picture, where), 0) << where;
        m->set_key(c64::kKeyQ, true);
        ASSERT_EQ(m->run(kFrameCycles).pc, 0xE55E);
        m->return_from_rom_call();
        ASSERT_EQ(m->run(100'000).pc, c64::kBasicReturn);
        m->set_key(c64::kKeyQ, false);
        std::fill(m->ram().begin() + 0x4000, m->ram().begin() + 0x6000, 0);  // no stale bitmap
        m->start_sys(2072);
    }
}

// Each key of the line ends the hires viewer, but only after all keys were up
// once: a key still held from typing RUN does not end it at once.
TEST(ViewerOnC64, HiresWaitsForAKeyOfTheLine) {
    const auto picture = ConvertedPhoto(ModeHires);
    const Bytes program = Program(*picture, ID_MODE_HIRES);
    for (const c64::Key key : c64::kColumn7Keys) {
        SCOPED_TRACE(int(key.row));
        auto m = Start(program);
        m->set_key(key, true);  // held from the start
        ASSERT_EQ(m->run(kStartBudget, BitmapModeOn).reason, c64::Stop::Condition);
        EXPECT_EQ(m->run(2 * kFrameCycles).reason, c64::Stop::CycleLimit);
        m->set_key(key, false);
        EXPECT_EQ(m->run(kFrameCycles).reason, c64::Stop::CycleLimit);
        m->set_key(key, true);
        EXPECT_EQ(m->run(kFrameCycles).pc, 0xE55E);
    }
    // A key of another line does nothing.
    auto m = Start(program);
    ASSERT_EQ(m->run(kStartBudget, BitmapModeOn).reason, c64::Stop::Condition);
    m->set_key(c64::kKeyReturn, true);
    m->set_key(c64::kKeyA, true);
    EXPECT_EQ(m->run(2 * kFrameCycles).reason, c64::Stop::CycleLimit);
}

// ---- interlaced multicolour ----------------------------------------------------

bool EvenColumn(int x) { return x % 2 == 0; }
bool OddColumn(int x) { return x % 2 == 1; }

// Two successive frames together show the picture: one the even columns
// (bank 1, no scroll), the other the odd ones (bank 3, one pixel right).
void ExpectInterlacedPicture(c64::Machine& m, const CPictureBuffer& picture) {
    m.run_frames(1);
    const c64::Frame first = m.last_frame();
    m.run_frames(1);
    const c64::Frame second = m.last_frame();
    std::string w1, w2, w3, w4;
    const int evenFirst =
        Mismatches(first, picture, w1, EvenColumn) + Mismatches(second, picture, w2, OddColumn);
    const int oddFirst =
        Mismatches(second, picture, w3, EvenColumn) + Mismatches(first, picture, w4, OddColumn);
    EXPECT_TRUE(evenFirst == 0 || oddFirst == 0)
        << "even, odd:" << w1 << w2 << "\nodd, even:" << w3 << w4;
}

TEST(ViewerOnC64, InterlacedMulticolourAlternatesBothBitmaps) {
    const auto picture = ConvertedPhoto(ModeMulticolourInterlaced);
    auto m = Start(Program(*picture, ID_MODE_MULTICOLOUR_INTERLACED));
    const std::uint8_t border = m->io_peek(0xD020), background = m->io_peek(0xD021);
    ASSERT_EQ(m->run(kStartBudget, BitmapModeOn).reason, c64::Stop::Condition);
    m->run_frames(1);
    ExpectInterlacedPicture(*m, *picture);
    ExpectInterlacedPicture(*m, *picture);
    EXPECT_EQ(m->last_frame().border[0], kColours.d020);
    EXPECT_EQ(m->port_bits() & 7, 7);

    // It leaves once the key is released again.
    m->set_key(c64::kKeyRunStop, true);
    EXPECT_EQ(m->run(3 * kFrameCycles).reason, c64::Stop::CycleLimit);
    m->set_key(c64::kKeyRunStop, false);
    auto r = m->run(2 * kFrameCycles);
    ASSERT_EQ(r.reason, c64::Stop::RomCall);
    EXPECT_EQ(r.pc, 0xE55E);
    EXPECT_EQ(m->io_peek(0xD011), 0x1B);
    EXPECT_EQ(m->io_peek(0xD018), 0x15);
    EXPECT_EQ(m->cia2().state.pra, 0x97);  // as written; the serial inputs read back too
    EXPECT_EQ(m->io_peek(0xD016), 0xC8);
    EXPECT_EQ(m->io_peek(0xD020) & 15, border & 15);
    EXPECT_EQ(m->io_peek(0xD021) & 15, background & 15);
    m->return_from_rom_call();
    r = m->run(100'000);
    EXPECT_EQ(r.pc, c64::kBasicReturn);
    EXPECT_FALSE(m->cpu().p & c64::kFlagI);
    EXPECT_EQ(ScreenText(*m), ExpectedText());
}

// ---- hires-cells and multicolour-cells ------------------------------------------

// The registers the cell viewers change, as the test sets them before the
// start: sprites on and X scroll 1, so that a viewer relying on BASIC's
// values would show the picture wrong.
struct VicState {
    std::uint8_t d011, d015, d016, d018, d020, d021, bank;
};
VicState VicStateOf(const c64::Machine& m) {
    return {std::uint8_t(m.io_peek(0xD011) & 0x7F),
            m.io_peek(0xD015),
            m.io_peek(0xD016),
            m.io_peek(0xD018),
            std::uint8_t(m.io_peek(0xD020) & 15),
            std::uint8_t(m.io_peek(0xD021) & 15),
            std::uint8_t(m.cia2().state.pra & 3)};
}
bool operator==(const VicState& a, const VicState& b) {
    return a.d011 == b.d011 && a.d015 == b.d015 && a.d016 == b.d016 && a.d018 == b.d018 &&
           a.d020 == b.d020 && a.d021 == b.d021 && a.bank == b.bank;
}

// A text screen and colour RAM that BASIC could have left: the viewers must
// give both back unchanged.
void FillTextScreen(c64::Machine& m) {
    for (int i = 0; i < 1000; ++i) {
        m.ram()[0x0400 + i] = static_cast<std::uint8_t>(i * 7);
        m.colour_ram()[i] = static_cast<std::uint8_t>((i / 3) % 16);
    }
}

// Sprite 0 on and X scroll 1 (the test C64 draws no sprites, so the viewer
// must be seen to switch them off), with a text screen in place.
std::unique_ptr<c64::Machine> StartOverBusyScreen(const Bytes& program) {
    auto m = std::make_unique<c64::Machine>();
    EXPECT_EQ(m->load_prg(program), 0x0801);
    FillTextScreen(*m);
    m->poke(0xD015, 0x01);
    m->poke(0xD016, 0xC9);
    m->poke(0xD020, 3);
    const auto sys = m->basic_sys_address();
    EXPECT_EQ(sys.value_or(0), 2061);
    m->start_sys(sys.value_or(0));
    return m;
}

const C64Mode kCellModes[] = {ModeHiresCells, ModeMulticolourCells};

TEST(ViewerOnC64, CellViewersShowThePictureAndGiveTheScreenBack) {
    struct Case {
        C64Mode mode;
        PaletteId palette;  // of the preview; the C64 shows colour numbers
    } cases[] = {{ModeHiresCells, PaletteId::Glint},
                 {ModeMulticolourCells, PaletteId::Glint},
                 {ModeHiresCells, PaletteId::Colodore},
                 {ModeMulticolourCells, PaletteId::Pepto}};
    for (const auto& [mode, palette] : cases) {
        SCOPED_TRACE(::testing::Message() << NamesOf(mode)->name << " palette " << int(palette));
        const auto picture = ConvertedPhoto(mode, palette);
        auto m = StartOverBusyScreen(Program(*picture, CommandOf(mode)));
        const VicState before = VicStateOf(*m);
        const Bytes text(m->ram().begin() + 0x0400, m->ram().begin() + 0x07E8);
        const Bytes colours(m->colour_ram().begin(), m->colour_ram().begin() + 1000);

        ASSERT_EQ(m->run(kStartBudget, BitmapModeOn).reason, c64::Stop::Condition);
        m->run_frames(3);
        std::string where;
        EXPECT_EQ(Mismatches(m->last_frame(), *picture, where), 0) << where;
        EXPECT_EQ(m->last_frame().border[100], kColours.d020);
        EXPECT_EQ(m->vic_bank(), 0x4000);
        EXPECT_EQ(m->io_peek(0xD015), 0);
        if (mode == ModeMulticolourCells) {
            EXPECT_EQ(m->io_peek(0xD021) & 15, picture->m_cells.background & 15);
        }

        // A key held does not end it; its release does, straight back to
        // BASIC without calling the KERNAL.
        m->set_key(c64::kKeySpace, true);
        EXPECT_EQ(m->run(2 * kFrameCycles).reason, c64::Stop::CycleLimit);
        where.clear();
        EXPECT_EQ(Mismatches(m->last_frame(), *picture, where), 0) << where;
        m->set_key(c64::kKeySpace, false);
        const auto r = m->run(kFrameCycles);
        ASSERT_EQ(r.reason, c64::Stop::RomCall);
        EXPECT_EQ(r.pc, c64::kBasicReturn);
        EXPECT_FALSE(m->cpu().p & c64::kFlagI);
        EXPECT_TRUE(VicStateOf(*m) == before);
        EXPECT_EQ(Bytes(m->ram().begin() + 0x0400, m->ram().begin() + 0x07E8), text);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(m->colour_ram()[i] & 15, colours[i]) << "colour RAM " << i;
    }
}

// SYS 2061 a second time shows the picture again, and every key of the line
// ends it, but no other key.
TEST(ViewerOnC64, CellViewersStartAgainAndTakeEveryKeyOfTheLine) {
    for (const C64Mode mode : kCellModes) {
        SCOPED_TRACE(NamesOf(mode)->name);
        const auto picture = ConvertedPhoto(mode);
        auto m = Start(Program(*picture, CommandOf(mode)));
        for (const c64::Key key : c64::kColumn7Keys) {
            SCOPED_TRACE(int(key.row));
            std::fill(m->ram().begin() + 0x4000, m->ram().begin() + 0x6800, 0);  // no stale picture
            ASSERT_EQ(m->run(kStartBudget, BitmapModeOn).reason, c64::Stop::Condition);
            m->run_frames(2);
            std::string where;
            EXPECT_EQ(Mismatches(m->last_frame(), *picture, where), 0) << where;
            m->set_key(c64::kKeyReturn, true);
            m->set_key(c64::kKeyA, true);
            EXPECT_EQ(m->run(2 * kFrameCycles).reason, c64::Stop::CycleLimit);
            m->release_all_keys();
            m->set_key(key, true);
            m->run(kFrameCycles);
            m->set_key(key, false);
            ASSERT_EQ(m->run(kFrameCycles).pc, c64::kBasicReturn);
            m->start_sys(2061);
        }
    }
}

// ---- FLI and interlaced FLI ----------------------------------------------------

// The display loop: LDA $0C00,X / STA $D018 / LDA $0B00,X / STA $D011 / INX /
// CPX #lines / BNE.
Bytes FliLoop(std::uint8_t lines) {
    return {0xBD, 0x00, 0x0C, 0x8D, 0x18, 0xD0, 0xBD,  0x00,
            0x0B, 0x8D, 0x11, 0xD0, 0xE8, 0xE0, lines, 0xD0};
}

// The loop runs `passes` times a frame, every pass in 23 CPU cycles. Passes
// 1 to 196 each write $D011 in cycle 14 of picture line 1 to 196, which
// makes that line a bad line, and take exactly one raster line. (Pass 0
// falls in line 0, a bad line anyway; the passes below line $F7, the last
// line that can be a bad line, run on without waiting for the VIC-II.)
void ExpectFliTiming(c64::Machine& m, std::uint16_t loop, int passes) {
    constexpr int kLastForcedPass = 0xF7 - c64::kFirstDisplayLine;  // 196
    m.run_frames(1);
    EXPECT_EQ(m.pc_count_last_frame(loop), static_cast<std::uint32_t>(passes));

    m.add_breakpoint(loop);
    ASSERT_EQ(m.run(kFrameCycles).reason, c64::Stop::Breakpoint);
    m.clear_io_writes();
    for (int pass = 0; pass + 1 < passes; ++pass) {
        const std::uint64_t t0 = m.cycles(), c0 = m.cpu_cycles();
        ASSERT_EQ(m.run(1000).reason, c64::Stop::Breakpoint);
        ASSERT_EQ(m.cpu_cycles() - c0, 23u) << "pass " << pass;
        if (pass >= 1 && pass <= kLastForcedPass) {
            ASSERT_EQ(m.cycles() - t0, 63u) << "pass " << pass;
        }
    }
    m.remove_breakpoint(loop);
    std::vector<c64::IoWrite> d011;
    for (const c64::IoWrite& w : m.io_writes())
        if ((w.addr & 0xFF3F) == 0xD011) d011.push_back(w);
    ASSERT_EQ(d011.size(), static_cast<std::size_t>(passes - 1));
    EXPECT_EQ(d011[0].raster, c64::kFirstDisplayLine);
    for (int pass = 1; pass <= kLastForcedPass; ++pass) {
        EXPECT_EQ(d011[pass].raster, c64::kFirstDisplayLine + pass);
        EXPECT_EQ(d011[pass].line_cycle, 14) << "pass " << pass;
    }
}

void ExpectFliExit(c64::Machine& m) {
    const std::uint8_t text = m.ram()[0x0400];
    m.clear_io_writes();
    m.set_key(c64::kKeyCommodore, true);
    const auto r = m.run(3 * kFrameCycles);
    ASSERT_EQ(r.reason, c64::Stop::RomCall);
    EXPECT_EQ(r.pc, c64::kResetEntry);
    EXPECT_EQ(m.port_bits() & 7, 7);
    EXPECT_TRUE(m.cpu().p & c64::kFlagI);
    EXPECT_TRUE(WroteIo(m, 0xDE00, 0x00));
    EXPECT_EQ(m.ram()[0x0400], text);  // no text
}

TEST(ViewerOnC64, FliShowsThePictureOneScreenPerLine) {
    const auto picture = ConvertedPhoto(ModeFli);
    const Bytes program = Program(*picture, ID_MODE_FLI);
    auto m = Start(program);
    ASSERT_EQ(m->run(kStartBudget, RasterInterruptRunning).reason, c64::Stop::Condition);
    m->run_frames(2);

    // The block sits where the picture file would load it.
    Bytes block;
    WriteC64Data(*picture, ModeFli, block);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), m->ram().begin() + 0x3FFE));

    std::string where;
    EXPECT_EQ(Mismatches(m->last_frame(), *picture, where), 0) << where;
    EXPECT_EQ(m->last_frame().border[0], picture->m_fliBackground);

    ExpectFliTiming(*m, AddressOf(program, FliLoop(201)), 201);

    // RESTORE does nothing.
    m->trigger_nmi();
    m->run_frames(2);
    where.clear();
    EXPECT_EQ(Mismatches(m->last_frame(), *picture, where), 0) << where;

    ExpectFliExit(*m);
}

TEST(ViewerOnC64, InterlacedFliAlternatesBothFields) {
    const auto picture = ConvertedPhoto(ModeFliInterlaced);
    const Bytes program = Program(*picture, ID_MODE_FLI_INTERLACED);
    auto m = Start(program);
    ASSERT_EQ(m->run(kStartBudget, RasterInterruptRunning).reason, c64::Stop::Condition);
    m->run_frames(2);

    Bytes field0, field1;
    WriteC64Data(*picture, ModeFliInterlaced, field0);
    WriteC64Data(*picture, FliSecondField, field1);
    EXPECT_TRUE(std::equal(field0.begin(), field0.end(), m->ram().begin() + 0x3FFE));
    // All of field 1 but the vectors written over the end of its text.
    EXPECT_TRUE(std::equal(field1.begin(), field1.end() - 6, m->ram().begin() + 0xC000));

    ExpectInterlacedPicture(*m, *picture);
    ExpectFliTiming(*m, AddressOf(program, FliLoop(200)), 200);
    ExpectFliExit(*m);
}

}  // namespace
