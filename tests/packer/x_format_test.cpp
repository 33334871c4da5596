// The second packed format: its stream for a worked example, round trips
// over kinds of data, sizes at the edges and real files, the decoder's
// errors on damaged streams, how the two formats are told apart, and the
// tools with -x.
#include "tools/packer/x_format.h"
#include "tests/packer/test_support.h"
#include "tools/packer/depack_fit.h"
#include "tools/packer/pack_stream.h"
#include "tools/packer/pack_x.h"
#include "tools/packer/unpack_stream.h"
#include "tools/packer/unpack_x.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using packer_test::Bytes;
using packer_test::DataKind;
using packer_test::run_tool;
using packer_test::TempDir;
using packer_test::with_address;

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Apart from the round trip, every stream must be non-empty and start with the format's magic
// byte.
void expect_round_trip(const Bytes& data, packer::XSearch search) {
    const Bytes stream = packer::pack_x_stream(data, search);
    ASSERT_FALSE(stream.empty());
    EXPECT_EQ(stream[0], packer::kXMagic);
    Bytes back;
    ASSERT_EQ(packer::unpack_x_stream(stream, back), packer::XUnpackError::None);
    ASSERT_EQ(back.size(), data.size());
    EXPECT_TRUE(back == data);
}

// The whole expected stream is compared byte for byte. An empty input still gives four bytes: the
// magic and then the end marker.
TEST(XFormat, WorkedExampleOfTheDocs) {
    // docs/packer.md takes this stream apart bit by bit.
    EXPECT_EQ(
        packer::pack_x_stream(bytes_of("HELLO HELLO HELLO!")),
        (Bytes{0xa5, 0x61, 0x48, 0x45, 0x4c, 0x2b, 0x4f, 0x20, 0x05, 0x86, 0x21, 0xaa, 0xa8}));
    // No data: the end marker alone.
    EXPECT_EQ(packer::pack_x_stream(Bytes{}), (Bytes{0xa5, 0xd5, 0x55, 0x00}));
}

class XRoundTrips : public testing::TestWithParam<DataKind> {};

// Normal search runs at every size, and deep search only at sizes up to 4096. The seed is size +
// 3.
TEST_P(XRoundTrips, EverySizeAtTheEdges) {
    for (std::size_t size :
         {0, 1, 2, 3, 255, 256, 257, 258, 511, 512, 513, 4096, 40000, 65535, 65536}) {
        SCOPED_TRACE(size);
        const Bytes data = packer_test::make_data(GetParam(), size, std::uint32_t(size) + 3);
        expect_round_trip(data, packer::XSearch::Normal);
        if (size <= 4096) expect_round_trip(data, packer::XSearch::Deep);
    }
}

INSTANTIATE_TEST_SUITE_P(Packer, XRoundTrips,
                         testing::Values(DataKind::Random, DataKind::Runs, DataKind::Text,
                                         DataKind::Code, DataKind::Mixed),
                         [](const testing::TestParamInfo<DataKind>& info) {
                             return std::string(packer_test::data_kind_name(info.param));
                         });

// Three inputs push the format to its limits. far has 400 random bytes, a slowly changing middle
// part, and the first 400 bytes again at its end. runs has literal runs of 1, 255, 256, 257, 1000
// and 2 bytes, each followed by 40 bytes of 0xee.
TEST(XFormat, LongRunsOffsetsAndLengthsAtTheirLimits) {
    // One value throughout (a 65,535-byte match at offset 1), a block repeated
    // 65,000 bytes further on (the largest offsets), and literal runs of
    // 256 and more between matches.
    std::mt19937 rng(5);
    Bytes far(65536);
    for (std::size_t i = 0; i < 400; ++i) far[i] = std::uint8_t(rng());
    // i * 7 >> 9 goes up by one about every 73 bytes and wraps when cut to a byte; at i = 400 it
    // is 2800 >> 9 = 5.
    for (std::size_t i = 400; i < 65136; ++i) far[i] = std::uint8_t(i * 7 >> 9);
    // Each byte copies the one 65136 positions back, so the tail repeats the random head at that
    // distance.
    for (std::size_t i = 65136; i < 65536; ++i) far[i] = far[i - 65136];
    Bytes runs;
    for (std::size_t len : {1, 255, 256, 257, 1000, 2}) {
        for (std::size_t i = 0; i < len; ++i) runs.push_back(std::uint8_t(rng()));
        runs.insert(runs.end(), 40, 0xee);
    }
    for (const Bytes& data : {Bytes(65536, 0x00), far, runs}) {
        expect_round_trip(data, packer::XSearch::Normal);
        expect_round_trip(data, packer::XSearch::Deep);
    }
    // The far block costs a few bytes, not 400.
    const Bytes head(far.begin(), far.end() - 400);
    // head is far without its last 400 bytes. Packing all of far must add fewer than 8 bytes to
    // that, so the tail is coded as a far match and not as 400 literals.
    EXPECT_LT(packer::pack_x_stream(far).size(), packer::pack_x_stream(head).size() + 8);
}

