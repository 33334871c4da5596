#include "kelp/engine/settings.h"

#include <algorithm>
#include <cmath>

#include "kelp/engine/job_state.h"

namespace kelp {

int clamp_frames(int c, int n) {
    c = std::clamp(c, 0, kSlots - 1);
    return std::clamp(n, 1, kSlots - c);
}

FrameWindow frame_window(int c, int n) {
    FrameWindow w;
    w.start = std::clamp(c, 0, kSlots - 1);
    w.count = clamp_frames(w.start, n);
    w.requested = n;
    return w;
}

int bar_of_row(int row) { return static_cast<int>(std::lround(row * 4 * 2.55)); }

int bar_of_fraction(int done, int total) {
    return total > 0 ? static_cast<int>(std::lround(255.0 / total * done)) : 0;
}

int bar_of_pass(int pass, int iterations) { return iterations > 0 ? (255 / iterations) * pass : 0; }

int bar_of_merges(int merges, int initial) { return static_cast<int>(std::lround(255.0 / (initial + 1.0) * merges)); }

}  // namespace kelp
