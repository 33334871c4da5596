// NMOS 6502 core: one bus access per cycle, documented opcodes only.
#include "tests/c64/m6502.h"

namespace c64 {

namespace {

// The 151 documented opcodes, one bit each.
constexpr bool documented_table(uint8_t op) {
    // Every listed case falls through to return true; any other opcode makes step() jam.
    switch (op) {
    // ADC AND CMP EOR LDA ORA SBC: imm zp zpx abs absx absy indx indy
    case 0x69:
    case 0x65:
    case 0x75:
    case 0x6D:
    case 0x7D:
    case 0x79:
    case 0x61:
    case 0x71:
    case 0x29:
    case 0x25:
    case 0x35:
    case 0x2D:
    case 0x3D:
    case 0x39:
    case 0x21:
    case 0x31:
    case 0xC9:
    case 0xC5:
    case 0xD5:
    case 0xCD:
    case 0xDD:
    case 0xD9:
    case 0xC1:
    case 0xD1:
    case 0x49:
    case 0x45:
    case 0x55:
    case 0x4D:
    case 0x5D:
    case 0x59:
    case 0x41:
    case 0x51:
    case 0xA9:
    case 0xA5:
    case 0xB5:
    case 0xAD:
    case 0xBD:
    case 0xB9:
    case 0xA1:
    case 0xB1:
    case 0x09:
    case 0x05:
    case 0x15:
    case 0x0D:
    case 0x1D:
    case 0x19:
    case 0x01:
    case 0x11:
    case 0xE9:
    case 0xE5:
    case 0xF5:
    case 0xED:
    case 0xFD:
    case 0xF9:
    case 0xE1:
    case 0xF1:
    // STA
    case 0x85:
    case 0x95:
    case 0x8D:
    case 0x9D:
    case 0x99:
    case 0x81:
    case 0x91:
    // shifts and rotates: acc zp zpx abs absx
    case 0x0A:
    case 0x06:
    case 0x16:
    case 0x0E:
    case 0x1E:
    case 0x4A:
    case 0x46:
    case 0x56:
    case 0x4E:
    case 0x5E:
    case 0x2A:
    case 0x26:
    case 0x36:
    case 0x2E:
    case 0x3E:
    case 0x6A:
    case 0x66:
    case 0x76:
    case 0x6E:
    case 0x7E:
    // INC DEC
    case 0xE6:
    case 0xF6:
    case 0xEE:
    case 0xFE:
    case 0xC6:
    case 0xD6:
    case 0xCE:
    case 0xDE:
    // LDX LDY STX STY CPX CPY BIT
    case 0xA2:
    case 0xA6:
    case 0xB6:
    case 0xAE:
    case 0xBE:
    case 0xA0:
    case 0xA4:
    case 0xB4:
    case 0xAC:
    case 0xBC:
    case 0x86:
    case 0x96:
    case 0x8E:
    case 0x84:
    case 0x94:
    case 0x8C:
    case 0xE0:
    case 0xE4:
    case 0xEC:
    case 0xC0:
    case 0xC4:
    case 0xCC:
    case 0x24:
    case 0x2C:
    // branches
    case 0x10:
    case 0x30:
    case 0x50:
    case 0x70:
    case 0x90:
    case 0xB0:
    case 0xD0:
    case 0xF0:
    // jumps, stack, returns, BRK
    case 0x4C:
    case 0x6C:
    case 0x20:
    case 0x60:
    case 0x40:
    case 0x00:
    case 0x48:
    case 0x08:
    case 0x68:
    case 0x28:
    // implied
    case 0x18:
    case 0x38:
    case 0x58:
    case 0x78:
    case 0xB8:
    case 0xD8:
    case 0xF8:
    case 0xAA:
    case 0xA8:
    case 0xBA:
    case 0x8A:
    case 0x9A:
    case 0x98:
    case 0xE8:
    case 0xC8:
    case 0xCA:
    case 0x88:
    case 0xEA: return true;
    default: return false;
    }
}

}  // namespace

// Gives callers the same table step() uses, so they can check an opcode without executing it.
bool M6502::is_documented(uint8_t opcode) { return documented_table(opcode); }

// The end of every bus cycle: the cycle count, and the interrupt lines
// sampled as the chip samples them (IRQ as a level, NMI on its edge).
void M6502::end_cycle() {
    // rd and wr each call this once, so cycles_ counts bus accesses.
    ++cycles_;
    // irq_sample_ shifts one place per cycle: [0] holds the level at the end of the latest cycle,
    // [1] the level one cycle earlier, and [2] two cycles earlier. step() indexes it with
    // poll_index_.
    irq_sample_[2] = irq_sample_[1];
    irq_sample_[1] = irq_sample_[0];
    irq_sample_[0] = bus_.irq_line();
    bool n = bus_.nmi_line();
    // Only a low-to-high change latches a request; a line held high raises no new request until it
    // has fallen again. The cycle is kept so step() can delay taking it.
    if (n && !nmi_level_) {
        nmi_pending_ = true;
        nmi_edge_cycle_ = cycles_;
    }
    nmi_level_ = n;
}

uint8_t M6502::rd(uint16_t addr) {
    uint8_t v = bus_.read(addr);
    end_cycle();
    return v;
}

void M6502::wr(uint16_t addr, uint8_t v) {
    bus_.write(addr, v);
    end_cycle();
}

// The single operand byte is the address, with a high byte of 0.
uint16_t M6502::ea_zp() { return rd(state.pc++); }

// The uint8_t cast keeps the result in zero page, so $F0 plus X=$20 gives $10, not $110.
uint16_t M6502::ea_zpx(uint8_t index) {
    uint8_t zp = rd(state.pc++);
    rd(zp);  // dummy read while the index is added
    return static_cast<uint8_t>(zp + index);
}

uint16_t M6502::ea_abs() {
    uint16_t lo = rd(state.pc++);
    uint16_t hi = rd(state.pc++);
    return static_cast<uint16_t>(lo | (hi << 8));
}

// With base $12F0 and index $20, a dummy read hits $1210, the old high byte, before ea $1310 is
// returned. Without a page crossing there is no extra read, so the access is one cycle shorter.
uint16_t M6502::ea_absidx_read(uint8_t index) {
    uint16_t base = ea_abs();
    uint16_t ea = static_cast<uint16_t>(base + index);
    if ((base ^ ea) & 0xFF00) rd(static_cast<uint16_t>((base & 0xFF00) | (ea & 0x00FF)));
    return ea;
}

// Stores and read-modify-write always spend the fix-up cycle, so this dummy read happens even when
// no page is crossed.
uint16_t M6502::ea_absidx_always(uint8_t index) {
    uint16_t base = ea_abs();
    uint16_t ea = static_cast<uint16_t>(base + index);
    rd(static_cast<uint16_t>((base & 0xFF00) | (ea & 0x00FF)));
    return ea;
}

// ptr and ptr+1 are both 8-bit, so a pointer at $FF takes its low byte from $FF and its high byte
// from $00.
uint16_t M6502::ea_indx() {
    uint8_t zp = rd(state.pc++);
    rd(zp);
    uint8_t ptr = static_cast<uint8_t>(zp + state.x);
    uint16_t lo = rd(ptr);
    uint16_t hi = rd(static_cast<uint8_t>(ptr + 1));
    return static_cast<uint16_t>(lo | (hi << 8));
}

// Y is added to the fetched 16-bit pointer, so the sum can cross a page; that costs the same
// conditional dummy read as ea_absidx_read.
uint16_t M6502::ea_indy_read() {
    uint8_t zp = rd(state.pc++);
    uint16_t lo = rd(zp);
    uint16_t hi = rd(static_cast<uint8_t>(zp + 1));
    uint16_t base = static_cast<uint16_t>(lo | (hi << 8));
    uint16_t ea = static_cast<uint16_t>(base + state.y);
    if ((base ^ ea) & 0xFF00) rd(static_cast<uint16_t>((base & 0xFF00) | (ea & 0x00FF)));
    return ea;
}

// Used by the store form, which always pays the fix-up read.
uint16_t M6502::ea_indy_always() {
    uint8_t zp = rd(state.pc++);
    uint16_t lo = rd(zp);
    uint16_t hi = rd(static_cast<uint8_t>(zp + 1));
    uint16_t base = static_cast<uint16_t>(lo | (hi << 8));
    uint16_t ea = static_cast<uint16_t>(base + state.y);
    rd(static_cast<uint16_t>((base & 0xFF00) | (ea & 0x00FF)));
    return ea;
}

// V is set when both operands have the same sign and the sum's sign differs: $50+$50 gives $A0
// with V and N set and C clear.
void M6502::adc(uint8_t v) {
    unsigned a = state.a;
    unsigned c = state.p & kFlagC;
    unsigned bin = a + v + c;
    uint8_t p = state.p & static_cast<uint8_t>(~(kFlagN | kFlagV | kFlagZ | kFlagC));
    if (!(state.p & kFlagD)) {
        if (~(a ^ v) & (a ^ bin) & 0x80) p |= kFlagV;
        if (bin > 0xFF) p |= kFlagC;
        if ((bin & 0xFF) == 0) p |= kFlagZ;
        p |= bin & 0x80;
        state.a = static_cast<uint8_t>(bin);
        state.p = p;
        return;
    }
    // NMOS decimal mode: Z comes from the binary sum; N and V from the sum
    // after the low-nybble adjustment; C and A after the high adjustment.
    int lo = static_cast<int>((a & 0x0F) + (v & 0x0F) + c);
    // With A=$09, v=$01 and C clear, lo is $0A, which becomes $10: the digit wraps to 0 and 0x10
    // carries into the high nybble.
    if (lo >= 0x0A) lo = ((lo + 0x06) & 0x0F) + 0x10;
    int sum = static_cast<int>((a & 0xF0) + (v & 0xF0)) + lo;
    // The high nybbles are added as signed values so that an overflow past -128..127 can set V, as
    // in the binary case.
    int ssum = static_cast<int>(static_cast<int8_t>(a & 0xF0)) +
               static_cast<int>(static_cast<int8_t>(v & 0xF0)) + lo;
    if ((bin & 0xFF) == 0) p |= kFlagZ;
    if (sum & 0x80) p |= kFlagN;
    if (ssum < -128 || ssum > 127) p |= kFlagV;
    // With $90+$10, sum $A0 is adjusted to $100, which sets C and leaves A=$00. Z comes from the
    // binary $A0, so Z stays clear even though A is zero.
    if (sum >= 0xA0) sum += 0x60;
    if (sum >= 0x100) p |= kFlagC;
    state.a = static_cast<uint8_t>(sum);
    state.p = p;
}

// In binary mode, adding the one's complement with C as the inverted borrow subtracts: A=$05,
// v=$03 and C set give $05+$FC+1 = $102, so A=$02 with C set.
void M6502::sbc(uint8_t v) {
    if (!(state.p & kFlagD)) {
        adc(static_cast<uint8_t>(~v));
        return;
    }
    // NMOS decimal mode: all flags as in binary mode; only A is adjusted.
    unsigned a = state.a;
    int borrow = (state.p & kFlagC) ? 0 : 1;
    // With A=$10, v=$01 and C set, lo is -1, which becomes ((-7)&0x0F)-0x10 = -7; res = $10 - 0 -
    // 7 = 9, so A=$09.
    int lo = static_cast<int>(a & 0x0F) - static_cast<int>(v & 0x0F) - borrow;
    if (lo < 0) lo = ((lo - 0x06) & 0x0F) - 0x10;
    int res = static_cast<int>(a & 0xF0) - static_cast<int>(v & 0xF0) + lo;
    if (res < 0) res -= 0x60;
    // Flags from the binary subtraction.
    state.p &= static_cast<uint8_t>(~kFlagD);
    adc(static_cast<uint8_t>(~v));
    state.p |= kFlagD;
    state.a = static_cast<uint8_t>(res);
}

// C means reg >= v unsigned, while N and Z come from the 8-bit difference; V is untouched. For reg
// $10 and v $20, C is clear and t=$F0 sets N.
void M6502::compare(uint8_t reg, uint8_t v) {
    uint8_t t = static_cast<uint8_t>(reg - v);
    state.p = static_cast<uint8_t>((state.p & ~kFlagC) | (reg >= v ? kFlagC : 0));
    set_nz(t);
}

uint8_t M6502::asl(uint8_t v) {
    // The old bit 7 becomes C.
    state.p = static_cast<uint8_t>((state.p & ~kFlagC) | (v >> 7));
    v = static_cast<uint8_t>(v << 1);
    set_nz(v);
    return v;
}

uint8_t M6502::lsr(uint8_t v) {
    // The old bit 0 becomes C; N always ends clear because bit 7 is shifted in as 0.
    state.p = static_cast<uint8_t>((state.p & ~kFlagC) | (v & 1));
    v = static_cast<uint8_t>(v >> 1);
    set_nz(v);
    return v;
}

// The old C enters bit 0 and the old bit 7 leaves into C, a nine-bit rotation through carry.
uint8_t M6502::rol(uint8_t v) {
    uint8_t c = state.p & kFlagC;
    state.p = static_cast<uint8_t>((state.p & ~kFlagC) | (v >> 7));
    v = static_cast<uint8_t>((v << 1) | c);
    set_nz(v);
    return v;
}

// The old C enters bit 7 and the old bit 0 leaves into C.
uint8_t M6502::ror(uint8_t v) {
    uint8_t c = state.p & kFlagC;
    state.p = static_cast<uint8_t>((state.p & ~kFlagC) | (v & 1));
    v = static_cast<uint8_t>((v >> 1) | (c << 7));
    set_nz(v);
    return v;
}

// Costs 2 cycles when not taken, 3 when taken on the same page and 4 across a page. Setting
// poll_index_ to 2 makes the next poll read the IRQ level from one cycle further back, so an IRQ
// that rises in the last cycle waits one more instruction.
void M6502::branch(bool taken) {
    int8_t off = static_cast<int8_t>(rd(state.pc++));
    if (!taken) return;
    rd(state.pc);  // dummy read of the next opcode
    uint16_t target = static_cast<uint16_t>(state.pc + off);
    // The page test uses pc after the offset byte: at $10FE with offset +4, the target $1102
    // crosses, and the dummy read hits $1002.
    if ((target ^ state.pc) & 0xFF00) {
        rd(static_cast<uint16_t>((state.pc & 0xFF00) | (target & 0x00FF)));
    } else {
        // A taken branch that stays on its page polls interrupts one cycle early.
        poll_index_ = 2;
    }
    state.pc = target;
}

void M6502::interrupt(uint16_t vector, bool from_brk) {
    push(static_cast<uint8_t>(state.pc >> 8));
    push(static_cast<uint8_t>(state.pc));
    uint8_t pushed = static_cast<uint8_t>((state.p | kFlagU) & ~kFlagB);
    if (from_brk) pushed |= kFlagB;
    push(pushed);
    state.p |= kFlagI;
    uint16_t lo = rd(vector);
    uint16_t hi = rd(static_cast<uint16_t>(vector + 1));
    state.pc = static_cast<uint16_t>(lo | (hi << 8));
}

// Each call runs one whole instruction or one interrupt entry. Once jammed, every later call
// returns Jammed with no bus access.
M6502Event M6502::step() {
    if (jammed_) return M6502Event::Jammed;

    // Interrupts decided by the poll at the end of the previous instruction.
    bool take_nmi = take_nmi_;
    bool take_irq = take_irq_;
    take_nmi_ = take_irq_ = false;
    M6502Event event = M6502Event::Instruction;
    if (take_nmi || take_irq) {
        last_pc_ = state.pc;
        // pc does not advance, so RTI returns to the instruction that was preempted. Two dummy
        // reads, three pushes and two vector reads make seven cycles.
        rd(state.pc);  // the opcode fetch is thrown away
        rd(state.pc);
        if (take_nmi) {
            // NMI wins over IRQ; clearing pending means one edge yields one NMI.
            nmi_pending_ = false;
            interrupt(kVectorNmi, false);
            event = M6502Event::Nmi;
        } else {
            interrupt(kVectorIrq, false);
            event = M6502Event::Irq;
        }
    } else {
        last_pc_ = state.pc;
        uint8_t op = rd(state.pc);
        last_opcode_ = op;
        // The opcode fetch cycle is spent and pc stays on the opcode.
        if (!documented_table(op)) {
            jammed_ = true;
            return M6502Event::Jammed;
        }
        ++state.pc;
        execute(op);
    }

    // Interrupt poll for the next step.
    int idx = poll_index_;
    // poll_index_ goes back to 1 after each use, so a branch's setting of 2 affects only its own
    // poll.
    poll_index_ = 1;
    bool i_flag = poll_i_override_ ? (poll_i_value_ != 0) : (state.p & kFlagI) != 0;
    poll_i_override_ = false;
    // With an edge at cycle 100 and idx 1, NMI is taken once cycles_ reaches 101; until then it
    // stays pending for a later poll. IRQ uses the level sampled idx cycles back and is masked by
    // I.
    if (nmi_pending_ && nmi_edge_cycle_ + static_cast<uint64_t>(idx) <= cycles_)
        take_nmi_ = true;
    else if (irq_sample_[idx] && !i_flag)
        take_irq_ = true;
    return event;
}

void M6502::execute(uint8_t op) {
    M6502State& r = state;
    auto imm = [&]() { return rd(r.pc++); };
    // Read-modify-write costs three bus cycles at ea: a read, a write of the old value, and a
    // write of the new one. A device register sees both writes.
    auto rmw = [&](uint16_t ea, auto fn) {
        uint8_t v = rd(ea);
        wr(ea, v);  // the NMOS part writes the old value back first
        wr(ea, fn(v));
    };

    switch (op) {
    // ---- loads ----
    case 0xA9:
        r.a = imm();
        set_nz(r.a);
        break;
    case 0xA5:
        r.a = rd(ea_zp());
        set_nz(r.a);
        break;
    case 0xB5:
        r.a = rd(ea_zpx(r.x));
        set_nz(r.a);
        break;
    case 0xAD:
        r.a = rd(ea_abs());
        set_nz(r.a);
        break;
    case 0xBD:
        r.a = rd(ea_absidx_read(r.x));
        set_nz(r.a);
        break;
    case 0xB9:
        r.a = rd(ea_absidx_read(r.y));
        set_nz(r.a);
        break;
    case 0xA1:
        r.a = rd(ea_indx());
        set_nz(r.a);
        break;
    case 0xB1:
        r.a = rd(ea_indy_read());
        set_nz(r.a);
        break;
    case 0xA2:
        r.x = imm();
        set_nz(r.x);
        break;
    case 0xA6:
        r.x = rd(ea_zp());
        set_nz(r.x);
        break;
    case 0xB6:
        r.x = rd(ea_zpx(r.y));
        set_nz(r.x);
        break;
    case 0xAE:
        r.x = rd(ea_abs());
        set_nz(r.x);
        break;
    case 0xBE:
        r.x = rd(ea_absidx_read(r.y));
        set_nz(r.x);
        break;
    case 0xA0:
        r.y = imm();
        set_nz(r.y);
        break;
    case 0xA4:
        r.y = rd(ea_zp());
        set_nz(r.y);
        break;
    case 0xB4:
        r.y = rd(ea_zpx(r.x));
        set_nz(r.y);
        break;
    case 0xAC:
        r.y = rd(ea_abs());
        set_nz(r.y);
        break;
    case 0xBC:
        r.y = rd(ea_absidx_read(r.x));
        set_nz(r.y);
        break;

    // ---- stores ----
    case 0x85: wr(ea_zp(), r.a); break;
    case 0x95: wr(ea_zpx(r.x), r.a); break;
    case 0x8D: wr(ea_abs(), r.a); break;
    case 0x9D: wr(ea_absidx_always(r.x), r.a); break;
    case 0x99: wr(ea_absidx_always(r.y), r.a); break;
    case 0x81: wr(ea_indx(), r.a); break;
    case 0x91: wr(ea_indy_always(), r.a); break;
    case 0x86: wr(ea_zp(), r.x); break;
    case 0x96: wr(ea_zpx(r.y), r.x); break;
    case 0x8E: wr(ea_abs(), r.x); break;
    case 0x84: wr(ea_zp(), r.y); break;
    case 0x94: wr(ea_zpx(r.x), r.y); break;
    case 0x8C:
        wr(ea_abs(), r.y);
        break;

        // ---- ALU with A ----
#define ALU_GROUP(base_imm, base_zp, base_zpx, base_abs, base_absx, base_absy, base_indx, \
                  base_indy, OPER)                                                        \
    case base_imm: {                                                                      \
        uint8_t v = imm();                                                                \
        OPER;                                                                             \
    } break;                                                                              \
    case base_zp: {                                                                       \
        uint8_t v = rd(ea_zp());                                                          \
        OPER;                                                                             \
    } break;                                                                              \
    case base_zpx: {                                                                      \
        uint8_t v = rd(ea_zpx(r.x));                                                      \
        OPER;                                                                             \
    } break;                                                                              \
    case base_abs: {                                                                      \
        uint8_t v = rd(ea_abs());                                                         \
        OPER;                                                                             \
    } break;                                                                              \
    case base_absx: {                                                                     \
        uint8_t v = rd(ea_absidx_read(r.x));                                              \
        OPER;                                                                             \
    } break;                                                                              \
    case base_absy: {                                                                     \
        uint8_t v = rd(ea_absidx_read(r.y));                                              \
        OPER;                                                                             \
    } break;                                                                              \
    case base_indx: {                                                                     \
        uint8_t v = rd(ea_indx());                                                        \
        OPER;                                                                             \
    } break;                                                                              \
    case base_indy: {                                                                     \
        uint8_t v = rd(ea_indy_read());                                                   \
        OPER;                                                                             \
    } break;
        // Each group expands to eight cases in the order immediate, zp, zp,X, abs, abs,X, abs,Y,
        // (zp,X), (zp),Y. Its indexed reads pay the page-crossing cycle only when a page is
        // crossed.
        ALU_GROUP(0x09, 0x05, 0x15, 0x0D, 0x1D, 0x19, 0x01, 0x11, r.a |= v; set_nz(r.a))
        ALU_GROUP(0x29, 0x25, 0x35, 0x2D, 0x3D, 0x39, 0x21, 0x31, r.a &= v; set_nz(r.a))
        ALU_GROUP(0x49, 0x45, 0x55, 0x4D, 0x5D, 0x59, 0x41, 0x51, r.a ^= v; set_nz(r.a))
        ALU_GROUP(0x69, 0x65, 0x75, 0x6D, 0x7D, 0x79, 0x61, 0x71, adc(v))
        ALU_GROUP(0xE9, 0xE5, 0xF5, 0xED, 0xFD, 0xF9, 0xE1, 0xF1, sbc(v))
        ALU_GROUP(0xC9, 0xC5, 0xD5, 0xCD, 0xDD, 0xD9, 0xC1, 0xD1, compare(r.a, v))
#undef ALU_GROUP
    case 0xE0: compare(r.x, imm()); break;
    case 0xE4: compare(r.x, rd(ea_zp())); break;
    case 0xEC: compare(r.x, rd(ea_abs())); break;
    case 0xC0: compare(r.y, imm()); break;
    case 0xC4: compare(r.y, rd(ea_zp())); break;
    case 0xCC: compare(r.y, rd(ea_abs())); break;
    case 0x24:
    case 0x2C: {
        uint8_t v = rd(op == 0x24 ? ea_zp() : ea_abs());
        // N and V are copied from bits 7 and 6 of memory, and Z reflects A AND v; A itself is left
        // unchanged.
        r.p = static_cast<uint8_t>((r.p & ~(kFlagN | kFlagV | kFlagZ)) | (v & (kFlagN | kFlagV)) |
                                   ((r.a & v) == 0 ? kFlagZ : 0));
        break;
    }

    // ---- shifts, rotates, INC, DEC ----
#define RMW_GROUP(acc, zp, zpx, abs, absx, FN)                                      \
    case zp: rmw(ea_zp(), [&](uint8_t v) { return FN(v); }); break;                 \
    case zpx: rmw(ea_zpx(r.x), [&](uint8_t v) { return FN(v); }); break;            \
    case abs: rmw(ea_abs(), [&](uint8_t v) { return FN(v); }); break;               \
    case absx: rmw(ea_absidx_always(r.x), [&](uint8_t v) { return FN(v); }); break; \
    case acc:                                                                       \
        rd(r.pc);                                                                   \
        r.a = FN(r.a);                                                              \
        break;
        // The accumulator forms spend a dummy read at pc and change A only; the memory forms go
        // through rmw.
        RMW_GROUP(0x0A, 0x06, 0x16, 0x0E, 0x1E, asl)
        RMW_GROUP(0x4A, 0x46, 0x56, 0x4E, 0x5E, lsr)
        RMW_GROUP(0x2A, 0x26, 0x36, 0x2E, 0x3E, rol)
        RMW_GROUP(0x6A, 0x66, 0x76, 0x6E, 0x7E, ror)
#undef RMW_GROUP
    case 0xE6:
    case 0xF6:
    case 0xEE:
    case 0xFE:
    case 0xC6:
    case 0xD6:
    case 0xCE:
    case 0xDE: {
        // Bits 3 and 4 select the mode: 00 zp, 10 zp,X, 01 abs, 11 abs,X. For $EE, $EE&$18 is $08,
        // so abs.
        uint16_t ea = (op & 0x18) == 0x00   ? ea_zp()
                      : (op & 0x18) == 0x10 ? ea_zpx(r.x)
                      : (op & 0x18) == 0x08 ? ea_abs()
                                            : ea_absidx_always(r.x);
        // INC opcodes lie at $E6..$FE and DEC opcodes at $C6..$DE, so the range alone picks the
        // sign.
        int delta = op >= 0xE0 ? 1 : -1;
        rmw(ea, [&](uint8_t v) {
            // The sum wraps, so $FF+1 gives $00 and sets Z.
            uint8_t n = static_cast<uint8_t>(v + delta);
            set_nz(n);
            return n;
        });
        break;
    }

    // ---- branches ----
    case 0x10: branch(!(r.p & kFlagN)); break;
    case 0x30: branch(r.p & kFlagN); break;
    case 0x50: branch(!(r.p & kFlagV)); break;
    case 0x70: branch(r.p & kFlagV); break;
    case 0x90: branch(!(r.p & kFlagC)); break;
    case 0xB0: branch(r.p & kFlagC); break;
    case 0xD0: branch(!(r.p & kFlagZ)); break;
    case 0xF0: branch(r.p & kFlagZ); break;

    // ---- jumps and returns ----
    case 0x4C: {
        // pc is not advanced past the high byte because it is replaced at once.
        uint16_t lo = rd(r.pc++);
        uint16_t hi = rd(r.pc);
        r.pc = static_cast<uint16_t>(lo | (hi << 8));
        break;
    }
    case 0x6C: {
        uint16_t ptr = ea_abs();
        uint16_t lo = rd(ptr);
        // The high byte comes from the same page: a pointer at $10FF reads its low byte from $10FF
        // and its high byte from $1000.
        uint16_t hi = rd(static_cast<uint16_t>((ptr & 0xFF00) | ((ptr + 1) & 0x00FF)));
        r.pc = static_cast<uint16_t>(lo | (hi << 8));
        break;
    }
    // pc still points at the high operand byte when pushed, so JSR at $1000 stacks $1002, and RTS
    // adds the missing one.
    case 0x20: {
        uint16_t lo = rd(r.pc++);
        rd(0x0100 | r.s);  // internal cycle: the stack is read
        push(static_cast<uint8_t>(r.pc >> 8));
        push(static_cast<uint8_t>(r.pc));
        uint16_t hi = rd(r.pc);
        r.pc = static_cast<uint16_t>(lo | (hi << 8));
        break;
    }
    // Takes six cycles: two dummy reads, two pulls, then a read at the pulled address before pc
    // steps past it.
    case 0x60: {
        rd(r.pc);
        rd(0x0100 | r.s);
        uint16_t lo = pull();
        uint16_t hi = pull();
        r.pc = static_cast<uint16_t>(lo | (hi << 8));
        rd(r.pc);
        ++r.pc;
        break;
    }
    case 0x40: {
        rd(r.pc);
        rd(0x0100 | r.s);
        // B is dropped and U forced on in P. pc is used as pulled, with no increment, because
        // interrupt() stacked the exact return address.
        r.p = static_cast<uint8_t>((pull() & ~kFlagB) | kFlagU);
        uint16_t lo = pull();
        uint16_t hi = pull();
        r.pc = static_cast<uint16_t>(lo | (hi << 8));
        break;
    }
    case 0x00:
        // Skipping this byte makes the stacked return address two past the BRK opcode.
        rd(r.pc++);  // the padding byte after BRK
        interrupt(kVectorIrq, true);
        break;

    // ---- stack ----
    case 0x48:
        rd(r.pc);
        push(r.a);
        break;
    case 0x08:
        rd(r.pc);
        // The pushed copy has B and U set, but P itself does not change.
        push(static_cast<uint8_t>(r.p | kFlagB | kFlagU));
        break;
    case 0x68:
        rd(r.pc);
        rd(0x0100 | r.s);
        r.a = pull();
        set_nz(r.a);
        break;
    case 0x28:
        rd(r.pc);
        rd(0x0100 | r.s);
        poll_i_override_ = true;
        poll_i_value_ = r.p & kFlagI;
        r.p = static_cast<uint8_t>((pull() & ~kFlagB) | kFlagU);
        break;

    // ---- implied ----
    default:
        // Every implied opcode spends its second cycle on a dummy read at pc, without advancing
        // pc.
        rd(r.pc);
        switch (op) {
        case 0x18: r.p &= static_cast<uint8_t>(~kFlagC); break;
        case 0x38: r.p |= kFlagC; break;
        case 0x58:
        case 0x78:
            poll_i_override_ = true;
            poll_i_value_ = r.p & kFlagI;
            if (op == 0x58)
                r.p &= static_cast<uint8_t>(~kFlagI);
            else
                r.p |= kFlagI;
            break;
        case 0xB8: r.p &= static_cast<uint8_t>(~kFlagV); break;
        case 0xD8: r.p &= static_cast<uint8_t>(~kFlagD); break;
        case 0xF8: r.p |= kFlagD; break;
        case 0xAA:
            r.x = r.a;
            set_nz(r.x);
            break;
        case 0xA8:
            r.y = r.a;
            set_nz(r.y);
            break;
        case 0xBA:
            r.x = r.s;
            set_nz(r.x);
            break;
        case 0x8A:
            r.a = r.x;
            set_nz(r.a);
            break;
        // TXS is the only transfer here that leaves N and Z unchanged.
        case 0x9A: r.s = r.x; break;
        case 0x98:
            r.a = r.y;
            set_nz(r.a);
            break;
        case 0xE8:
            ++r.x;
            set_nz(r.x);
            break;
        case 0xC8:
            ++r.y;
            set_nz(r.y);
            break;
        case 0xCA:
            --r.x;
            set_nz(r.x);
            break;
        case 0x88:
            --r.y;
            set_nz(r.y);
            break;
        case 0xEA: break;
        default: break;  // unreachable: undocumented opcodes jam before execute()
        }
        break;
    }
}

}  // namespace c64
