// Builds the self-playing C64 program of a Kelp clip: the player, the raw
// codebook and one XY Delta stream per frame, in one PRG file that loads at
// $0801 and plays the clip in a loop until a key is pressed.
//
// The player draws into two screens in turn, so the screen it draws frame k
// into still holds frame k - 2. Its streams are therefore coded against the
// frame two steps back (cyclically, so the loop joins up), plus a key stream
// of frame 0 with every cell and, for two or more frames, frame 1 against
// frame 0 for the first pass. The layout behind the player:
//   codebook (2048 bytes, 4096 interlaced), key, [intro], loop
// where the loop holds frames 2 .. M - 1, 0 and 1 in that order (the order
// they are played in after the intro),
// everything below $D000.
//
// Colours: the greys the clip was reindexed to (classic 0, 68, 108, 149,
// hires 0, 149; or those the nearest mapping chose) show as the C64's black,
// dark grey, grey, light grey and white, on the bit pairs kelp::grey_code
// gives them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kelp/engine/levels.h"

namespace kelp::player {

// Playback speed: frames per second, 1 to 50 (50 = every PAL frame).
inline constexpr double kMinFps = 1.0;
inline constexpr double kMaxFps = 50.0;
inline constexpr double kDefaultFps = 12.5;  // every 4th PAL frame

// PAL frames between two clip frames, times 256, for an fps of 1 to 50:
// round(50 * 256 / fps). 12.5 fps gives 1024 (4 frames).
int frame_period(double fps);

// C64 colour number a grey shows as: 0 -> 0 (black), 68 -> 11 (dark grey),
// 108 -> 12 (grey), 149 -> 15 (light grey), 255 -> 1 (white); -1 for any
// other value.
int level_colour(int level);

struct ClipOptions {
    OutputMode mode = OutputMode::Multicolour;
    // The greys the codebook was reindexed to, darkest first; none: the
    // classic greys of the mode.
    std::optional<GreySet> greys;
    double fps = kDefaultFps;
    // When the streams do not fit: keep the first frames that do, instead of
    // refusing.
    bool fit = false;
};

// Where the parts of the clip lie in C64 memory.
struct ClipLayout {
    std::uint16_t codebook = 0;
    std::uint16_t key = 0;
    std::uint16_t first = 0;  // stream played after the key
    std::uint16_t loop = 0;
    std::uint16_t end = 0;  // just behind the last stream
};

struct ClipProgram {
    bool ok = false;
    std::string error;              // one line when !ok
    std::vector<std::uint8_t> prg;  // the program file, when ok
    int frames_given = 0;           // frames passed in
    int frames_fit = 0;             // the most of the first frames that fit
    int frames = 0;                 // frames in the program (0 when !ok)
    int stream_bytes = 0;           // bytes of all streams of those frames
    int room = 0;                   // bytes available for streams
    int period = 0;                 // frame_period(fps)
    ClipLayout layout;
};

// `codebook` is the raw codebook of the mode (2048 bytes; 4096 interlaced);
// `index_maps` hold the 1000 tile numbers of each frame (blocks in grid
// order), at least one frame. Fails with a one-line error for a codebook of
// the wrong size, no frames, an fps outside 1..50, or streams that do not
// fit (unless options.fit; frames_fit says how many would).
ClipProgram build_clip_program(std::span<const std::uint8_t> codebook,
                               std::span<const std::uint8_t* const> index_maps,
                               const ClipOptions& options);

}  // namespace kelp::player
