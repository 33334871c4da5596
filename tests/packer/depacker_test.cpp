// The 6502 depacker, run for real: selfsqueezo builds a self-extracting
// program, sim65 loads it behind a small test machine (sim_harness.s) that
// calls the SYS address of its BASIC line; the depacker must unpack the data
// to LOADADR and jump to STARTADR, where the test machine checks the memory
// configuration and writes the unpacked area out for comparison.
#include "tests/packer/test_support.h"
#include "tools/packer/depack_fit.h"
#include "tools/packer/pack_stream.h"
#include "tools/packer/pack_x.h"
#include "tools/packer/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using packer_test::Bytes;
using packer_test::DataKind;
using packer_test::TempDir;

constexpr std::uint16_t kHarnessAddress = 0x0200;
constexpr std::uint16_t kProgramAddress = 0x0801;
constexpr std::uint8_t kSimStackPointer = 0x02;  // zero page of sim65's C stack pointer

std::uint16_t word(const Bytes& b, std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }
void put_word(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = std::uint8_t(v & 0xff);
    b[at + 1] = std::uint8_t(v >> 8);
}

// The SYS address of the program's first BASIC line, or 0.
std::uint16_t sys_address(const Bytes& body) {
    if (body.size() < 6 || body[4] != 0x9E) return 0;
    unsigned value = 0;
    for (std::size_t i = 5; i < body.size() && body[i] != 0; ++i) {
        if (body[i] == ' ') continue;
        if (body[i] < '0' || body[i] > '9') return 0;
        value = value * 10 + (body[i] - '0');
    }
    return value <= 0xffff ? std::uint16_t(value) : 0;
}

struct DepackRun {
    int status = -1;
    Bytes memory;  // the unpacked area as the test machine wrote it out
    std::string log;
};

// Packs `data` for `load_address` with selfsqueezo and runs the result.
DepackRun pack_and_run(const Bytes& data, std::uint16_t load_address, bool best,
                       bool x_format = false) {
    DepackRun result;
    TempDir dir;
    const Bytes harness = packer_test::read_file(packer_test::harness_path());
    EXPECT_GT(harness.size(), 12u);
    const std::uint16_t trap = word(harness, 9);

    packer_test::write_file(dir.file("in.prg"), packer_test::with_address(load_address, data));
    char start[8];
    std::snprintf(start, sizeof start, "%x", trap);
    std::vector<std::string> argv = {packer_test::selfsqueezo_path(), "in.prg", "out.prg", start};
    if (best) argv.push_back("-b");
    if (x_format) argv.push_back("-x");
    const auto packed = packer_test::run_tool(argv, dir.path());
    result.log = packed.out;
    if (packed.status != 0) return result;

    const Bytes prg = packer_test::read_file(dir.file("out.prg"));
    EXPECT_GE(prg.size(), 2u);
    EXPECT_EQ(word(prg, 0), kProgramAddress);
    const Bytes body(prg.begin() + 2, prg.end());
    // The stream sits where the fit check of selfsqueezo expects it.
    const Bytes stream = packer_test::read_file(dir.file("packed.bin"));
    const std::size_t at =
        (x_format ? packer::kDepackXStreamAddress : packer::kDepackStreamAddress) - kProgramAddress;
    EXPECT_TRUE(body.size() == at + stream.size() &&
                std::equal(stream.begin(), stream.end(), body.begin() + std::ptrdiff_t(at)))
        << "packed stream not where the fit check expects it";
    const std::uint16_t sys = sys_address(body);
    EXPECT_NE(sys, 0) << "no SYS line";

    // sim65 image: header, then memory from $0200 on: the test machine, a gap
    // and the program at $0801.
    Bytes image = {'s', 'i', 'm', '6', '5', 2, 0, kSimStackPointer, 0, 0, 0, 0};
    put_word(image, 8, kHarnessAddress);
    put_word(image, 10, kHarnessAddress);
    Bytes memory = harness;
    put_word(memory, 3, sys);
    put_word(memory, 5, load_address);
    put_word(memory, 7, std::uint16_t(data.size()));
    memory.resize(kProgramAddress - kHarnessAddress, 0);
    memory.insert(memory.end(), body.begin(), body.end());
    image.insert(image.end(), memory.begin(), memory.end());
    packer_test::write_file(dir.file("image.bin"), image);

    packer::RunOptions options;
    options.stdout_path = dir.file("dump.bin");
    options.stderr_path = dir.file("sim.log");
    result.status = packer::run_program(
        {packer_test::sim65_path(), "-x", "200000000", dir.file("image.bin")}, options);
    result.memory = packer_test::read_file(dir.file("dump.bin"));
    const Bytes log = packer_test::read_file(dir.file("sim.log"));
    result.log += std::string(log.begin(), log.end());
    return result;
}

