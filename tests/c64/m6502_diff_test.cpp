// Differential tests of the 6502 core against sim65: the same program runs in
// both, and the registers, memory and cycle counts must agree.
//
// Each program sets up zero page, stack page, a data area and the registers,
// executes one instruction under test, stores the registers and copies zero
// page and stack page out, then writes $2000-$28FF to standard output through
// sim65's write call and exits through $FFF9. The core runs the program with
// the same two calls emulated; sim65 does not count the final JMP $FFF9.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <string>
#include <vector>

#include "tests/c64/m6502.h"

namespace {

using c64::M6502;

constexpr uint16_t kLoad = 0x0200;
constexpr uint16_t kTestAt = 0x1000;
constexpr uint16_t kCaptureTaken = 0x1400;  // jumps, taken branches, BRK, returns land here
constexpr uint16_t kCaptureFall = 0x1500;   // falling through lands here
constexpr uint16_t kCommon = 0x1600;
constexpr uint16_t kData = 0x2000;  // $2000-$23FF data the instructions touch
constexpr uint16_t kZpInit = 0x2400;
constexpr uint16_t kStackInit = 0x2500;
constexpr uint16_t kResults = 0x2600;  // A X Y P S marker
constexpr uint16_t kZpCopy = 0x2700;
constexpr uint16_t kStackCopy = 0x2800;
constexpr uint16_t kDumpEnd = 0x2900;
constexpr uint16_t kCStack = 0x2FFC;  // sim65 argument stack for the write call
constexpr uint8_t kSpZp = 0xFE;       // where sim65 keeps its argument stack pointer
constexpr uint16_t kPvWrite = 0xFFF7;
constexpr uint16_t kPvExit = 0xFFF9;

// A 64 KB image being assembled; `used_end` tracks the highest byte written.
struct Image {
    std::vector<uint8_t> mem = std::vector<uint8_t>(65536, 0);
    uint16_t pc = 0;
    uint32_t used_end = kLoad;

    void org(uint16_t a) { pc = a; }
    void b(uint8_t v) {
        mem[pc] = v;
        if (pc + 1u > used_end) used_end = pc + 1u;
        ++pc;
    }
    void w(uint16_t v) {
        b(static_cast<uint8_t>(v));
        b(static_cast<uint8_t>(v >> 8));
    }
    void set(uint16_t a, uint8_t v) {
        mem[a] = v;
        if (a + 1u > used_end) used_end = a + 1u;
    }
    // Little helpers for the fixed code around the instruction under test.
    void lda_imm(uint8_t v) {
        b(0xA9);
        b(v);
    }
    void sta_abs(uint16_t a) {
        b(0x8D);
        w(a);
    }
    void jmp(uint16_t a) {
        b(0x4C);
        w(a);
    }

