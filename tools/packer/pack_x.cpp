#include "tools/packer/pack_x.h"

#include "tools/packer/x_bit_writer.h"
#include "tools/packer/x_format.h"

#include <algorithm>
#include <array>
#include <deque>
#include <limits>

namespace packer {

namespace {

constexpr std::uint32_t kInf = std::numeric_limits<std::uint32_t>::max() / 2;
constexpr std::size_t kXMinMatch = 2;
// Lengths relaxed one by one up to this; longer matches only at their full
// length (a gamma code barely grows with the length there, so little is lost
// and very long matches stay cheap to parse).
constexpr std::size_t kRelaxAll = 256;
// Costs are counted in eighths of a bit. Each code is charged a little more
// than its size: every code costs the 6502 depacker a few dozen cycles
// whatever its length, so of two parses of almost the same size the one
// with fewer (and cheaper) codes unpacks faster. A literal run of one byte
// takes the depacker's shortest path and is charged 1 bit, a longer run
// (a call of its gamma routine and the setup of a copy loop) 2 bits, a match
// 1.5 bits. On the measuring corpus this gives up 1.2 % of size for 7 % of
// unpacking time (docs/packer.md).
constexpr std::uint32_t kBit = 8;
constexpr std::uint32_t kSingleLiteral = 8;
constexpr std::uint32_t kLiteralRun = 16;
constexpr std::uint32_t kMatch = 12;
// An offset beyond 256 costs the depacker a call of its gamma routine more
// than a near one: two bits more.
constexpr std::uint32_t kFar = 16;

// The next match length to try after k, up to `longest`.
inline std::size_t next_length(std::size_t k, std::size_t longest) {
    return k < kRelaxAll || k == longest ? k + 1 : longest;
}

struct Search {
    unsigned depth;    // chain entries visited per position
    std::size_t nice;  // a match this long ends the search
};

Search search_limits(XSearch s) {
    return s == XSearch::Deep ? Search{4096, 4096} : Search{256, 512};
}

// Bits of a new offset: gamma(H + 1) and the low byte.
inline std::uint32_t offset_bits(std::uint32_t offset) {
    return gamma_bits(((offset - 1) >> 8) + 1) + 8;
}

struct Candidate {
    std::uint32_t length;
    std::uint32_t offset;
};

// Earlier occurrences of each position through hash chains on two bytes.
// For each position the candidates come out with growing lengths, each with
// the nearest offset that reaches its length.
class MatchFinder {
public:
    MatchFinder(const std::uint8_t* d, std::size_t n, Search limits)
        : d_(d), n_(n), limits_(limits), head_(65536, -1), prev_(n, -1) {}

