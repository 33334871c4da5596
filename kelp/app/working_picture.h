// Drawing a loaded picture onto a working picture: the picture is drawn
// unscaled at the top-left corner of a fixed-size grey picture (the 320 x 200
// source picture or the 128 x 128 codebook picture) and turned grey. A larger
// picture is cut to the target's size; a smaller one covers only the top-left
// part, and the rest keeps what the target showed before.
#pragma once

#include <cstdint>

#include "common/picture_io.h"

namespace kelp {

// Grey level of a colour: (R + G + B) / 3, truncated.
constexpr std::uint8_t grey_of(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return std::uint8_t((r + g + b) / 3);
}

// Draws `picture` at (0, 0) of a grey target of width x height bytes
// (row-major), each covered pixel as its grey level.
void draw_grey_at_origin(std::uint8_t* target, int width, int height,
                         const common::RgbImage& picture);

// A 24-bit picture of a grey one, every pixel with R = G = B = the grey level.
common::RgbImage grey_to_rgb(const std::uint8_t* grey, int width, int height);

}  // namespace kelp
