// c64: a small PAL C64 for tests: 6502, 64 KB RAM with the $01 banking,
// colour RAM, CIA 1 (keyboard matrix, timer A IRQ), CIA 2 (VIC bank) and a
// cycle-resolution VIC-II that draws frames.
//
// Modelled:
//   - the processor port $00/$01 and the memory map it selects (BASIC ROM at
//     $A000, KERNAL ROM at $E000, I/O or character ROM at $D000); writes always
//     reach RAM under a ROM; $00/$01 also write RAM underneath;
//   - no ROM images: ROM reads return `kRomFill`, except the KERNAL vectors
//     at $FFFA-$FFFF and three tiny handlers of this model's own: the IRQ/BRK
//     entry at $FF48 (saves A, X, Y and jumps through $0314 or $0316), the
//     default $0314 target $EA31 (acknowledges CIA 1) and $EA81 (restores A,
//     X, Y and returns from the interrupt). Executing any other ROM address
//     stops the run with `Stop::RomCall` and the address: the host sees every
//     KERNAL/BASIC call ($E55E, the reset entry `kResetEntry` reached through
//     JMP ($FFFC), the BASIC return `kBasicReturn`, ...) and decides what
//     happens (`return_from_rom_call()` performs the RTS);
//   - I/O: VIC-II at $D000-$D3FF, SID area $D400-$D7FF (writes ignored, reads
//     0), colour RAM $D800-$DBFF (4 bits, upper nybble reads as 1s), CIA 1
//     $DC00, CIA 2 $DD00, expansion areas $DE00-$DFFF (reads $FF); every I/O
//     write is logged with its cycle (see `io_writes`);
//   - the VIC-II sees RAM through the bank of CIA 2 port A bits 0-1, with the
//     character ROM (also `kRomFill`) at $1000-$1FFF of banks 0 and 2;
//   - CIA 1 port B reads the keyboard matrix for the columns driven on port
//     A; keys are set directly or from a script of timed presses.
// Not modelled: SID, cassette, serial bus (CIA 2 inputs read high), RESTORE,
//   joysticks, cartridges, sprites; see vic2.h, cia.h and m6502.h for the chips.
//
// Usage: see README.md next to this file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "tests/c64/cia.h"
#include "tests/c64/frame.h"
#include "tests/c64/keyboard.h"
#include "tests/c64/m6502.h"
#include "tests/c64/vic2.h"

