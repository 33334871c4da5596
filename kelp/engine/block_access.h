// Small helpers the engine's step files share: reading and writing a block
// of a frame as bytes.
#pragma once

#include <cstdint>
#include <cstring>

#include "kelp/engine/stores.h"

namespace kelp::detail {

// Gathers block b of a frame as 64 bytes, row-major.
inline void gather_block(const std::uint8_t* frame, int b, std::uint8_t* out) {
    const std::uint8_t* p = frame + (b / kBlockColumns) * 8 * kFrameWidth + (b % kBlockColumns) * 8;
    for (int j = 0; j < 8; ++j) std::memcpy(out + j * 8, p + j * kFrameWidth, 8);
}

// Writes 64 bytes, row-major, over block b of a frame.
inline void scatter_block(std::uint8_t* frame, int b, const std::uint8_t* in) {
    std::uint8_t* p = frame + (b / kBlockColumns) * 8 * kFrameWidth + (b % kBlockColumns) * 8;
    for (int j = 0; j < 8; ++j) std::memcpy(p + j * kFrameWidth, in + j * 8, 8);
}

}  // namespace kelp::detail