    // sim65 file: header then the image from kLoad to the end of what was used.
    std::vector<uint8_t> sim65_file(uint16_t start) const {
        std::vector<uint8_t> f = {'s',
                                  'i',
                                  'm',
                                  '6',
                                  '5',
                                  2,
                                  0,
                                  kSpZp,
                                  static_cast<uint8_t>(kLoad),
                                  static_cast<uint8_t>(kLoad >> 8),
                                  static_cast<uint8_t>(start),
                                  static_cast<uint8_t>(start >> 8)};
        f.insert(f.end(), mem.begin() + kLoad, mem.begin() + used_end);
        return f;
    }
};

// Emits "write(1, from, to - from); exit(0)" the way a cc65 program calls sim65.
void emit_dump_and_exit(Image& im, uint16_t from, uint16_t to) {
    im.b(0xA2);
    im.b(0xFF);
    im.b(0x9A);  // LDX #$FF, TXS: a stack that does not wrap
    im.lda_imm(static_cast<uint8_t>(from));
    im.sta_abs(kCStack);
    im.lda_imm(static_cast<uint8_t>(from >> 8));
    im.sta_abs(kCStack + 1);
    im.lda_imm(1);
    im.sta_abs(kCStack + 2);
    im.lda_imm(0);
    im.sta_abs(kCStack + 3);
    im.lda_imm(static_cast<uint8_t>(kCStack));
    im.b(0x85);
    im.b(kSpZp);
    im.lda_imm(static_cast<uint8_t>(kCStack >> 8));
    im.b(0x85);
    im.b(kSpZp + 1);
    uint16_t len = static_cast<uint16_t>(to - from);
    im.lda_imm(static_cast<uint8_t>(len));
    im.b(0xA2);
    im.b(static_cast<uint8_t>(len >> 8));
    im.b(0x20);
    im.w(kPvWrite);
    im.lda_imm(0);
    im.jmp(kPvExit);
}

struct Outcome {
    std::vector<uint8_t> output;
    uint64_t cycles = 0;
    int exit_code = -1;
    std::string error;
};

// Flat 64 KB RAM, as sim65 gives a program.
class FlatBus : public c64::M6502Bus {
public:
    std::vector<uint8_t> mem = std::vector<uint8_t>(65536, 0);
    uint8_t read(uint16_t a) override { return mem[a]; }
    void write(uint16_t a, uint8_t v) override { mem[a] = v; }
    bool irq_line() const override { return false; }
    bool nmi_line() const override { return false; }
};

Outcome run_core(const Image& im, uint16_t start, uint64_t max_cycles = 5'000'000) {
    FlatBus bus;
    std::copy(im.mem.begin() + kLoad, im.mem.begin() + im.used_end, bus.mem.begin() + kLoad);
    M6502 cpu(bus);
    cpu.state.pc = start;
    cpu.state.s = 0;
    Outcome out;
    uint64_t hook_cycles = 0;
    while (cpu.cycles() < max_cycles) {
        uint16_t pc = cpu.state.pc;
        if (pc == kPvExit) {
            out.exit_code = cpu.state.a;
            // sim65 counts neither the JMP into the exit call nor the call.
            out.cycles = cpu.cycles() - 3 - hook_cycles;
            return out;
        }
        if (pc == kPvWrite) {
            uint16_t sp = static_cast<uint16_t>(bus.mem[kSpZp] | (bus.mem[kSpZp + 1] << 8));
            uint16_t buf = static_cast<uint16_t>(bus.mem[sp] | (bus.mem[sp + 1] << 8));
            uint16_t count = static_cast<uint16_t>(cpu.state.a | (cpu.state.x << 8));
            for (uint16_t i = 0; i < count; ++i)
                out.output.push_back(bus.mem[static_cast<uint16_t>(buf + i)]);
            sp = static_cast<uint16_t>(sp + 4);
            bus.mem[kSpZp] = static_cast<uint8_t>(sp);
            bus.mem[kSpZp + 1] = static_cast<uint8_t>(sp >> 8);
            // Return as RTS would, without counting cycles (sim65 does not).
            uint16_t lo = bus.mem[0x100 | static_cast<uint8_t>(cpu.state.s + 1)];
            uint16_t hi = bus.mem[0x100 | static_cast<uint8_t>(cpu.state.s + 2)];
            cpu.state.s = static_cast<uint8_t>(cpu.state.s + 2);
            cpu.state.pc = static_cast<uint16_t>((lo | (hi << 8)) + 1);
            cpu.state.a = static_cast<uint8_t>(count);
            cpu.state.x = static_cast<uint8_t>(count >> 8);
            continue;
        }
        if (cpu.step() == c64::M6502Event::Jammed) {
            out.error = "core jammed at " + std::to_string(pc);
            return out;
        }
    }
    out.error = "core ran out of cycles";
    return out;
}

Outcome run_sim65(const Image& im, uint16_t start, size_t output_size) {
    Outcome out;
    static std::atomic<int> serial{0};
    auto path =
        std::filesystem::temp_directory_path() /
        ("c64_m6502_" + std::to_string(::getpid()) + "_" + std::to_string(serial++) + ".bin");
    {
        auto file = im.sim65_file(start);
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(file.data()),
                static_cast<std::streamsize>(file.size()));
    }
    std::string cmd = std::string(SIM65_PATH) + " -c -x 20000000 " + path.string() + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) {
        out.error = "cannot start sim65";
        return out;
    }
    std::vector<uint8_t> all;
    std::array<char, 4096> chunk{};
    size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), p)) > 0)
        all.insert(all.end(), chunk.begin(), chunk.begin() + n);
    int status = ::pclose(p);
    std::filesystem::remove(path);
    out.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The cycle count is the last line: "<n> cycles\n".
    std::string tail(all.begin(), all.end());
    size_t end = tail.rfind(" cycles\n");
    if (end == std::string::npos) {
        out.error =
            "sim65 gave no cycle count: " + tail.substr(tail.size() > 200 ? tail.size() - 200 : 0);
        return out;
    }
    // The output has a known size; the count follows it directly.
    size_t begin = std::min(output_size, end);
    out.cycles = std::strtoull(tail.substr(begin, end - begin).c_str(), nullptr, 10);
    out.output.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(begin));
    return out;
}

enum class Mode {
    Imp,
    Acc,
    Imm,
    Zp,
    Zpx,
    Zpy,
    Abs,
    Absx,
    Absy,
    Indx,
    Indy,
    Rel,
    Jmp,
    JmpInd,
    Jsr,
    Rts,
    Rti,
    Brk
};

struct OpInfo {
    uint8_t op;
    const char* name;
    Mode mode;
};

