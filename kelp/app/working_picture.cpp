/*
 * Draws a colour picture into the top-left of a grey byte buffer as grey levels, and expands a
 * grey buffer back into an RGB picture with equal channels.
 */
#include "kelp/app/working_picture.h"

#include <algorithm>

namespace kelp {

void draw_grey_at_origin(std::uint8_t* target, int width, int height,
                         const common::RgbImage& picture) {
    // Only the overlap is drawn: a 640 x 480 picture on a 320 x 200 target fills all 320 x 200.
    const int w = std::min(width, picture.width);
    const int h = std::min(height, picture.height);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* p = picture.pixel(0, y);
        // Rows advance by the target's width, not by w.
        std::uint8_t* out = target + std::size_t(y) * width;
        for (int x = 0; x < w; ++x, p += 3) out[x] = grey_of(p[0], p[1], p[2]);
    }
}

common::RgbImage grey_to_rgb(const std::uint8_t* grey, int width, int height) {
    common::RgbImage p;
    p.width = width;
    p.height = height;
    p.rgb.resize(std::size_t(width) * height * 3);
    for (std::size_t i = 0, n = std::size_t(width) * height; i < n; ++i)
        p.rgb[i * 3] = p.rgb[i * 3 + 1] = p.rgb[i * 3 + 2] = grey[i];
    return p;
}

}  // namespace kelp
