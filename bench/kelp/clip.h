// Synthetic video for the engine benchmarks: smooth moving shapes with a
// little noise, so blocks look like camera frames and are all distinct.
#pragma once

#include <cstdint>
#include <vector>

#include "kelp/engine/engine.h"

namespace kelp::bench {

// Fills slots first..first+count-1 of both frame stores.
void make_clip(Engine& e, int first, int count);
// Seeds codebook tiles 0..255 with blocks spread over the clip.
void seed_codebook(Engine& e, int first, int count);
// n tiles of 64 values taken from distinct blocks of the clip, with room for
// the 257 slots the merge writes.
std::vector<std::int32_t> clip_tiles(Engine& e, int n);

}  // namespace kelp::bench
