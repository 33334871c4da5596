#include "kelp/engine/closest_pairs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "kelp/engine/distance.h"
#include "kelp/engine/stores.h"

namespace kelp {

namespace {

constexpr int V = kBlockPixels;

// Distance between tiles i and j: on byte copies with SIMD when every value
// is a grey level, else on the 32-bit values themselves.
struct TileDistance {
    const std::int32_t* wide;
    std::uint8_t* narrow;  // null when the values do not fit in bytes

    int operator()(int i, int j) const {
        if (narrow) return sad_u8(narrow + i * V, narrow + j * V);
        const std::int32_t* a = wide + static_cast<std::size_t>(i) * V;
        const std::int32_t* b = wide + static_cast<std::size_t>(j) * V;
        int s = 0;
        for (int x = 0; x < V; ++x) s += a[x] > b[x] ? a[x] - b[x] : b[x] - a[x];
        return s;
    }
};

class NearestPartners {
public:
    NearestPartners(int n, const TileDistance& dist)
        : n_(n), dist_(dist), live_(n, 1), partner_(n, -1), pd_(n, INT_MAX) {}

    // Nearest later live tile of i, ties to the lowest number.
    void recompute(int i) {
        int best = -1;
        int bd = INT_MAX;
        for (int k = i + 1; k < n_; ++k) {
            if (!live_[k]) continue;
            const int d = dist_(i, k);
            if (d < bd) {
                bd = d;
                best = k;
            }
        }
        partner_[i] = best;
        pd_[i] = bd;
    }

    void build() {
        // The first scan is the bulk of the work: share it between two threads.
        std::thread helper([this] {
            for (int i = 1; i < n_; i += 2) recompute(i);
        });
        for (int i = 0; i < n_; i += 2) recompute(i);
        helper.join();
    }

    // The closest pair (j, partner j): smallest distance, then smallest j.
    int closest() const {
        int best = -1;
        int bd = INT_MAX;
        for (int j = 0; j < n_; ++j) {
            if (live_[j] && partner_[j] >= 0 && pd_[j] < bd) {
                bd = pd_[j];
                best = j;
            }
        }
        return best;
    }

    int partner(int j) const { return partner_[j]; }
    bool live(int j) const { return live_[j] != 0; }

    // Tile j has changed and tile k is gone: revisit every tile whose nearest
    // partner may have changed.
    void merged(int j, int k) {
        live_[k] = 0;
        partner_[k] = -1;
        for (int i = 0; i < j; ++i) {
            if (!live_[i]) continue;
            if (partner_[i] == j || partner_[i] == k) {
                recompute(i);
            } else {
                const int d = dist_(i, j);
                if (d < pd_[i] || (d == pd_[i] && j < partner_[i])) {
                    pd_[i] = d;
                    partner_[i] = j;
                }
            }
        }
        for (int i = j + 1; i < k; ++i)
            if (live_[i] && partner_[i] == k) recompute(i);
        recompute(j);
    }

private:
    int n_;
    TileDistance dist_;
    std::vector<std::uint8_t> live_;
    std::vector<int> partner_;
    std::vector<int> pd_;
};

}  // namespace

bool merge_closest_pairs(std::int32_t* tiles, int n, int amount, JobState* job) {
    amount = std::clamp(amount, 2, kTiles);
    n = std::max(n, 0);
    const int target = amount - 1;

    std::vector<std::uint8_t> narrow;
    TileDistance dist{tiles, nullptr};
    if (fits_bytes(tiles, n * V)) {
        narrow.resize(static_cast<std::size_t>(n) * V);
        for (std::size_t x = 0; x < narrow.size(); ++x)
            narrow[x] = static_cast<std::uint8_t>(tiles[x]);
        dist.narrow = narrow.data();
    }

    int remaining = n;
    if (job) {
        job->remaining = n;
        job->initial = n;
        job->merges = 0;
    }
    NearestPartners pairs(n, dist);
    pairs.build();
    if (job) job->phase = 2;

    while (remaining > target) {
        // A stop leaves the tiles half merged; the caller takes nothing over.
        if (job && job->stop_requested()) return false;
        const int j = pairs.closest();
        if (j < 0) break;
        const int k = pairs.partner(j);
        std::int32_t* a = tiles + static_cast<std::size_t>(j) * V;
        std::int32_t* b = tiles + static_cast<std::size_t>(k) * V;
        for (int x = 0; x < V; ++x) {
            a[x] = (a[x] + b[x]) / 2;
            b[x] = kDeletedMarker;
            if (dist.narrow) dist.narrow[j * V + x] = static_cast<std::uint8_t>(a[x]);
        }
        pairs.merged(j, k);
        --remaining;
        if (job) {
            job->remaining = remaining;
            job->merges = job->merges + 1;
            job->bar = bar_of_merges(job->merges.load(), n);
        }
    }

    // Gather the survivors in slot order; the slot after the last one stays
    // empty, and one value more than amount tiles is copied back, as the
    // compaction buffer is laid out.
    std::vector<std::int32_t> compact(static_cast<std::size_t>(kTiles + 2) * V + 1, 0);
    int copied = 0;
    for (int s = 0; s < n && copied < target; ++s) {
        if (!pairs.live(s)) continue;
        std::memcpy(compact.data() + static_cast<std::size_t>(copied) * V,
                    tiles + static_cast<std::size_t>(s) * V, V * sizeof(std::int32_t));
        ++copied;
    }
    std::memcpy(tiles, compact.data(),
                (static_cast<std::size_t>(amount) * V + 1) * sizeof(std::int32_t));
    if (amount < kTiles)
        std::fill(tiles + static_cast<std::size_t>(amount) * V,
                  tiles + static_cast<std::size_t>(kTiles + 1) * V, 0);
    return true;
}

}  // namespace kelp
