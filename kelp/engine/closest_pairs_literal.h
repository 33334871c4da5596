// Closest-pair merging done the straightforward way, with a list of every
// pair that is rescanned after each merge. Far too slow for thousands of
// tiles; it exists so that the tests and benchmarks can hold the fast
// merge_closest_pairs() against it.
#pragma once

#include <cstdint>

namespace kelp {

// Same contract as merge_closest_pairs() (without progress counters).
void merge_closest_pairs_literal(std::int32_t* tiles, int n, int amount);

}  // namespace kelp
