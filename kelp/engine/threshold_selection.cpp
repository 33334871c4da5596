// Threshold codebook selection: one pass over the window's blocks that keeps
// a block as the next tile when it differs enough from every tile kept so far.
#include <cstring>
#include <vector>

#include "kelp/engine/block_access.h"
#include "kelp/engine/distance.h"
#include "kelp/engine/engine.h"

namespace kelp {

std::optional<ThresholdSelectionResult> Engine::select_threshold(const EncoderSettings& s) {
    if (!may_touch()) return std::nullopt;
    return run_threshold(s, runner_.state());
}

ThresholdSelectionResult Engine::run_threshold(const EncoderSettings& s, JobState& job) {
    ThresholdSelectionResult r;
    r.window = frame_window(s);
    r.tolerance = s.tolerance;
    const int c = r.window.start;
    const int n = r.window.count;
    codebook_.clear();
    redraw_codebook_picture();
    // Byte copies of the kept tiles for the distance tests.
    std::vector<std::uint8_t> kept(static_cast<std::size_t>(kTiles) * kBlockPixels, 0);
    alignas(16) std::uint8_t block[kBlockPixels];
    int l = 0;
    job.steps = n;
    for (int a = 0; a < n; ++a) {
        if (job.stopping()) break;
        job.step = a;
        job.bar = bar_of_fraction(a, n);
        const std::uint8_t* frame = frames_.frame(c + a);
        for (int b = 0; b < kBlocks; ++b) {
            if (l >= kTiles) break;
            detail::gather_block(frame, b, block);
            bool fresh = true;
            for (int e = 0; e < l && fresh; ++e) {
                const int d = sad_u8(block, kept.data() + e * kBlockPixels);
                fresh = s.tolerance == 0 ? d != 0 : d > 32 * s.tolerance;
            }
            if (!fresh) continue;
            // Tile 255 is never written; the count still advances past it.
            if (l != kTiles - 1) {
                std::memcpy(kept.data() + l * kBlockPixels, block, kBlockPixels);
                Block t;
                for (int i = 0; i < kBlockPixels; ++i) t[i] = block[i];
                codebook_.write_tile(l, t);
            }
            ++l;
        }
    }
    redraw_codebook_picture();
    render(c, s, job);
    job.bar = 0;
    r.blocks_found = l;
    r.tiles = l < kTiles - 1 ? l : kTiles - 1;
    return r;
}

}  // namespace kelp