// Every documented opcode with its addressing mode.
const std::vector<OpInfo>& documented_opcodes() {
    static const std::vector<OpInfo> ops = [] {
        std::vector<OpInfo> v;
        auto group8 = [&](const char* n, uint8_t imm, uint8_t zp, uint8_t zpx, uint8_t abs,
                          uint8_t absx, uint8_t absy, uint8_t indx, uint8_t indy) {
            v.push_back({imm, n, Mode::Imm});
            v.push_back({zp, n, Mode::Zp});
            v.push_back({zpx, n, Mode::Zpx});
            v.push_back({abs, n, Mode::Abs});
            v.push_back({absx, n, Mode::Absx});
            v.push_back({absy, n, Mode::Absy});
            v.push_back({indx, n, Mode::Indx});
            v.push_back({indy, n, Mode::Indy});
        };
        group8("ORA", 0x09, 0x05, 0x15, 0x0D, 0x1D, 0x19, 0x01, 0x11);
        group8("AND", 0x29, 0x25, 0x35, 0x2D, 0x3D, 0x39, 0x21, 0x31);
        group8("EOR", 0x49, 0x45, 0x55, 0x4D, 0x5D, 0x59, 0x41, 0x51);
        group8("ADC", 0x69, 0x65, 0x75, 0x6D, 0x7D, 0x79, 0x61, 0x71);
        group8("LDA", 0xA9, 0xA5, 0xB5, 0xAD, 0xBD, 0xB9, 0xA1, 0xB1);
        group8("CMP", 0xC9, 0xC5, 0xD5, 0xCD, 0xDD, 0xD9, 0xC1, 0xD1);
        group8("SBC", 0xE9, 0xE5, 0xF5, 0xED, 0xFD, 0xF9, 0xE1, 0xF1);
        for (auto [op, m] : {std::pair{0x85, Mode::Zp},
                             {0x95, Mode::Zpx},
                             {0x8D, Mode::Abs},
                             {0x9D, Mode::Absx},
                             {0x99, Mode::Absy},
                             {0x81, Mode::Indx},
                             {0x91, Mode::Indy}})
            v.push_back({static_cast<uint8_t>(op), "STA", m});
        auto shift = [&](const char* n, uint8_t acc, uint8_t zp, uint8_t zpx, uint8_t abs,
                         uint8_t absx) {
            v.push_back({acc, n, Mode::Acc});
            v.push_back({zp, n, Mode::Zp});
            v.push_back({zpx, n, Mode::Zpx});
            v.push_back({abs, n, Mode::Abs});
            v.push_back({absx, n, Mode::Absx});
        };
        shift("ASL", 0x0A, 0x06, 0x16, 0x0E, 0x1E);
        shift("ROL", 0x2A, 0x26, 0x36, 0x2E, 0x3E);
        shift("LSR", 0x4A, 0x46, 0x56, 0x4E, 0x5E);
        shift("ROR", 0x6A, 0x66, 0x76, 0x6E, 0x7E);
        auto incdec = [&](const char* n, uint8_t zp, uint8_t zpx, uint8_t abs, uint8_t absx) {
            v.push_back({zp, n, Mode::Zp});
            v.push_back({zpx, n, Mode::Zpx});
            v.push_back({abs, n, Mode::Abs});
            v.push_back({absx, n, Mode::Absx});
        };
        incdec("INC", 0xE6, 0xF6, 0xEE, 0xFE);
        incdec("DEC", 0xC6, 0xD6, 0xCE, 0xDE);
        v.insert(
            v.end(),
            {{0xA2, "LDX", Mode::Imm},    {0xA6, "LDX", Mode::Zp},   {0xB6, "LDX", Mode::Zpy},
             {0xAE, "LDX", Mode::Abs},    {0xBE, "LDX", Mode::Absy}, {0xA0, "LDY", Mode::Imm},
             {0xA4, "LDY", Mode::Zp},     {0xB4, "LDY", Mode::Zpx},  {0xAC, "LDY", Mode::Abs},
             {0xBC, "LDY", Mode::Absx},   {0x86, "STX", Mode::Zp},   {0x96, "STX", Mode::Zpy},
             {0x8E, "STX", Mode::Abs},    {0x84, "STY", Mode::Zp},   {0x94, "STY", Mode::Zpx},
             {0x8C, "STY", Mode::Abs},    {0xE0, "CPX", Mode::Imm},  {0xE4, "CPX", Mode::Zp},
             {0xEC, "CPX", Mode::Abs},    {0xC0, "CPY", Mode::Imm},  {0xC4, "CPY", Mode::Zp},
             {0xCC, "CPY", Mode::Abs},    {0x24, "BIT", Mode::Zp},   {0x2C, "BIT", Mode::Abs},
             {0x10, "BPL", Mode::Rel},    {0x30, "BMI", Mode::Rel},  {0x50, "BVC", Mode::Rel},
             {0x70, "BVS", Mode::Rel},    {0x90, "BCC", Mode::Rel},  {0xB0, "BCS", Mode::Rel},
             {0xD0, "BNE", Mode::Rel},    {0xF0, "BEQ", Mode::Rel},  {0x4C, "JMP", Mode::Jmp},
             {0x6C, "JMP", Mode::JmpInd}, {0x20, "JSR", Mode::Jsr},  {0x60, "RTS", Mode::Rts},
             {0x40, "RTI", Mode::Rti},    {0x00, "BRK", Mode::Brk},  {0x48, "PHA", Mode::Imp},
             {0x08, "PHP", Mode::Imp},    {0x68, "PLA", Mode::Imp},  {0x28, "PLP", Mode::Imp},
             {0x18, "CLC", Mode::Imp},    {0x38, "SEC", Mode::Imp},  {0x58, "CLI", Mode::Imp},
             {0x78, "SEI", Mode::Imp},    {0xB8, "CLV", Mode::Imp},  {0xD8, "CLD", Mode::Imp},
             {0xF8, "SED", Mode::Imp},    {0xAA, "TAX", Mode::Imp},  {0xA8, "TAY", Mode::Imp},
             {0xBA, "TSX", Mode::Imp},    {0x8A, "TXA", Mode::Imp},  {0x9A, "TXS", Mode::Imp},
             {0x98, "TYA", Mode::Imp},    {0xE8, "INX", Mode::Imp},  {0xC8, "INY", Mode::Imp},
             {0xCA, "DEX", Mode::Imp},    {0x88, "DEY", Mode::Imp},  {0xEA, "NOP", Mode::Imp}});
        return v;
    }();
    return ops;
}

