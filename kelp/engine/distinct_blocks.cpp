/*
 * Keeps each distinct 64-byte block once, in order of arrival. Blocks are stored in blocks_, and a
 * hash table of their indices is searched with linear probing, where -1 marks an empty entry.
 */
#include "kelp/engine/distinct_blocks.h"

#include <algorithm>
#include <cstring>

namespace kelp {

namespace {

// Mixes the eight 8-byte words of the block in turn, so it reads all 64 bytes.
std::uint64_t hash(const std::uint8_t* p) {
    std::uint64_t h = 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < kBlockPixels; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDULL;
        h ^= h >> 29;
    }
    return h ^ (h >> 32);
}

}  // namespace

// Capacity is clamped to 0..16,383. The table then stays at most half full, so probing always
// reaches an empty entry.
DistinctBlocks::DistinctBlocks(int capacity)
    : table_(kTableSize, -1),
      capacity_(std::clamp(capacity, 0, static_cast<int>(kTableSize / 2) - 1)) {
    blocks_.resize(static_cast<std::size_t>(capacity_) * kBlockPixels);
}

bool DistinctBlocks::add(const std::uint8_t* block) {
    // Masking works because kTableSize is a power of two.
    std::size_t h = hash(block) & (kTableSize - 1);
    while (table_[h] >= 0) {
        if (std::memcmp(blocks_.data() + static_cast<std::size_t>(table_[h]) * kBlockPixels, block,
                        kBlockPixels) == 0)
            return false;
        h = (h + 1) & (kTableSize - 1);
    }
    // A full set takes no more blocks (the caller stops at its limit first).
    if (count_ >= capacity_) return false;
    table_[h] = count_;
    std::memcpy(blocks_.data() + static_cast<std::size_t>(count_) * kBlockPixels, block,
                kBlockPixels);
    ++count_;
    return true;
}

}  // namespace kelp
