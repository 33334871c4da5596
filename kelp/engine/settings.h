// The values every engine step reads, in one object, and the window of frames
// a step works on.
#pragma once

#include "kelp/engine/levels.h"
#include "kelp/engine/stores.h"

namespace kelp {

// What a caller may set each field of EncoderSettings to, and its default.
// The window's gadgets, kelp-encode's options and the engine's own checks
// all take their limits from here. `what` names the field in messages.
struct FieldLimits {
    const char* what;
    int min;
    int max;
    int initial;
};

// c is kept 0-based; the window and the command line show and take c + 1
// (1..255).
inline constexpr FieldLimits kCurrentFrameLimits{"the current frame", 0, 254, 0};
inline constexpr FieldLimits kFramesLimits{"the amount of frames", 1, 255, 32};
inline constexpr FieldLimits kToleranceLimits{"the tolerance", 0, 256, 8};
inline constexpr FieldLimits kAmountLimits{"the codebook amount", 2, 256, 256};
inline constexpr FieldLimits kIterationsLimits{"the iterations", 1, 32, 16};
inline constexpr FieldLimits kStrengthLimits{"the dither strength", 0, 3, 2};

// The dither switches' default strength is written beside them in levels.h,
// which this header builds on.
static_assert(DitherSettings{}.strength == kStrengthLimits.initial);
static_assert(kAmountLimits.max == kTiles && kCurrentFrameLimits.max < kSlots);

// Everything a step reads from its caller. Each step takes the whole value
// and uses the fields it needs; the caller fills it from wherever it keeps
// them (a window's gadgets, a command line).
struct EncoderSettings {
    int current_frame = kCurrentFrameLimits.initial;  // c: first slot of the window
    int frames = kFramesLimits.initial;               // N: frames in the window
    int tolerance = kToleranceLimits.initial;  // T: motion-static tolerance and selection threshold
    int amount = kAmountLimits.initial;  // A: codebook amount, the tiles 0..A-1 that take part
    int iterations = kIterationsLimits.initial;  // It: centroid-merge iterations (It + 1 passes)
    DitherSettings dither;            // dither on/off, positive, strength S and the output mode
    Levels levels = Levels::Classic;  // classic or nearest C64 greys
};

// The rules between fields.
// Threshold selection works with the whole codebook: its run takes A = 256,
// and a caller that shows A shows 256 from then on.
inline constexpr int kThresholdSelectionAmount = kAmountLimits.max;
inline EncoderSettings threshold_selection_settings(EncoderSettings s) {
    s.amount = kThresholdSelectionAmount;
    return s;
}
// The dither strength that goes with the output mode and the levels: 0 with
// hires, interlace or the nearest greys (any of them switched on), the
// default with none.
constexpr int strength_for_mode(bool hires, bool interlace, Levels levels) {
    return hires || interlace || levels == Levels::Nearest ? 0 : kStrengthLimits.initial;
}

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
inline FrameWindow frame_window(const EncoderSettings& s) {
    return frame_window(s.current_frame, s.frames);
}

// N limited so that the window c .. c + N - 1 stays inside the store (and at
// least 1 frame). c is limited to 0..255.
int clamp_frames(int c, int n);

}  // namespace kelp