// The register capture that every path of a test program ends in.
void emit_capture(Image& im, uint16_t at, uint8_t marker) {
    im.org(at);
    im.b(0x08);  // PHP
    im.sta_abs(kResults + 0);
    im.b(0x8E);
    im.w(kResults + 1);  // STX
    im.b(0x8C);
    im.w(kResults + 2);  // STY
    im.b(0x68);          // PLA
    im.sta_abs(kResults + 3);
    im.b(0xBA);  // TSX
    im.b(0x8E);
    im.w(kResults + 4);
    im.lda_imm(marker);
    im.sta_abs(kResults + 5);
    im.jmp(kCommon);
}

// Builds the program for one variant of one opcode. Variant parity picks the
// page-crossing case of indexed modes; for branches the variant picks not
// taken, taken, taken across a page forward and backward.
Image build_test(const OpInfo& info, int variant, std::mt19937& rng) {
    Image im;
    auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = 0; i < 0x400; ++i)
        im.set(static_cast<uint16_t>(kData + i), static_cast<uint8_t>(rnd(0, 255)));
    for (int i = 0; i < 0x100; ++i)
        im.set(static_cast<uint16_t>(kZpInit + i), static_cast<uint8_t>(rnd(0, 255)));
    for (int i = 0; i < 0x100; ++i)
        im.set(static_cast<uint16_t>(kStackInit + i), static_cast<uint8_t>(rnd(0, 255)));

    uint8_t a = static_cast<uint8_t>(rnd(0, 255));
    uint8_t x = static_cast<uint8_t>(rnd(0, 255));
    uint8_t y = static_cast<uint8_t>(rnd(0, 255));
    uint8_t p = static_cast<uint8_t>(rnd(0, 255) | c64::kFlagU);
    uint8_t s = static_cast<uint8_t>(rnd(0x40, 0xF0));
    bool cross = (variant & 1) != 0;
    uint16_t test_at = kTestAt;

    auto data_addr = [&]() { return static_cast<uint16_t>(kData + rnd(0, 0x3FF)); };
    // A base address and an index that cross a page (or not) and stay in the data area.
    auto indexed = [&](uint8_t& index) {
        uint8_t lo, idx;
        if (cross) {
            lo = static_cast<uint8_t>(rnd(0x80, 0xFF));
            idx = static_cast<uint8_t>(rnd(0x100 - lo, 0xFF));
        } else {
            lo = static_cast<uint8_t>(rnd(0x00, 0x7F));
            idx = static_cast<uint8_t>(rnd(0, 0xFF - lo));
        }
        index = idx;
        return static_cast<uint16_t>(((kData >> 8) + rnd(0, 2)) << 8 | lo);
    };
    auto zp_ptr = [&](uint8_t zp, uint16_t target) {
        im.set(static_cast<uint16_t>(kZpInit + zp), static_cast<uint8_t>(target));
        im.set(static_cast<uint16_t>(kZpInit + static_cast<uint8_t>(zp + 1)),
               static_cast<uint8_t>(target >> 8));
    };

    std::vector<uint8_t> operand;
    switch (info.mode) {
    case Mode::Imp:
    case Mode::Acc: break;
    case Mode::Imm: operand = {static_cast<uint8_t>(rnd(0, 255))}; break;
    case Mode::Zp: operand = {static_cast<uint8_t>(rnd(0, 255))}; break;
    case Mode::Zpx:
    case Mode::Zpy: {
        // Odd variants wrap around the end of zero page.
        uint8_t base = static_cast<uint8_t>(cross ? rnd(0x80, 0xFF) : rnd(0x00, 0x7F));
        uint8_t idx = static_cast<uint8_t>(cross ? rnd(0x100 - base, 0xFF) : rnd(0, 0xFF - base));
        (info.mode == Mode::Zpx ? x : y) = idx;
        operand = {base};
        break;
    }
    case Mode::Abs: {
        uint16_t t = data_addr();
        operand = {static_cast<uint8_t>(t), static_cast<uint8_t>(t >> 8)};
        break;
    }
    case Mode::Absx:
    case Mode::Absy: {
        uint16_t t = indexed(info.mode == Mode::Absx ? x : y);
        operand = {static_cast<uint8_t>(t), static_cast<uint8_t>(t >> 8)};
        break;
    }
    case Mode::Indx: {
        uint8_t zp = static_cast<uint8_t>(rnd(0, 255));
        zp_ptr(static_cast<uint8_t>(zp + x), data_addr());
        operand = {zp};
        break;
    }
    case Mode::Indy: {
        // Variant 3 puts the pointer at $FF, whose high byte comes from $00.
        uint8_t zp = variant == 3 ? 0xFF : static_cast<uint8_t>(rnd(0, 0xFD));
        zp_ptr(zp, indexed(y));
        operand = {zp};
        break;
    }
    case Mode::Rel: {
        static const uint8_t flag_of[8] = {c64::kFlagN, c64::kFlagV, c64::kFlagC, c64::kFlagZ};
        uint8_t flag = flag_of[info.op >> 6];
        bool when_set = (info.op & 0x20) != 0;
        bool taken = variant != 0;
        bool flag_set = taken == when_set;
        p = static_cast<uint8_t>(flag_set ? (p | flag) : (p & ~flag));
        int8_t off = 0x10;
        if (variant == 2) {
            test_at = 0x10F0;
            off = 0x30;
        }  // forward across a page
        if (variant == 3) {
            test_at = 0x1105;
            off = -0x40;
        }  // backward across a page
        operand = {static_cast<uint8_t>(off)};
        uint16_t target = static_cast<uint16_t>(test_at + 2 + off);
        im.org(target);
        im.jmp(kCaptureTaken);
        break;
    }
    case Mode::Jmp:
    case Mode::Jsr:
        operand = {static_cast<uint8_t>(kCaptureTaken), static_cast<uint8_t>(kCaptureTaken >> 8)};
        break;
    case Mode::JmpInd: {
        // Odd variants put the pointer at $xxFF: its high byte comes from $xx00.
        uint16_t ptr = cross ? static_cast<uint16_t>(0x21FF)
                             : static_cast<uint16_t>(kData + 0x100 + rnd(0, 0xFE));
        im.set(ptr, static_cast<uint8_t>(kCaptureTaken));
        im.set(static_cast<uint16_t>((ptr & 0xFF00) | ((ptr + 1) & 0xFF)),
               static_cast<uint8_t>(kCaptureTaken >> 8));
        if (cross) im.set(static_cast<uint16_t>(ptr + 1), 0x77);  // the wrong high byte
        operand = {static_cast<uint8_t>(ptr), static_cast<uint8_t>(ptr >> 8)};
        break;
    }
    case Mode::Rts: {
        uint16_t ret = kCaptureTaken - 1;
        im.set(static_cast<uint16_t>(kStackInit + static_cast<uint8_t>(s + 1)),
               static_cast<uint8_t>(ret));
        im.set(static_cast<uint16_t>(kStackInit + static_cast<uint8_t>(s + 2)),
               static_cast<uint8_t>(ret >> 8));
        break;
    }
    case Mode::Rti:
        im.set(static_cast<uint16_t>(kStackInit + static_cast<uint8_t>(s + 2)),
               static_cast<uint8_t>(kCaptureTaken));
        im.set(static_cast<uint16_t>(kStackInit + static_cast<uint8_t>(s + 3)),
               static_cast<uint8_t>(kCaptureTaken >> 8));
        break;
    case Mode::Brk:
        operand = {static_cast<uint8_t>(rnd(0, 255))};  // the padding byte
        break;
    }
    // Random flags include D, so ADC runs in decimal mode half the time. SBC
    // gets D clear: sim65's decimal SBC is wrong (see DecimalAdcMatchesSim65).
    if (std::string(info.name) == "SBC") p = static_cast<uint8_t>(p & ~c64::kFlagD);

    // Set-up code.
    im.org(kLoad);
    im.b(0xA2);
    im.b(0x00);  // LDX #0
    uint16_t loop = im.pc;
    im.b(0xBD);
    im.w(kZpInit);
    im.b(0x95);
    im.b(0x00);  // LDA zpinit,X / STA $00,X
    im.b(0xBD);
    im.w(kStackInit);
    im.b(0x9D);
    im.w(0x0100);  // LDA stackinit,X / STA $0100,X
    im.b(0xE8);
    im.b(0xD0);
    im.b(static_cast<uint8_t>(loop - (im.pc + 1)));  // INX / BNE loop
    im.lda_imm(static_cast<uint8_t>(kCaptureTaken));
    im.sta_abs(c64::kVectorIrq);
    im.lda_imm(static_cast<uint8_t>(kCaptureTaken >> 8));
    im.sta_abs(c64::kVectorIrq + 1);
    im.b(0xA2);
    im.b(s);
    im.b(0x9A);  // LDX #s / TXS
    im.lda_imm(p);
    im.b(0x48);  // LDA #p / PHA
    im.lda_imm(a);
    im.b(0xA2);
    im.b(x);
    im.b(0xA0);
    im.b(y);     // LDA #a / LDX #x / LDY #y
    im.b(0x28);  // PLP
    im.jmp(test_at);

    // The instruction under test, then the fall-through path.
    im.org(test_at);
    im.b(info.op);
    for (uint8_t v : operand) im.b(v);
    im.jmp(kCaptureFall);

    emit_capture(im, kCaptureTaken, 1);
    emit_capture(im, kCaptureFall, 0);
    im.org(kCommon);
    im.b(0xD8);  // CLD
    im.b(0xA2);
    im.b(0x00);
    loop = im.pc;
    im.b(0xB5);
    im.b(0x00);
    im.b(0x9D);
    im.w(kZpCopy);  // LDA $00,X / STA zpcopy,X
    im.b(0xBD);
    im.w(0x0100);
    im.b(0x9D);
    im.w(kStackCopy);  // LDA $0100,X / STA stackcopy,X
    im.b(0xE8);
    im.b(0xD0);
    im.b(static_cast<uint8_t>(loop - (im.pc + 1)));
    emit_dump_and_exit(im, kData, kDumpEnd);
    im.set(kDumpEnd - 1, 0);  // the result areas start out zero in both
    return im;
}

