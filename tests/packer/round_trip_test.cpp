// Round trips: unpack(pack(x)) == x for both parses, over kinds of data and
// sizes at the edges of groups, windows, dots and the 64 KB limit, and over
// real program files.
#include "tests/packer/test_support.h"
#include "tools/packer/pack_stream.h"
#include "tools/packer/unpack_stream.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using packer_test::Bytes;
using packer_test::DataKind;

// Packs with the given parse and unpacks the result. The size is checked before the bytes so that
// a length mismatch stops early with a short message. An ASSERT failure returns from this helper
// only, so a caller's loop still goes on to its next size.
void expect_round_trip(const Bytes& data, packer::Parse parse) {
    const Bytes stream = packer::pack_stream(data, parse);
    Bytes back;
    ASSERT_EQ(packer::unpack_stream(stream, back), packer::UnpackError::None);
    ASSERT_EQ(back.size(), data.size());
    EXPECT_TRUE(back == data);
}

struct RoundTrip {
    DataKind kind;
    packer::Parse parse;
};

// gtest prints a parameter with this hook in failure messages; the default parse adds nothing, so
// a case shows as "text" or "text best".
void PrintTo(const RoundTrip& r, std::ostream* os) {
    *os << packer_test::data_kind_name(r.kind) << (r.parse == packer::Parse::Best ? " best" : "");
}

class RoundTrips : public testing::TestWithParam<RoundTrip> {};

// The sizes sit on both sides of 8, 64, 256, 512 and 65536, the group, window and size edges named
// in the file header. The seed is size + 1, so each size gets different data.
TEST_P(RoundTrips, EverySizeAtTheEdges) {
    const RoundTrip& rt = GetParam();
    for (std::size_t size : {0,   1,   2,   3,   4,   7,   8,   9,    63,    64,    65,
                             255, 256, 257, 258, 511, 512, 513, 4096, 40000, 65535, 65536}) {
        SCOPED_TRACE(size);
        expect_round_trip(packer_test::make_data(rt.kind, size, std::uint32_t(size) + 1), rt.parse);
    }
}

// Code data is paired with the default parse only. The name generator joins kind and parse, for
// example "TextBest" or "CodeDefault".
INSTANTIATE_TEST_SUITE_P(Packer, RoundTrips,
                         testing::Values(RoundTrip{DataKind::Random, packer::Parse::Default},
                                         RoundTrip{DataKind::Runs, packer::Parse::Default},
                                         RoundTrip{DataKind::Text, packer::Parse::Default},
                                         RoundTrip{DataKind::Code, packer::Parse::Default},
                                         RoundTrip{DataKind::Mixed, packer::Parse::Default},
                                         RoundTrip{DataKind::Random, packer::Parse::Best},
                                         RoundTrip{DataKind::Runs, packer::Parse::Best},
                                         RoundTrip{DataKind::Text, packer::Parse::Best},
                                         RoundTrip{DataKind::Mixed, packer::Parse::Best}),
                         [](const testing::TestParamInfo<RoundTrip>& info) {
                             return std::string(packer_test::data_kind_name(info.param.kind)) +
                                    (info.param.parse == packer::Parse::Best ? "Best" : "Default");
                         });

// Collects whatever real files exist. The compiled C program and the harness are added only when
// they can be read, and the .prg files only from folders that exist. The squeezo binary is always
// added.
TEST(PackerRoundTrip, RealProgramFiles) {
    std::vector<Bytes> files;
    if (Bytes prg = packer_test::real_program(); !prg.empty()) files.push_back(prg);
    if (Bytes harness = packer_test::read_file(packer_test::harness_path()); !harness.empty())
        files.push_back(harness);
    // The kit's own C64 programs (the picture viewers, when they are built,
    // and the sample programs) as they come.
    for (const char* folder : {PACKER_TEST_VIEWER_DIR, PACKER_TEST_SAMPLE_DIR}) {
        // With the error_code overload a missing folder ends the loop at once instead of throwing,
        // so an unbuilt folder adds no files.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (entry.path().extension() == ".prg")
                files.push_back(packer_test::read_file(entry.path().string()));
    }
    // A native program as another kind of real machine code.
    Bytes tool = packer_test::read_file(packer_test::squeezo_path());
    // A native binary may exceed 64 KB; it is cut to 65536 bytes, the most a C64 program holds.
    if (tool.size() > 65536) tool.resize(65536);
    files.push_back(tool);
    // The tool binary is always in the list, so this needs at least one more real file to have
    // been found.
    ASSERT_GE(files.size(), 2u);
    for (const Bytes& f : files) {
        expect_round_trip(f, packer::Parse::Default);
        expect_round_trip(f, packer::Parse::Best);
        // On each real file the best parse must never give a longer stream than the default one.
        EXPECT_LE(packer::pack_stream(f, packer::Parse::Best).size(),
                  packer::pack_stream(f, packer::Parse::Default).size());
    }
}

}  // namespace
