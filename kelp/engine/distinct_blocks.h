// The set of distinct blocks that exhaustive selection collects: blocks of
// 64 bytes in order of first appearance, two blocks being the same exactly
// when their sad is 0.
#pragma once

#include <cstdint>
#include <vector>

#include "kelp/engine/stores.h"

namespace kelp {

// Open addressing over a fixed table; holds up to `capacity` blocks (at most
// 16,383, half the table).
class DistinctBlocks {
public:
    explicit DistinctBlocks(int capacity);

    // Adds the block unless an equal one is present; true when added.
    bool add(const std::uint8_t* block);
    int count() const { return count_; }
    const std::uint8_t* block(int i) const {
        return blocks_.data() + static_cast<std::size_t>(i) * kBlockPixels;
    }

private:
    static constexpr std::size_t kTableSize = 32768;  // more than twice 8001

    std::vector<std::uint8_t> blocks_;
    std::vector<std::int32_t> table_;
    int capacity_;
    int count_ = 0;
};

}  // namespace kelp
