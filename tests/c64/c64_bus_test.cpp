// The C64 bus: banking, ROM traps, colour RAM, CIAs and the keyboard.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "tests/c64/c64.h"

namespace {

using c64::Machine;
using c64::Stop;

std::unique_ptr<Machine> machine_with(uint16_t at, const std::vector<uint8_t>& code) {
    auto m = std::make_unique<Machine>();
    std::copy(code.begin(), code.end(), m->ram().begin() + at);
    return m;
}

// What the CPU sees at $A000, $D000, $D800 and $E000 for each value of the
// processor port (DDR = $2F), and that writes always reach the RAM underneath.
TEST(C64Bus, ProcessorPortSelectsTheMemoryMap) {
    struct Case {
        uint8_t port;
        bool basic, io, chars, kernal;
    };
    const Case cases[] = {
        {0x37, true, true, false, true},    {0x36, false, true, false, true},
        {0x35, false, true, false, false},  {0x34, false, false, false, false},
        {0x33, true, false, true, true},    {0x32, false, false, true, true},
        {0x31, false, false, true, false},  {0x30, false, false, false, false},
        {0x38, false, false, false, false},  // $37 + 1, as the FLI viewer does it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        auto m = std::make_unique<Machine>();
        for (uint16_t a : {0xA000, 0xD000, 0xD800, 0xE000}) m->ram()[a] = 0x5A;
        m->ram()[0xD020] = 0x5A;
        m->poke(0x0001, c.port);
        EXPECT_EQ(m->basic_visible(), c.basic);
        EXPECT_EQ(m->io_visible(), c.io);
        EXPECT_EQ(m->char_rom_visible(), c.chars);
        EXPECT_EQ(m->kernal_visible(), c.kernal);
        EXPECT_EQ(m->peek(0xA000), c.basic ? c64::kRomFill : 0x5A);
        EXPECT_EQ(m->peek(0xE000), c.kernal ? c64::kRomFill : 0x5A);
        EXPECT_EQ(m->peek(0xD020),
                  c.io ? 0xFE : (c.chars ? c64::kRomFill : 0x5A));  // border $0E, upper bits 1
        // Writes under ROM land in RAM; the VIC-II border register changes only with I/O in.
        m->poke(0xA000, 0x11);
        m->poke(0xE000, 0x22);
        m->poke(0xD020, 0x03);
        EXPECT_EQ(m->ram()[0xA000], 0x11);
        EXPECT_EQ(m->ram()[0xE000], 0x22);
        EXPECT_EQ(m->ram()[0xD020], c.io ? 0x5A : 0x03);
        EXPECT_EQ(m->vic().state.reg[c64::kVicBorder], c.io ? 0x03 : 0x0E);
    }
}

TEST(C64Bus, ColourRamKeepsFourBits) {
    auto m = std::make_unique<Machine>();
    m->poke(0xD800, 0xAB);
    m->poke(0xDBFF, 0x07);
    EXPECT_EQ(m->colour_ram()[0], 0x0B);
    EXPECT_EQ(m->colour_ram()[1023], 0x07);
    EXPECT_EQ(m->peek(0xD800) & 0x0F, 0x0B);
    EXPECT_EQ(m->ram()[0xD800], 0x00);  // not RAM
}

TEST(C64Bus, PowerOnStateIsWhatBasicLeaves) {
    auto m = std::make_unique<Machine>();
    EXPECT_EQ(m->peek(0x0001), 0x37);
    EXPECT_EQ(m->io_peek(0xD011) & 0x7F, 0x1B);
    EXPECT_EQ(m->io_peek(0xD016), 0xC8);
    EXPECT_EQ(m->io_peek(0xD018), 0x15);
    EXPECT_EQ(m->io_peek(0xD020) & 0x0F, 0x0E);
    EXPECT_EQ(m->io_peek(0xD021) & 0x0F, 0x06);
    EXPECT_EQ(m->vic_bank(), 0x0000);
    EXPECT_EQ(m->ram_word(0x0314), c64::kIrqHandler);
    EXPECT_EQ(m->peek(0xFFFC) | (m->peek(0xFFFD) << 8), c64::kResetEntry);
    EXPECT_EQ(m->peek(0xFFFE) | (m->peek(0xFFFF) << 8), c64::kIrqEntry);
    EXPECT_EQ(m->ram()[0x0400], 0x20);
}

TEST(C64Bus, LoadPrgAndBasicSysLine) {
    auto m = std::make_unique<Machine>();
    // 2002 SYS2072, then the end of the program.
    std::vector<uint8_t> prg = {0x01, 0x08, 0x0B, 0x08, 0xD2, 0x07, 0x9E,
                                '2',  '0',  '7',  '2',  0x00, 0x00, 0x00};
    EXPECT_EQ(m->load_prg(prg), 0x0801);
    EXPECT_EQ(m->basic_sys_address(), 2072);
    EXPECT_EQ(m->ram_word(0x2D), 0x0801 + prg.size() - 2);
    // "SYS 2072" with a space, as one viewer has it.
    std::vector<uint8_t> spaced = {0x01, 0x08, 0x0C, 0x08, 0xD2, 0x07, 0x9E, ' ',
                                   '2',  '0',  '7',  '2',  0x00, 0x00, 0x00};
    m->load_prg(spaced);
    EXPECT_EQ(m->basic_sys_address(), 2072);
    // Not a SYS line.
    std::vector<uint8_t> print = {0x01, 0x08, 0x0B, 0x08, 0x0A, 0x00, 0x99,
                                  '2',  '0',  '7',  '2',  0x00, 0x00, 0x00};
    m->load_prg(print);
    EXPECT_FALSE(m->basic_sys_address().has_value());

    EXPECT_THROW(m->load_prg(std::vector<uint8_t>{0x01}), std::invalid_argument);
    EXPECT_THROW(m->load_prg(std::vector<uint8_t>{0xFF, 0xFF, 1, 2}), std::invalid_argument);
    EXPECT_NO_THROW(m->load_prg(std::vector<uint8_t>{0xFF, 0xFF, 1}));
}

// A program calls the KERNAL at $E55E, leaves through JMP ($FFFC), or returns
// to BASIC: the run stops at each ROM entry with its address.
TEST(C64Bus, RomEntriesStopTheRun) {
    auto m = machine_with(0x1000, {
                                      0x20, 0x5E, 0xE5,  // JSR $E55E
                                      0xA9, 0x00,        // LDA #0
                                      0x8D, 0x00, 0xDE,  // STA $DE00
                                      0x60,              // RTS
                                  });
    m->start_sys(0x1000);
    auto r = m->run(1000);
    EXPECT_EQ(r.reason, Stop::RomCall);
    EXPECT_EQ(r.pc, 0xE55E);
    EXPECT_EQ(m->run(1000).pc, 0xE55E);  // stays there until the host acts
    EXPECT_EQ(m->return_from_rom_call(), 0x1003);
    r = m->run(1000);
    EXPECT_EQ(r.reason, Stop::RomCall);
    EXPECT_EQ(r.pc, c64::kBasicReturn);
    ASSERT_EQ(m->io_writes().size(), 1u);
    EXPECT_EQ(m->io_writes()[0].addr, 0xDE00);
    EXPECT_EQ(m->io_writes()[0].value, 0x00);
    EXPECT_EQ(m->io_writes()[0].pc, 0x1005);

    auto reset = machine_with(0x1000, {0x6C, 0xFC, 0xFF});  // JMP ($FFFC)
    reset->start_sys(0x1000);
    r = reset->run(1000);
    EXPECT_EQ(r.reason, Stop::RomCall);
    EXPECT_EQ(r.pc, c64::kResetEntry);

    // With BASIC banked out the return address is plain RAM: no stop there.
    auto banked = machine_with(0x1000, {0xA9, 0x36, 0x85, 0x01, 0x60});  // LDA #$36, STA $01, RTS
    banked->ram()[c64::kBasicReturn] = 0x02;                             // an opcode that jams
    banked->start_sys(0x1000);
    r = banked->run(50);
    EXPECT_EQ(r.reason, Stop::Jammed);
    EXPECT_EQ(r.pc, c64::kBasicReturn);
}

TEST(C64Bus, UndocumentedOpcodeStopsTheRun) {
    auto m = machine_with(0x1000, {0xEA, 0x02});
    m->jump(0x1000);
    auto r = m->run(1000);
    EXPECT_EQ(r.reason, Stop::Jammed);
    EXPECT_EQ(r.pc, 0x1001);
}

// Column 7 ($DC00 = $7F): each of its eight keys pulls its own row low; keys
// of other columns do not show; a scripted press arrives at its cycle.
TEST(C64Bus, KeyboardMatrixThroughCia1) {
    auto m = std::make_unique<Machine>();
    m->poke(0xDC00, 0x7F);
    EXPECT_EQ(m->peek(0xDC01), 0xFF);
    for (c64::Key k : c64::kColumn7Keys) {
        m->set_key(k, true);
        EXPECT_EQ(m->peek(0xDC01), static_cast<uint8_t>(~(1u << k.row))) << int(k.row);
        m->set_key(k, false);
    }
    m->set_key(c64::kKeyA, true);  // column 1
    EXPECT_EQ(m->peek(0xDC01), 0xFF);
    m->poke(0xDC00, 0xFD);
    EXPECT_EQ(m->peek(0xDC01), static_cast<uint8_t>(~(1u << c64::kKeyA.row)));
    m->release_all_keys();

    // LDA #$7F, STA $DC00; loop: LDA $DC01, CMP #$FF, BEQ loop; JMP ($FFFC)
    auto p = machine_with(0x1000, {0x78, 0xA9, 0x7F, 0x8D, 0x00, 0xDC, 0xAD, 0x01, 0xDC, 0xC9, 0xFF,
                                   0xF0, 0xF9, 0x6C, 0xFC, 0xFF});
    p->start_sys(0x1000);
    p->schedule_key(5000, c64::kKeySpace, true);
    auto r = p->run(100000);
    EXPECT_EQ(r.reason, Stop::RomCall);
    EXPECT_GE(p->cycles(), 5000u);
    EXPECT_LT(p->cycles(), 5000u + 200u);
}

TEST(C64Bus, Cia2SelectsTheVicBank) {
    auto m = std::make_unique<Machine>();
    const std::pair<uint8_t, uint16_t> cases[] = {
        {0x97, 0x0000}, {0x96, 0x4000}, {0x95, 0x8000}, {0x94, 0xC000}};
    for (auto [value, bank] : cases) {
        m->poke(0xDD00, value);
        EXPECT_EQ(m->vic_bank(), bank) << int(value);
    }
    // A bank bit switched to input reads as 1 (pulled up): bank 0.
    m->poke(0xDD00, 0x94);
    m->poke(0xDD02, 0x3C);
    EXPECT_EQ(m->vic_bank(), 0x0000);
}

// CIA 1 timer A interrupts go through the KERNAL entry and the $0314 vector
// while the KERNAL is banked in; $DC0D = $7F switches them off.
TEST(C64Bus, CiaTimerIrqTakesTheKernalPath) {
    // Handler at $1100: INC $1200, JMP $EA31. Main: CLI, loop forever.
    auto m = machine_with(0x1000, {0x58, 0x4C, 0x01, 0x10});
    std::vector<uint8_t> handler = {0xEE, 0x00, 0x12, 0x4C, 0x31, 0xEA};
    std::copy(handler.begin(), handler.end(), m->ram().begin() + 0x1100);
    m->ram()[0x0314] = 0x00;
    m->ram()[0x0315] = 0x11;
    m->start_sys(0x1000);
    auto r = m->run(0x4026 * 10 + 100);
    EXPECT_EQ(r.reason, Stop::CycleLimit);
    EXPECT_EQ(m->ram()[0x1200], 10);
    EXPECT_EQ(m->cia1().state.icr_data, 0);  // acknowledged by the handler

    auto off = machine_with(0x1000, {0xA9, 0x7F, 0x8D, 0x0D, 0xDC, 0x58, 0x4C, 0x06, 0x10});
    std::copy(handler.begin(), handler.end(), off->ram().begin() + 0x1100);
    off->ram()[0x0314] = 0x00;
    off->ram()[0x0315] = 0x11;
    off->start_sys(0x1000);
    off->run(0x4026 * 3);
    EXPECT_EQ(off->ram()[0x1200], 0);
}

// With the KERNAL banked out, BRK and IRQs use the RAM vector at $FFFE; an NMI
// the RAM vector at $FFFA.
TEST(C64Bus, RamVectorsWhenKernalIsOut) {
    auto m = machine_with(0x1000, {0x78, 0xA9, 0x35, 0x85, 0x01, 0x00, 0xEA, 0x4C, 0x07, 0x10});
    m->ram()[0xFFFE] = 0x00;
    m->ram()[0xFFFF] = 0x20;
    m->ram()[0xFFFA] = 0x00;
    m->ram()[0xFFFB] = 0x21;
    m->ram()[0x2000] = 0x40;  // RTI
    m->ram()[0x2100] = 0x40;
    m->start_sys(0x1000);
    EXPECT_EQ(m->run_until_pc(0x2000, 1000).reason, Stop::Breakpoint);
    m->trigger_nmi();
    EXPECT_EQ(m->run_until_pc(0x2100, 1000).reason, Stop::Breakpoint);
}

}  // namespace

