// The self-extracting programs of both formats on the project's test C64
// (tests/c64): unlike sim65 it banks the ROMs and the I/O chips in and out
// and runs the system's interrupt, so data under BASIC, the I/O area and the
// KERNAL shows whether the depacker really writes RAM there with everything
// banked out, and the end state whether it restores the usual configuration.
// Also depack_x.s on its own, on streams written code by code.
#include "tests/c64/c64.h"
#include "tests/packer/test_support.h"
#include "tools/packer/unpack_x.h"
#include "tools/packer/x_bit_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <utility>

namespace {

using packer_test::Bytes;
using packer_test::DataKind;

struct C64Case {
    const char* name;
    std::uint16_t load_address;
    std::size_t size;
    DataKind kind;
    bool x_format;
};

void PrintTo(const C64Case& c, std::ostream* os) { *os << c.name; }

class DepackerOnTheC64 : public testing::TestWithParam<C64Case> {};

TEST_P(DepackerOnTheC64, UnpacksUnderTheRomsAndRestoresTheConfiguration) {
    const C64Case& c = GetParam();
    const Bytes data = packer_test::make_data(c.kind, c.size, 21);
    packer_test::TempDir dir;
    packer_test::write_file(dir.file("in.prg"), packer_test::with_address(c.load_address, data));
    // The program continues at its load address; the machine stops there.
    char start[8];
    std::snprintf(start, sizeof start, "%x", c.load_address);
    std::vector<std::string> argv = {packer_test::selfsqueezo_path(), "in.prg", "out.prg", start};
    if (c.x_format) argv.push_back("-x");
    const auto packed = packer_test::run_tool(argv, dir.path());
    if (packed.status == 127) GTEST_SKIP() << "dasm not installed";
    ASSERT_EQ(packed.status, 0) << packed.out;
    ASSERT_EQ(packed.out.find("Warning"), std::string::npos) << packed.out;

    c64::Machine m;
    const Bytes prg = packer_test::read_file(dir.file("out.prg"));
    ASSERT_EQ(m.load_prg(prg), 0x0801);
    const auto sys = m.basic_sys_address();
    ASSERT_TRUE(sys.has_value());
    m.start_sys(*sys);
    const std::uint8_t stack = m.cpu().s;
    const c64::RunResult run = m.run_until_pc(c.load_address, 200'000'000);
    ASSERT_EQ(run.reason, c64::Stop::Breakpoint) << "pc $" << std::hex << run.pc;

    EXPECT_TRUE(std::equal(data.begin(), data.end(), m.ram().begin() + c.load_address));
    EXPECT_EQ(m.port_bits() & 7, 7);  // BASIC, KERNAL and I/O visible again
    EXPECT_EQ(m.cpu().p & c64::kFlagI, 0);
    EXPECT_EQ(m.cpu().s, stack);
}

INSTANTIATE_TEST_SUITE_P(
    Packer, DepackerOnTheC64,
    testing::Values(C64Case{"Basic45K", 0x0801, 45000, DataKind::Mixed, false},
                    C64Case{"XBasic45K", 0x0801, 45000, DataKind::Mixed, true},
                    C64Case{"UnderRomsAndIo", 0xA000, 0x6000, DataKind::Code, false},
                    C64Case{"XUnderRomsAndIo", 0xA000, 0x6000, DataKind::Code, true},
                    C64Case{"XUnderIoToFFFF", 0xC800, 0x3800, DataKind::Text, true}),
    [](const testing::TestParamInfo<C64Case>& info) { return info.param.name; });

}  // namespace

namespace {

// depack_x.s on its own, included in a small program as docs/packer.md
// shows, with its zero page moved by DX_ZP. The streams are written here code
// by code, so that literal runs and matches of every kind land on the edges
// of the routine's loops: lengths of whole pages (which it copies in passes of
// 256 bytes), lengths of one and two, and output that crosses a page boundary
// inside a code (the routine keeps the low byte of the output address in Y).
class XStreamWriter {
public:
    XStreamWriter() = default;
    XStreamWriter(const XStreamWriter&) = delete;  // the bit writer holds `stream`
    XStreamWriter& operator=(const XStreamWriter&) = delete;

    Bytes stream{0xa5};
    Bytes data;

    void literals(std::size_t n, std::mt19937& rng) {
        bits_.bit(0);
        bits_.gamma(std::uint32_t(n));
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t b = std::uint8_t(rng());
            bits_.byte(b);
            data.push_back(b);
        }
    }
    void repeat(std::size_t n) {
        bits_.bit(0);
        bits_.gamma(std::uint32_t(n));
        copy(last_, n);
    }
    void match(std::size_t offset, std::size_t n) {
        bits_.bit(1);
        bits_.gamma(std::uint32_t((offset - 1) >> 8) + 1);
        bits_.byte(std::uint8_t((offset - 1) & 0xff));
        bits_.gamma(std::uint32_t(n - 1));
        last_ = offset;
        copy(offset, n);
    }
    void end() {
        bits_.bit(1);
        bits_.gamma(256);
    }

private:
    void copy(std::size_t offset, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t b = data[data.size() - offset];
            data.push_back(b);
        }
    }
    packer::XBitWriter bits_{stream};
    std::size_t last_ = 1;
};

// Codes of every kind and of lengths at the routine's edges, each placed so
// that the output crosses a page boundary 1, 2 or 3 bytes into it, and each
// followed by a match with the last offset (behind a one-byte literal run
// where a match ends), which reads through the match source the routine keeps
// along with the output. `dest` is where the data goes: page boundaries count
// from there.
// A stream and the data it unpacks to.
struct XStream {
    Bytes stream;
    Bytes data;
};

