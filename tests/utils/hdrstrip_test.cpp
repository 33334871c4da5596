// hdrstrip, run as a program, and the decimal number rule of both utilities.
#include "tests/support/run_program.h"

#include "tools/utils/decimal_number.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// The path of the hdrstrip program under test, as given by the HDRSTRIP_EXE macro.
const std::string hdrstrip = HDRSTRIP_EXE;

// Each case runs the program on a 1000-byte input and expects the output file to be the input
// minus its first k bytes, with no output text and exit code 0. With no amount given, k is 2. A
// leading plus sign and leading zeros are accepted, so "+3" strips 3 bytes and "007" strips 7. An
// argument that starts with a dash as a switch does, such as "-v", is ignored, so the default of 2
// applies.
TEST(Hdrstrip, DropsTheRequestedNumberOfLeadingBytes) {
    ScratchDir dir;
    Bytes prg = pattern_bytes(1000, 9);
    write_bytes(dir.file("in.prg"), prg);
    struct Case {
        std::vector<std::string> amount;
        std::size_t k;
    };
    const Case cases[] = {
        {{}, 2},     {{"0"}, 0},     {{"2"}, 2},
        {{"5"}, 5},  {{"999"}, 999}, {{"1000"}, 1000},  // everything: an empty file
        {{"+3"}, 3}, {{"007"}, 7},   {{"-v"}, 2},       // a switch, not an amount: ignored
    };
    for (const auto& c : cases) {
        // Failures are labelled with the amount, or with "(default)" when the case passes none.
        SCOPED_TRACE(c.amount.empty() ? "(default)" : c.amount[0]);
        std::vector<std::string> args = {dir.file("in.prg"), dir.file("out.bin")};
        // The amount is appended only when the case has one, so an empty vector exercises the
        // default.
        args.insert(args.end(), c.amount.begin(), c.amount.end());
        auto r = run_program(hdrstrip, args);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.out, "");
        // With k equal to the input size (1000), the expected range is empty, which matches an
        // empty output file.
        EXPECT_EQ(read_bytes(dir.file("out.bin")),
                  Bytes(prg.begin() + std::ptrdiff_t(c.k), prg.end()));
    }
}

// Source and destination are the same path. Of the 300 bytes, the last 298 must remain, which
// shows the whole source is read before the file is rewritten.
TEST(Hdrstrip, StripsAFileInPlace) {
    ScratchDir dir;
    Bytes prg = pattern_bytes(300, 4);
    write_bytes(dir.file("x.prg"), prg);
    auto r = run_program(hdrstrip, {dir.file("x.prg"), dir.file("x.prg")});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_bytes(dir.file("x.prg")), Bytes(prg.begin() + 2, prg.end()));
}

TEST(Hdrstrip, EmptySourceGivesAnEmptyDestination) {
    // Nothing to write is still a complete (empty) file, and an existing
    // destination is replaced by it.
    ScratchDir dir;
    write_bytes(dir.file("empty.prg"), {});
    // The destination is pre-filled with 3 bytes, so an empty result proves it was truncated
    // rather than left as it was.
    write_bytes(dir.file("out.bin"), {1, 2, 3});
    auto r = run_program(hdrstrip, {dir.file("empty.prg"), dir.file("out.bin"), "0"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_TRUE(file_exists(dir.file("out.bin")));
    EXPECT_TRUE(read_bytes(dir.file("out.bin")).empty());
}

// Each bad call must print its exact message and exit with the given code. Only --help exits with
// 0. No case may leave out.bin behind, so every error is reported before anything is written.
// Stripping 11 bytes from a 10-byte source is refused, and both sizes are named in the message.
TEST(Hdrstrip, ReportsBadArgumentsWithoutWriting) {
    ScratchDir dir;
    write_bytes(dir.file("in.prg"), pattern_bytes(10, 1));
    const std::string usage = "Usage: hdrstrip <prg> <bin> [amount of bytes to strip, default 2]\n";
    const std::string in = dir.file("in.prg");
    const std::string out = dir.file("out.bin");
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string text;
    };
    const Case cases[] = {
        {{}, 1, usage},
        {{in}, 1, usage},
        {{"--help"}, 0, usage},
        {{in, out, "-1"}, 1, "Amount of bytes to strip is negative: -1\n"},
        {{in, out, "two"}, 1, "Amount of bytes to strip is not a decimal number: two\n"},
        {{in, out, "2k"}, 1, "Amount of bytes to strip is not a decimal number: 2k\n"},
        {{in, out, ""}, 1, "Amount of bytes to strip is not a decimal number: \n"},
        {{in, out, "11"},
         1,
         "Amount of bytes to strip (11) is larger than the source (10 bytes)\n"},
        {{dir.file("missing.prg"), out}, 1, "Source open error\n"},
        {{dir.path().string(), out}, 1, "Source open error\n"},
        {{in, dir.file("no/such/out.bin")}, 1, "Destination open error\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = run_program(hdrstrip, c.args);
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.out, c.text);
        EXPECT_FALSE(file_exists(out));
    }
    if (file_exists("/dev/full")) {  // takes no bytes: the failure is reported, not success
        // With the default strip of 2, there are 8 bytes to write, and /dev/full rejects them.
        auto r = run_program(hdrstrip, {in, "/dev/full"});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, "Destination write error\n");
    }
}

// parse_decimal accepts at most one sign followed by one or more digits, and nothing else. It
// returns nullopt for whitespace, hex, exponents, a lone sign or an empty string. INT64_MAX is
// accepted, and one more than it is refused.
TEST(DecimalNumber, AcceptsOnlyASignAndDigits) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"-7", -7},
        {"+7", 7},
        {"0012", 12},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"0x10", std::nullopt},
        {"1e3", std::nullopt},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},  // does not fit: not read as some other number
    };
    // Comparing the optionals directly also checks that rejected text yields nullopt, not just
    // some value.
    for (const auto& c : cases) EXPECT_EQ(utils::parse_decimal(c.text), c.value) << c.text;
}

}  // namespace
