// VIC-II timing: raster counter, raster interrupts, bad-line stalls and the
// cycle budget of an FLI display loop.
#include <gtest/gtest.h>

#include "tests/c64/c64_test_support.h"

namespace {

using c64::Machine;
using c64_test::machine_with;

constexpr int kCyclesPerLineForTest = c64::kCyclesPerLine;

TEST(Vic2Timing, RasterCounterFollowsTheClock) {
    auto m = machine_with(0x1000, {0x78, 0x4C, 0x01, 0x10});  // SEI; JMP *
    m->jump(0x1000);
    for (uint64_t budget : {1000u, 20000u, 63u * 300u, 2u * 19656u + 77u}) {
        m->run(budget);
        uint64_t t = m->cycles();
        EXPECT_EQ(m->raster_line(), static_cast<int>((t / 63) % 312));
        EXPECT_EQ(m->line_cycle(), static_cast<int>(t % 63) + 1);
        EXPECT_EQ(m->frame_number(), t / 19656);
        EXPECT_EQ(m->io_peek(0xD012), m->raster_line() & 0xFF);
        EXPECT_EQ((m->io_peek(0xD011) & 0x80) != 0, m->raster_line() >= 256);
    }
}

// A raster interrupt through the RAM vector (KERNAL out) fires once per frame
// at the compare line, a few cycles into it; without acknowledging $D019 it
// fires again as soon as the handler returns.
TEST(Vic2Timing, RasterInterruptOncePerFrameAtTheCompareLine) {
    struct Case {
        int line;
        bool acknowledge;
    };
    for (Case c : {Case{0x80, true}, Case{0x30, true}, Case{0x120, true}, Case{311, true},
                   Case{0x80, false}}) {
        SCOPED_TRACE(c.line);
        std::vector<uint8_t> code = {
            0x78,
            0xA9,
            0x35,
            0x85,
            0x01,  // SEI; LDA #$35; STA $01
            0xA9,
            0x00,
            0x8D,
            0xFE,
            0xFF,
            0xA9,
            0x11,
            0x8D,
            0xFF,
            0xFF,  // IRQ vector = $1100
            0xA9,
            0x7F,
            0x8D,
            0x0D,
            0xDC,
            0xAD,
            0x0D,
            0xDC,  // CIA 1 interrupts off
            0xA9,
            static_cast<uint8_t>(c.line),
            0x8D,
            0x12,
            0xD0,
            0xA9,
            static_cast<uint8_t>(0x1B | ((c.line >> 1) & 0x80)),
            0x8D,
            0x11,
            0xD0,
            0xA9,
            0x01,
            0x8D,
            0x1A,
            0xD0,
            0x8D,
            0x19,
            0xD0,  // raster IRQ on, flag clear
            0x58,
            0x4C,
            0x00,
            0x00,  // CLI; JMP *
        };
        uint16_t self = static_cast<uint16_t>(0x1000 + code.size() - 3);
        code[code.size() - 2] = static_cast<uint8_t>(self);
        code[code.size() - 1] = static_cast<uint8_t>(self >> 8);
        auto m = machine_with(0x1000, code);
        std::vector<uint8_t> handler = {0x8D, 0x20, 0xD0};  // STA $D020
        if (c.acknowledge) handler.insert(handler.end(), {0xA9, 0x01, 0x8D, 0x19, 0xD0});
        handler.push_back(0x40);  // RTI
        std::copy(handler.begin(), handler.end(), m->ram().begin() + 0x1100);
        m->start_sys(0x1000);
        m->run_frames(1);
        m->clear_io_writes();
        m->run_frames(3);
        int writes = 0;
        for (const c64::IoWrite& w : m->io_writes()) {
            if (w.addr != 0xD020) continue;
            ++writes;
            if (c.acknowledge) {
                EXPECT_EQ(w.raster, c.line);
                // IRQ seen in cycle 1 (line 0: 2), up to 3 cycles to finish the
                // JMP, 7 to enter, 4 for the STA.
                EXPECT_GE(w.line_cycle, 12);
                EXPECT_LE(w.line_cycle, 16);
            }
        }
        if (c.acknowledge)
            EXPECT_EQ(writes, 3);
        else
            EXPECT_GT(writes, 100);
    }
}

// A CPU that only reads loses cycles 12..54 of every bad line: 25 lines of 43
// cycles per frame with the display on, none with it off.
TEST(Vic2Timing, BadLinesStallTheCpu) {
    struct Case {
        uint8_t d011;
        uint64_t stolen;
    };
    for (Case c :
         {Case{0x1B, 25u * 43u}, Case{0x1F, 25u * 43u}, Case{0x3B, 25u * 43u}, Case{0x0B, 0u}}) {
        SCOPED_TRACE(c.d011);
        auto m = machine_with(0x1000, {0x78, 0x4C, 0x01, 0x10});
        m->poke(0xD011, c.d011);
        m->jump(0x1000);
        m->run_frames(1);
        uint64_t before = m->stolen_cycles();
        uint64_t clock = m->cycles();
        m->run_frames(1);
        EXPECT_EQ(m->stolen_cycles() - before, c.stolen);
        EXPECT_NEAR(static_cast<double>(m->cycles() - clock), 19656.0, 3.0);
    }
}

// On a bad line BA falls in cycle 12: a write still goes through in cycles
// 12..14, a read waits until cycle 55. A STA $D020 started so that its write
// falls in cycle 12 of line $33 is logged there; started one cycle later, its
// operand read is stopped and the write comes in cycle 56.
TEST(Vic2Timing, BadLineStopsReadsButNotWrites) {
    struct Case {
        int opcode_cycle;  // cycle of line $33 where the STA's opcode is fetched
        int write_cycle;
    };
    for (Case c : {Case{9, 12}, Case{10, 56}, Case{6, 9}}) {
        SCOPED_TRACE(c.opcode_cycle);
        std::vector<uint8_t> slide(0x80, 0xEA);  // NOPs in a loop
        slide.insert(slide.end(), {0x4C, 0x00, 0x10});
        auto m = machine_with(0x1000, slide);
        m->jump(0x1000);
        auto r = m->run(100000, [](const Machine& mm) {
            return mm.raster_line() == 0x32 && mm.line_cycle() >= 20;
        });
        ASSERT_EQ(r.reason, c64::Stop::Condition);
        // line_cycle() is the cycle of the next fetch. From there to the
        // opcode: NOPs, and one BIT $02 if the distance is odd.
        int distance = (kCyclesPerLineForTest - m->line_cycle()) + c.opcode_cycle;
        std::vector<uint8_t> code;
        if (distance % 2) {
            code.insert(code.end(), {0x24, 0x02});
            distance -= 3;
        }
        for (; distance > 0; distance -= 2) code.push_back(0xEA);
        code.insert(code.end(), {0x8D, 0x20, 0xD0, 0x4C, 0x00, 0x00});
        uint16_t self = static_cast<uint16_t>(0x2000 + code.size() - 3);
        code[code.size() - 2] = static_cast<uint8_t>(self);
        code[code.size() - 1] = static_cast<uint8_t>(self >> 8);
        std::copy(code.begin(), code.end(), m->ram().begin() + 0x2000);
        m->jump(0x2000);
        m->clear_io_writes();
        m->run(200);
        ASSERT_EQ(m->io_writes().size(), 1u);
        EXPECT_EQ(m->io_writes()[0].raster, 0x33);
        EXPECT_EQ(m->io_writes()[0].line_cycle, c.write_cycle);
    }
}

// Writing a compare value equal to the current line raises the interrupt
// flag at once; writing it again does not raise it a second time.
TEST(Vic2Timing, CompareWrittenForTheCurrentLineFiresAtOnce) {
    auto m = machine_with(0x1000, {0x78, 0x4C, 0x01, 0x10});
    m->jump(0x1000);
    m->run(100000,
           [](const Machine& mm) { return mm.raster_line() == 100 && mm.line_cycle() > 10; });
    m->poke(0xD019, 0x01);  // line 0 matched the power-on compare value 0
    EXPECT_EQ(m->io_peek(0xD019) & 1, 0);
    m->poke(0xD012, 100);
    EXPECT_EQ(m->io_peek(0xD019) & 1, 1);
    m->poke(0xD019, 0x01);
    m->poke(0xD012, 100);
    EXPECT_EQ(m->io_peek(0xD019) & 1, 0);
}

// The FLI test program: each pass of its display loop is 23 CPU cycles and one
// raster line (63 clock cycles), it runs 201 times per frame, and its $D011
// write lands in cycle 14 of each line from 52 to 247, the last line that can
// be a bad line (in line 51, a normal bad line, it must come before the CPU
// is stopped in cycle 12; after line 247 the passes run unstalled).
TEST(Vic2Timing, FliLoopTakesOneRasterLinePerPass) {
    auto m = std::make_unique<Machine>();
    auto prg = c64_test::program("fli_display");
    ASSERT_GT(prg.size(), 2u);
    uint16_t at = m->load_prg(prg);
    auto loop = c64_test::find_bytes(*m, {0xBD, 0x00, 0x0C, 0x8D, 0x18, 0xD0}, at);
    ASSERT_TRUE(loop.has_value());
    m->start_sys(at);
    c64_test::settle(*m, 2);
    EXPECT_EQ(m->pc_count_last_frame(*loop), 201u);

    // Two successive passes inside the picture.
    m->run_until_pc(*loop, 19656 * 2);
    for (int i = 0; i < 100; ++i) {
        m->step();
        m->run_until_pc(*loop, 1000);
    }
    uint64_t clock = m->cycles(), cpu = m->cpu_cycles();
    m->step();
    m->run_until_pc(*loop, 1000);
    EXPECT_EQ(m->cycles() - clock, 63u);
    EXPECT_EQ(m->cpu_cycles() - cpu, 23u);

    m->run_frames(1);
    m->clear_io_writes();
    m->run_frames(1);
    int d011_writes = 0;
    for (const c64::IoWrite& w : m->io_writes()) {
        if (w.pc != *loop + 9) continue;  // the STA $D011 of the loop
        ++d011_writes;
        if (w.raster == 51) {
            EXPECT_LE(w.line_cycle, 12);
        } else if (w.raster <= 247) {
            EXPECT_EQ(w.line_cycle, 14) << "raster " << w.raster;
        }
        EXPECT_GE(w.raster, 51);
        EXPECT_LE(w.raster, 251);
    }
    EXPECT_EQ(d011_writes, 201);
}

}  // namespace