XStream edge_codes(std::uint32_t seed, std::size_t dest) {
    std::mt19937 rng(seed);
    XStreamWriter w;
    auto at_page = [&] { return (dest + w.data.size()) % 0x100; };
    // Output up to `before` bytes before a page boundary: a match, then a
    // one-byte literal run when a match with the last offset follows.
    auto pad = [&](std::size_t before, bool then_literal) {
        const std::size_t tail = then_literal ? 1 : 0;
        std::size_t n = (0x300 - before - tail - at_page()) % 0x100;
        if (n < 2) n += 0x100;
        w.match(1 + rng() % w.data.size(), n);
        if (then_literal) w.literals(1, rng);
    };
    w.literals(300, rng);
    for (std::size_t before = 1; before <= 3; ++before) {
        for (std::size_t n : {1, 2, 3, 256, 257, 512}) {
            // A literal run, a match with the last offset and a new one, each
            // followed by a one-byte run and a repeat of that match.
            pad(before, false);
            w.literals(n, rng);
            w.repeat(3);
            pad(before, true);
            w.repeat(n);
            w.literals(1, rng);
            w.repeat(3);
            pad(before, false);
            w.match(1 + rng() % std::min<std::size_t>(w.data.size(), 700),
                    std::max<std::size_t>(n, 2));
            w.literals(1, rng);
            w.repeat(3);
        }
    }
    w.end();
    return {std::move(w.stream), std::move(w.data)};
}

struct RoutineCase {
    const char* name;
    std::uint32_t seed;
    std::uint16_t dest;
};

void PrintTo(const RoutineCase& c, std::ostream* os) { *os << c.name; }

class DepackXRoutine : public testing::TestWithParam<RoutineCase> {};

TEST_P(DepackXRoutine, UnpacksAndLeavesItsPointersBehindTheData) {
    constexpr std::uint16_t kProgram = 0x0801;
    constexpr std::uint16_t kStream = 0x9000;
    const RoutineCase& c = GetParam();
    const XStream w = edge_codes(c.seed, c.dest);
    ASSERT_LE(c.dest + w.data.size() + 16, kStream);
    ASSERT_LE(kStream + w.stream.size(), 0xa000u);  // below BASIC
    // The C++ decoder reads the hand-made stream as the same data.
    Bytes decoded;
    ASSERT_EQ(packer::unpack_x_stream(w.stream, decoded), packer::XUnpackError::None);
    ASSERT_TRUE(decoded == w.data);

    packer_test::TempDir dir;
    char defs[64];
    std::snprintf(defs, sizeof defs, "STREAM = $%04x\nDEST = $%04x\n", kStream, c.dest);
    const std::string program = std::string("        processor 6502\nDX_ZP = $20\n") + defs +
                                "        org $0801\n"
                                "        jmp start\n"
                                "done:   jmp done\n"
                                "start:  sei\n"
                                "        lda #<STREAM\n        sta dx_src\n"
                                "        lda #>STREAM\n        sta dx_src+1\n"
                                "        lda #<DEST\n        sta dx_dst\n"
                                "        lda #>DEST\n        sta dx_dst+1\n"
                                "        jsr depack_x\n"
                                "        jmp done\n"
                                "        include \"depack_x.s\"\n";
    const std::string source = dir.file("main.s");
    std::ofstream(source) << program;
    const std::string folder =
        std::filesystem::path(packer_test::depack_source_path()).parent_path().string();
    const auto assembled = packer_test::run_tool(
        {"dasm", source, "-o" + dir.file("main.prg"), "-f1", "-I" + folder}, dir.path());
    if (assembled.status == 127) GTEST_SKIP() << "dasm not installed";
    ASSERT_EQ(assembled.status, 0) << assembled.out;

    c64::Machine m;
    ASSERT_EQ(m.load_prg(packer_test::read_file(dir.file("main.prg"))), kProgram);
    std::copy(w.stream.begin(), w.stream.end(), m.ram().begin() + kStream);
    // Marks around the output show writes outside it.
    std::fill(m.ram().begin() + c.dest - 16, m.ram().begin() + c.dest + w.data.size() + 16, 0xee);
    m.jump(kProgram);
    const std::uint16_t done = kProgram + 3;
    const c64::RunResult run = m.run_until_pc(done, 100'000'000);
    ASSERT_EQ(run.reason, c64::Stop::Breakpoint) << "pc $" << std::hex << run.pc;

    EXPECT_TRUE(std::equal(w.data.begin(), w.data.end(), m.ram().begin() + c.dest));
    for (int i = 1; i <= 16; ++i) {
        EXPECT_EQ(m.ram()[c.dest - i], 0xee);
        EXPECT_EQ(m.ram()[c.dest + w.data.size() + std::size_t(i) - 1], 0xee);
    }
    EXPECT_EQ(m.ram_word(0x20 + 1), kStream + w.stream.size());  // dx_src: behind the end marker
    EXPECT_EQ(m.ram_word(0x20 + 3), c.dest + w.data.size());     // dx_dst: behind the data
}

INSTANTIATE_TEST_SUITE_P(Packer, DepackXRoutine,
                         testing::Values(RoutineCase{"PageAligned", 1, 0x1000},
                                         RoutineCase{"OddStart", 2, 0x10f3},
                                         RoutineCase{"LastByteOfAPage", 3, 0x20ff},
                                         RoutineCase{"AnotherStart", 4, 0x0c81}),
                         [](const testing::TestParamInfo<RoutineCase>& info) {
                             return info.param.name;
                         });

}  // namespace