std::string describe_difference(const std::vector<uint8_t>& core, const std::vector<uint8_t>& sim) {
    if (core.size() != sim.size())
        return "output sizes differ: core " + std::to_string(core.size()) + ", sim65 " +
               std::to_string(sim.size());
    for (size_t i = 0; i < core.size(); ++i) {
        if (core[i] != sim[i]) {
            char buf[128];
            std::snprintf(buf, sizeof buf, "first difference at $%04zX: core $%02X, sim65 $%02X",
                          kData + i, core[i], sim[i]);
            return buf;
        }
    }
    return "";
}

TEST(M6502Diff, OpcodeTableCoversEveryDocumentedOpcode) {
    std::array<bool, 256> listed{};
    for (const auto& info : documented_opcodes()) {
        EXPECT_FALSE(listed[info.op]) << "listed twice: " << int(info.op);
        listed[info.op] = true;
    }
    for (int op = 0; op < 256; ++op)
        EXPECT_EQ(listed[op], M6502::is_documented(static_cast<uint8_t>(op))) << "opcode " << op;
    EXPECT_EQ(documented_opcodes().size(), 151u);
}

// Cases where sim65 (2.19) is wrong about the chip, checked by hand in
// SimFaultCasesFollowTheChip instead: ROL abs,X ($3E) does not run correctly,
// CMP (zp),Y ($D1) with the pointer at $FF takes the high byte from $0100
// instead of $00, and JMP ($xxFF) ($6C) lacks the page-wrap bug of the chip.
bool sim65_is_wrong(uint8_t op, int variant) {
    return op == 0x3E || (op == 0xD1 && variant == 3) || (op == 0x6C && (variant & 1));
}

