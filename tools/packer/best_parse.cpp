#include "tools/packer/best_parse.h"

#include "tools/packer/pack_stream.h"

#include <algorithm>
#include <array>
#include <limits>

namespace packer {

namespace {

struct LongestMatch {
    std::vector<std::uint8_t> length;     // longest usable match at each position, 0..255
    std::vector<std::uint16_t> distance;  // a distance (1..256) that reaches it
};

// Longest match at every position over all 256 distances. Walking backwards,
// the match length at p for distance d is one more than at p + 1 when
// D[p] = D[p - d], else 0; all 256 distances are carried along at once.
// Lengths are capped at 255, which a match can never exceed anyway.
LongestMatch longest_matches(const std::uint8_t* d, std::size_t n) {
    LongestMatch lm;
    lm.length.assign(n, 0);
    lm.distance.assign(n, 0);
    std::array<std::uint8_t, kWindowSize + 1> run{};  // run[dist], dist = 1..256
    for (std::size_t p = n; p-- > 0;) {
        const std::size_t max_dist = std::min(p, kWindowSize);
        const std::uint8_t byte = d[p];
        std::uint8_t best = 0;
        for (std::size_t dist = 1; dist <= max_dist; ++dist) {
            const std::uint8_t r =
                d[p - dist] == byte ? std::uint8_t(run[dist] + (run[dist] < 255)) : std::uint8_t(0);
            run[dist] = r;
            best = std::max(best, r);
        }
        // Distances beyond p reach before the data and never match.
        for (std::size_t dist = max_dist + 1; dist <= kWindowSize; ++dist) run[dist] = 0;
        if (best >= kMinMatch) {
            lm.length[p] = best;
            std::size_t dist = 1;
            while (run[dist] != best) ++dist;
            lm.distance[p] = std::uint16_t(dist);
        }
    }
    return lm;
}

}  // namespace

std::vector<ParseItem> best_parse(const std::uint8_t* d, std::size_t n) {
    constexpr std::uint32_t kInf = std::numeric_limits<std::uint32_t>::max();
    constexpr std::size_t kStates = kItemsPerGroup;  // items so far, mod 8

    const LongestMatch lm = longest_matches(d, n);

    // cost[r][p]: fewest stream bytes for the first p data bytes in a parse
    // whose item count is r mod 8; choice[r][p]: the last item of that parse
    // (0 = literal, else the length of a back-reference).
    std::array<std::vector<std::uint32_t>, kStates> cost;
    std::array<std::vector<std::uint8_t>, kStates> choice;
    for (std::size_t r = 0; r < kStates; ++r) {
        cost[r].assign(n + 1, kInf);
        choice[r].assign(n + 1, 0);
    }
    cost[0][0] = 0;

    for (std::size_t p = 0; p < n; ++p) {
        const std::size_t longest = lm.length[p];
        for (std::size_t r = 0; r < kStates; ++r) {
            const std::uint32_t here = cost[r][p];
            if (here == kInf) continue;
            // The first item of a group brings the group's control byte.
            const std::uint32_t control = r == 0 ? 1 : 0;
            const std::size_t next = (r + 1) % kStates;

            const std::uint32_t lit = here + 1 + control;
            if (lit < cost[next][p + 1]) {
                cost[next][p + 1] = lit;
                choice[next][p + 1] = 0;
            }
            if (longest < kMinMatch) continue;
            const std::uint32_t ref = here + 2 + control;
            std::uint32_t* c = cost[next].data() + p;
            std::uint8_t* ch = choice[next].data() + p;
            for (std::size_t len = kMinMatch; len <= longest; ++len) {
                const std::uint32_t old = c[len];
                const bool better = ref < old;
                c[len] = better ? ref : old;
                ch[len] = better ? std::uint8_t(len) : ch[len];
            }
        }
    }

    std::size_t r = 0;
    for (std::size_t s = 1; s < kStates; ++s)
        if (cost[s][n] < cost[r][n]) r = s;

    std::vector<ParseItem> items;
    std::size_t p = n;
    while (p > 0) {
        const std::uint8_t len = choice[r][p];
        p -= len == 0 ? 1 : len;
        items.push_back(len == 0 ? ParseItem{0, 0}
                                 : ParseItem{len, std::uint8_t(kWindowSize - lm.distance[p])});
        r = (r + kStates - 1) % kStates;
    }
    std::reverse(items.begin(), items.end());
    return items;
}

}  // namespace packer
