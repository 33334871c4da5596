// Distances between two 64-element blocks.
//
// sad(a, b) = sum |a_i - b_i| (at most 16,320 for grey levels): duplicate and
// threshold tests, closest-pair merging, codebook de-duplication, the
// motion-static filter. sse(a, b) = sum (a_i - b_i)^2: the nearest-tile search.
// The _u8 forms take blocks of 64 bytes (grey levels 0..255) and give the same
// results with SIMD instructions.
#pragma once

#include <cstdint>

#include "kelp/engine/stores.h"

namespace kelp {

int sad(const Block& a, const Block& b);
int sse(const Block& a, const Block& b);

int sad_u8(const std::uint8_t* a, const std::uint8_t* b);
int sse_u8(const std::uint8_t* a, const std::uint8_t* b);
// sse_u8, but may stop early and return any value above `limit` once the
// partial sum exceeds it.
int sse_u8_bounded(const std::uint8_t* a, const std::uint8_t* b, int limit);

// True when every value lies in 0..255, so the _u8 forms apply.
bool fits_bytes(const std::int32_t* values, int count);

}  // namespace kelp
