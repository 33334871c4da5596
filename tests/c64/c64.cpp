// The test C64: memory map, banking, ROM traps, run control.
#include "tests/c64/c64.h"

#include <algorithm>
#include <stdexcept>

namespace c64 {

namespace {

// This model's KERNAL handlers (6502 code) and where they sit.
constexpr uint8_t kIrqEntryCode[] = {
    0x48,              // PHA
    0x8A, 0x48,        // TXA, PHA
    0x98, 0x48,        // TYA, PHA
    0xBA,              // TSX
    0xBD, 0x04, 0x01,  // LDA $0104,X   (pushed status)
    0x29, 0x10,        // AND #$10      (B flag: BRK)
    0xF0, 0x03,        // BEQ irq
    0x6C, 0x16, 0x03,  // JMP ($0316)
    0x6C, 0x14, 0x03,  // irq: JMP ($0314)
};
// Sits at kIrqHandler, the address the RAM IRQ vector is set to in the constructor.
constexpr uint8_t kIrqHandlerCode[] = {
    0xAD, 0x0D, 0xDC,  // LDA $DC0D     (acknowledge CIA 1)
    0x4C, 0x81, 0xEA,  // JMP $EA81
};
// Pops the registers in the reverse order of the entry code's pushes (Y, then X, then A) before
// RTI.
constexpr uint8_t kIrqReturnCode[] = {
    0x68, 0xA8,  // PLA, TAY
    0x68, 0xAA,  // PLA, TAX
    0x68,        // PLA
    0x40,        // RTI
};

// basic_sys_address accepts only a first BASIC line that starts with this token.
constexpr uint8_t kBasicSysToken = 0x9E;
// load_prg updates the BASIC end pointers only for programs loaded at this address.
constexpr uint16_t kBasicStart = 0x0801;
// RAM vectors the KERNAL handlers jump through.
constexpr uint16_t kRamVectorIrq = 0x0314;
constexpr uint16_t kRamVectorBrk = 0x0316;
constexpr uint16_t kRamVectorNmi = 0x0318;
// CIA 1 timer A period the KERNAL sets on a PAL machine (about 60 Hz).
constexpr uint16_t kKernalTimerA = 0x4025;

}  // namespace

// Every KERNAL byte is kRomFill except the three handlers and the three hardware vectors, so any
// other KERNAL address the CPU reaches makes run stop with RomCall. cpu_ receives the machine
// itself as its bus.
Machine::Machine() : cpu_(*this) {
    kernal_.fill(kRomFill);
    auto put = [&](uint16_t at, const uint8_t* code, size_t n) {
        std::copy(code, code + n, kernal_.begin() + (at - kKernalRomStart));
    };
    put(kIrqEntry, kIrqEntryCode, sizeof kIrqEntryCode);
    put(kIrqHandler, kIrqHandlerCode, sizeof kIrqHandlerCode);
    put(kIrqReturn, kIrqReturnCode, sizeof kIrqReturnCode);
    auto vec = [&](uint16_t at, uint16_t target) {
        // Vectors are stored low byte first, the order in which the 6502 reads them.
        kernal_[at - kKernalRomStart] = static_cast<uint8_t>(target);
        kernal_[at - kKernalRomStart + 1] = static_cast<uint8_t>(target >> 8);
    };
    vec(kVectorNmi, kNmiEntry);
    vec(kVectorReset, kResetEntry);
    vec(kVectorIrq, kIrqEntry);

    // RAM as BASIC leaves it after start-up.
    ram_[kPortDdr] = port_ddr_;
    ram_[kPortData] = port_data_;
    auto ram_vec = [&](uint16_t at, uint16_t target) {
        ram_[at] = static_cast<uint8_t>(target);
        ram_[at + 1] = static_cast<uint8_t>(target >> 8);
    };
    ram_vec(kRamVectorIrq, kIrqHandler);
    ram_vec(kRamVectorBrk, kBrkHandler);
    ram_vec(kRamVectorNmi, kNmiEntry + 4);
    // Fills 1000 cells from kScreenDefault, one for each character of a 40 by 25 screen.
    std::fill(ram_.begin() + kScreenDefault, ram_.begin() + kScreenDefault + 1000, 0x20);  // spaces
    colour_.fill(0x0E);
    // A two-byte pointer to kBasicStart, stored low byte then high byte.
    ram_[0x2B] = static_cast<uint8_t>(kBasicStart);
    ram_[0x2C] = static_cast<uint8_t>(kBasicStart >> 8);

    // Chips.
    vic_.read_memory = [this](uint16_t a14) -> uint8_t {
        // Example: with bank 0x4000 and address 0x1234 the VIC reads RAM at 0x5234. Only the banks
        // 0x0000 and 0x8000, which have bit 14 clear, see kRomFill at 0x1000-0x1FFF.
        uint16_t bank = vic_bank();
        a14 &= 0x3FFF;
        if (!(bank & 0x4000) && (a14 & 0x3000) == 0x1000) return kRomFill;  // character ROM image
        return ram_[static_cast<uint16_t>(bank | a14)];
    };
    // Colour RAM has 1024 cells, so the index is masked to 10 bits.
    vic_.read_colour = [this](uint16_t i) -> uint8_t { return colour_[i & 0x3FF]; };
    // Each completed frame rolls the per-PC instruction counts over in frame_done.
    vic_.on_frame = [this](const Frame&) { frame_done(); };
    vic_.state.reg[kVicCtrl1] = 0x1B;
    vic_.state.reg[kVicCtrl2] = 0xC8;
    vic_.state.reg[kVicMemPtr] = 0x15;
    vic_.state.reg[kVicBorder] = 0x0E;
    vic_.state.reg[kVicBackground0] = 0x06;
    vic_.state.reg[kVicBackground1] = 0x01;
    vic_.state.reg[kVicBackground2] = 0x02;
    vic_.state.reg[kVicBackground3] = 0x03;

    cia1_.state.pra = 0x7F;
    cia1_.state.ddra = 0xFF;
    cia1_.state.ddrb = 0x00;
    // Both the latch and the counter start at kKernalTimerA; the timer is started and kIcrTimerA
    // is set in the interrupt mask.
    cia1_.state.latch_a = cia1_.state.timer_a = kKernalTimerA;
    cia1_.state.cra = kCraStart;
    cia1_.state.icr_mask = kIcrTimerA;
    // The keyboard matrix can be read both ways: rows from the columns driven on port A, and
    // columns from the rows driven on port B.
    cia1_.port_b_input = [this](uint8_t pa, uint8_t) { return keys_.rows_for_columns(pa); };
    cia1_.port_a_input = [this](uint8_t, uint8_t pb) { return keys_.columns_for_rows(pb); };
    cia2_.state.pra = 0x97;
    cia2_.state.ddra = 0x3F;

    // Starts at kBasicReturn with the same stack pointer that start_sys uses.
    cpu_.state.s = 0xF6;
    cpu_.state.p = kFlagU;
    cpu_.state.pc = kBasicReturn;
}

// ---- memory map ---------------------------------------------------------------

uint8_t Machine::port_bits() const { return static_cast<uint8_t>((port_data_ | ~port_ddr_) & 7); }
// Any bit set as input in the direction register reads as 1. For example, ddr 0x07 with data 0x05
// gives bits 101, so the KERNAL is hidden (bit 1 is 0), BASIC is hidden, and I/O is visible.
bool Machine::kernal_visible() const { return port_bits() & 2; }
bool Machine::basic_visible() const { return (port_bits() & 3) == 3; }
bool Machine::io_visible() const { return (port_bits() & 3) != 0 && (port_bits() & 4); }
bool Machine::char_rom_visible() const { return (port_bits() & 3) != 0 && !(port_bits() & 4); }
// The bank comes from CIA 2 port A bits 0-1, inverted: 3 gives 0x0000 and 0 gives 0xC000.
uint16_t Machine::vic_bank() const {
    return static_cast<uint16_t>((3 - (cia2_.port_a_out() & 3)) << 14);
}

// Only the KERNAL has contents; every ROM address below it reads kRomFill.
uint8_t Machine::rom_byte(uint16_t addr) const {
    if (addr >= kKernalRomStart) return kernal_[addr - kKernalRomStart];
    return kRomFill;
}

// A read with no side effects, used for peek. It returns 0 for SID and 0xFF for the expansion
// area.
uint8_t Machine::peek_io(uint16_t addr) const {
    if (addr < kSidStart) return vic_.peek(addr & 0x3F);
    if (addr < kColourRamStart) return 0;
    // Colour RAM keeps 4 bits per cell; the upper nibble always reads as 1s.
    if (addr < kCia1Start) return static_cast<uint8_t>(colour_[addr & 0x3FF] | 0xF0);
    if (addr < kCia2Start) return cia1_.peek(addr & 0x0F);
    if (addr < kExpansionStart) return cia2_.peek(addr & 0x0F);
    return 0xFF;
}

// Only the VIC and the two CIAs go through read functions that may change chip state; all other
// I/O addresses fall back to peek_io.
uint8_t Machine::read_io(uint16_t addr) {
    if (addr < kSidStart) return vic_.read(addr & 0x3F);
    if (addr >= kCia1Start && addr < kCia2Start) return cia1_.read(addr & 0x0F);
    if (addr >= kCia2Start && addr < kExpansionStart) return cia2_.read(addr & 0x0F);
    return peek_io(addr);
}

// Colour values are stored with the upper nibble cleared, which matches the 0xF0 that peek_io adds
// back on reads.
void Machine::write_io(uint16_t addr, uint8_t value) {
    if (addr < kSidStart)
        vic_.write(addr & 0x3F, value);
    else if (addr < kColourRamStart) {
    }  // SID: not modelled
    else if (addr < kCia1Start)
        colour_[addr & 0x3FF] = value & 0x0F;
    else if (addr < kCia2Start)
        cia1_.write(addr & 0x0F, value);
    else if (addr < kExpansionStart)
        cia2_.write(addr & 0x0F, value);
    // $DE00-$DFFF: nothing there; the write is only logged.
}

// Checks in priority order: the port registers, BASIC ROM, KERNAL ROM, then the I/O/character
// window. An address not claimed by any of these, or hidden by the port bits, reads RAM.
uint8_t Machine::read_mapped(uint16_t addr, bool side_effects) {
    if (addr == kPortDdr) return port_ddr_;
    if (addr == kPortData)
        // Inputs: bits 0-2 pulled up, bit 4 (cassette switch) reads 1.
        return static_cast<uint8_t>((port_data_ & port_ddr_) | (~port_ddr_ & 0x17));
    // BASIC ROM has no image here, so while it is visible it reads as kRomFill.
    if (addr >= kBasicRomStart && addr < kBasicRomEnd && basic_visible()) return kRomFill;
    if (addr >= kKernalRomStart && kernal_visible()) return kernal_[addr - kKernalRomStart];
    if (addr >= kIoStart && addr < kIoEnd) {
        // With side_effects false this takes peek_io, never read_io, so inspecting memory cannot
        // change chip state.
        if (io_visible()) return side_effects ? read_io(addr) : peek_io(addr);
        // When I/O is hidden but the port bits still select ROM, this window reads as kRomFill.
        if (char_rom_visible()) return kRomFill;
    }
    return ram_[addr];
}

uint8_t Machine::peek(uint16_t addr) const {
    // Goes through read_mapped with side_effects false, so only the non-mutating peek_io path is
    // reached.
    return const_cast<Machine*>(this)->read_mapped(addr, false);
}

void Machine::poke(uint16_t addr, uint8_t value) {
    // The port registers update the banking state and then fall through to the RAM write below.
    if (addr == kPortDdr)
        port_ddr_ = value;
    else if (addr == kPortData)
        port_data_ = value;
    // While I/O is visible, a write goes only to the chip, and the RAM under $D000-$DFFF keeps its
    // old value.
    if (addr >= kIoStart && addr < kIoEnd && io_visible()) {
        write_io(addr, value);
        return;
    }
    ram_[addr] = value;  // ROM areas and the port write the RAM underneath
}

// Tells whether the CPU is fetching from ROM under the current banking; the I/O window counts
// whenever anything other than RAM is mapped there.
bool Machine::in_rom(uint16_t pc) const {
    if (pc >= kBasicRomStart && pc < kBasicRomEnd) return basic_visible();
    if (pc >= kKernalRomStart) return kernal_visible();
    if (pc >= kIoStart && pc < kIoEnd) return io_visible() || char_rom_visible();
    return false;
}

// Only the three built-in handler ranges may execute, and only while the KERNAL is banked in; run
// treats every other visible ROM address as a call to be handled by the test.
bool Machine::executable_rom(uint16_t pc) const {
    auto inside = [pc](uint16_t at, size_t n) { return pc >= at && pc < at + n; };
    return kernal_visible() && (inside(kIrqEntry, sizeof kIrqEntryCode) ||
                                inside(kIrqHandler, sizeof kIrqHandlerCode) ||
                                inside(kIrqReturn, sizeof kIrqReturnCode));
}

// ---- bus --------------------------------------------------------------------------

void Machine::end_cycle() {
    // Each CPU cycle ticks both CIAs, then the VIC, and then advances the clock. Key events are
    // applied only after the clock has moved, so an event at cycle N takes effect at the end of
    // the cycle that reaches N.
    cia1_.tick();
    cia2_.tick();
    vic_.end_cycle();
    ++clock_;
    if (nmi_pulse_cycles_ > 0) --nmi_pulse_cycles_;
    // Every due event is applied in one pass, so several key changes scheduled for the same or
    // earlier cycles all land together.
    while (next_key_ < key_script_.size() && key_script_[next_key_].at <= clock_) {
        keys_.set(key_script_[next_key_].key, key_script_[next_key_].down);
        ++next_key_;
    }
}

// While the VIC holds BA low, each waiting cycle still ticks the chips and the clock, so a stalled
// read can take many cycles.
uint8_t Machine::read(uint16_t addr) {
    for (;;) {
        vic_.begin_cycle();
        if (!vic_.ba_low()) break;
        end_cycle();  // the VIC-II holds the bus: the CPU waits
    }
    uint8_t v = read_mapped(addr, true);
    end_cycle();
    return v;
}

// Unlike read, a write does not wait on BA and always completes in its own cycle.
void Machine::write(uint16_t addr, uint8_t value) {
    vic_.begin_cycle();
    if (addr >= kIoStart && addr < kIoEnd && io_visible()) {
        // The log keeps the first kIoLogLimit writes to visible I/O; later writes are only counted
        // in io_dropped_.
        if (io_log_.size() < kIoLogLimit)
            io_log_.push_back(IoWrite{clock_, vic_.state.frame, vic_.state.raster, vic_.state.cycle,
                                      addr, value, current_pc_});
        else
            ++io_dropped_;
    }
    poke(addr, value);
    end_cycle();
}

// ---- loading and starting ---------------------------------------------------------

uint16_t Machine::load_prg(std::span<const uint8_t> prg) {
    // The first two bytes are the little-endian load address; the rest is copied to RAM at that
    // address.
    if (prg.size() < 2) throw std::invalid_argument("PRG file without a load address");
    uint16_t at = static_cast<uint16_t>(prg[0] | (prg[1] << 8));
    size_t n = prg.size() - 2;
    // Data may end exactly at 0xFFFF. For example, at 0xFFF0 with 16 bytes gives 0x10000 and is
    // accepted, while 17 bytes throws.
    if (at + n > 0x10000) throw std::invalid_argument("PRG file runs past $FFFF");
    std::copy(prg.begin() + 2, prg.end(), ram_.begin() + at);
    // For a BASIC load, each of the four zero-page pointer pairs is set to the end address. For
    // example, 100 data bytes at 0x0801 set each pair to 0x0865.
    if (at == kBasicStart) {
        uint16_t end = static_cast<uint16_t>(at + n);
        for (uint16_t p : {0x2D, 0x2F, 0x31, 0xAE}) {
            ram_[p] = static_cast<uint8_t>(end);
            ram_[p + 1] = static_cast<uint8_t>(end >> 8);
        }
    }
    return at;
}

// Reads the first BASIC line as SYS followed by optional spaces, up to 6 digits and the line's 0
// terminator. For example, 9E '2' '0' '6' '1' 00 gives 2061; "SYS 70000" fails the 0xFFFF check.
std::optional<uint16_t> Machine::basic_sys_address() const {
    uint16_t p = kBasicStart + 4;  // skip the link and the line number
    // A zero link word means no program is present.
    if (ram_word(kBasicStart) == 0) return std::nullopt;
    if (ram_[p++] != kBasicSysToken) return std::nullopt;
    while (ram_[p] == ' ') ++p;
    uint32_t value = 0;
    int digits = 0;
    while (ram_[p] >= '0' && ram_[p] <= '9' && digits < 6) {
        value = value * 10 + static_cast<uint32_t>(ram_[p] - '0');
        ++p;
        ++digits;
    }
    // Any text after the number, such as a second statement, makes the line unusable.
    if (digits == 0 || value > 0xFFFF || ram_[p] != 0) return std::nullopt;
    return static_cast<uint16_t>(value);
}

// Starts code as if SYS had called it: RTS from the routine goes to kBasicReturn, and A, X, Y and
// the flags are cleared.
void Machine::start_sys(uint16_t addr) {
    M6502State& r = cpu_.state;
    r.s = 0xF6;
    // Stored minus one because RTS adds one. With S at 0xF6 the high byte goes to 0x01F6 and the
    // low byte to 0x01F5, leaving S at 0xF4.
    uint16_t ret = kBasicReturn - 1;
    ram_[kStackPage | r.s] = static_cast<uint8_t>(ret >> 8);
    --r.s;
    ram_[kStackPage | r.s] = static_cast<uint8_t>(ret);
    --r.s;
    r.a = r.x = r.y = 0;
    r.p = kFlagU;
    r.pc = addr;
    // Clears any jam, so start_sys also restarts a CPU that has jammed.
    cpu_.unjam();
}

// Performs an RTS on behalf of a ROM routine the test has handled after a RomCall stop. With S at
// 0xF3, the bytes at 0x01F4 and 0x01F5 form the address, and the new PC is that address plus one.
uint16_t Machine::return_from_rom_call() {
    M6502State& r = cpu_.state;
    uint16_t lo = ram_[kStackPage | static_cast<uint8_t>(r.s + 1)];
    uint16_t hi = ram_[kStackPage | static_cast<uint8_t>(r.s + 2)];
    r.s = static_cast<uint8_t>(r.s + 2);
    r.pc = static_cast<uint16_t>((lo | (hi << 8)) + 1);
    return r.pc;
}

void Machine::schedule_key(uint64_t at_cycle, Key k, bool down) {
    KeyEvent e{at_cycle, k, down};
    // The search covers only events not yet applied, so the script stays sorted by cycle and
    // events with equal cycles keep the order in which they were scheduled. An event for a cycle
    // already past lands at next_key_ and is applied at the end of the next cycle.
    auto pos = std::upper_bound(key_script_.begin() + static_cast<std::ptrdiff_t>(next_key_),
                                key_script_.end(), e,
                                [](const KeyEvent& a, const KeyEvent& b) { return a.at < b.at; });
    key_script_.insert(pos, e);
}

// ---- running ----------------------------------------------------------------------

void Machine::frame_done() {
    // pc_count_last_ holds the counts of the frame that has just ended; counting for the new frame
    // restarts from zero.
    pc_count_last_ = pc_count_;
    pc_count_.fill(0);
}

M6502Event Machine::step() {
    // Recorded before the step so that I/O writes made during the instruction are logged with its
    // PC.
    current_pc_ = cpu_.state.pc;
    M6502Event ev = cpu_.step();
    // Only whole instructions are counted, by the PC they started at.
    if (ev == M6502Event::Instruction) ++pc_count_[cpu_.last_pc()];
    return ev;
}

// Each pass checks, in order, the cycle budget, a breakpoint, and a ROM fetch, then steps once and
// checks for a jam and the until condition. The returned cycle count is measured from the start of
// this call.
RunResult Machine::run(uint64_t max_cycles, const std::function<bool(const Machine&)>& until) {
    const uint64_t start = clock_;
    bool first = true;
    for (;;) {
        const uint16_t pc = cpu_.state.pc;
        if (clock_ - start >= max_cycles) return {Stop::CycleLimit, pc, clock_ - start};
        // A breakpoint is ignored on the first instruction, so a run resumed at a breakpoint moves
        // past it instead of stopping at once.
        if (!first && breakpoints_[pc]) return {Stop::Breakpoint, pc, clock_ - start};
        // Stops before the ROM instruction executes, leaving PC at the ROM address.
        if (in_rom(pc) && !executable_rom(pc)) return {Stop::RomCall, pc, clock_ - start};
        first = false;
        if (step() == M6502Event::Jammed) return {Stop::Jammed, cpu_.state.pc, clock_ - start};
        if (until && until(*this)) return {Stop::Condition, cpu_.state.pc, clock_ - start};
    }
}

// Sets a temporary breakpoint and then restores the previous state, so a breakpoint the caller had
// already set at pc survives.
RunResult Machine::run_until_pc(uint16_t pc, uint64_t max_cycles) {
    bool was = breakpoints_[pc];
    breakpoints_[pc] = true;
    RunResult r = run(max_cycles);
    // Restored even when the run stopped for another reason.
    breakpoints_[pc] = was;
    return r;
}

RunResult Machine::run_frames(int count, uint64_t max_cycles) {
    // The default budget is one frame more than requested: count 2 allows 3 frames of cycles,
    // which covers starting partway into a frame.
    if (max_cycles == 0) max_cycles = static_cast<uint64_t>(count + 1) * kCyclesPerFrame;
    const uint64_t target = frame_number() + static_cast<uint64_t>(count);
    RunResult r =
        run(max_cycles, [target](const Machine& m) { return m.frame_number() >= target; });
    // The frame condition is reported as Frames, so callers can tell it apart from a user
    // condition.
    if (r.reason == Stop::Condition) r.reason = Stop::Frames;
    return r;
}

}  // namespace c64
