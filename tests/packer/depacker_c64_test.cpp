// The self-extracting programs of both formats on the project's test C64
// (tests/c64): unlike sim65 it banks the ROMs and the I/O chips in and out
// and runs the system's interrupt, so data under BASIC, the I/O area and the
// KERNAL shows whether the depacker really writes RAM there with everything
// banked out, and the end state whether it restores the usual configuration.
#include "tests/c64/c64.h"
#include "tests/packer/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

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