struct DepackCase {
    const char* name;
    std::uint16_t load_address;
    std::size_t size;
    DataKind kind;
    bool best;
    bool x_format = false;
};

void PrintTo(const DepackCase& c, std::ostream* os) { *os << c.name; }

class Depacker : public testing::TestWithParam<DepackCase> {};

TEST_P(Depacker, UnpacksInSim65AndJumpsToStart) {
    if (packer_test::sim65_path().empty() || packer_test::harness_path().empty())
        GTEST_SKIP() << "sim65 or dasm not installed";
    const DepackCase& c = GetParam();
    const Bytes data = packer_test::make_data(c.kind, c.size, 7);
    const DepackRun run = pack_and_run(data, c.load_address, c.best, c.x_format);
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.log.find("Warning"), std::string::npos) << run.log;
    ASSERT_EQ(run.memory.size(), data.size());
    EXPECT_TRUE(run.memory == data);
}

INSTANTIATE_TEST_SUITE_P(
    Packer, Depacker,
    testing::Values(
        // A large program unpacked onto the memory the packed program holds.
        DepackCase{"Basic45K", 0x0801, 45000, DataKind::Mixed, false},
        DepackCase{"Basic50KBest", 0x0801, 50000, DataKind::Mixed, true},
        // Data that hardly packs needs the most room between output and stream.
        DepackCase{"Basic40KRandom", 0x0801, 40000, DataKind::Random, false},
        DepackCase{"Basic60KRuns", 0x0801, 60000, DataKind::Runs, false},
        // Data under BASIC ROM, I/O and KERNAL, up to the last byte.
        DepackCase{"HighToFFFF", 0xA000, 0x6000, DataKind::Code, false},
        DepackCase{"HighUnderIo", 0xC800, 0x2000, DataKind::Text, true},
        // Below the packed program and overlapping it.
        DepackCase{"ScreenSmall", 0x0400, 1000, DataKind::Text, false},
        DepackCase{"ScreenOverlap", 0x0400, 6000, DataKind::Runs, false},
        DepackCase{"NoData", 0x1000, 0, DataKind::Text, false},
        DepackCase{"OneByte", 0x0801, 1, DataKind::Text, false},
        // The same with the second format's depacker.
        DepackCase{"XBasic45K", 0x0801, 45000, DataKind::Mixed, false, true},
        DepackCase{"XBasic50KBest", 0x0801, 50000, DataKind::Mixed, true, true},
        DepackCase{"XBasic40KRandom", 0x0801, 40000, DataKind::Random, false, true},
        DepackCase{"XBasic60KRuns", 0x0801, 60000, DataKind::Runs, false, true},
        DepackCase{"XHighToFFFF", 0xA000, 0x6000, DataKind::Code, false, true},
        DepackCase{"XHighUnderIo", 0xC800, 0x2000, DataKind::Text, true, true},
        DepackCase{"XLowLoad", 0x0400, 0x8000, DataKind::Mixed, false, true},
        DepackCase{"XScreenSmall", 0x0400, 1000, DataKind::Text, false, true},
        DepackCase{"XScreenOverlap", 0x0400, 6000, DataKind::Runs, false, true},
        DepackCase{"XNoData", 0x1000, 0, DataKind::Text, false, true},
        DepackCase{"XOneByte", 0x0801, 1, DataKind::Text, false, true}),
    [](const testing::TestParamInfo<DepackCase>& info) { return info.param.name; });

TEST(DepackerRealProgram, CompiledProgramPaddedTo40K) {
    if (packer_test::sim65_path().empty() || packer_test::harness_path().empty())
        GTEST_SKIP() << "sim65 or dasm not installed";
    Bytes data = packer_test::real_program();
    if (data.empty()) GTEST_SKIP() << "cl65 not installed";
    // The compiled program followed by data a program carries: text and tables.
    const Bytes extra = packer_test::make_data(
        DataKind::Mixed, 42000 - std::min<std::size_t>(data.size(), 40000), 3);
    data.insert(data.end(), extra.begin(), extra.end());
    for (bool x_format : {false, true}) {
        for (bool best : {false, true}) {
            SCOPED_TRACE(testing::Message() << "best " << best << " x " << x_format);
            const DepackRun run = pack_and_run(data, 0x0801, best, x_format);
            ASSERT_EQ(run.status, 0) << run.log;
            EXPECT_TRUE(run.memory == data);
        }
    }
}

