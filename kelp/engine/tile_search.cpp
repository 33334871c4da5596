#include "kelp/engine/tile_search.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>

#include "kelp/engine/distance.h"

namespace kelp {

namespace {

// Visits the entries of `sums` (sorted ascending, `amount` of them) outward
// from the first sum not below `s`, always taking the side whose sum is
// nearer; a side ends at the first entry `bound_exceeded` rules out, since
// the entries beyond it lie even farther.
template <class Bound, class Visit>
void walk_outward(const std::int32_t* sums, int amount, int s, Bound bound_exceeded, Visit visit) {
    int hi = static_cast<int>(std::lower_bound(sums, sums + amount, s) - sums);
    int lo = hi - 1;
    while (lo >= 0 || hi < amount) {
        bool take_hi;
        if (lo < 0)
            take_hi = true;
        else if (hi >= amount)
            take_hi = false;
        else
            take_hi = (sums[hi] - s) <= (s - sums[lo]);
        if (take_hi) {
            if (bound_exceeded(hi)) {
                hi = amount;
                continue;
            }
            visit(hi++);
        } else {
            if (bound_exceeded(lo)) {
                lo = -1;
                continue;
            }
            visit(lo--);
        }
    }
}

}  // namespace

void TileSearch::prepare(const Codebook& cb, int amount, bool pair_means) {
    amount_ = std::clamp(amount, 1, kTiles);
    Block tiles[kTiles];
    bytes_ = true;
    std::int32_t sum_of[kTiles];
    for (int t = 0; t < amount_; ++t) {
        cb.read_tile(t, tiles[t]);
        if (pair_means) average_pairs(tiles[t].data());
        if (!fits_bytes(tiles[t].data(), kBlockPixels)) bytes_ = false;
        sum_of[t] = std::accumulate(tiles[t].begin(), tiles[t].end(), 0);
    }
    if (!bytes_) {
        raw_.assign(tiles, tiles + amount_);
        return;
    }
    raw_.clear();
    std::int32_t order[kTiles];
    std::iota(order, order + amount_, 0);
    std::stable_sort(order, order + amount_, [&](int a, int b) { return sum_of[a] < sum_of[b]; });
    for (int e = 0; e < amount_; ++e) {
        const int t = order[e];
        ids_[e] = t;
        positions_[t] = e;
        sums_[e] = sum_of[t];
        for (int i = 0; i < kBlockPixels; ++i)
            tiles_[e * kBlockPixels + i] = static_cast<std::uint8_t>(tiles[t][i]);
    }
}

int TileSearch::nearest_generic(const std::uint8_t* block) const {
    Block b;
    for (int i = 0; i < kBlockPixels; ++i) b[i] = block[i];
    int best = 0;
    int best_d = sse(raw_[0], b);
    for (int t = 1; t < amount_; ++t) {
        const int d = sse(raw_[t], b);
        if (d < best_d) {
            best_d = d;
            best = t;
        }
    }
    return best;
}

int TileSearch::nearest(const std::uint8_t* block) const {
    if (!bytes_) return nearest_generic(block);
    int s = 0;
    for (int i = 0; i < kBlockPixels; ++i) s += block[i];

    // Walk outward from the block's sum on both sides; a side ends once the
    // sum difference alone puts every further tile beyond the best distance.
    int best_d = INT_MAX;
    int best_t = INT_MAX;
    auto bound_exceeded = [&](int e) {
        const long long diff = static_cast<long long>(sums_[e]) - s;
        return best_d != INT_MAX && diff * diff > 64LL * best_d;
    };
    auto visit = [&](int e) {
        const int d = sse_u8_bounded(block, tiles_ + e * kBlockPixels, best_d);
        if (d < best_d || (d == best_d && ids_[e] < best_t)) {
            best_d = d;
            best_t = ids_[e];
        }
    };
    walk_outward(sums_, amount_, s, bound_exceeded, visit);
    return best_t;
}

int TileSearch::nearest_weighted(const std::uint8_t* block, int k, int hint) const {
    int s = 0;
    for (int i = 0; i < kBlockPixels; ++i) s += block[i];
    if (!bytes_) {
        Block b;
        for (int i = 0; i < kBlockPixels; ++i) b[i] = block[i];
        long long best = LLONG_MAX;
        int best_t = 0;
        for (int t = 0; t < amount_; ++t) {
            const long long diff = std::accumulate(raw_[t].begin(), raw_[t].end(), 0LL) - s;
            const long long d = 512LL * sse(raw_[t], b) - (8 - k) * diff * diff;
            if (d < best) {
                best = d;
                best_t = t;
            }
        }
        return best_t;
    }
    // With d the sum difference, 64 sse = 64 (structure part) + d^2, and the
    // weighted distance is 8 * 64 sse - (8 - k) d^2 >= k d^2.
    long long best_d = LLONG_MAX;
    int best_t = INT_MAX;
    auto bound_exceeded = [&](int e) {
        const long long diff = static_cast<long long>(sums_[e]) - s;
        return best_d != LLONG_MAX && k * diff * diff > best_d;
    };
    auto visit = [&](int e) {
        const long long diff = static_cast<long long>(sums_[e]) - s;
        const long long relief = (8 - k) * diff * diff;
        const long long limit =
            best_d == LLONG_MAX ? INT_MAX : std::min<long long>(INT_MAX, (best_d + relief) / 512);
        const long long d =
            512LL * sse_u8_bounded(block, tiles_ + e * kBlockPixels, static_cast<int>(limit)) -
            relief;
        if (d < best_d || (d == best_d && ids_[e] < best_t)) {
            best_d = d;
            best_t = ids_[e];
        }
    };
    // Visiting the hint again in the walk changes nothing, and a tile at the
    // same distance is never skipped, so ties still go to the lowest tile.
    if (hint >= 0 && hint < amount_) visit(positions_[hint]);
    walk_outward(sums_, amount_, s, bound_exceeded, visit);
    return best_t;
}

}  // namespace kelp