namespace c64 {

// What ROM areas read as.
inline constexpr uint8_t kRomFill = 0xFF;
// Entry points of the KERNAL vectors in this model.
inline constexpr uint16_t kResetEntry = 0xFCE2;  // $FFFC/$FFFD
inline constexpr uint16_t kNmiEntry = 0xFE43;    // $FFFA/$FFFB
inline constexpr uint16_t kIrqEntry = 0xFF48;    // $FFFE/$FFFF
inline constexpr uint16_t kIrqHandler = 0xEA31;  // default RAM vector $0314
inline constexpr uint16_t kIrqReturn = 0xEA81;   // restores A/X/Y, RTI
inline constexpr uint16_t kBrkHandler = 0xFE66;  // default RAM vector $0316
// Where a program started by `start_sys` returns to (in BASIC ROM).
inline constexpr uint16_t kBasicReturn = 0xA7AE;
// Processor port.
inline constexpr uint16_t kPortDdr = 0x0000;
inline constexpr uint16_t kPortData = 0x0001;
// Memory map.
inline constexpr uint16_t kBasicRomStart = 0xA000;  // BASIC ROM $A000-$BFFF
inline constexpr uint16_t kBasicRomEnd = 0xC000;
inline constexpr uint16_t kIoStart = 0xD000;  // I/O or character ROM $D000-$DFFF
inline constexpr uint16_t kIoEnd = 0xE000;
inline constexpr uint16_t kKernalRomStart = 0xE000;  // KERNAL ROM $E000-$FFFF
inline constexpr uint16_t kSidStart = 0xD400;
inline constexpr uint16_t kColourRamStart = 0xD800;
inline constexpr uint16_t kCia1Start = 0xDC00;
inline constexpr uint16_t kCia2Start = 0xDD00;
inline constexpr uint16_t kExpansionStart = 0xDE00;  // I/O 1 and 2, nothing attached
inline constexpr uint16_t kScreenDefault = 0x0400;   // text screen BASIC uses
inline constexpr uint16_t kStackPage = 0x0100;

enum class Stop : uint8_t {
    CycleLimit,  // the cycle budget ran out
    Breakpoint,  // PC reached a breakpoint (not yet executed)
    RomCall,     // PC entered ROM outside the modelled handlers (not yet executed)
    Jammed,      // undocumented opcode at PC
    Condition,   // the caller's predicate became true
    Frames,      // the requested number of frames completed
};

struct RunResult {
    Stop reason;
    uint16_t pc;      // CPU PC when the run stopped
    uint64_t cycles;  // clock cycles this run took
};

// One write to the I/O area ($D000-$DFFF while I/O is banked in).
struct IoWrite {
    uint64_t cycle;  // clock cycle of the write (machine `cycles()` before it ended)
    uint64_t frame;  // frame number
    int raster;      // raster line 0..311
    int line_cycle;  // cycle in the line, 1..63
    uint16_t addr;   // address as written (mirrors not folded)
    uint8_t value;
    uint16_t pc;  // address of the instruction that wrote
};

class Machine final : private M6502Bus {
public:
    // Power-on state as BASIC leaves it after start-up: RAM cleared, screen
    // ($0400) filled with spaces, colour RAM light blue, $01 = $37, $0314 =
    // $EA31, VIC-II $D011 = $1B, $D016 = $C8, $D018 = $15, $D020 = $0E,
    // $D021 = $06, CIA 1 timer A running continuously (latch $4025) with its
    // interrupt enabled, $DC00 = $7F, CIA 2 $DD00 = $97 (bank 0), CPU I flag
    // clear, raster at line 0, cycle 1.
    Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // ---- memory -----------------------------------------------------------
    // Places a PRG file (2-byte load address + data) in RAM and returns the
    // load address. Like LOAD, sets the BASIC end-of-program pointers when the
    // address is $0801. Throws std::invalid_argument when the file has no
    // address or would run past $FFFF.
    uint16_t load_prg(std::span<const uint8_t> prg);
    // The SYS address of the first BASIC line at $0801 ("SYS2072", "SYS 2072"),
    // or nothing when that line is not a SYS with a number.
    std::optional<uint16_t> basic_sys_address() const;
    // What the CPU would read at addr under the current banking, without side
    // effects.
    uint8_t peek(uint16_t addr) const;
    // A CPU write at addr under the current banking (I/O side effects happen,
    // no cycle passes).
    void poke(uint16_t addr, uint8_t value);
    // Plain RAM, bypassing the banking.
    std::span<uint8_t, 65536> ram() { return ram_; }
    std::span<const uint8_t, 65536> ram() const { return ram_; }
    uint16_t ram_word(uint16_t addr) const {
        return static_cast<uint16_t>(ram_[addr] | (ram_[static_cast<uint16_t>(addr + 1)] << 8));
    }
    std::span<uint8_t, 1024> colour_ram() { return colour_; }
    std::span<const uint8_t, 1024> colour_ram() const { return colour_; }
    // Effective processor-port value for the banking: bits 0-2 LORAM, HIRAM, CHAREN.
    uint8_t port_bits() const;
    bool basic_visible() const;
    bool kernal_visible() const;
    bool io_visible() const;
    bool char_rom_visible() const;
    // Start of the VIC-II's 16 KB bank ($0000, $4000, $8000 or $C000).
    uint16_t vic_bank() const;

    // ---- chips -------------------------------------------------------------
    M6502State& cpu() { return cpu_.state; }
    const M6502State& cpu() const { return cpu_.state; }
    const Vic2& vic() const { return vic_; }
    const Cia& cia1() const { return cia1_; }
    const Cia& cia2() const { return cia2_; }
    // Register value as the CPU would read it, without side effects: $D000-$D03F,
    // $DC00-$DC0F, $DD00-$DD0F (mirrors accepted).
    uint8_t io_peek(uint16_t addr) const { return peek_io(addr); }

    // ---- starting and running -----------------------------------------------
    // What SYS does: pushes the return address `kBasicReturn` - 1 and sets
    // PC = addr (A, X, Y = 0, flags as BASIC leaves them, I clear).
    void start_sys(uint16_t addr);
    // Sets PC (nothing pushed).
    void jump(uint16_t pc) {
        cpu_.state.pc = pc;
        cpu_.unjam();
    }
    // After Stop::RomCall: finishes the call as if the ROM routine returned at
    // once (an RTS: pulls the return address). Returns the new PC.
    uint16_t return_from_rom_call();