TEST(DepackerEdges, PackedLengthOfWholePages) {
    // The move of the stream to the top copies a partial page and then whole
    // pages; a stream of whole pages has no partial page.
    if (packer_test::sim65_path().empty() || packer_test::harness_path().empty())
        GTEST_SKIP() << "sim65 or dasm not installed";
    Bytes data;
    for (std::size_t n = 2000;; ++n) {
        data = packer_test::make_data(DataKind::Random, n, 11);
        if (packer::pack_stream(data).size() % 256 == 0) break;
    }
    const DepackRun run = pack_and_run(data, 0x0801, false);
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.memory == data);
}

struct FitCase {
    const char* name;
    std::size_t load_address;
    std::size_t size;
    DataKind kind;
    packer::DepackFit fit;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class DepackFit : public testing::TestWithParam<FitCase> {};

TEST_P(DepackFit, TellsWhichProgramsTheDepackerCanUnpack) {
    const FitCase& c = GetParam();
    const Bytes data = packer_test::make_data(c.kind, c.size, 5);
    const Bytes stream = packer::pack_stream(data);
    EXPECT_EQ(packer::check_depack_fit(c.load_address, data.size(), stream.data(), stream.size()),
              c.fit);
}

INSTANTIATE_TEST_SUITE_P(
    Packer, DepackFit,
    testing::Values(
        FitCase{"Basic50K", 0x0801, 50000, DataKind::Mixed, packer::DepackFit::Ok},
        FitCase{"InPlaceBelowLoad", 0x9000, 0x7000, DataKind::Random, packer::DepackFit::Ok},
        FitCase{"TooLow", 0x0300, 100, DataKind::Text, packer::DepackFit::LoadAddressTooLow},
        FitCase{"PastFFFF", 0xC000, 0x4001, DataKind::Runs, packer::DepackFit::PastEndOfMemory},
        FitCase{"RandomTooLargeToLoad", 0x0801, 50000, DataKind::Random,
                packer::DepackFit::ProgramTooLarge}),
    [](const testing::TestParamInfo<FitCase>& info) { return info.param.name; });

// Data that packs well but ends in 6,000 bytes that do not: the packed
// program is small, but the output runs up towards the moved stream. At the
// edge where the check stops accepting such data, the largest accepted
// program unpacks correctly and the next one does not.
void check_fit_edge(bool x_format) {
    const Bytes tail = packer_test::make_data(DataKind::Random, 6000, 13);
    auto data_of = [&](std::size_t n) {
        Bytes data(n - tail.size(), 0x20);
        data.insert(data.end(), tail.begin(), tail.end());
        return data;
    };
    auto fits = [&](std::size_t n) {
        const Bytes data = data_of(n);
        if (x_format) {
            const Bytes stream = packer::pack_x_stream(data);
            return packer::check_depack_x_fit(0x0801, n, stream.data(), stream.size()) ==
                   packer::DepackFit::Ok;
        }
        const Bytes stream = packer::pack_stream(data);
        return packer::check_depack_fit(0x0801, n, stream.data(), stream.size()) ==
               packer::DepackFit::Ok;
    };
    std::size_t good = 40000;
    std::size_t bad = 0xF7FF;
    ASSERT_TRUE(fits(good));
    ASSERT_FALSE(fits(bad));
    while (bad - good > 1) {
        const std::size_t mid = (good + bad) / 2;
        (fits(mid) ? good : bad) = mid;
    }
    const Bytes ok_data = data_of(good);
    const DepackRun ok_run = pack_and_run(ok_data, 0x0801, false, x_format);
    ASSERT_EQ(ok_run.status, 0) << ok_run.log;
    EXPECT_TRUE(ok_run.memory == ok_data);
    EXPECT_EQ(ok_run.log.find("Warning"), std::string::npos);

    const Bytes bad_data = data_of(bad);
    const DepackRun bad_run = pack_and_run(bad_data, 0x0801, false, x_format);
    EXPECT_NE(bad_run.log.find("Warning: the data ends too close to the top of memory"),
              std::string::npos);
    EXPECT_FALSE(bad_run.status == 0 && bad_run.memory == bad_data);
}

TEST(DepackerEdges, FitCheckMatchesTheRealDepacker) {
    if (packer_test::sim65_path().empty() || packer_test::harness_path().empty())
        GTEST_SKIP() << "sim65 or dasm not installed";
    check_fit_edge(false);
}

TEST(DepackerEdges, FitCheckMatchesTheRealDepackerOfTheSecondFormat) {
    if (packer_test::sim65_path().empty() || packer_test::harness_path().empty())
        GTEST_SKIP() << "sim65 or dasm not installed";
    check_fit_edge(true);
}

}  // namespace
