// frame: one rendered picture of the VIC-II display window.
//
// The display window is the 320x200 area inside the border (raster lines
// 51..250, the 40 character columns). Each pixel is a C64 colour number 0..15.
// Pixels covered by the border (24 rows / 38 columns, or a frame drawn with the
// display disabled) hold the border colour of their line.
#pragma once

#include <array>
#include <cstdint>

namespace c64 {

inline constexpr int kFrameWidth = 320;
inline constexpr int kFrameHeight = 200;

struct Frame {
    std::array<uint8_t, kFrameWidth * kFrameHeight> pixels{};  // row-major, top row first
    std::array<uint8_t, kFrameHeight> border{};  // $D020 at the end of each picture line
    uint64_t number = 0;    // frame counter value of this frame (0 = first frame)
    bool complete = false;  // false while being drawn or when the machine started mid-frame

    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * kFrameWidth + x]; }
    uint8_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * kFrameWidth + x]; }
};

}  // namespace c64
