/*
 * Clamps a window's start and length into the 256 slots.
 */
#include "kelp/engine/settings.h"

#include <algorithm>

namespace kelp {

int clamp_frames(int c, int n) {
    c = std::clamp(c, 0, kSlots - 1);
    // Example: c = 250, N = 32 yields 6 frames.
    return std::clamp(n, 1, kSlots - c);
}

FrameWindow frame_window(int c, int n) {
    FrameWindow w;
    w.start = std::clamp(c, 0, kSlots - 1);
    w.count = clamp_frames(w.start, n);
    w.requested = n;
    return w;
}

}  // namespace kelp