// On each real file the second format's deep search must give a strictly shorter stream than the
// classic best parse.
TEST(XFormat, RealFilesAndSmallerThanTheClassicFormat) {
    std::vector<Bytes> files;
    if (Bytes prg = packer_test::real_program(); !prg.empty()) files.push_back(prg);
    Bytes tool = packer_test::read_file(packer_test::squeezo_path());
    tool.resize(std::min<std::size_t>(tool.size(), 65536));
    files.push_back(tool);
    files.push_back(packer_test::read_file(PACKER_TEST_MEMORY_DUMP));
    for (const Bytes& f : files) {
        expect_round_trip(f, packer::XSearch::Normal);
        expect_round_trip(f, packer::XSearch::Deep);
        EXPECT_LT(packer::pack_x_stream(f, packer::XSearch::Deep).size(),
                  packer::pack_stream(f, packer::Parse::Best).size());
    }
}

struct BadStream {
    const char* name;
    Bytes stream;
    packer::XUnpackError error;
};

void PrintTo(const BadStream& c, std::ostream* os) { *os << c.name; }

class XBadStreams : public testing::TestWithParam<BadStream> {};

// Only the returned error is checked; whatever was written to out is not.
TEST_P(XBadStreams, StopWithTheirError) {
    Bytes out;
    EXPECT_EQ(packer::unpack_x_stream(GetParam().stream, out), GetParam().error);
}

// OtherOddByte is the valid empty stream with its first byte changed, and BytesAfterTheEnd is that
// stream with one extra byte. So the magic byte and trailing data are each tested against an
// otherwise valid stream.
INSTANTIATE_TEST_SUITE_P(
    Packer, XBadStreams,
    testing::Values(
        BadStream{"Empty", {}, packer::XUnpackError::BadMagic},
        BadStream{"OtherOddByte", {0xa7, 0xd5, 0x55, 0x00}, packer::XUnpackError::BadMagic},
        BadStream{"OnlyMagic", {0xa5}, packer::XUnpackError::Truncated},
        // new offset 1 at the start: nothing to copy from
        BadStream{"MatchAtStart", {0xa5, 0x80, 0x00}, packer::XUnpackError::ReferenceBeforeStart},
        // literal run "A", then offset 2 (H = 0, low byte 1)
        BadStream{"OffsetPastStart",
                  {0xa5, 0x20, 0x41, 0x01},
                  packer::XUnpackError::ReferenceBeforeStart},
        // gamma(H + 1) above 256
        BadStream{"OffsetCodeTooLarge",
                  {0xa5, 0x3f, 0x41, 0xff, 0xff},
                  packer::XUnpackError::ReferenceBeforeStart},
        // a literal run whose length code never ends below 65,537
        BadStream{"RunTooLong",
                  {0xa5, 0x7f, 0xff, 0xff, 0xff, 0xff},
                  packer::XUnpackError::OutputTooLong},
        // a literal run longer than the bytes that follow
        BadStream{"RunPastTheEnd", {0xa5, 0x58, 0x41}, packer::XUnpackError::Truncated},
        BadStream{"NoEndMarker", {0xa5, 0x00, 0x41}, packer::XUnpackError::Truncated},
        BadStream{"BytesAfterTheEnd",
                  {0xa5, 0xd5, 0x55, 0x00, 0x00},
                  packer::XUnpackError::TrailingData}),
    [](const testing::TestParamInfo<BadStream>& info) { return info.param.name; });

// Every proper prefix, the empty one included, must be rejected with some error; the full stream
// is left out because n stays below its size.
TEST(XFormat, EveryCutOfAStreamFails) {
    const Bytes data = packer_test::make_data(DataKind::Mixed, 3000, 9);
    const Bytes stream = packer::pack_x_stream(data);
    for (std::size_t n = 0; n < stream.size(); ++n) {
        const Bytes cut(stream.begin(), stream.begin() + std::ptrdiff_t(n));
        Bytes out;
        EXPECT_NE(packer::unpack_x_stream(cut, out), packer::XUnpackError::None) << n;
    }
}