    void find(std::size_t p, std::vector<Candidate>& out) {
        out.clear();
        if (p + 1 >= n_) return;
        const unsigned key = unsigned(d_[p]) << 8 | d_[p + 1];
        const std::size_t max_len = n_ - p;
        std::size_t best = 1;
        unsigned steps = 0;
        // The best match of the previous position, one byte shorter, holds
        // here as well: inside long runs this spares comparing it again.
        const std::size_t known_offset = last_length > 2 ? last_offset : 0;
        const std::size_t known_length = last_length > 2 ? last_length - 1 : 0;
        last_length = 0;
        for (std::int32_t c = head_[key]; c >= 0 && steps < limits_.depth;
             c = prev_[std::size_t(c)], ++steps) {
            const std::size_t cand = std::size_t(c);
            // A longer match must also agree at the current best length.
            if (d_[cand + best] != d_[p + best]) continue;
            std::size_t len = p - cand == known_offset ? known_length : 2;
            while (len < max_len && d_[cand + len] == d_[p + len]) ++len;
            if (len > best) {
                best = len;
                last_length = len;
                last_offset = p - cand;
                out.push_back({std::uint32_t(len), std::uint32_t(p - cand)});
                if (len == max_len || len >= limits_.nice) break;
            }
        }
        prev_[p] = head_[key];
        head_[key] = std::int32_t(p);
    }

private:
    const std::uint8_t* d_;
    std::size_t n_;
    Search limits_;
    std::vector<std::int32_t> head_;
    std::vector<std::int32_t> prev_;
    std::size_t last_length = 0;
    std::size_t last_offset = 0;
};

// Best ways to reach a position, in the two decoder states.
struct AfterLiterals {
    std::uint32_t cost = kInf;
    std::uint32_t run = 0;  // length of the literal run that ends here
    std::uint32_t rep = 1;  // the last offset
};
struct AfterMatch {
    std::uint32_t cost = kInf;
    std::uint32_t length = 0;
    std::uint32_t offset = 0;
    bool repeat = false;         // a match with the last offset
    bool from_literals = false;  // the state before it
};

struct Code {
    bool literal;
    bool repeat;
    std::uint32_t length;
    std::uint32_t offset;
};

}  // namespace

std::size_t pack_x_stream(const std::uint8_t* d, std::size_t n, std::vector<std::uint8_t>& out,
                          XSearch search, const ProgressFn& dot) {
    std::vector<AfterLiterals> lit(n + 1);
    std::vector<AfterMatch> match(n + 1);
    match[0].cost = 0;
    match[0].offset = 1;  // the last offset at the start
    MatchFinder finder(d, n, search_limits(search));
    std::vector<Candidate> candidates;
    // The last scan of a repeated offset, reused one byte further on.
    std::size_t rep_at = 0;
    std::size_t rep_offset = 0;
    std::size_t rep_length = 0;

    auto relax_match = [&](std::size_t to, std::uint32_t cost, std::uint32_t length,
                           std::uint32_t offset, bool repeat, bool from_literals) {
        AfterMatch& m = match[to];
        if (cost < m.cost) m = {cost, length, offset, repeat, from_literals};
    };

    // A literal run of k bytes after a match at p costs 1 + gamma(k) + 8k
    // bits. The gamma code has one length for all k in [2^b, 2^(b+1)), so
    // the best run ending at q is found with one sliding-window minimum of
    // cost(match at p) - 8p per code length b: exact, in O(17) per position.
    constexpr int kLengthClasses = 17;
    std::array<std::deque<std::size_t>, kLengthClasses> windows;
    auto key = [&](std::size_t p) {
        return std::int64_t(match[p].cost) - 8 * kBit * std::int64_t(p);
    };

    for (std::size_t p = 0; p <= n; ++p) {
        if (p > 0) {
            AfterLiterals best;
            for (int b = 0; b < kLengthClasses; ++b) {
                const std::size_t shortest = std::size_t(1) << b;
                if (shortest > p) break;
                std::deque<std::size_t>& w = windows[std::size_t(b)];
                const std::size_t enter = p - shortest;  // a run of exactly 2^b bytes
                if (match[enter].cost < kInf) {
                    while (!w.empty() && key(w.back()) >= key(enter)) w.pop_back();
                    w.push_back(enter);
                }
                // Runs of 2^(b+1) bytes or more belong to the next class.
                const std::size_t longest = (shortest << 1) - 1;
                while (!w.empty() && p - w.front() > longest) w.pop_front();
                if (w.empty()) continue;
                const std::size_t from = w.front();
                const std::uint32_t run = std::uint32_t(p - from);
                const std::uint32_t c = match[from].cost +
                                        (run == 1 ? kSingleLiteral : kLiteralRun) +
                                        kBit * (1 + gamma_bits(run) + 8 * run);
                if (c < best.cost) best = {c, run, match[from].offset};
            }
            lit[p] = best;
        }
        if (p == n) break;
        const AfterLiterals& l = lit[p];
        const AfterMatch& m = match[p];

        finder.find(p, candidates);
        if (p == 0) continue;

        // A match with the last offset, only after literals.
        if (l.cost < kInf && l.rep <= p) {
            const std::uint8_t* src = d + p - l.rep;
            std::size_t len =
                rep_at + 1 == p && rep_offset == l.rep && rep_length > 1 ? rep_length - 1 : 0;
            while (p + len < n && src[len] == d[p + len]) ++len;
            rep_at = p;
            rep_offset = l.rep;
            rep_length = len;
            for (std::size_t k = 1; k <= len; k = next_length(k, len))
                relax_match(p + k, l.cost + kMatch + kBit * (1 + gamma_bits(std::uint32_t(k))),
                            std::uint32_t(k), l.rep, true, true);
        }

        // Matches with a new offset, from whichever state is cheaper here.
        const bool from_literals = l.cost < m.cost;
        const std::uint32_t base = (from_literals ? l.cost : m.cost) + kMatch + kBit;
        if (base >= kInf) continue;
        std::size_t done = kXMinMatch - 1;
        for (const Candidate& c : candidates) {
            const std::uint32_t ob =
                base + kBit * offset_bits(c.offset) + (c.offset > 256 ? kFar : 0);
            for (std::size_t k = done + 1; k <= c.length; k = next_length(k, c.length))
                relax_match(p + k, ob + kBit * gamma_bits(std::uint32_t(k - 1)), std::uint32_t(k),
                            c.offset, false, from_literals);
            done = c.length;
        }
    }

    // The cheaper end state, then the codes backwards from it.
    std::vector<Code> codes;
    bool in_literals = n > 0 && lit[n].cost < match[n].cost;
    std::size_t p = n;
    while (p > 0) {
        if (in_literals) {
            const std::uint32_t run = lit[p].run;
            codes.push_back({true, false, run, 0});
            p -= run;
            in_literals = false;
        } else {
            const AfterMatch& m = match[p];
            codes.push_back({false, m.repeat, m.length, m.offset});
            p -= m.length;
            in_literals = m.from_literals;
        }
    }
    std::reverse(codes.begin(), codes.end());

    const std::size_t start = out.size();
    out.push_back(kXMagic);
    XBitWriter w(out);
    // The codes alternate as the decoder's states allow (a literal run is
    // always followed by a match), so each needs only its own flag bit.
    p = 0;
    unsigned count = 0;
    for (const Code& c : codes) {
        if (c.literal) {
            w.bit(0);
            w.gamma(c.length);
            for (std::uint32_t k = 0; k < c.length; ++k) w.byte(d[p + k]);
        } else if (c.repeat) {
            w.bit(0);
            w.gamma(c.length);
        } else {
            w.bit(1);
            const std::uint32_t o = c.offset - 1;
            w.gamma((o >> 8) + 1);
            w.byte(std::uint8_t(o & 0xff));
            w.gamma(c.length - 1);
        }
        p += c.length;
        if (++count == 64) {
            count = 0;
            if (dot) dot();
        }
    }
    w.bit(1);
    w.gamma(kXEndMarker);
    return out.size() - start;
}

}  // namespace packer
