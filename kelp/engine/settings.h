// The values every engine step reads, in one object, and the window of frames
// a step works on.
#pragma once

#include "kelp/engine/levels.h"
#include "kelp/engine/stores.h"

namespace kelp {

// Everything a step reads from its caller. Each step takes the whole value
// and uses the fields it needs; the caller fills it from wherever it keeps
// them (a window's gadgets, a command line).
struct EncoderSettings {
    int current_frame = 0;  // c: first slot of the window, 0..255
    int frames = 32;        // N: frames in the window, 1..255
    int tolerance = 8;      // T: motion-static tolerance and selection threshold, 0..256
    int amount = 256;       // A: codebook amount, the tiles 0..A-1 that take part, 2..256
    int iterations = 16;    // It: centroid-merge iterations (It + 1 passes), 1..32
    DitherSettings dither;  // dither on/off, positive, strength S and the output mode
    Levels levels = Levels::Classic;  // classic or nearest C64 greys
};

// The slots a step works on: start .. start + count - 1. A window that runs
// past the last slot (c + N > 256) is clamped to count = 256 - c; `requested`
// keeps the N asked for, so that the caller can say the window was clamped.
struct FrameWindow {
    int start = 0;
    int count = 1;
    int requested = 1;

    bool clamped() const { return requested > kSlots - start; }
    int end() const { return start + count; }  // one past the last slot
};

// c limited to 0..255, N to 1..256 - c.
FrameWindow frame_window(int c, int n);
inline FrameWindow frame_window(const EncoderSettings& s) { return frame_window(s.current_frame, s.frames); }

// N limited so that the window c .. c + N - 1 stays inside the store (and at
// least 1 frame). c is limited to 0..255.
int clamp_frames(int c, int n);

}  // namespace kelp
