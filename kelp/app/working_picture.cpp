#include "kelp/app/working_picture.h"

#include <algorithm>
#include <cstring>

namespace kelp {

common::RgbImage make_picture(int width, int height) {
    common::RgbImage p;
    p.width = width;
    p.height = height;
    p.rgb.assign(std::size_t(width) * height * 3, 0);
    return p;
}

void draw_at_origin(common::RgbImage& target, const common::RgbImage& picture) {
    const int w = std::min(target.width, picture.width);
    const int h = std::min(target.height, picture.height);
    if (w <= 0 || h <= 0) return;
    for (int y = 0; y < h; ++y)
        std::memcpy(target.pixel(0, y), picture.pixel(0, y), std::size_t(w) * 3);
}

void make_grey(common::RgbImage& picture) {
    std::uint8_t* p = picture.rgb.data();
    const std::size_t n = std::size_t(picture.width) * picture.height;
    for (std::size_t i = 0; i < n; ++i, p += 3) {
        const std::uint8_t g = std::uint8_t((p[0] + p[1] + p[2]) / 3);
        p[0] = p[1] = p[2] = g;
    }
}

}  // namespace kelp
