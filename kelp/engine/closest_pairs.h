// Closest-pair merging of exhaustive selection.
//
// Repeatedly merges the two tiles with the smallest sad (ties: smallest first
// tile, then smallest second tile) into the first of them, (a + b) / 2 per
// value, and deletes the second, until amount - 1 tiles remain; then compacts
// the survivors to slots 0 and up, leaves slot amount - 1 empty and clears
// slots amount..256.
//
// Instead of a list of every pair, each tile keeps its nearest partner among
// the tiles after it; a merge only revisits the tiles it can affect. The
// merges, their order and the result are those of the pair list.
#pragma once

#include <cstdint>

#include "kelp/engine/job_state.h"

namespace kelp {

// `tiles` holds at least max(n, 257) slots of 64 values plus one value.
// Updates remaining, initial, merges, phase and the progress bar of `job`
// when given, and checks its stop request before each merge: false when it
// stopped there, leaving the tiles half merged and not compacted.
bool merge_closest_pairs(std::int32_t* tiles, int n, int amount, JobState* job = nullptr);

}  // namespace kelp
