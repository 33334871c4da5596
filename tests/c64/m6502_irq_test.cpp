// Interrupts of the 6502 core: entry sequence, masking, the one-instruction
// delay after CLI/SEI, the poll in the next-to-last cycle, NMI edges and BRK.
#include <gtest/gtest.h>

#include <vector>

#include "tests/c64/m6502.h"

namespace {

using c64::M6502;
using c64::M6502Event;

// Flat RAM with IRQ and NMI lines that switch at given bus cycles.
class LineBus : public c64::M6502Bus {
public:
    std::vector<uint8_t> mem = std::vector<uint8_t>(65536, 0xEA);  // NOPs everywhere
    uint64_t cycle = 0;
    uint64_t irq_from = UINT64_MAX;  // IRQ asserted after this many cycles
    uint64_t nmi_from = UINT64_MAX, nmi_until = UINT64_MAX;
    uint8_t read(uint16_t a) override {
        ++cycle;
        return mem[a];
    }
    void write(uint16_t a, uint8_t v) override {
        ++cycle;
        mem[a] = v;
    }
    bool irq_line() const override { return cycle >= irq_from; }
    bool nmi_line() const override { return cycle >= nmi_from && cycle < nmi_until; }
};

struct Cpu {
    LineBus bus;
    M6502 cpu{bus};
    Cpu() {
        bus.mem[0xFFFE] = 0x00;
        bus.mem[0xFFFF] = 0x30;  // IRQ/BRK -> $3000
        bus.mem[0xFFFA] = 0x00;
        bus.mem[0xFFFB] = 0x31;  // NMI -> $3100
        cpu.state.pc = 0x1000;
        cpu.state.s = 0xFF;
        cpu.state.p = c64::kFlagU;
    }
};

TEST(M6502Irq, EntryPushesPcAndStatusAndTakesSevenCycles) {
    Cpu t;
    t.cpu.state.p = c64::kFlagU | c64::kFlagC | c64::kFlagD;
    t.bus.irq_from = 0;
    EXPECT_EQ(t.cpu.step(), M6502Event::Instruction);  // the poll needs a finished instruction
    uint64_t c0 = t.cpu.cycles();
    EXPECT_EQ(t.cpu.step(), M6502Event::Irq);
    EXPECT_EQ(t.cpu.cycles() - c0, 7u);
    EXPECT_EQ(t.cpu.state.pc, 0x3000);
    EXPECT_TRUE(t.cpu.state.p & c64::kFlagI);
    EXPECT_EQ(t.cpu.state.s, 0xFC);
    EXPECT_EQ(t.bus.mem[0x01FF], 0x10);  // return address $1001
    EXPECT_EQ(t.bus.mem[0x01FE], 0x01);
    EXPECT_EQ(t.bus.mem[0x01FD], c64::kFlagU | c64::kFlagC | c64::kFlagD);  // B clear
}

TEST(M6502Irq, MaskedByIAndDelayedOneInstructionByCli) {
    Cpu t;
    t.bus.irq_from = 0;
    t.cpu.state.p = c64::kFlagU | c64::kFlagI;
    t.bus.mem[0x1000] = 0xEA;  // NOP
    t.bus.mem[0x1001] = 0x58;  // CLI
    t.bus.mem[0x1002] = 0xEA;  // NOP: still runs, the poll in CLI saw I set
    EXPECT_EQ(t.cpu.step(), M6502Event::Instruction);
    EXPECT_EQ(t.cpu.step(), M6502Event::Instruction);  // CLI
    EXPECT_EQ(t.cpu.step(), M6502Event::Instruction);  // NOP
    EXPECT_EQ(t.cpu.state.pc, 0x1003);
    EXPECT_EQ(t.cpu.step(), M6502Event::Irq);
    EXPECT_EQ(t.bus.mem[0x01FE], 0x03);

    // SEI with an IRQ pending: the interrupt still comes right after SEI.
    Cpu s;
    s.bus.irq_from = 0;
    s.bus.mem[0x1000] = 0x78;  // SEI
    EXPECT_EQ(s.cpu.step(), M6502Event::Instruction);
    EXPECT_EQ(s.cpu.step(), M6502Event::Irq);
    EXPECT_EQ(s.bus.mem[0x01FD] & c64::kFlagI, c64::kFlagI);  // pushed with I already set
}

// The line is polled at the end of the next-to-last cycle: an IRQ that comes
// in the last cycle of an instruction waits for the next one.
TEST(M6502Irq, PolledBeforeTheLastCycle) {
    for (uint64_t assert_at : {2u, 3u}) {  // LDA $1234 takes cycles 1..4 after a 0-cycle start
        SCOPED_TRACE(assert_at);
        Cpu t;
        t.bus.mem[0x1000] = 0xAD;
        t.bus.mem[0x1001] = 0x34;
        t.bus.mem[0x1002] = 0x12;    // LDA $1234
        t.bus.irq_from = assert_at;  // high after cycle assert_at
        t.cpu.step();
        EXPECT_EQ(t.cpu.step(), M6502Event::Irq);
    }
    Cpu late;
    late.bus.mem[0x1000] = 0xAD;
    late.bus.mem[0x1001] = 0x34;
    late.bus.mem[0x1002] = 0x12;
    late.bus.irq_from = 4;  // only in the last cycle
    late.cpu.step();
    EXPECT_EQ(late.cpu.step(), M6502Event::Instruction);
    EXPECT_EQ(late.cpu.step(), M6502Event::Irq);
}

TEST(M6502Irq, NmiOnRisingEdgeOnlyAndIgnoresI) {
    Cpu t;
    t.cpu.state.p = c64::kFlagU | c64::kFlagI;
    t.bus.nmi_from = 1;  // held high from then on
    t.cpu.step();
    EXPECT_EQ(t.cpu.step(), M6502Event::Nmi);
    EXPECT_EQ(t.cpu.state.pc, 0x3100);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(t.cpu.step(), M6502Event::Instruction);
}

TEST(M6502Irq, BrkPushesBAndSkipsItsPaddingByte) {
    Cpu t;
    t.bus.mem[0x1000] = 0x00;
    t.bus.mem[0x3000] = 0x40;  // RTI
    uint64_t c0 = t.cpu.cycles();
    t.cpu.step();
    EXPECT_EQ(t.cpu.cycles() - c0, 7u);
    EXPECT_EQ(t.cpu.state.pc, 0x3000);
    EXPECT_EQ(t.bus.mem[0x01FD] & c64::kFlagB, c64::kFlagB);
    t.cpu.step();
    EXPECT_EQ(t.cpu.state.pc, 0x1002);
    EXPECT_EQ(t.cpu.state.p & c64::kFlagB, 0);
}

}  // namespace