TEST(XFormat, OutputPast64KStops) {
    // A one-byte literal run, then a match with the last offset (1) of
    // 65,536 bytes: one byte too many. Bits: flag 0, gamma(1) = 0, then the
    // literal byte from the stream, flag 0, gamma(65536) = "10" x 16 and 0.
    std::vector<int> bits = {0, 0, 0};
    for (int i = 0; i < 16; ++i) bits.insert(bits.end(), {1, 0});
    bits.push_back(0);
    // Packs eight bits from position from, high bit first; positions past the end count as 0, so
    // the last byte is padded with zeros.
    auto byte_at = [&](std::size_t from) {
        unsigned v = 0;
        for (std::size_t i = from; i < from + 8; ++i) v = v << 1 | (i < bits.size() ? bits[i] : 0);
        return std::uint8_t(v);
    };
    // The first eight bits come before the literal 0x41, and the bits from position 8 on follow
    // it. The 36 bits fill five bytes.
    Bytes stream = {packer::kXMagic, byte_at(0), 0x41};
    for (std::size_t at = 8; at < bits.size(); at += 8) stream.push_back(byte_at(at));
    Bytes out;
    EXPECT_EQ(packer::unpack_x_stream(stream, out), packer::XUnpackError::OutputTooLong);
    // The literal decoded before the error is still in out, so the decoder leaves its partial
    // output in place.
    EXPECT_EQ(out, Bytes{0x41});
}

TEST(XFormat, TheFormatsAreToldApartByTheFirstByte) {
    // The classic format's first item is always a literal, so its stream
    // never starts with an odd byte; the second format always does.
    for (DataKind kind : {DataKind::Random, DataKind::Runs, DataKind::Text, DataKind::Code}) {
        // Mixed is not among these kinds. For each other kind and size, both classic parses must
        // fail is_x_stream and the second format must pass it.
        for (std::size_t size : {1, 2, 9, 1000}) {
            const Bytes data = packer_test::make_data(kind, size, 4);
            for (packer::Parse parse : {packer::Parse::Default, packer::Parse::Best}) {
                const Bytes classic = packer::pack_stream(data, parse);
                EXPECT_FALSE(packer::is_x_stream(classic.data(), classic.size()));
            }
            const Bytes x = packer::pack_x_stream(data);
            EXPECT_TRUE(packer::is_x_stream(x.data(), x.size()));
        }
    }
    // A classic stream may not start with a reference at all, so its first
    // byte is even; the one odd byte $A5 marks the second format.
    Bytes out;
    // A classic stream whose first item is a reference is rejected before anything is copied.
    EXPECT_EQ(packer::unpack_stream(Bytes{0x01, 0xff, 0x03}, out),
              packer::UnpackError::ReferenceBeforeStart);
}

TEST(XTools, SqueezoXRoundTripThroughUnsqueezo) {
    TempDir dir;
    const Bytes data = packer_test::make_data(DataKind::Mixed, 20000, 2);
    packer_test::write_file(dir.file("in.prg"), with_address(0x0801, data));
    // Three spellings of the switches. The packed file has the magic byte right after its two-byte
    // address, and the reported packed size leaves the address out.
    for (const std::vector<std::string>& sw :
         {std::vector<std::string>{"-x"}, {"-x", "-b"}, {"/X", "/b"}}) {
        std::vector<std::string> argv = {packer_test::squeezo_path(), "in.prg", "x.sq"};
        argv.insert(argv.end(), sw.begin(), sw.end());
        const auto packed = run_tool(argv, dir.path());
        ASSERT_EQ(packed.status, 0) << packed.out;
        const Bytes file = packer_test::read_file(dir.file("x.sq"));
        ASSERT_GE(file.size(), 3u);
        EXPECT_EQ(file[2], packer::kXMagic);
        EXPECT_NE(packed.out.find("Packed size:" + std::to_string(file.size() - 2) + "\n"),
                  std::string::npos);
        // unsqueezo gets no format switch and must still unpack the second format, printing its
        // usual trace lines.
        const auto back = run_tool({packer_test::unsqueezo_path(), "x.sq", "back.prg"}, dir.path());
        ASSERT_EQ(back.status, 0) << back.out;
        EXPECT_EQ(packer_test::read_file(dir.file("back.prg")), with_address(0x0801, data));
        EXPECT_NE(back.out.find("String of pos "), std::string::npos);
    }
    // Raw data as well.
    packer_test::write_file(dir.file("raw.bin"), data);
    // With -r and -x the file is a bare stream with no address, so it is unpacked directly.
    ASSERT_EQ(
        run_tool({packer_test::squeezo_path(), "raw.bin", "raw.sq", "-r", "-x"}, dir.path()).status,
        0);
    Bytes back;
    ASSERT_EQ(packer::unpack_x_stream(packer_test::read_file(dir.file("raw.sq")), back),
              packer::XUnpackError::None);
    EXPECT_TRUE(back == data);
}

