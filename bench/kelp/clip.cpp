/*
 * Renders a synthetic clip into the engine's frame stores and reads blocks back out of them, so
 * seed_codebook and clip_tiles need make_clip to have filled the frames they read first.
 */
#include "bench/kelp/clip.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace kelp::bench {

void make_clip(Engine& e, int first, int count) {
    // A fixed seed gives identical frames, and so comparable timings, on every run.
    std::mt19937 rng(1234);
    std::vector<std::uint8_t> frame(kFramePixels);
    for (int f = 0; f < count; ++f) {
        for (int y = 0; y < kFrameHeight; ++y)
            for (int x = 0; x < kFrameWidth; ++x) {
                const double v =
                    128 + 70 * std::sin((x + 2.0 * f) / 17.0) * std::cos((y - 1.0 * f) / 23.0) +
                    40 * std::sin((x * 0.7 + y * 1.3) / 31.0 + f * 0.05);
                // rng() % 9 is 0..8, so the noise lies in -4..4.
                const int noise = static_cast<int>(rng() % 9) - 4;
                frame[y * kFrameWidth + x] =
                    static_cast<std::uint8_t>(std::clamp(static_cast<int>(v) + noise, 0, 255));
            }
        e.store_frame(first + f, frame.data());
    }
}

void seed_codebook(Engine& e, int first, int count) {
    Block b;
    for (int t = 0; t < kTiles; ++t) {
        // Tile t takes frame first + t % count and a block stepped by 37 (mod kBlocks), spreading
        // picks over frames and positions.
        e.frames().read_block(first + t % count, (t * 37) % kBlocks, b);
        e.codebook().write_tile(t, b);
    }
}

std::vector<std::int32_t> clip_tiles(Engine& e, int n) {
    // Sized for at least kTiles + 1 tiles plus one value, even when n is smaller.
    std::vector<std::int32_t> tiles(
        static_cast<std::size_t>(std::max(n, kTiles + 1)) * kBlockPixels + 1, 0);
    Block b;
    for (int s = 0; s < n; ++s) {
        // Source s is block s % kBlocks of frame s / kBlocks, walking frames from 0 in order.
        e.frames().read_block(s / kBlocks, s % kBlocks, b);
        std::copy(b.begin(), b.end(),
                  tiles.begin() + static_cast<std::ptrdiff_t>(s) * kBlockPixels);
    }
    return tiles;
}

}  // namespace kelp::bench
