// CIA: ports, timer A and interrupt control.
#include "tests/c64/cia.h"

namespace c64 {

// Port reads AND the output levels with the hook's pin levels, so a pin pulled low from either
// side reads 0; without a hook, the output levels come back unchanged. ICR bit 7 is not stored; it
// is computed from irq() on each read.
uint8_t Cia::peek(int reg) const {
    // Only the low four bits select a register, so, for example, reg 0x1D reads the ICR.
    reg &= 0x0F;
    uint8_t pa = port_a_out();
    uint8_t pb = port_b_out();
    switch (reg) {
    case kCiaPra: return port_a_input ? static_cast<uint8_t>(pa & port_a_input(pa, pb)) : pa;
    case kCiaPrb: return port_b_input ? static_cast<uint8_t>(pb & port_b_input(pa, pb)) : pb;
    case kCiaDdra: return state.ddra;
    case kCiaDdrb: return state.ddrb;
    case kCiaTaLo: return static_cast<uint8_t>(state.timer_a);
    case kCiaTaHi: return static_cast<uint8_t>(state.timer_a >> 8);
    case kCiaTbLo: return state.tb_lo;
    case kCiaTbHi: return state.tb_hi;
    case kCiaIcr: return static_cast<uint8_t>(state.icr_data | (irq() ? kIcrPending : 0));
    case kCiaCra: return state.cra;
    case kCiaCrb: return state.crb;
    default: return 0;  // time of day and serial data: not modelled
    }
}

uint8_t Cia::read(int reg) {
    uint8_t v = peek(reg);
    // Clears every latched source only after peek has built the value, so the caller still sees
    // what fired; irq() goes false at the same moment.
    if ((reg & 0x0F) == kCiaIcr) state.icr_data = 0;  // reading acknowledges
    return v;
}

void Cia::write(int reg, uint8_t value) {
    switch (reg & 0x0F) {
    case kCiaPra: state.pra = value; break;
    case kCiaPrb: state.prb = value; break;
    case kCiaDdra: state.ddra = value; break;
    case kCiaDdrb: state.ddrb = value; break;
    // Timer byte writes only change the latch; the running counter picks it up on its next reload.
    case kCiaTaLo: state.latch_a = static_cast<uint16_t>((state.latch_a & 0xFF00) | value); break;
    case kCiaTaHi:
        state.latch_a = static_cast<uint16_t>((state.latch_a & 0x00FF) | (value << 8));
        // A stopped timer takes the new latch at once.
        if (!(state.cra & kCraStart)) state.timer_a = state.latch_a;
        break;
    case kCiaTbLo: state.tb_lo = value; break;
    case kCiaTbHi: state.tb_hi = value; break;
    case kCiaIcr:
        // Only bits 0..4 change: $81 enables timer A, and $01 disables it.
        if (value & kIcrSetClear)
            state.icr_mask |= value & 0x1F;
        else
            state.icr_mask &= static_cast<uint8_t>(~value & 0x1F);
        break;
    case kCiaCra:
        // Force load acts once and is never kept in cra.
        state.cra = static_cast<uint8_t>(value & ~kCraForceLoad);
        if (value & kCraForceLoad) state.timer_a = state.latch_a;
        break;
    case kCiaCrb: state.crb = value; break;
    default: break;
    }
}

// With a latch of 2, a running timer counts 2→1→0, then fires and reloads on the third tick, so it
// fires every latch+1 ticks. One-shot mode stops the timer after that first firing.
void Cia::tick() {
    if (!(state.cra & kCraStart)) return;
    if (state.timer_a == 0) {
        state.icr_data |= kIcrTimerA;
        state.timer_a = state.latch_a;
        if (state.cra & kCraOneShot) state.cra &= static_cast<uint8_t>(~kCraStart);
    } else {
        --state.timer_a;
    }
}

}  // namespace c64
