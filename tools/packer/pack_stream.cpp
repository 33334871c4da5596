#include "tools/packer/pack_stream.h"

#include "tools/packer/best_parse.h"
#include "tools/packer/group_writer.h"

#include <algorithm>
#include <cstring>

namespace packer {

namespace {

// The greedy search. For each position it tries the window's candidates from
// the oldest to the newest; a candidate replaces the best match only when it
// is strictly longer (so the farthest of equally long matches wins), and after
// a match of L bytes the next L - 1 candidates are skipped. The search is not
// exhaustive, and the output depends on exactly these rules.
std::size_t pack_greedy(const std::uint8_t* d, std::size_t n, std::vector<std::uint8_t>& out,
                        const ProgressFn& dot) {
    GroupWriter writer(out, dot);
    std::size_t p = 0;
    while (p < n) {
        std::size_t best = 0;
        std::size_t best_c = 0;
        if (p > 2) {
            const std::size_t w = p > kWindowSize ? p - kWindowSize : 0;
            // A match never runs past the last byte, nor is it longer than
            // the current position.
            const std::size_t m = std::min({kMaxMatch, p, n - p});
            const std::uint8_t first = d[p];
            std::size_t c = w;
            while (c < p) {
                // A candidate whose first byte differs matches 0 bytes and
                // moves on by one; jumping straight to the next candidate
                // that starts with the right byte gives the same result.
                if (d[c] != first) {
                    const void* hit = std::memchr(d + c, first, p - c);
                    if (!hit) break;
                    c = std::size_t(static_cast<const std::uint8_t*>(hit) - d);
                }
                std::size_t len = 1;
                while (len < m && d[c + len] == d[p + len]) ++len;
                if (len > best) {
                    best = len;
                    best_c = c;
                    // No later candidate can be strictly longer.
                    if (best == m) break;
                }
                c += len;
            }
        }
        if (best >= kMinMatch) {
            writer.reference(std::uint8_t(best_c + kWindowSize - p), std::uint8_t(best));
            p += best;
        } else {
            writer.literal(d[p]);
            ++p;
        }
    }
    return writer.finish();
}

}  // namespace

std::size_t pack_stream(const std::uint8_t* data, std::size_t n, std::vector<std::uint8_t>& out,
                        Parse parse, const ProgressFn& dot) {
    if (parse == Parse::Default) return pack_greedy(data, n, out, dot);

    GroupWriter writer(out, dot);
    std::size_t p = 0;
    for (const ParseItem& item : best_parse(data, n)) {
        if (item.length == 0) {
            writer.literal(data[p++]);
        } else {
            writer.reference(item.offset, item.length);
            p += item.length;
        }
    }
    return writer.finish();
}

}  // namespace packer