namespace {

// Random memory run as a program, with random VIC-II, CIA and port values
// along the way: the machine keeps its invariants (and, in the sanitizer
// build, touches nothing out of bounds). A jammed CPU is restarted elsewhere.
TEST(C64Bus, RandomProgramsKeepTheMachineConsistent) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        auto m = std::make_unique<Machine>();
        for (auto& b : m->ram()) b = static_cast<uint8_t>(rng());
        for (int r = 0; r < 0x30; ++r)
            m->poke(static_cast<uint16_t>(0xD000 + r), static_cast<uint8_t>(rng()));
        m->poke(0xDD00, static_cast<uint8_t>(rng()));
        m->jump(static_cast<uint16_t>(rng()));
        uint64_t target = m->frame_number() + 2;
        while (m->frame_number() < target) {
            auto r =
                m->run(5000, [target](const Machine& mm) { return mm.frame_number() >= target; });
            if (r.reason == Stop::Jammed || r.reason == Stop::RomCall) {
                if (rng() % 4 == 0)
                    m->poke(static_cast<uint16_t>(0xD000 + rng() % 0x30),
                            static_cast<uint8_t>(rng()));
                if (rng() % 8 == 0) m->poke(0x0001, static_cast<uint8_t>(rng()));
                m->jump(static_cast<uint16_t>(rng()));
            }
            ASSERT_GE(m->line_cycle(), 1);
            ASSERT_LE(m->line_cycle(), c64::kCyclesPerLine);
            ASSERT_LT(m->raster_line(), c64::kLinesPerFrame);
        }
        for (uint8_t px : m->last_frame().pixels) ASSERT_LT(px, 16);
    }
}

}  // namespace