TEST(XTools, UnsqueezoRefusesDamageInOneLine) {
    TempDir dir;
    const Bytes data = packer_test::make_data(DataKind::Text, 5000, 2);
    Bytes file = with_address(0x1000, packer::pack_x_stream(data));
    struct Damage {
        Bytes file;
        const char* message;
    };
    // Dropping the last three bytes leaves the stream cut off partway through.
    Bytes cut(file.begin(), file.end() - 3);
    Bytes longer = file;
    longer.push_back(0);
    // The third file is an address of 0x1000 followed by the MatchAtStart stream from the table
    // above.
    const Damage damages[] = {
        {cut, "Bad packed data: ends inside a code!"},
        {longer, "Bad packed data: bytes after the end marker!"},
        {{0x00, 0x10, 0xa5, 0x80, 0x00}, "Bad packed data: reference before start!"},
    };
    for (const Damage& d : damages) {
        packer_test::write_file(dir.file("in"), d.file);
        const auto run = run_tool({packer_test::unsqueezo_path(), "in", "out"}, dir.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.out.find(std::string(d.message) + "\n"), std::string::npos) << run.out;
        // No output file exists beforehand, and a refused file must not create one.
        EXPECT_FALSE(packer_test::file_exists(dir.file("out")));
    }
}

TEST(XTools, SelfsqueezoXPassesTheDepackerFolder) {
    TempDir dir;
    packer_test::write_file(dir.file("in.prg"), with_address(0x0801, Bytes(3000, 0x20)));
    const auto run =
        run_tool({packer_test::selfsqueezo_path(), "in.prg", "out.prg", "80d", "-x"}, dir.path());
    // Exit 127 is the status the tool gives when dasm cannot be found, so the test is skipped
    // instead of failing.
    if (run.status == 127) GTEST_SKIP() << "dasm not installed";
    ASSERT_EQ(run.status, 0) << run.out;
    // The command must name depack_x_sfx.s and pass -I with an absolute folder.
    EXPECT_NE(run.out.find("depack_x_sfx.s -oout.prg -v3 -p3 -I/"), std::string::npos) << run.out;
    const Bytes packed = packer_test::read_file(dir.file("packed.bin"));
    ASSERT_FALSE(packed.empty());
    EXPECT_EQ(packed[0], packer::kXMagic);
}

TEST(XFit, TellsWhichProgramsTheDepackerCanUnpack) {
    const Bytes random = packer_test::make_data(DataKind::Random, 52000, 5);
    const Bytes mixed = packer_test::make_data(DataKind::Mixed, 50000, 5);
    // Packs the data and checks the stream against the load address and the unpacked length.
    auto fit = [](std::size_t load, const Bytes& data) {
        const Bytes s = packer::pack_x_stream(data);
        return packer::check_depack_x_fit(load, data.size(), s.data(), s.size());
    };
    EXPECT_EQ(fit(0x0801, mixed), packer::DepackFit::Ok);
    // A load address of 0x0300 is rejected as too low.
    EXPECT_EQ(fit(0x0300, Bytes(100, 1)), packer::DepackFit::LoadAddressTooLow);
    // 0xc000 + 0x4001 = 0x10001, one byte past the 64 KB address space.
    EXPECT_EQ(fit(0xc000, Bytes(0x4001, 1)), packer::DepackFit::PastEndOfMemory);
    EXPECT_EQ(fit(0x0801, random), packer::DepackFit::ProgramTooLarge);
    // Incompressible data right up to $FFFF cannot stay below the stream.
    EXPECT_EQ(fit(0x0801, packer_test::make_data(DataKind::Random, 0xF7FF, 6)),
              packer::DepackFit::ProgramTooLarge);
    // Also 0xF7FF bytes in all: spaces that pack well, then 6000 random bytes at the very end. The
    // result is OverrunsStream rather than ProgramTooLarge.
    Bytes tail_heavy(0xF7FF - 6000, 0x20);
    const Bytes tail = packer_test::make_data(DataKind::Random, 6000, 13);
    tail_heavy.insert(tail_heavy.end(), tail.begin(), tail.end());
    EXPECT_EQ(fit(0x0801, tail_heavy), packer::DepackFit::OverrunsStream);
}

}  // namespace
