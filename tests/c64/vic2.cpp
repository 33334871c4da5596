// VIC-II: raster timing, bad lines, raster IRQ and the frame renderer.
#include "tests/c64/vic2.h"

namespace c64 {

namespace {

// First and last+1 raster lines of the display window (vertical border
// comparison values) for 25 and 24 rows.
constexpr int kTop25 = 51, kBottom25 = 251;
// The 24-row window is four lines shorter at each end than the 25-row one (55 − 51 and 251 − 247).
constexpr int kTop24 = 55, kBottom24 = 247;

// Cycles of the line (1-based) where things happen.
constexpr int kCycleVcLoad = 14;    // VC <- VCBASE, RC reset on a bad line
constexpr int kCycleBaFirst = 12;   // BA may fall from here ...
constexpr int kCycleBaLast = 54;    // ... to here
// The c-access of a column runs one cycle before its g-access, so matrix[n], filled in cycle 15+n,
// is ready when g_access reads it in cycle 16+n.
constexpr int kCycleFirstC = 15;    // c-access of column 0
constexpr int kCycleFirstG = 16;    // g-access of column 0
constexpr int kCycleLeftEdge = 17;  // left border comparison (40 columns)
constexpr int kCycleRcCheck = 58;   // RC = 7 check

}  // namespace

// Every frame in progress starts with complete set, the same as the fresh work_ that end_cycle
// makes after each frame.
Vic2::Vic2() { work_.complete = true; }

// Example: with $D011 = $3B, YSCROLL is 3, so line $33 is a bad line, provided DEN was seen during
// line $30 of this frame.
bool Vic2::bad_line_now() const {
    return state.raster >= kFirstBadLine && state.raster <= kLastBadLine && state.den_seen &&
           (state.raster & 7) == (state.reg[kVicCtrl1] & 7);
}

// The flag is set only on a change from no match to match. A line that keeps matching, or a
// register write repeating the match, does not raise it again.
void Vic2::check_raster_irq() {
    bool match = state.raster == state.compare;
    if (match && !state.compare_match) state.reg[kVicIrqFlags] |= kIrqRaster;
    state.compare_match = match;
}

void Vic2::begin_cycle() {
    const int c = state.cycle;

    // The compare is checked in cycle 1 (line 0: cycle 2).
    if ((c == 1 && state.raster != 0) || (c == 2 && state.raster == 0)) {
        state.compare_match = false;
        check_raster_irq();
    }
    if (state.raster == kFirstBadLine && (state.reg[kVicCtrl1] & kCtrl1Den)) state.den_seen = true;

    // The condition is re-evaluated every cycle, so a mid-line $D011 write can start a bad line
    // late.
    state.bad_line = bad_line_now();
    if (state.bad_line) state.display_state = true;

    if (c == kCycleVcLoad) {
        state.vc = state.vcbase;
        state.vmli = 0;
        if (state.bad_line) state.rc = 0;
    }

    // Counts consecutive low cycles. A bad line present from cycle 12 reaches 4 by cycle 15. One
    // that starts in cycle 15 after a $D011 write counts 1, 2, 3 there.
    if (state.bad_line && c >= kCycleBaFirst && c <= kCycleBaLast)
        ++state.ba_low_cycles;
    else
        state.ba_low_cycles = 0;

    // Vertical border at the left edge of the line.
    if (c == kCycleLeftEdge) {
        bool rsel = state.reg[kVicCtrl1] & kCtrl1Rsel;
        // The bottom compare always sets the flip-flop, but the top one clears it only with DEN
        // on. So DEN off at the top keeps the whole frame border.
        if (state.raster == (rsel ? kBottom25 : kBottom24))
            state.vborder = true;
        else if (state.raster == (rsel ? kTop25 : kTop24) && (state.reg[kVicCtrl1] & kCtrl1Den))
            state.vborder = false;
    }

    // g-access (phase 1), then the c-access of the next column (phase 2).
    if (c >= kCycleFirstG && c < kCycleFirstG + 40) g_access(c - kCycleFirstG);
    if (state.bad_line && c >= kCycleFirstC && c < kCycleFirstC + 40) {
        int column = c - kCycleFirstC;
        // In the late-start example, columns 0 to 2 see counts 1 to 3 and get $FF/$F. Column 3, in
        // cycle 18, sees 4 and reads memory.
        if (state.ba_low_cycles > 3) {
            // $D018 bits 7 to 4 become address bits 13 to 10. $D018 = $85 gives $2000 + VC.
            state.matrix[static_cast<size_t>(column)] = read_memory(
                static_cast<uint16_t>(((state.reg[kVicMemPtr] & 0xF0) << 6) | (state.vc & 0x3FF)));
            state.colour[static_cast<size_t>(column)] =
                read_colour(static_cast<uint16_t>(state.vc & 0x3FF)) & 0x0F;
        } else {
            // The CPU still has the bus in the first three cycles after BA fell.
            state.matrix[static_cast<size_t>(column)] = 0xFF;
            state.colour[static_cast<size_t>(column)] = 0x0F;
        }
    }

    // At RC = 7 the VIC goes idle and VCBASE takes VC, so the next row fetches the following 40
    // matrix bytes. A bad line here keeps display state. RC counts only in display state.
    if (c == kCycleRcCheck) {
        if (state.rc == 7) {
            state.display_state = false;
            state.vcbase = state.vc;
        }
        if (state.bad_line) state.display_state = true;
        if (state.display_state) state.rc = (state.rc + 1) & 7;
    }
}

void Vic2::end_cycle() {
    // Cycles 1 to 62 just advance; the line's work happens after cycle 63.
    if (state.cycle < kCyclesPerLine) {
        ++state.cycle;
        return;
    }
    // End of the line: border over the picture line, then the next line.
    int y = state.raster - kFirstDisplayLine;
    // This runs after all 40 g-accesses of the line, so the border overwrites pixels already
    // drawn. With CSEL clear (38 columns), pixels 0 to 6 and 311 to 319 become border.
    if (y >= 0 && y < kFrameHeight) {
        uint8_t border = state.reg[kVicBorder] & 0x0F;
        work_.border[static_cast<size_t>(y)] = border;
        uint8_t* row = &work_.pixels[static_cast<size_t>(y) * kFrameWidth];
        if (state.vborder) {
            for (int x = 0; x < kFrameWidth; ++x) row[x] = border;
        } else if (!(state.reg[kVicCtrl2] & kCtrl2Csel)) {
            for (int x = 0; x < 7; ++x) row[x] = border;
            for (int x = 311; x < kFrameWidth; ++x) row[x] = border;
        }
    }
    state.cycle = 1;
    // done_ keeps the finished frame numbered with the old counter. on_frame sees it only after
    // work_ has been reset for the next frame.
    if (++state.raster == kLinesPerFrame) {
        state.raster = 0;
        done_ = work_;
        done_.number = state.frame;
        ++state.frame;
        work_ = Frame{};
        work_.number = state.frame;
        work_.complete = true;
        if (on_frame) on_frame(done_);
    }
    if (state.raster == 0) {
        state.vcbase = 0;
        state.den_seen = false;
    }
}

// In display state this fetches through the matrix byte and RC, and steps VC and VMLI. In idle
// state it reads $3FFF ($39FF with ECM) and draws with matrix and colour 0.
void Vic2::g_access(int column) {
    const uint8_t ctrl1 = state.reg[kVicCtrl1];
    const bool ecm = ctrl1 & kCtrl1Ecm;
    const bool bmm = ctrl1 & kCtrl1Bmm;
    uint8_t g;
    if (state.display_state) {
        uint16_t addr;
        const size_t i = static_cast<size_t>(state.vmli);
        // Bitmap example: $D018 = $85 has bit 3 clear, so VC = 1 and RC = 2 address $000A.
        if (bmm)
            addr = static_cast<uint16_t>(((state.reg[kVicMemPtr] & 0x08) << 10) |
                                         ((state.vc & 0x3FF) << 3) | state.rc);
        else
            addr = static_cast<uint16_t>(((state.reg[kVicMemPtr] & 0x0E) << 10) |
                                         (state.matrix[i] << 3) | state.rc);
        // ECM forces address bits 9 and 10 to zero, so only 64 characters are reachable.
        if (ecm) addr &= 0x39FF;
        g = read_memory(addr);
        cur_matrix_ = state.matrix[i];
        cur_colour_ = state.colour[i];
        state.vc = (state.vc + 1) & 0x3FF;
        state.vmli = (state.vmli + 1) % 40;
    } else {
        g = read_memory(ecm ? 0x39FF : 0x3FFF);
        cur_matrix_ = 0;
        cur_colour_ = 0;
    }
    draw_column(column, g);
}

void Vic2::draw_column(int column, uint8_t g) {
    const int y = state.raster - kFirstDisplayLine;
    if (y < 0 || y >= kFrameHeight) return;
    const uint8_t ctrl1 = state.reg[kVicCtrl1];
    const uint8_t ctrl2 = state.reg[kVicCtrl2];
    const bool ecm = ctrl1 & kCtrl1Ecm;
    const bool bmm = ctrl1 & kCtrl1Bmm;
    const bool mcm = ctrl2 & kCtrl2Mcm;
    const int xscroll = ctrl2 & 7;
    const uint8_t bg0 = state.reg[kVicBackground0] & 0x0F;
    const uint8_t m = cur_matrix_;
    const uint8_t col = cur_colour_;

    uint8_t px[8];
    // The branches are tried in order, so ECM combined with BMM or MCM is caught before any valid
    // mode.
    if (ecm && (bmm || mcm)) {
        for (auto& p : px) p = 0;  // invalid modes show black
    } else if (bmm && !mcm) {
        for (int j = 0; j < 8; ++j) px[j] = ((g >> (7 - j)) & 1) ? (m >> 4) : (m & 0x0F);
    } else if (bmm && mcm) {
        for (int j = 0; j < 8; j += 2) {
            // j = 0 takes bits 7 and 6, and j = 6 takes bits 1 and 0. Each pair paints two pixels.
            int pair = (g >> (6 - j)) & 3;
            uint8_t v = pair == 0   ? bg0
                        : pair == 1 ? static_cast<uint8_t>(m >> 4)
                        : pair == 2 ? static_cast<uint8_t>(m & 0x0F)
                                    : col;
            px[j] = px[j + 1] = v;
        }
    } else if (ecm) {
        // The top two bits of the screen code pick $D021 to $D024. $C1 selects $D024.
        uint8_t bg = state.reg[static_cast<size_t>(kVicBackground0 + (m >> 6))] & 0x0F;
        for (int j = 0; j < 8; ++j) px[j] = ((g >> (7 - j)) & 1) ? col : bg;
    } else if (mcm && (col & 8)) {
        for (int j = 0; j < 8; j += 2) {
            int pair = (g >> (6 - j)) & 3;
            uint8_t v = pair == 0   ? bg0
                        : pair == 1 ? static_cast<uint8_t>(state.reg[kVicBackground1] & 0x0F)
                        : pair == 2 ? static_cast<uint8_t>(state.reg[kVicBackground2] & 0x0F)
                                    : static_cast<uint8_t>(col & 7);
            px[j] = px[j + 1] = v;
        }
    } else {
        for (int j = 0; j < 8; ++j) px[j] = ((g >> (7 - j)) & 1) ? col : bg0;
    }

    uint8_t* row = &work_.pixels[static_cast<size_t>(y) * kFrameWidth];
    if (column == 0)
        for (int x = 0; x < xscroll; ++x) row[x] = bg0;  // scrolled-in pixels show the background
    for (int j = 0; j < 8; ++j) {
        // With XSCROLL = 1, pixel 7 of column 39 lands at x = 320 and is dropped.
        int x = column * 8 + j + xscroll;
        if (x < kFrameWidth) row[x] = px[j];
    }
}

uint8_t Vic2::read(int reg) {
    // The mask makes registers repeat every 64 bytes.
    reg &= 0x3F;
    switch (reg) {
    case kVicCtrl1:
        // Bit 7 shows raster bit 8: line $100 reads $80 here.
        return static_cast<uint8_t>((state.reg[kVicCtrl1] & 0x7F) | ((state.raster & 0x100) >> 1));
    case kVicRaster: return static_cast<uint8_t>(state.raster);
    case kVicCtrl2: return static_cast<uint8_t>(state.reg[reg] | 0xC0);
    case kVicMemPtr: return static_cast<uint8_t>(state.reg[reg] | 0x01);
    case kVicIrqFlags:
        // Bit 7 reads set whenever an enabled source is latched, as irq() computes.
        return static_cast<uint8_t>((state.reg[reg] & 0x0F) | 0x70 | (irq() ? 0x80 : 0));
    case kVicIrqMask: return static_cast<uint8_t>(state.reg[reg] | 0xF0);
    case 0x1E:
    case 0x1F: return 0;  // sprite collisions: no sprites
    default:
        if (reg >= 0x20 && reg <= 0x2E)
            return static_cast<uint8_t>(state.reg[static_cast<size_t>(reg)] | 0xF0);
        // $2F to $3F always read $FF and are never stored by write.
        if (reg >= 0x2F) return 0xFF;
        return state.reg[static_cast<size_t>(reg)];
    }
}

void Vic2::write(int reg, uint8_t value) {
    reg &= 0x3F;
    switch (reg) {
    case kVicCtrl1:
        state.reg[kVicCtrl1] = value;
        // $D011 bit 7 becomes compare bit 8 ($80 << 1 = $100). The new compare is checked at once.
        state.compare = (state.compare & 0xFF) | ((value & 0x80) << 1);
        check_raster_irq();
        break;
    case kVicRaster:
        state.reg[kVicRaster] = value;
        state.compare = (state.compare & 0x100) | value;
        check_raster_irq();
        break;
    // Each 1 bit written clears that latch. Writing $01 acknowledges the raster IRQ, and the high
    // bits are ignored.
    case kVicIrqFlags: state.reg[kVicIrqFlags] &= static_cast<uint8_t>(~value & 0x0F); break;
    case kVicIrqMask: state.reg[kVicIrqMask] = value & 0x0F; break;
    default:
        if (reg < 0x2F) state.reg[static_cast<size_t>(reg)] = value;
        break;
    }
}

}  // namespace c64