    // Runs until the cycle budget is spent, a breakpoint or ROM address is
    // reached, the CPU jams, or `until` (checked after every instruction)
    // returns true. A run that starts on a breakpoint executes it first.
    RunResult run(uint64_t max_cycles, const std::function<bool(const Machine&)>& until = {});
    // Runs until PC == pc (before executing it); also stops for the reasons above.
    RunResult run_until_pc(uint16_t pc, uint64_t max_cycles);
    // Runs until `count` more frames have completed (the raster wrapped from
    // line 311 to line 0 `count` times); stops at that instant.
    RunResult run_frames(int count, uint64_t max_cycles = 0);
    // Executes one instruction (or enters an interrupt).
    M6502Event step();

    void add_breakpoint(uint16_t pc) { breakpoints_[pc] = true; }
    void remove_breakpoint(uint16_t pc) { breakpoints_[pc] = false; }
    void clear_breakpoints() { breakpoints_.fill(false); }

    // ---- time and counters ---------------------------------------------------
    uint64_t cycles() const { return clock_; }             // clock cycles since power-on
    uint64_t cpu_cycles() const { return cpu_.cycles(); }  // cycles the CPU worked
    uint64_t stolen_cycles() const { return clock_ - cpu_.cycles(); }  // stalled by the VIC-II
    int raster_line() const { return vic_.state.raster; }
    int line_cycle() const { return vic_.state.cycle; }
    uint64_t frame_number() const { return vic_.state.frame; }
    // How often an instruction at pc started in the frame being drawn, and in
    // the last completed frame.
    uint32_t pc_count(uint16_t pc) const { return pc_count_[pc]; }
    uint32_t pc_count_last_frame(uint16_t pc) const { return pc_count_last_[pc]; }

    // ---- keyboard --------------------------------------------------------------
    void set_key(Key k, bool down) { keys_.set(k, down); }
    void release_all_keys() { keys_.release_all(); }
    bool key_down(Key k) const { return keys_.is_down(k); }
    // Changes the key at clock cycle `at_cycle` (absolute, see cycles()).
    void schedule_key(uint64_t at_cycle, Key k, bool down);

    // ---- interrupts from outside ----------------------------------------------
    // Pulses the NMI line (as the RESTORE key would).
    void trigger_nmi() { nmi_pulse_cycles_ = 8; }

    // ---- logs ------------------------------------------------------------------
    // I/O writes since the last clear (at most `kIoLogLimit`; later ones are
    // counted in io_writes_dropped()).
    static constexpr size_t kIoLogLimit = 1u << 20;
    const std::vector<IoWrite>& io_writes() const { return io_log_; }
    size_t io_writes_dropped() const { return io_dropped_; }
    void clear_io_writes() {
        io_log_.clear();
        io_dropped_ = 0;
    }

    // ---- pictures ----------------------------------------------------------------
    // The last completed frame and the frame being drawn.
    const Frame& last_frame() const { return vic_.last_frame(); }
    const Frame& current_frame() const { return vic_.current_frame(); }

private:
    // M6502Bus
    uint8_t read(uint16_t addr) override;
    void write(uint16_t addr, uint8_t value) override;
    bool irq_line() const override { return cia1_.irq() || vic_.irq(); }
    bool nmi_line() const override { return cia2_.irq() || nmi_pulse_cycles_ > 0; }

    void end_cycle();
    uint8_t read_mapped(uint16_t addr, bool side_effects);
    uint8_t peek_io(uint16_t addr) const;
    uint8_t read_io(uint16_t addr);
    void write_io(uint16_t addr, uint8_t value);
    uint8_t rom_byte(uint16_t addr) const;
    bool executable_rom(uint16_t pc) const;  // a modelled handler
    bool in_rom(uint16_t pc) const;          // PC lies in visible ROM
    void frame_done();

    std::array<uint8_t, 65536> ram_{};
    std::array<uint8_t, 1024> colour_{};
    std::array<uint8_t, 0x2000> kernal_{};  // this model's KERNAL image
    uint8_t port_ddr_ = 0x2F;
    uint8_t port_data_ = 0x37;
    M6502 cpu_;
    Vic2 vic_;
    Cia cia1_;
    Cia cia2_;
    KeyboardMatrix keys_;
    struct KeyEvent {
        uint64_t at;
        Key key;
        bool down;
    };
    std::vector<KeyEvent> key_script_;  // sorted by time
    size_t next_key_ = 0;               // first event not yet applied
    uint64_t clock_ = 0;
    int nmi_pulse_cycles_ = 0;  // NMI line held for this many more cycles
    std::array<bool, 65536> breakpoints_{};
    std::array<uint32_t, 65536> pc_count_{};
    std::array<uint32_t, 65536> pc_count_last_{};
    std::vector<IoWrite> io_log_;
    size_t io_dropped_ = 0;
    uint16_t current_pc_ = 0;
};

}  // namespace c64
