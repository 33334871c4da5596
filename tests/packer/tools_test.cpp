// The three command-line tools: usage texts, messages, exit codes, the files
// they write (and do not write), and how selfsqueezo starts the assembler.
#include "tests/packer/test_support.h"
#include "tools/packer/pack_stream.h"
#include "tools/packer/unpack_stream.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using packer_test::Bytes;
using packer_test::run_tool;
using packer_test::TempDir;
using packer_test::with_address;

// Expected packed stream for 300 bytes of 0x41. It is 19 bytes long, the "Packed size:19" that
// several tests print or check.
const Bytes kRunStream = {0xF8, 0x41, 0x41, 0x41, 0xFD, 0x03, 0xFA, 0x06, 0xF4, 0x0C,
                          0xE8, 0x18, 0xD0, 0x30, 0x03, 0xA0, 0x60, 0x40, 0x6C};

struct UsageCase {
    const char* name;
    std::string tool;
    std::vector<std::string> args;
    std::string text;
    int status;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class Usage : public testing::TestWithParam<UsageCase> {};

// Only a prefix of the output as long as the expected text is compared, so anything printed after
// the usage text is allowed.
TEST_P(Usage, PrintsUsageText) {
    const UsageCase& c = GetParam();
    TempDir dir;
    std::vector<std::string> argv = {c.tool};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto run = run_tool(argv, dir.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out.substr(0, c.text.size()), c.text);
}

const std::string kSqueezoUsage =
    "Usage: squeezo <inprg> <outprg> <switches>\nNOTE! These can be the same file!\n"
    "Use /r switch for raw data (no start address)\n";
const std::string kUnsqueezoUsage =
    "Usage: unsqueezo <inprg> <outprg>\nNOTE! These can be the same file!\n";
const std::string kSelfUsage =
    "Packs a .prg file and adds depacker\nUsage: selfsqueezo <inprg> <outprg> <startadr>\n";

// Too few arguments must print the usage and exit 1, and --help prints the same text and exits 0;
// selfsqueezo needs three arguments, so two are too few.
INSTANTIATE_TEST_SUITE_P(
    Packer, Usage,
    testing::Values(
        UsageCase{"SqueezoNone", packer_test::squeezo_path(), {}, kSqueezoUsage, 1},
        UsageCase{"SqueezoOne", packer_test::squeezo_path(), {"a"}, kSqueezoUsage, 1},
        UsageCase{"SqueezoHelp", packer_test::squeezo_path(), {"--help"}, kSqueezoUsage, 0},
        UsageCase{"UnsqueezoOne", packer_test::unsqueezo_path(), {"a"}, kUnsqueezoUsage, 1},
        UsageCase{"UnsqueezoHelp", packer_test::unsqueezo_path(), {"--help"}, kUnsqueezoUsage, 0},
        UsageCase{"SelfTwo", packer_test::selfsqueezo_path(), {"a", "b"}, kSelfUsage, 1},
        UsageCase{"SelfHelp", packer_test::selfsqueezo_path(), {"--help"}, kSelfUsage, 0}),
    [](const testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

struct FailureCase {
    const char* name;
    std::string tool;
    // When input_exists is false nothing is written, and the tool sees a missing file.
    Bytes input;  // written to "in" unless empty-and-missing
    bool input_exists;
    std::vector<std::string> extra;  // arguments after "in" "out"
    std::string message;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class Failures : public testing::TestWithParam<FailureCase> {};

// Each failure prints one line, ends with 1 and leaves the output alone.
TEST_P(Failures, OneLineExitOneOutputUntouched) {
    const FailureCase& c = GetParam();
    TempDir dir;
    if (c.input_exists) packer_test::write_file(dir.file("in"), c.input);
    // A known three-byte output file lets the test prove that a failing tool neither truncates nor
    // replaces it.
    packer_test::write_file(dir.file("out"), {1, 2, 3});
    std::vector<std::string> argv = {c.tool, dir.file("in"), dir.file("out")};
    argv.insert(argv.end(), c.extra.begin(), c.extra.end());
    const auto run = run_tool(argv, dir.path());
    EXPECT_EQ(run.status, 1);
    // The message is searched for with its newline, so it must end a line.
    EXPECT_NE(run.out.find(c.message + "\n"), std::string::npos) << run.out;
    EXPECT_EQ(packer_test::read_file(dir.file("out")), (Bytes{1, 2, 3}));
    // packed.bin is the file selfsqueezo leaves after a good run, so no failure may create it.
    EXPECT_FALSE(packer_test::file_exists(dir.file("packed.bin")));
    // No temporary file is left behind either.
    std::size_t files = 0;
    // run_tool keeps its logs in a separate scratch folder, so the only entries expected here are
    // "in" (when written) and "out".
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, c.input_exists ? 2u : 1u);
}

// The tool paths are read once, when the test program starts.
const std::string kSq = packer_test::squeezo_path();
const std::string kUnsq = packer_test::unsqueezo_path();
const std::string kSelf = packer_test::selfsqueezo_path();
const std::string kTooLarge = "Source too large: a C64 program holds at most 65536 bytes!";

// The size limits: 2 + 65537 is a load address plus one byte over 64 KB, and the raw case has no
// address. The longest stream is 65536 / 8 = 8192 groups of 9 bytes each, 73,728 in all, so 73,729
// is one byte too many. For the start address, "80g" is not hex, "10000" is above ffff and "0x"
// has no digits.
INSTANTIATE_TEST_SUITE_P(
    Packer, Failures,
    testing::Values(
        FailureCase{"SqueezoNoSource", kSq, {}, false, {}, "Can't open source!"},
        FailureCase{
            "SqueezoOneByte", kSq, {0x01}, true, {}, "Source too short for a load address!"},
        FailureCase{"UnsqueezoNoSource", kUnsq, {}, false, {}, "Can't open source!"},
        FailureCase{
            "UnsqueezoOneByte", kUnsq, {0x01}, true, {}, "Source too short for a load address!"},
        FailureCase{"UnsqueezoBeforeStart",
                    kUnsq,
                    {0x01, 0x08, 0x01, 0x00, 0x03},
                    true,
                    {},
                    "Bad packed data: reference before start!"},
        FailureCase{"UnsqueezoTruncated",
                    kUnsq,
                    {0x01, 0x08, 0x02, 0x41, 0xFF},
                    true,
                    {},
                    "Bad packed data: ends inside a reference!"},
        // A C64 program holds at most 65,536 bytes; a packed stream of such a
        // program at most 73,728 (all literals).
        FailureCase{"SqueezoOver64K", kSq, Bytes(2 + 65537, 0x41), true, {}, kTooLarge},
        FailureCase{"SqueezoRawOver64K", kSq, Bytes(65537, 0x41), true, {"/r"}, kTooLarge},
        FailureCase{"SelfOver64K", kSelf, Bytes(2 + 65537, 0x41), true, {"80d"}, kTooLarge},
        FailureCase{"UnsqueezoOverLongestStream",
                    kUnsq,
                    Bytes(2 + 73729, 0x00),
                    true,
                    {},
                    "Source too large for a packed C64 program!"},
        FailureCase{"SelfNoSource", kSelf, {}, false, {"80d"}, "Can't open source!"},
        FailureCase{
            "SelfOneByte", kSelf, {0x01}, true, {"80d"}, "Source too short for a load address!"},
        FailureCase{"SelfStartNotHex",
                    kSelf,
                    {0x01, 0x08, 0x00},
                    true,
                    {"80g"},
                    "Start address must be a hexadecimal number from 0 to ffff!"},
        FailureCase{"SelfStartTooBig",
                    kSelf,
                    {0x01, 0x08, 0x00},
                    true,
                    {"10000"},
                    "Start address must be a hexadecimal number from 0 to ffff!"},
        FailureCase{"SelfStartEmpty",
                    kSelf,
                    {0x01, 0x08, 0x00},
                    true,
                    {"0x"},
                    "Start address must be a hexadecimal number from 0 to ffff!"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// Packing keeps the input's load address in front of the stream. The line before the sizes is
// empty, with no dots printed for this input.
TEST(Squeezo, PacksThePrgAndReports) {
    TempDir dir;
    packer_test::write_file(dir.file("in.prg"), with_address(0x0801, Bytes(300, 0x41)));
    const auto run = run_tool({kSq, dir.file("in.prg"), dir.file("out.prg")}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\nOriginal size:300 Packed size:19\n");
    EXPECT_EQ(packer_test::read_file(dir.file("out.prg")), with_address(0x0801, kRunStream));
}

TEST(Squeezo, RawSwitchesAndDots) {
    // 1000 random bytes are 125 groups: 15 dots.
    const Bytes data = packer_test::make_data(packer_test::DataKind::Random, 1000);
    // The raw switch is accepted with a slash or a dash, in either case, and in the long form
    // "-raw".
    for (const char* sw : {"/r", "-R", "-raw", "/R"}) {
        SCOPED_TRACE(sw);
        TempDir dir;
        packer_test::write_file(dir.file("in"), data);
        const auto run = run_tool({kSq, dir.file("in"), dir.file("out"), sw}, dir.path());
        EXPECT_EQ(run.status, 0);
        const Bytes out = packer_test::read_file(dir.file("out"));
        // The packed size is not known beforehand, so it is taken from the written file.
        EXPECT_EQ(run.out, std::string(15, '.') + "\nOriginal size:1000 Packed size:" +
                               std::to_string(out.size()) + "\n");
        Bytes back;
        // Raw output has no address: unpack the file as a bare stream.
        EXPECT_EQ(packer::unpack_stream(out, back), packer::UnpackError::None);
        EXPECT_EQ(back, data);
    }
}

// Packing a file onto itself must give the same bytes as packing a copy into a new file, and
// unpacking onto itself must restore the original.
TEST(Squeezo, SameFileInAndOutAndEmptyInputs) {
    TempDir dir;
    const Bytes prg =
        with_address(0xC000, packer_test::make_data(packer_test::DataKind::Mixed, 5000));
    packer_test::write_file(dir.file("a"), prg);
    packer_test::write_file(dir.file("b"), prg);
    EXPECT_EQ(run_tool({kSq, dir.file("a"), dir.file("a")}, dir.path()).status, 0);
    EXPECT_EQ(run_tool({kSq, dir.file("b"), dir.file("c")}, dir.path()).status, 0);
    EXPECT_EQ(packer_test::read_file(dir.file("a")), packer_test::read_file(dir.file("c")));
    EXPECT_EQ(run_tool({kUnsq, dir.file("a"), dir.file("a")}, dir.path()).status, 0);
    EXPECT_EQ(packer_test::read_file(dir.file("a")), prg);

    // No data bytes: the address (or nothing, raw) and an empty stream.
    packer_test::write_file(dir.file("empty.prg"), {0x01, 0x08});
    auto run = run_tool({kSq, dir.file("empty.prg"), dir.file("e.sq")}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\nOriginal size:0 Packed size:0\n");
    EXPECT_EQ(packer_test::read_file(dir.file("e.sq")), (Bytes{0x01, 0x08}));
    run = run_tool({kUnsq, dir.file("e.sq"), dir.file("e.prg")}, dir.path());
    EXPECT_EQ(run.status, 0);
    // Unpacking an empty stream still prints the tool's header line and both sizes, in the order
    // packed then original.
    EXPECT_EQ(run.out, "Fucking up...\n\nPacked size:0 Original size:0\n");
    EXPECT_EQ(packer_test::read_file(dir.file("e.prg")), (Bytes{0x01, 0x08}));
    packer_test::write_file(dir.file("empty.raw"), {});
    // A raw empty input gives an empty output file, with no address in front.
    EXPECT_EQ(run_tool({kSq, dir.file("empty.raw"), dir.file("r.sq"), "/r"}, dir.path()).status, 0);
    EXPECT_TRUE(packer_test::read_file(dir.file("r.sq")).empty());
}

// A load address of 0 with 65536 random bytes fills the whole 64 KB address range.
TEST(Squeezo, TakesTheLargestProgramAndUnsqueezoTheLongestStream) {
    TempDir dir;
    const Bytes prg =
        with_address(0x0000, packer_test::make_data(packer_test::DataKind::Random, 65536));
    packer_test::write_file(dir.file("in"), prg);
    EXPECT_EQ(run_tool({kSq, dir.file("in"), dir.file("packed")}, dir.path()).status, 0);
    EXPECT_EQ(run_tool({kUnsq, dir.file("packed"), dir.file("back")}, dir.path()).status, 0);
    EXPECT_EQ(packer_test::read_file(dir.file("back")), prg);

    // The longest stream of a 64 KB program: 8,192 groups of eight literals.
    Bytes longest = {0x00, 0x10};
    for (int group = 0; group < 8192; ++group) {
        longest.push_back(0x00);
        for (int i = 0; i < 8; ++i) longest.push_back(std::uint8_t(group + i));
    }
    ASSERT_EQ(longest.size(), 2u + 73728u);
    packer_test::write_file(dir.file("longest"), longest);
    EXPECT_EQ(run_tool({kUnsq, dir.file("longest"), dir.file("back")}, dir.path()).status, 0);
    EXPECT_EQ(packer_test::read_file(dir.file("back")).size(), 2u + 65536u);
}

// The output may be a device rather than a regular file; the run must succeed and report the same
// sizes.
TEST(Squeezo, WritesToDevices) {
    TempDir dir;
    packer_test::write_file(dir.file("in"), with_address(0x0801, Bytes(300, 0x41)));
    const auto run = run_tool({kSq, dir.file("in"), "/dev/null"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "\nOriginal size:300 Packed size:19\n");
}

// For this mixed input, -b must give a strictly smaller file, and that file must still unpack to
// the original.
TEST(Squeezo, BestSwitchIsSmallerAndUnpacks) {
    TempDir dir;
    const Bytes prg =
        with_address(0x0801, packer_test::make_data(packer_test::DataKind::Mixed, 20000));
    packer_test::write_file(dir.file("in"), prg);
    EXPECT_EQ(run_tool({kSq, dir.file("in"), dir.file("d")}, dir.path()).status, 0);
    EXPECT_EQ(run_tool({kSq, dir.file("in"), dir.file("b"), "-b"}, dir.path()).status, 0);
    EXPECT_LT(packer_test::read_file(dir.file("b")).size(),
              packer_test::read_file(dir.file("d")).size());
    EXPECT_EQ(run_tool({kUnsq, dir.file("b"), dir.file("back")}, dir.path()).status, 0);
    EXPECT_EQ(packer_test::read_file(dir.file("back")), prg);
}

// The expected text is rebuilt from the reference lengths. The counter starts at 3 for the three
// literals, each reference adds its length, and a dot line is printed per 8 bytes. For example 3 +
// 3 = 6 prints none; + 6 = 12 prints one and leaves 4; + 12 = 16 prints two and leaves 0. In all,
// 3 + 3 + 6 + 12 + 24 + 48 + 96 + 108 = 300 bytes.
TEST(Unsqueezo, TracesReferencesAndDotLines) {
    TempDir dir;
    packer_test::write_file(dir.file("in"), with_address(0x1234, kRunStream));
    const auto run = run_tool({kUnsq, dir.file("in"), dir.file("out")}, dir.path());
    EXPECT_EQ(run.status, 0);
    // Dots come from a counter of output bytes, between the trace lines.
    std::string expected = "Fucking up...\n";
    unsigned counter = 3;  // three literals
    for (unsigned len : {3, 6, 12, 24, 48, 96, 108}) {
        expected += "String of pos 0 len " + std::to_string(len) + "\n";
        for (counter += len; counter >= 8; counter -= 8) expected += ".\n";
    }
    expected += "\nPacked size:19 Original size:300\n";
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(packer_test::read_file(dir.file("out")), with_address(0x1234, Bytes(300, 0x41)));
}

// A folder with the run PRG and, optionally, its own copy of depack.s.
struct SelfDir {
    TempDir dir;
    // With local_depacker set, the kit's depack.s is copied in, so selfsqueezo finds it in its
    // working folder.
    explicit SelfDir(bool local_depacker) {
        packer_test::write_file(dir.file("in.prg"), with_address(0x0801, Bytes(300, 0x41)));
        if (local_depacker)
            std::filesystem::copy_file(packer_test::depack_source_path(), dir.file("depack.s"));
    }
};

// Paths are relative because the run's working folder is s.dir. rfind(text, 0) acts as a
// starts-with test. PACKLEN $0013 is the 19-byte stream, LOADADR comes from the input, and "80d"
// is printed padded to $080d. The first two output bytes 01 08 are the load address 0x0801, low
// byte first.
TEST(Selfsqueezo, PrintsTheAssemblerCommandAndLeavesPackedBin) {
    SelfDir s(true);
    const auto run = run_tool({kSelf, "in.prg", "demo.prg", "80d"}, s.dir.path());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.rfind("Step 1: packing...\n\nOriginal size:300 Packed size:19\n"
                            "Step 2: assembling...\n"
                            "dasm depack.s -odemo.prg -v3 -p3 -DPACKLEN=$0013 -DLOADADR=$0801 "
                            "-DSTARTADR=$080d\n",
                            0),
              0u)
        << run.out;
    EXPECT_EQ(packer_test::read_file(s.dir.file("packed.bin")), kRunStream);
    const Bytes out = packer_test::read_file(s.dir.file("demo.prg"));
    ASSERT_GT(out.size(), 2u);
    EXPECT_EQ(out[0], 0x01);
    EXPECT_EQ(out[1], 0x08);
}

// Without a local depack.s the command names the kit's copy by an absolute path, so "dasm " is
// followed by "/". The start "0x080D" is accepted with its prefix and upper case and is printed as
// $080d.
TEST(Selfsqueezo, UsesTheKitsDepackerWhenNoneIsHere) {
    SelfDir s(false);
    const auto run = run_tool({kSelf, "in.prg", "demo.prg", "0x080D"}, s.dir.path());
    EXPECT_EQ(run.status, 0) << run.out;
    const std::string expected_tail =
        "/depack.s -odemo.prg -v3 -p3 -DPACKLEN=$0013 -DLOADADR=$0801 "
        "-DSTARTADR=$080d\n";
    EXPECT_NE(run.out.find("\ndasm /"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(expected_tail), std::string::npos) << run.out;
    EXPECT_TRUE(packer_test::file_exists(s.dir.file("demo.prg")));
}

// The name holds spaces, a semicolon, $(), backticks and quotes. It must reach the assembler as
// one argument: the file is written under the exact name, and no file named by the touch commands,
// nor "my" from splitting at the space, may appear.
TEST(Selfsqueezo, OutputNameReachesTheAssemblerAsOneArgument) {
    SelfDir s(true);
    const std::string name = "my demo; touch hacked $(touch hacked2) `touch hacked3` 'q\".prg";
    const auto run = run_tool({kSelf, "in.prg", name, "80d"}, s.dir.path());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(packer_test::file_exists(s.dir.file(name)));
    for (const char* f : {"hacked", "hacked2", "hacked3", "my"})
        EXPECT_FALSE(packer_test::file_exists(s.dir.file(f))) << f;
    EXPECT_NE(run.out.find("dasm depack.s -o" + name + " -v3"), std::string::npos);
}

// When the assembler fails, its own nonzero status is passed on; 127 is kept for the assembler not
// being found.
TEST(Selfsqueezo, EndsWithTheAssemblersStatus) {
    // A depacker source that does not assemble.
    SelfDir broken(false);
    packer_test::write_file(broken.dir.file("depack.s"),
                            Bytes{'\t', 'l', 'd', 'q', ' ', '#', '1', '\n'});
    auto run = run_tool({kSelf, "in.prg", "demo.prg", "80d"}, broken.dir.path());
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.status, 127);

    // No assembler on the search path: one clear line and 127, as a shell.
    SelfDir s(true);
    TempDir empty_path;
    // env runs selfsqueezo with PATH set to an empty folder, so dasm cannot be found. The exit is
    // 127, the status shells use for a command that is not found.
    run = run_tool(
        {"/usr/bin/env", "PATH=" + empty_path.path().string(), kSelf, "in.prg", "demo.prg", "80d"},
        s.dir.path());
    EXPECT_EQ(run.status, 127);
    EXPECT_NE(run.out.find("\nCan't run dasm: it is not installed or not on the PATH!\n"),
              std::string::npos)
        << run.out;
    // The packing step still happened.
    EXPECT_TRUE(packer_test::file_exists(s.dir.file("packed.bin")));
}

TEST(Selfsqueezo, PackedSizeAboveFFFFHasMoreDigits) {
    // 60,000 bytes that do not pack make a stream of more than 65,535 bytes.
    TempDir dir;
    const Bytes data = packer_test::make_data(packer_test::DataKind::Random, 60000, 9);
    // 60000 random bytes cost about one extra byte per 8, roughly 67,500, which is above 0xffff;
    // the ASSERT checks this for this seed.
    const std::size_t packed = packer::pack_stream(data).size();
    ASSERT_GT(packed, 0xffffu);
    packer_test::write_file(dir.file("in.prg"), with_address(0x0801, data));
    // A stand-in depacker that assembles to nothing keeps the test quick.
    const std::string stub = "\tprocessor 6502\n";
    packer_test::write_file(dir.file("depack.s"), Bytes(stub.begin(), stub.end()));
    const auto run = run_tool({kSelf, "in.prg", "big.prg", "80d"}, dir.path());
    char expected[64];
    // %zx has no width, so a size such as 67,500 prints as $107ac, five digits rather than four.
    std::snprintf(expected, sizeof expected, " -DPACKLEN=$%zx -DLOADADR=$0801", packed);
    EXPECT_NE(run.out.find(expected), std::string::npos) << run.out.substr(0, 400);
}

}  // namespace