bool has_variants(Mode m) {
    switch (m) {
    case Mode::Zpx:
    case Mode::Zpy:
    case Mode::Absx:
    case Mode::Absy:
    case Mode::Indx:
    case Mode::Indy:
    case Mode::Rel:
    case Mode::JmpInd: return true;
    default: return false;
    }
}

// Every documented opcode against sim65: indexed and indirect modes and
// branches in four variants (page crossings, zero-page and pointer wraps, the
// JMP ($xxFF) bug, branch outcomes), the others in two.
TEST(M6502Diff, EveryOpcodeAndModeMatchesSim65) {
    if (std::string(SIM65_PATH).empty()) GTEST_SKIP() << "sim65 not installed";
    std::mt19937 rng(6502);
    for (const auto& info : documented_opcodes()) {
        int variants = has_variants(info.mode) ? 4 : 2;
        std::vector<Image> images;
        std::vector<std::future<Outcome>> sims;
        for (int variant = 0; variant < variants; ++variant)
            images.push_back(build_test(info, variant, rng));
        // The sim65 runs of one opcode go in parallel; each is a separate process.
        for (int variant = 0; variant < variants; ++variant)
            sims.push_back(std::async(std::launch::async, [&images, variant] {
                return run_sim65(images[static_cast<size_t>(variant)], kLoad, kDumpEnd - kData);
            }));
        for (int variant = 0; variant < variants; ++variant) {
            Outcome sim = sims[static_cast<size_t>(variant)].get();
            if (sim65_is_wrong(info.op, variant)) continue;
            Outcome core = run_core(images[static_cast<size_t>(variant)], kLoad);
            SCOPED_TRACE(std::string(info.name) + " opcode " + std::to_string(info.op) +
                         " variant " + std::to_string(variant));
            ASSERT_EQ(core.error, "");
            ASSERT_EQ(sim.error, "");
            EXPECT_EQ(sim.exit_code, 0);
            EXPECT_EQ(describe_difference(core.output, sim.output), "");
            EXPECT_EQ(core.cycles, sim.cycles);
        }
    }
}

