/*
 * Merges the closest pairs of tiles in a list of every pair (first tile, second tile, sad),
 * scanned in full for each merge. The merged tile is kept in the first slot and the second slot is
 * filled with kDeletedMarker. Every pair that used the deleted tile is dropped, and every pair
 * that uses the merged tile gets a new distance. Once amount - 1 tiles remain, or no pairs are
 * left, the survivors move to the front.
 */
#include "kelp/engine/closest_pairs_literal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kelp/engine/stores.h"

namespace kelp {

namespace {

int tile_sad(const std::int32_t* tiles, int a, int b) {
    int s = 0;
    for (int x = 0; x < kBlockPixels; ++x)
        s += std::abs(tiles[a * kBlockPixels + x] - tiles[b * kBlockPixels + x]);
    return s;
}

// A tile counts as deleted only when all of its values equal the marker; this stands in for the
// live flags that merge_closest_pairs keeps.
bool deleted(const std::int32_t* tile) {
    for (int x = 0; x < kBlockPixels; ++x)
        if (tile[x] != kDeletedMarker) return false;
    return true;
}

}  // namespace

void merge_closest_pairs_literal(std::int32_t* tiles, int n, int amount) {
    amount = std::clamp(amount, 2, kTiles);
    const int target = amount - 1;
    int remaining = n;

    // Triples (first tile, second tile, distance), ended by 0xFFFF.
    std::vector<std::uint16_t> list;
    // Pairs go in with j ascending, then k ascending. The first smallest distance in the list is
    // therefore the pair with the smallest first tile, then the smallest second tile.
    for (int j = 0; j + 1 < n; ++j)
        for (int k = j + 1; k < n; ++k) {
            list.push_back(static_cast<std::uint16_t>(j));
            list.push_back(static_cast<std::uint16_t>(k));
            list.push_back(static_cast<std::uint16_t>(tile_sad(tiles, j, k)));
        }
    list.push_back(0xFFFF);

    // With fewer than two tiles the list holds only the end mark, and nothing is merged.
    while (remaining > target && list[0] != 0xFFFF) {
        std::size_t best = 0;
        // The strict < keeps the earliest of equal distances.
        for (std::size_t t = 3; list[t] != 0xFFFF; t += 3)
            if (list[t + 2] < list[best + 2]) best = t;
        const int j = list[best];
        const int k = list[best + 1];
        for (int x = 0; x < kBlockPixels; ++x) {
            tiles[j * kBlockPixels + x] =
                (tiles[j * kBlockPixels + x] + tiles[k * kBlockPixels + x]) / 2;
            tiles[k * kBlockPixels + x] = kDeletedMarker;
        }
        std::size_t out = 0;
        // Kept triples are copied down in their existing order, so the tie order set up at build
        // time holds after every merge.
        for (std::size_t t = 0; list[t] != 0xFFFF; t += 3) {
            if (list[t] == k || list[t + 1] == k) continue;
            list[out] = list[t];
            list[out + 1] = list[t + 1];
            list[out + 2] = list[t + 2];
            if (list[out] == j || list[out + 1] == j)
                list[out + 2] =
                    static_cast<std::uint16_t>(tile_sad(tiles, list[out], list[out + 1]));
            out += 3;
        }
        list[out] = 0xFFFF;
        --remaining;
    }

    std::vector<std::int32_t> compact(static_cast<std::size_t>(kTiles + 2) * kBlockPixels + 1, 0);
    int copied = 0;
    // Slots keep their order. For example, with amount = 16 the first 15 live slots go to slots
    // 0..14.
    for (int s = 0; s < n && copied < target; ++s) {
        if (deleted(tiles + s * kBlockPixels)) continue;
        std::memcpy(compact.data() + copied * kBlockPixels, tiles + s * kBlockPixels,
                    kBlockPixels * sizeof(std::int32_t));
        ++copied;
    }
    // Copies amount slots plus one value from the zeroed buffer. Slot amount - 1 and the value
    // after it are therefore zero, whatever survived.
    std::memcpy(tiles, compact.data(),
                (static_cast<std::size_t>(amount) * kBlockPixels + 1) * sizeof(std::int32_t));
    if (amount < kTiles)
        std::fill(tiles + amount * kBlockPixels, tiles + (kTiles + 1) * kBlockPixels, 0);
}

}  // namespace kelp
