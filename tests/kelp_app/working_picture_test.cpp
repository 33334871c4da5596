/*
 * Tests kelp::draw_grey_at_origin. It writes an RgbImage into a row-major target of given width
 * and height, one grey byte per pixel, starting at the top-left corner, without scaling and
 * without touching pixels outside the overlap. filled() builds single-colour pictures for it.
 */
#include "kelp/app/working_picture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

common::RgbImage filled(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    common::RgbImage p;
    p.width = w;
    p.height = h;
    p.rgb.resize(std::size_t(w) * h * 3);
    for (std::size_t i = 0; i < p.rgb.size(); i += 3)
        p.rgb[i] = r, p.rgb[i + 1] = g, p.rgb[i + 2] = b;
    return p;
}

TEST(KelpAppWorkingPicture, GreyIsTruncatedMean) {
    const std::uint8_t in[][3] = {
        {255, 255, 254}, {1, 1, 0}, {10, 20, 30}, {255, 0, 0}, {255, 255, 255}};
    // Truncated means: (255 + 255 + 254) / 3 = 254.67 gives 254, (1 + 1 + 0) / 3 gives 0, (10 + 20
    // + 30) / 3 = 20 and 255 / 3 = 85.
    const std::uint8_t out[] = {254, 0, 20, 85, 255};
    common::RgbImage p = filled(5, 1, 0, 0, 0);
    for (int x = 0; x < 5; ++x)
        for (int c = 0; c < 3; ++c) p.pixel(x, 0)[c] = in[x][c];
    // Prefilled with 77 so that a pixel left unwritten would show.
    std::vector<std::uint8_t> grey(5, 77);
    kelp::draw_grey_at_origin(grey.data(), 5, 1, p);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(grey[x], out[x]) << x;
}

// A smaller picture covers only the top-left part; the rest keeps the
// previous frame. A larger one is cut to the target.
TEST(KelpAppWorkingPicture, DrawsUnscaledAtTopLeft) {
    std::vector<std::uint8_t> frame(320 * 200, 90);
    kelp::draw_grey_at_origin(frame.data(), 320, 200, filled(160, 100, 30, 30, 30));
    auto at = [&](int x, int y) { return frame[std::size_t(y) * 320 + x]; };
    EXPECT_EQ(at(0, 0), 30);
    EXPECT_EQ(at(159, 99), 30);
    EXPECT_EQ(at(160, 99), 90);
    EXPECT_EQ(at(159, 100), 90);
    EXPECT_EQ(at(319, 199), 90);

    std::vector<std::uint8_t> codebook(128 * 128, 0);
    common::RgbImage big = filled(500, 300, 6, 9, 9);
    big.pixel(127, 127)[0] = 201;
    big.pixel(128, 127)[0] = 255;
    big.pixel(0, 128)[0] = 255;
    kelp::draw_grey_at_origin(codebook.data(), 128, 128, big);
    // (201 + 9 + 9) / 3 = 73 and (6 + 9 + 9) / 3 = 8; the 255s at column 128 and row 128 lie
    // outside the 128 x 128 target and must not land in it.
    EXPECT_EQ(codebook[127 * 128 + 127], 73);
    EXPECT_EQ(codebook[0], 8);

    // An empty picture has width and height 0, so the target keeps its values.
    kelp::draw_grey_at_origin(codebook.data(), 128, 128, common::RgbImage{});  // draws nothing
    EXPECT_EQ(codebook[0], 8);
}

}  // namespace