// The two cases sim65 gets wrong, with the results and cycle counts of the chip.
TEST(M6502, SimFaultCasesFollowTheChip) {
    FlatBus bus;
    M6502 cpu(bus);
    // ROL $20F0,X with X = $20 and carry set: $41 -> $83, carry out 0; 7 cycles.
    bus.mem[0x1000] = 0x3E;
    bus.mem[0x1001] = 0xF0;
    bus.mem[0x1002] = 0x20;
    bus.mem[0x2110] = 0x41;
    cpu.state.pc = 0x1000;
    cpu.state.x = 0x20;
    cpu.state.p = c64::kFlagU | c64::kFlagC;
    uint64_t c0 = cpu.cycles();
    cpu.step();
    EXPECT_EQ(bus.mem[0x2110], 0x83);
    EXPECT_EQ(cpu.state.p & (c64::kFlagC | c64::kFlagN), c64::kFlagN);
    EXPECT_EQ(cpu.cycles() - c0, 7u);
    EXPECT_EQ(cpu.state.pc, 0x1003);
    // CMP ($FF),Y: pointer low byte at $FF, high byte at $00.
    bus.mem[0x1003] = 0xD1;
    bus.mem[0x1004] = 0xFF;
    bus.mem[0x00FF] = 0x00;
    bus.mem[0x0000] = 0x30;
    bus.mem[0x0100] = 0x31;
    bus.mem[0x3005] = 0x10;
    bus.mem[0x3105] = 0x20;
    cpu.state.a = 0x10;
    cpu.state.y = 0x05;
    c0 = cpu.cycles();
    cpu.step();
    EXPECT_TRUE(cpu.state.p & c64::kFlagZ);
    EXPECT_EQ(cpu.cycles() - c0, 5u);
    // JMP ($21FF): low byte from $21FF, high byte from $2100 (not $2200); 5 cycles.
    bus.mem[0x1005] = 0x6C;
    bus.mem[0x1006] = 0xFF;
    bus.mem[0x1007] = 0x21;
    bus.mem[0x21FF] = 0x34;
    bus.mem[0x2100] = 0x12;
    bus.mem[0x2200] = 0x77;
    c0 = cpu.cycles();
    cpu.step();
    EXPECT_EQ(cpu.state.pc, 0x1234);
    EXPECT_EQ(cpu.cycles() - c0, 5u);
}

