// vic2: a PAL VIC-II (6569) model at cycle resolution for the test machine:
// raster timing, bad lines with the CPU stalls they cause, raster interrupts,
// and a renderer that draws the 320x200 display window as C64 colour numbers.
//
// Modelled:
//   - 312 raster lines of 63 cycles (cycles numbered 1..63 as in the usual
//     timing tables); $D012/$D011 bit 7 show the line from cycle 1 on (line 0:
//     cycle 2), when the raster compare is also checked; writing a compare
//     value equal to the current line fires at once;
//   - the bad line condition (lines $30..$F7, low three raster bits equal to
//     YSCROLL, DEN seen set during line $30), evaluated every cycle with the
//     registers as the CPU left them at the end of the previous cycle, so a
//     $D011 write mid-line starts a bad line late (FLI): BA goes low in cycles
//     12..54 of a bad line and the CPU is stalled on reads while it is low;
//     the first three c-accesses after BA falls happen while the CPU still
//     has the bus: they read $FF, and this model gives them colour $F (the
//     chip gets an undefined nybble there);
//   - VC, VCBASE, RC, VMLI, idle and display state by the rules of the chip
//     (VC<-VCBASE and RC reset on a bad line in cycle 14, RC=7 check in cycle
//     58), c-accesses in cycles 15..54 and g-accesses in cycles 16..55, each
//     through the VIC's 16 KB bank with the registers valid in that cycle;
//   - the five valid graphics modes (text, multicolour text, extended colour,
//     hires bitmap, multicolour bitmap; the invalid ones draw black), XSCROLL
//     per character, 38/40 columns and 24/25 rows, and the vertical border
//     flip-flop (a frame whose line $33 sees DEN off stays all border);
//   - registers mirror every 64 bytes; unused bits read as 1; $D019 bit 7.
// Not modelled: sprites (no drawing, no sprite DMA, collisions read 0), the
//   light pen, the exact pixel delay of register writes inside a character
//   (a change shows from the next character on), lines outside the display
//   window, NTSC. Character ROM content is whatever the machine supplies.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "tests/c64/frame.h"

namespace c64 {

// Register numbers (offset from $D000).
inline constexpr int kVicCtrl1 = 0x11;         // $D011: RST8 ECM BMM DEN RSEL YSCROLL
inline constexpr int kVicRaster = 0x12;        // $D012: raster line / compare
inline constexpr int kVicSpriteEnable = 0x15;  // $D015
inline constexpr int kVicCtrl2 = 0x16;         // $D016: RES MCM CSEL XSCROLL
inline constexpr int kVicMemPtr = 0x18;        // $D018: VM13-10 CB13-11
inline constexpr int kVicIrqFlags = 0x19;      // $D019: IRQ latch, write 1 to clear
inline constexpr int kVicIrqMask = 0x1A;       // $D01A: IRQ enable
inline constexpr int kVicBorder = 0x20;        // $D020
inline constexpr int kVicBackground0 = 0x21;   // $D021
inline constexpr int kVicBackground1 = 0x22;   // $D022
inline constexpr int kVicBackground2 = 0x23;   // $D023
inline constexpr int kVicBackground3 = 0x24;   // $D024

// $D011 bits.
inline constexpr uint8_t kCtrl1Rst8 = 0x80;
inline constexpr uint8_t kCtrl1Ecm = 0x40;
inline constexpr uint8_t kCtrl1Bmm = 0x20;
inline constexpr uint8_t kCtrl1Den = 0x10;
inline constexpr uint8_t kCtrl1Rsel = 0x08;
// $D016 bits.
inline constexpr uint8_t kCtrl2Mcm = 0x10;
inline constexpr uint8_t kCtrl2Csel = 0x08;
// $D019/$D01A bits.
inline constexpr uint8_t kIrqRaster = 0x01;

// PAL timing.
inline constexpr int kCyclesPerLine = 63;
inline constexpr int kLinesPerFrame = 312;
inline constexpr int kCyclesPerFrame = kCyclesPerLine * kLinesPerFrame;
inline constexpr int kFirstDisplayLine = 51;  // raster line of picture row 0 (25 rows)
inline constexpr int kFirstBadLine = 0x30;
inline constexpr int kLastBadLine = 0xF7;

struct Vic2State {
    std::array<uint8_t, 64> reg{};     // registers as written ($D011 bit 7 = compare bit 8)
    int raster = 0;                    // current raster line 0..311
    int cycle = 1;                     // current cycle in the line, 1..63
    int compare = 0;                   // raster compare line (9 bits)
    bool compare_match = false;        // raster == compare already fired in this line
    bool den_seen = false;             // DEN set in some cycle of line $30 this frame
    bool bad_line = false;             // bad line condition in the current cycle
    int ba_low_cycles = 0;             // cycles BA has been low in a row (0 = high)
    bool display_state = false;        // display (true) or idle state
    int vc = 0;                        // video counter (10 bits)
    int vcbase = 0;                    // video counter base
    int rc = 0;                        // row counter 0..7
    int vmli = 0;                      // video matrix line index 0..39
    bool vborder = true;               // vertical border flip-flop
    std::array<uint8_t, 40> matrix{};  // video matrix line: screen codes
    std::array<uint8_t, 40> colour{};  // video matrix line: colour nybbles
    uint64_t frame = 0;                // frames completed
};

class Vic2 {
public:
    Vic2();

    Vic2State state;

    // Memory as the VIC sees it: a 14-bit address inside the current bank.
    std::function<uint8_t(uint16_t addr14)> read_memory;
    // Colour RAM nybble at index 0..1023.
    std::function<uint8_t(uint16_t index)> read_colour;

    // Phase 1 of a cycle: raster counting, bad line and BA, g-access, c-access
    // decisions and pixels. Call once per clock cycle before the CPU access.
    void begin_cycle();
    // Phase 2 and the end of the cycle (c-access, cycle counter advance).
    void end_cycle();
    // True when a CPU read in the current cycle must wait (BA low).
    bool ba_low() const { return state.ba_low_cycles > 0; }

    uint8_t read(int reg);  // CPU read (no side effects on the VIC-II)
    uint8_t peek(int reg) const { return const_cast<Vic2*>(this)->read(reg); }
    void write(int reg, uint8_t value);
    bool irq() const { return (state.reg[kVicIrqFlags] & state.reg[kVicIrqMask] & 0x0F) != 0; }

    // The picture being drawn and the last completed frame.
    const Frame& current_frame() const { return work_; }
    const Frame& last_frame() const { return done_; }
    // Called when a frame completes (after line 311), with that frame.
    std::function<void(const Frame&)> on_frame;

private:
    void check_raster_irq();
    void g_access(int column);
    void draw_column(int column, uint8_t g);
    bool bad_line_now() const;

    Frame work_;
    Frame done_;
    uint8_t cur_matrix_ = 0;  // video matrix byte of the column being drawn
    uint8_t cur_colour_ = 0;  // colour nybble of the column being drawn
};

}  // namespace c64
