// Motion-static filter: blocks that differ from the same block of the
// previous frame by a mean below the tolerance become copies of it, so that
// the delta coders see them as unchanged.
#include <cstring>

#include "kelp/engine/block_access.h"
#include "kelp/engine/distance.h"
#include "kelp/engine/engine.h"

namespace kelp {

std::optional<MotionStaticResult> Engine::motion_static(const EncoderSettings& s) {
    if (!may_touch()) return std::nullopt;
    return run_motion_static(s, runner_.state());
}

MotionStaticResult Engine::run_motion_static(const EncoderSettings& s, JobState& job) {
    MotionStaticResult r;
    r.window = frame_window(s);
    r.tolerance = s.tolerance;
    const int c = r.window.start;
    const int n = r.window.count;
    alignas(16) std::uint8_t a[kBlockPixels];
    alignas(16) std::uint8_t b[kBlockPixels];
    job.steps = kBlockRows;
    for (int row = 0; row < kBlockRows; ++row) {
        if (job.stopping()) break;
        job.step = row;
        job.bar = bar_of_row(row);
        // Frames are visited in ascending order, so a block copied forward is
        // the reference of the next comparison.
        for (int k = 0; k < kBlockColumns; ++k) {
            const int blk = row * kBlockColumns + k;
            for (int l = 0; l + 1 < n; ++l) {
                detail::gather_block(frames_.frame(c + l), blk, a);
                detail::gather_block(frames_.frame(c + l + 1), blk, b);
                if (sad_u8(a, b) / 64 < s.tolerance) {
                    detail::scatter_block(frames_.frame(c + l + 1), blk, a);
                    ++r.blocks_copied;
                }
            }
        }
    }
    job.bar = 0;
    render(c, s, job);
    return r;
}

}  // namespace kelp