// Decimal-mode ADC over every accumulator value, both carries and a spread of
// operands (valid and invalid BCD alike), against sim65. (sim65 gets decimal
// SBC wrong, e.g. $80 - $00 gives $20 and $00 - $01 leaves carry set, so SBC
// is checked against BCD arithmetic in DecimalSbcIsBcdSubtraction instead.)
TEST(M6502Diff, DecimalAdcMatchesSim65) {
    if (std::string(SIM65_PATH).empty()) GTEST_SKIP() << "sim65 not installed";
    {
        uint8_t opcode = 0x69;
        Image im;
        constexpr uint16_t kOps = 0x2000, kOut = 0x3000;
        std::vector<uint8_t> ops;
        for (int v = 0; v < 256; v += 7) ops.push_back(static_cast<uint8_t>(v));
        for (uint8_t v : {0x09, 0x0A, 0x10, 0x19, 0x50, 0x90, 0x99, 0x9A, 0xA0, 0xFF})
            ops.push_back(v);
        for (size_t i = 0; i < ops.size(); ++i) im.set(static_cast<uint16_t>(kOps + i), ops[i]);
        im.org(kLoad);
        im.b(0xA2);
        im.b(0xFF);
        im.b(0x9A);  // LDX #$FF / TXS
        im.lda_imm(static_cast<uint8_t>(kOut));
        im.b(0x85);
        im.b(0x10);  // ($10) = output pointer
        im.lda_imm(static_cast<uint8_t>(kOut >> 8));
        im.b(0x85);
        im.b(0x11);
        im.b(0x58);
        im.b(0xF8);  // CLI / SED
        im.b(0xA2);
        im.b(0x00);  // LDX #0 (operand index)
        uint16_t outer = im.pc;
        im.b(0xBD);
        im.w(kOps);                                           // LDA ops,X
        uint16_t patch1 = static_cast<uint16_t>(im.pc + 14);  // operand of the first ADC/SBC
        uint16_t patch2 = static_cast<uint16_t>(im.pc + 40);  // and of the second
        im.sta_abs(patch1);
        im.sta_abs(patch2);
        im.lda_imm(0);
        im.b(0x85);
        im.b(0x12);  // $12 = accumulator value
        uint16_t inner = im.pc;
        for (uint8_t carry_op : {uint8_t{0x18}, uint8_t{0x38}}) {  // CLC, then SEC
            im.b(0xA5);
            im.b(0x12);  // LDA $12
            im.b(carry_op);
            uint16_t at = im.pc;
            im.b(opcode);
            im.b(0x00);  // ADC/SBC #operand (patched)
            EXPECT_TRUE(at + 1 == patch1 || at + 1 == patch2);
            im.b(0x08);  // PHP
            im.b(0xA0);
            im.b(0x00);
            im.b(0x91);
            im.b(0x10);  // LDY #0 / STA ($10),Y
            im.b(0x68);
            im.b(0xC8);
            im.b(0x91);
            im.b(0x10);                    // PLA / INY / STA ($10),Y
            for (int k = 0; k < 2; ++k) {  // pointer += 1, twice
                im.b(0xE6);
                im.b(0x10);
                im.b(0xD0);
                im.b(0x02);
                im.b(0xE6);
                im.b(0x11);
            }
        }
        im.b(0xE6);
        im.b(0x12);  // INC $12
        im.b(0xD0);
        im.b(static_cast<uint8_t>(inner - (im.pc + 1)));  // BNE inner
        im.b(0xE8);                                       // INX
        im.b(0xE0);
        im.b(static_cast<uint8_t>(ops.size()));  // CPX #count
        im.b(0xF0);
        im.b(0x03);  // BEQ done
        im.jmp(outer);
        im.b(0xD8);  // CLD
        uint16_t out_end = static_cast<uint16_t>(kOut + ops.size() * 256 * 2 * 2);
        emit_dump_and_exit(im, kOut, out_end);
        im.set(0x2FFF, 0);  // make sure the image covers the operand table

        Outcome core = run_core(im, kLoad, 50'000'000);
        Outcome sim = run_sim65(im, kLoad, out_end - kOut);
        ASSERT_EQ(core.error, "");
        ASSERT_EQ(sim.error, "");
        ASSERT_EQ(core.output.size(), sim.output.size());
        for (size_t i = 0; i < core.output.size(); i += 2) {
            if (core.output[i] != sim.output[i] || core.output[i + 1] != sim.output[i + 1]) {
                size_t n = i / 2;
                ADD_FAILURE() << std::hex << "operand $" << int(ops[n / 512]) << " A $"
                              << (n / 2) % 256 << " carry " << n % 2 << ": core A=$"
                              << int(core.output[i]) << " P=$" << int(core.output[i + 1])
                              << ", sim65 A=$" << int(sim.output[i]) << " P=$"
                              << int(sim.output[i + 1]);
                break;
            }
        }
        EXPECT_EQ(core.cycles, sim.cycles);
    }
}

// Decimal SBC on valid BCD operands gives the BCD difference; the carry is the
// binary "no borrow", and N, V, Z are those of the binary subtraction, as on
// the NMOS part.
TEST(M6502, DecimalSbcIsBcdSubtraction) {
    FlatBus bus;
    M6502 cpu(bus);
    auto bcd = [](int v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); };
    for (int a = 0; a < 100; ++a) {
        for (int b = 0; b < 100; ++b) {
            for (int carry = 0; carry < 2; ++carry) {
                uint8_t flags[2];
                uint8_t result[2];
                for (int decimal = 0; decimal < 2; ++decimal) {
                    bus.mem[0x1000] = 0xE9;
                    bus.mem[0x1001] = bcd(b);
                    cpu.state.pc = 0x1000;
                    cpu.state.a = bcd(a);
                    cpu.state.p = static_cast<uint8_t>(c64::kFlagU | (carry ? c64::kFlagC : 0) |
                                                       (decimal ? c64::kFlagD : 0));
                    cpu.step();
                    flags[decimal] = cpu.state.p & static_cast<uint8_t>(~c64::kFlagD);
                    result[decimal] = cpu.state.a;
                }
                int diff = a - b - (1 - carry);
                ASSERT_EQ(result[1], bcd((diff + 100) % 100))
                    << a << " - " << b << " carry " << carry;
                ASSERT_EQ(flags[1], flags[0]) << a << " - " << b << " carry " << carry;
                ASSERT_EQ((flags[1] & c64::kFlagC) != 0, diff >= 0);
            }
        }
    }
}

TEST(M6502, UndocumentedOpcodeJamsWithoutMovingPc) {
    FlatBus bus;
    bus.mem[0x1000] = 0x02;
    M6502 cpu(bus);
    cpu.state.pc = 0x1000;
    EXPECT_EQ(cpu.step(), c64::M6502Event::Jammed);
    EXPECT_EQ(cpu.state.pc, 0x1000);
    EXPECT_TRUE(cpu.jammed());
    EXPECT_EQ(cpu.step(), c64::M6502Event::Jammed);
}

}  // namespace
