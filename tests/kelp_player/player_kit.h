// Shared by the player tests and the decode-time benchmark: a short clip
// encoded by the engine from a photograph, and a run of the clip program on
// the test C64 that checks or measures every PAL frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kelp/engine/levels.h"
#include "tests/c64/c64.h"

namespace kelp::player::test {

// A clip as the encoder leaves it after reindexing.
struct EncodedClip {
    OutputMode mode = OutputMode::Multicolour;
    GreySet greys;                                      // the greys reindexing left
    std::vector<std::uint8_t> codebook;                 // raw codebook of the mode
    std::vector<std::vector<std::uint8_t>> index_maps;  // 1000 tile numbers a frame
    std::vector<std::vector<std::uint8_t>> previews;    // C64 preview, 320 x 200 levels

    std::vector<const std::uint8_t*> maps() const;
};

// A pointer to each frame's tile numbers, as build_clip_program takes them.
std::vector<const std::uint8_t*> map_pointers(const std::vector<std::vector<std::uint8_t>>& maps);

// A pan over a photograph: frame k is the 320 x 200 window at (x0 + k * dx,
// y0 + k * dy) (whole pixels, rounded down), clamped to the picture, turned
// grey. The engine selects a
// threshold codebook (tolerance 8), refines it by `merge_iterations`
// centroid-merge iterations when not 0 (kelp-encode's default is 16),
// reindexes with `levels` and the dither switches kelp-encode uses by
// default for the mode and levels, and renders each frame.
EncodedClip encode_pan(const std::string& picture, int frames, int x0, int y0, double dx, double dy,
                       OutputMode mode, int merge_iterations = 0, Levels levels = Levels::Classic);

// The colours a preview pixel shows as on the C64, for the character set on
// view: level colours, and in the interlaced mode the half (A or B) of the
// pixel pair each character set holds.
std::vector<std::uint8_t> expected_screen(const EncodedClip& clip, int frame, bool charset_b);

// One PAL frame of a playback, complete on the machine.
struct PlayedFrame {
    std::uint64_t number = 0;  // machine frame number
    int shown = 0;             // position in the played sequence (0, 1, ...)
    bool charset_b = false;    // the second character set was on view
    bool flipped = false;      // the screen changed at the start of this frame
};

struct Playback {
    std::unique_ptr<c64::Machine> machine;
    std::vector<std::uint64_t> flip_frames;    // machine frames that first showed a new clip frame
    std::vector<std::uint64_t> decode_cycles;  // clock cycles of each frame's decode call
};

// Loads and starts the program as RUN would, waits until the player shows its
// first frame, then runs `pal_frames` whole PAL frames, calling `check` after
// each with the frame and its picture.
Playback play(const std::vector<std::uint8_t>& prg, int pal_frames,
              const std::function<void(const PlayedFrame&, const c64::Frame&)>& check = {});

}  // namespace kelp::player::test
