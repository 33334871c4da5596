// m6502: an NMOS 6502 CPU core that counts cycles, for the test machine.
//
// Modelled:
//   - all 151 documented opcodes with every addressing mode, including
//     decimal-mode ADC/SBC with the NMOS flag results;
//   - every bus cycle of every instruction, dummy reads and the dummy write of
//     read-modify-write instructions included, so the bus sees exactly the
//     accesses and the timing of the real chip (page-crossing penalties and
//     taken-branch cycles fall out of that);
//   - IRQ (level, masked by I) and NMI (falling edge), both polled at the end
//     of an instruction from the line state at the end of its next-to-last
//     cycle; CLI/SEI/PLP change I only after that poll, a taken branch that
//     stays on its page polls one cycle early; BRK, IRQ and NMI take 7 cycles;
//   - the JMP ($xxFF) page-wrap bug.
// Not modelled:
//   - undocumented opcodes: the core stops (`jammed`) on the opcode and leaves
//     PC on it, so a test sees the fault instead of a guess;
//   - RDY/stalls: the bus stalls a read by taking more clock cycles inside
//     `M6502Bus::read`, which the core never notices;
//   - NMI hijacking of BRK/IRQ and the RESET sequence (set PC by hand).
//
// Usage: implement `M6502Bus` (every call is one CPU cycle), construct
// `M6502 cpu(bus)`, set `cpu.state`, then call `cpu.step()` per instruction.
#pragma once

#include <cstdint>

namespace c64 {

// Status register bits.
inline constexpr uint8_t kFlagC = 0x01;  // carry
inline constexpr uint8_t kFlagZ = 0x02;  // zero
inline constexpr uint8_t kFlagI = 0x04;  // IRQ disable
inline constexpr uint8_t kFlagD = 0x08;  // decimal mode
inline constexpr uint8_t kFlagB = 0x10;  // break (only in the pushed copy)
inline constexpr uint8_t kFlagU = 0x20;  // unused, always reads 1
inline constexpr uint8_t kFlagV = 0x40;  // overflow
inline constexpr uint8_t kFlagN = 0x80;  // negative

// Vectors.
inline constexpr uint16_t kVectorNmi = 0xFFFA;
inline constexpr uint16_t kVectorReset = 0xFFFC;
inline constexpr uint16_t kVectorIrq = 0xFFFE;

// The bus the CPU drives. Each read or write is exactly one CPU cycle; the bus
// advances the rest of the machine by that cycle (and by any cycles it stalls
// the CPU for before a read).
class M6502Bus {
public:
    virtual ~M6502Bus() = default;
    virtual uint8_t read(uint16_t addr) = 0;
    virtual void write(uint16_t addr, uint8_t value) = 0;
    // Level of the IRQ line (true = asserted) at the end of the last cycle.
    virtual bool irq_line() const = 0;
    // Level of the NMI line (true = asserted); the CPU reacts to its rising edge.
    virtual bool nmi_line() const = 0;
};

// Registers, plain data: tests read and set them directly.
struct M6502State {
    uint8_t a = 0;                // accumulator
    uint8_t x = 0;                // index X
    uint8_t y = 0;                // index Y
    uint8_t s = 0xFF;             // stack pointer (page 1)
    uint8_t p = kFlagU | kFlagI;  // status; bit 5 always set, B never stored here
    uint16_t pc = 0;              // address of the next opcode
};

// What the last step() did.
enum class M6502Event : uint8_t {
    Instruction,  // executed one instruction
    Irq,          // took an IRQ (7 cycles), no instruction executed
    Nmi,          // took an NMI (7 cycles), no instruction executed
    Jammed,       // undocumented opcode at state.pc; nothing executed
};

class M6502 {
public:
    explicit M6502(M6502Bus& bus) : bus_(bus) {}

    M6502State state;

    // Executes one instruction, or enters a pending interrupt, and returns what
    // it did. A jammed CPU stays jammed until `state.pc` is changed and
    // `unjam()` is called.
    M6502Event step();
    void unjam() { jammed_ = false; }
    bool jammed() const { return jammed_; }

    // Cycles (bus accesses) the CPU has made since construction.
    uint64_t cycles() const { return cycles_; }
    // Opcode of the instruction last executed (or about to jam).
    uint8_t last_opcode() const { return last_opcode_; }
    // Address of the instruction last executed.
    uint16_t last_pc() const { return last_pc_; }

    // Documented-opcode test: true for the 151 opcodes the core implements.
    static bool is_documented(uint8_t opcode);

private:
    void end_cycle();
    uint8_t rd(uint16_t addr);
    void wr(uint16_t addr, uint8_t v);
    void push(uint8_t v) {
        wr(0x0100 | state.s, v);
        --state.s;
    }
    uint8_t pull() {
        ++state.s;
        return rd(0x0100 | state.s);
    }
    void interrupt(uint16_t vector, bool from_brk);
    void execute(uint8_t op);

    // Effective-address helpers; each performs the bus cycles of its mode.
    uint16_t ea_zp();
    uint16_t ea_zpx(uint8_t index);
    uint16_t ea_abs();
    uint16_t ea_absidx_read(uint8_t index);    // read: extra cycle on page cross
    uint16_t ea_absidx_always(uint8_t index);  // write/RMW: always the extra cycle
    uint16_t ea_indx();
    uint16_t ea_indy_read();
    uint16_t ea_indy_always();

    void set_nz(uint8_t v) {
        state.p = static_cast<uint8_t>((state.p & ~(kFlagN | kFlagZ)) | (v & kFlagN) |
                                       (v == 0 ? kFlagZ : 0));
    }
    void adc(uint8_t v);
    void sbc(uint8_t v);
    void compare(uint8_t reg, uint8_t v);
    uint8_t asl(uint8_t v);
    uint8_t lsr(uint8_t v);
    uint8_t rol(uint8_t v);
    uint8_t ror(uint8_t v);
    void branch(bool taken);

    M6502Bus& bus_;
    uint64_t cycles_ = 0;
    bool jammed_ = false;
    uint8_t last_opcode_ = 0;
    uint16_t last_pc_ = 0;
    // Interrupt-line samples: [0] after the latest cycle, [1] after the one
    // before, [2] before that. The poll at an instruction's end uses [1].
    bool irq_sample_[3] = {false, false, false};
    bool nmi_level_ = false;        // NMI line level seen after the latest cycle
    bool nmi_pending_ = false;      // rising edge latched, not yet serviced
    uint64_t nmi_edge_cycle_ = 0;   // value of cycles_ after the cycle of that edge
    bool take_nmi_ = false;         // the last poll asked for an NMI next
    bool take_irq_ = false;         // the last poll asked for an IRQ next
    int poll_index_ = 1;            // which sample the coming poll reads
    bool poll_i_override_ = false;  // CLI/SEI/PLP: poll with the old I flag
    uint8_t poll_i_value_ = 0;
};

}  // namespace c64
