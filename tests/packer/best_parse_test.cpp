// The optimal parse of -b: it restores exactly, it is never larger than the
// default parse, and on small inputs it reaches the true minimum found by a
// plain exhaustive search.
#include "tests/packer/test_support.h"
#include "tools/packer/pack_stream.h"
#include "tools/packer/unpack_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>

namespace {

using packer_test::Bytes;
using packer_test::DataKind;

// Smallest possible stream size, by brute force: every item count mod 8,
// every distance of 1..256 inside the data, every length of 3..255.
std::size_t minimum_stream_size(const Bytes& d) {
    const std::size_t n = d.size();
    const std::size_t inf = std::numeric_limits<std::size_t>::max() / 2;
    std::vector<std::array<std::size_t, 8>> cost(n + 1);
    for (auto& c : cost) c.fill(inf);
    cost[0][0] = 0;
    for (std::size_t p = 0; p < n; ++p) {
        // Every length up to the longest match at p is available.
        std::size_t longest = 0;
        for (std::size_t dist = 1; dist <= std::min<std::size_t>(256, p); ++dist) {
            std::size_t len = 0;
            while (len < 255 && p + len < n && d[p + len] == d[p + len - dist]) ++len;
            longest = std::max(longest, len);
        }
        for (std::size_t r = 0; r < 8; ++r) {
            const std::size_t here = cost[p][r];
            if (here >= inf) continue;
            const std::size_t ctl = r == 0 ? 1 : 0;
            auto& lit = cost[p + 1][(r + 1) % 8];
            lit = std::min(lit, here + 1 + ctl);
            for (std::size_t l = 3; l <= longest; ++l) {
                auto& ref = cost[p + l][(r + 1) % 8];
                ref = std::min(ref, here + 2 + ctl);
            }
        }
    }
    return *std::min_element(cost[n].begin(), cost[n].end());
}

struct Sample {
    DataKind kind;
    std::size_t size;
    std::uint32_t seed;
};

void PrintTo(const Sample& s, std::ostream* os) {
    *os << packer_test::data_kind_name(s.kind) << s.size;
}

class BestParse : public testing::TestWithParam<Sample> {};

TEST_P(BestParse, IsMinimalAndRestores) {
    const Sample& s = GetParam();
    const Bytes data = packer_test::make_data(s.kind, s.size, s.seed);
    const Bytes best = packer::pack_stream(data, packer::Parse::Best);
    const Bytes greedy = packer::pack_stream(data, packer::Parse::Default);
    EXPECT_LE(best.size(), greedy.size());
    EXPECT_EQ(best.size(), minimum_stream_size(data));
    Bytes back;
    ASSERT_EQ(packer::unpack_stream(best, back), packer::UnpackError::None);
    EXPECT_EQ(back, data);
}

INSTANTIATE_TEST_SUITE_P(
    Packer, BestParse,
    testing::Values(Sample{DataKind::Random, 300, 1}, Sample{DataKind::Runs, 400, 2},
                    Sample{DataKind::Text, 500, 3}, Sample{DataKind::Code, 600, 4},
                    Sample{DataKind::Mixed, 900, 5}, Sample{DataKind::Runs, 9, 6},
                    Sample{DataKind::Text, 17, 7}),
    [](const testing::TestParamInfo<Sample>& info) {
        return std::string(packer_test::data_kind_name(info.param.kind)) +
               std::to_string(info.param.size);
    });

TEST(BestParseCases, UsesReferencesTheGreedySearchCannot) {
    // The greedy search never makes a match longer than its position: a
    // 2-byte pattern repeated 100 times costs it several references, where
    // one reference of 198 bytes at position 2 does it.
    Bytes data;
    for (int i = 0; i < 100; ++i) {
        data.push_back('x');
        data.push_back('y');
    }
    const Bytes best = packer::pack_stream(data, packer::Parse::Best);
    EXPECT_EQ(best, (Bytes{0x04, 'x', 'y', 0xFE, 198}));
    EXPECT_LT(best.size(), packer::pack_stream(data, packer::Parse::Default).size());
}

}  // namespace
