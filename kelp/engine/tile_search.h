// Exact nearest-tile search over tiles 0..A-1 of a codebook.
//
// Gives the same tile as the plain ascending scan with ties to the lowest
// tile number, but visits the tiles in order of their pixel sums, starting
// near the block's own sum, and skips every tile whose sum alone proves it
// farther than the best so far: 64 * sse(a, b) >= (sum a - sum b)^2.
#pragma once

#include <cstdint>
#include <vector>

#include "kelp/engine/stores.h"

namespace kelp {

// Sets both pixels of each pair of a 64-value block to their mean, rounded
// up: how a pair looks when its two pixels are shown in turn.
template <class Value>
void average_pairs(Value* block) {
    for (int i = 0; i < kBlockPixels; i += 2)
        block[i] = block[i + 1] = static_cast<Value>((block[i] + block[i + 1] + 1) >> 1);
}

class TileSearch {
public:
    // Takes a snapshot of tiles 0..amount-1 (amount clamped to 1..256). With
    // `pair_means` each tile's pixel pairs are taken as their mean (both
    // pixels that mean, rounded up), for tiles whose pairs show as the mean
    // of their two pixels (the interlaced mode's nearest greys); the blocks
    // searched for then have to be averaged alike (average_pairs).
    void prepare(const Codebook& cb, int amount, bool pair_means = false);
    // Nearest tile to a 64-byte block.
    int nearest(const std::uint8_t* block) const;
    // Nearest tile when the part of the squared error that lies in the
    // difference of the block means, (sum a - sum b)^2 / 64, counts only
    // k / 8 (0 < k <= 8; 8 is `nearest`): the least
    // 8 * 64 * sse - (8 - k) * (sum a - sum b)^2, ties to the lowest tile.
    // `hint` (a tile number, or -1) only makes the search faster when it is
    // close to the block: it is measured first, so that most tiles are
    // skipped; the result is the same.
    int nearest_weighted(const std::uint8_t* block, int k, int hint = -1) const;
    int amount() const { return amount_; }

private:
    int nearest_generic(const std::uint8_t* block) const;

    int amount_ = 0;
    bool bytes_ = true;                                        // every tile value lies in 0..255
    alignas(16) std::uint8_t tiles_[kTiles * kBlockPixels]{};  // in sorted order
    std::int32_t sums_[kTiles]{};                              // sorted ascending
    std::int32_t ids_[kTiles]{};                               // tile number of each sorted entry
    std::int32_t positions_[kTiles]{};                         // sorted entry of each tile number
    std::vector<Block> raw_;                                   // tiles as they are, for odd values
};

}  // namespace kelp
