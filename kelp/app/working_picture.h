// The pictures a loaded frame or codebook passes through: a file's picture is
// drawn unscaled at the top-left corner of a fixed-size working picture (the
// 320 x 200 source picture or the 128 x 128 codebook picture) and the whole
// working picture is turned grey. Whatever the new picture does not cover
// keeps what the working picture showed before.
#pragma once

#include <cstdint>

#include "common/picture_io.h"

namespace kelp {

inline constexpr int kSourceWidth = 320;
inline constexpr int kSourceHeight = 200;
inline constexpr int kCodebookPictureSize = 128;

// A black picture of the given size.
common::RgbImage make_picture(int width, int height);

// Copies `picture` onto `target` at (0, 0) without scaling; parts outside
// `target` are cut off.
void draw_at_origin(common::RgbImage& target, const common::RgbImage& picture);

// Sets every pixel to grey (R + G + B) / 3, truncated, in all three channels.
void make_grey(common::RgbImage& picture);

// The grey level of pixel (x, y) of a grey picture (its red channel).
inline std::uint8_t grey_at(const common::RgbImage& picture, int x, int y) {
    return picture.pixel(x, y)[0];
}

}  // namespace kelp
