#include "kelp/app/working_picture.h"

#include <gtest/gtest.h>

namespace {

common::RgbImage filled(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    common::RgbImage p = kelp::make_picture(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* px = p.pixel(x, y);
            px[0] = r, px[1] = g, px[2] = b;
        }
    return p;
}

TEST(KelpAppWorkingPicture, GreyIsTruncatedMean) {
    common::RgbImage p = kelp::make_picture(4, 1);
    const std::uint8_t in[4][3] = {{255, 255, 254}, {1, 1, 0}, {10, 20, 30}, {255, 0, 0}};
    const std::uint8_t out[4] = {254, 0, 20, 85};
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c) p.pixel(x, 0)[c] = in[x][c];
    kelp::make_grey(p);
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(p.pixel(x, 0)[c], out[x]) << x;
}

// A smaller picture covers only the top-left part; the rest keeps the
// previous frame. A larger one is cut to the target.
TEST(KelpAppWorkingPicture, DrawsUnscaledAtTopLeft) {
    common::RgbImage target = filled(320, 200, 90, 90, 90);
    kelp::draw_at_origin(target, filled(160, 100, 30, 30, 30));
    EXPECT_EQ(kelp::grey_at(target, 0, 0), 30);
    EXPECT_EQ(kelp::grey_at(target, 159, 99), 30);
    EXPECT_EQ(kelp::grey_at(target, 160, 99), 90);
    EXPECT_EQ(kelp::grey_at(target, 159, 100), 90);
    EXPECT_EQ(kelp::grey_at(target, 319, 199), 90);

    common::RgbImage codebook = kelp::make_picture(128, 128);
    common::RgbImage big = filled(500, 300, 7, 8, 9);
    big.pixel(127, 127)[0] = 200;
    big.pixel(128, 127)[0] = 201;
    kelp::draw_at_origin(codebook, big);
    EXPECT_EQ(codebook.pixel(127, 127)[0], 200);
    EXPECT_EQ(codebook.pixel(0, 0)[2], 9);

    kelp::draw_at_origin(codebook, common::RgbImage{});  // an empty picture draws nothing
    EXPECT_EQ(codebook.pixel(0, 0)[2], 9);
}

}  // namespace
