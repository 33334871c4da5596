// cia: the parts of a 6526 CIA that the test machine needs, used for CIA 1
// ($DC00, keyboard and IRQ) and CIA 2 ($DD00, VIC bank).
//
// Modelled:
//   - ports A and B with their data direction registers; a pin set as input
//     reads what the machine's `port_b_input`/`port_a_input` hooks return;
//   - timer A: 16-bit down counter with latch, start/stop, one-shot and
//     continuous mode, force load; its underflow sets interrupt bit 0;
//   - the interrupt control register: mask set/clear by bit 7, data read with
//     bit 7 = interrupt pending, read acknowledges everything; the `irq()`
//     output (the IRQ line for CIA 1, NMI for CIA 2).
// Not modelled: timer B (its registers are stored and read back only), the
//   time-of-day clock, the serial port, the FLAG pin, timer output on PB6/7,
//   counting CNT edges. Registers repeat every 16 bytes across the chip's page.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace c64 {

// Register offsets.
inline constexpr int kCiaPra = 0x0;   // port A data
inline constexpr int kCiaPrb = 0x1;   // port B data
inline constexpr int kCiaDdra = 0x2;  // port A direction (1 = output)
inline constexpr int kCiaDdrb = 0x3;  // port B direction
inline constexpr int kCiaTaLo = 0x4;  // timer A low (read: counter, write: latch)
inline constexpr int kCiaTaHi = 0x5;  // timer A high
inline constexpr int kCiaTbLo = 0x6;  // timer B low (stored only)
inline constexpr int kCiaTbHi = 0x7;  // timer B high (stored only)
inline constexpr int kCiaIcr = 0xD;   // interrupt control
inline constexpr int kCiaCra = 0xE;   // control A
inline constexpr int kCiaCrb = 0xF;   // control B (stored only)

// Control register A bits.
inline constexpr uint8_t kCraStart = 0x01;
inline constexpr uint8_t kCraOneShot = 0x08;
inline constexpr uint8_t kCraForceLoad = 0x10;

// Interrupt bits.
inline constexpr uint8_t kIcrTimerA = 0x01;
inline constexpr uint8_t kIcrSetClear = 0x80;  // write: 1 sets, 0 clears the given mask bits
inline constexpr uint8_t kIcrPending = 0x80;   // read: an unmasked source is active

struct CiaState {
    uint8_t pra = 0xFF;         // port A output latch
    uint8_t prb = 0xFF;         // port B output latch
    uint8_t ddra = 0x00;        // port A direction
    uint8_t ddrb = 0x00;        // port B direction
    uint16_t timer_a = 0xFFFF;  // timer A counter
    uint16_t latch_a = 0xFFFF;  // timer A latch
    uint8_t cra = 0x00;         // control A
    uint8_t crb = 0x00;         // control B (stored only)
    uint8_t tb_lo = 0xFF;       // timer B registers (stored only)
    uint8_t tb_hi = 0xFF;
    uint8_t icr_mask = 0x00;  // enabled interrupt sources
    uint8_t icr_data = 0x00;  // sources that fired since the last ICR read
};

class Cia {
public:
    CiaState state;

    // Pins the outside world drives on inputs: called with the port's output
    // levels (outputs as latched, inputs as 1) and returning the pin levels.
    std::function<uint8_t(uint8_t port_a_out, uint8_t port_b_out)> port_a_input;
    std::function<uint8_t(uint8_t port_a_out, uint8_t port_b_out)> port_b_input;

    uint8_t read(int reg);        // with side effects (ICR acknowledge)
    uint8_t peek(int reg) const;  // without side effects
    void write(int reg, uint8_t value);
    void tick();  // one clock cycle
    bool irq() const { return (state.icr_data & state.icr_mask & 0x1F) != 0; }

    // Levels on the port pins: outputs from the latch, inputs pulled high.
    uint8_t port_a_out() const { return static_cast<uint8_t>(state.pra | ~state.ddra); }
    uint8_t port_b_out() const { return static_cast<uint8_t>(state.prb | ~state.ddrb); }
};

}  // namespace c64
