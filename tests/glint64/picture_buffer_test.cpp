/*
 * Tests how CPictureBuffer creates and releases its 32-bit section, grabs a rectangle from an
 * in-memory source, and skips its operations when there is no picture. Gradient gives each pixel a
 * colour built from its own coordinates, so the test can trace any grabbed byte back to its source
 * pixel. The grab tests check three things: rows are stored bottom-up with blue first, pixels
 * outside the source come out black, and source rows are stepped by the view's stride.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "glint64/app/picture_fit.h"
#include "glint64/output/c64_data.h"
#include "tests/glint64/test_pictures.h"

namespace {

// Red is the low byte of x, green the low byte of y, and blue x + y + 1. The + 1 makes pixel (0,
// 0) read as (0, 0, 1), so it can be told apart from the black fill beyond the source.
common::RgbImage Gradient(int w, int h) {
    common::RgbImage img;
    img.width = w;
    img.height = h;
    img.rgb.resize(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.pixel(x, y);
            p[0] = std::uint8_t(x), p[1] = std::uint8_t(y), p[2] = std::uint8_t(x + y + 1);
        }
    return img;
}

TEST(Glint64PictureBuffer, CreateFillsHeaderAndReleaseEmpties) {
    CPictureBuffer pb;
    EXPECT_EQ(pb.m_size.cx, 0);
    EXPECT_EQ(pb.m_pBits, nullptr);
    ASSERT_TRUE(pb.Create(320, 200));
    const DibHeader& h = pb.m_bmi.bmiHeader;
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 320);
    EXPECT_EQ(h.biHeight, 200);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 32);
    EXPECT_EQ(h.biCompression, BI_RGB);
    // 320 * 200 pixels at 4 bytes each is 256,000 bytes.
    EXPECT_EQ(h.biSizeImage, 256000u);
    EXPECT_NE(pb.m_hBitmap, nullptr);
    pb.Release();
    EXPECT_EQ(pb.m_hBitmap, nullptr);
    EXPECT_EQ(pb.m_size.cx, 0);
    EXPECT_EQ(pb.m_size.cy, 0);
    // Widths of zero or below are refused and leave the buffer empty.
    EXPECT_FALSE(pb.Create(0, 200));
    EXPECT_FALSE(pb.Create(-5, 10));
    EXPECT_EQ(pb.m_pBits, nullptr);
    EXPECT_EQ(pb.m_size.cx, 0);
}

TEST(Glint64PictureBuffer, GrabStoresBottomRowFirst) {
    const common::RgbImage desk = Gradient(400, 300);
    CPictureBuffer pb;  // no section yet: the grab creates it
    pb.Grab(CMemoryGrabSource(PixelViewOf(desk)), 10, 20, 320, 200);
    ASSERT_TRUE(pb.Is320x200());
    // Position 0 is the bottom-left pixel of the rectangle, 63,999 the top-right.
    const std::uint8_t* first = pb.m_pBits;
    // Pixel 63,999 is the last of the 64,000 (320 * 200), at 4 bytes each.
    const std::uint8_t* last = pb.m_pBits + 63999 * 4;
    const std::uint8_t* bl = desk.pixel(10, 20 + 199);
    const std::uint8_t* tr = desk.pixel(10 + 319, 20);
    // The buffer holds blue, green, red, so byte 0 matches the source's third component.
    EXPECT_EQ(first[0], bl[2]);
    EXPECT_EQ(first[1], bl[1]);
    EXPECT_EQ(first[2], bl[0]);
    EXPECT_EQ(last[0], tr[2]);
    EXPECT_EQ(last[1], tr[1]);
    EXPECT_EQ(last[2], tr[0]);
    // PixelRgb counts y from the top, so buffer (5, 7) is source (10 + 5, 20 + 7).
    EXPECT_EQ(PixelRgb(pb, 5, 7),
              (Rgb{desk.pixel(15, 27)[0], desk.pixel(15, 27)[1], desk.pixel(15, 27)[2]}));
}

TEST(Glint64PictureBuffer, GrabBeyondTheSourceIsBlack) {
    const common::RgbImage desk = Gradient(100, 50);
    CPictureBuffer pb;
    // With the origin at (-20, -10), buffer (20, 10) is source (0, 0). The source ends at buffer x
    // 120 and y 60.
    pb.Grab(CMemoryGrabSource(PixelViewOf(desk)), -20, -10, 320, 200);
    EXPECT_EQ(PixelRgb(pb, 0, 0), (Rgb{0, 0, 0}));  // left of and above the source
    EXPECT_EQ(PixelRgb(pb, 19, 30), (Rgb{0, 0, 0}));
    EXPECT_EQ(PixelRgb(pb, 120, 30), (Rgb{0, 0, 0}));  // right of it
    EXPECT_EQ(PixelRgb(pb, 30, 60), (Rgb{0, 0, 0}));   // below it
    EXPECT_EQ(PixelRgb(pb, 20, 10), (Rgb{0, 0, 1}));   // its top-left pixel
    // A rectangle far away: all black, and no overflow in the clipping.
    pb.Grab(CMemoryGrabSource(PixelViewOf(desk)), 2147483000, -2147483000, 320, 200);
    for (int p = 0; p < 64000; ++p)
        ASSERT_EQ(pb.m_pBits[p * 4] | pb.m_pBits[p * 4 + 1] | pb.m_pBits[p * 4 + 2], 0);
}

TEST(Glint64PictureBuffer, GrabStepsRowsByTheViewsStride) {
    // Rows 7 bytes longer than the pixels: a grab that stepped by width * 3
    // would drift one pixel and a third further left on every row.
    const int w = 330, h = 210;
    // Each row is 997 bytes: 990 of pixels and 7 of 0xEE padding.
    const std::size_t stride = std::size_t(w) * 3 + 7;
    std::vector<std::uint8_t> rows(stride * h, 0xEE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = rows.data() + y * stride + x * 3;
            p[0] = std::uint8_t(x), p[1] = std::uint8_t(y), p[2] = std::uint8_t(x + y);
        }
    CPictureBuffer pb;
    pb.Grab(CMemoryGrabSource(RgbPixelView{rows.data(), w, h, stride}), 5, 6, 320, 200);
    // With origin (5, 6), buffer (x, y) is source (x + 5, y + 6), whose blue is x + y + 11 cut to
    // a byte. For example, (319, 199) gives red 324 & 255 = 68.
    for (auto [x, y] : {std::pair{0, 0}, {319, 0}, {0, 199}, {319, 199}, {100, 123}})
        EXPECT_EQ(PixelRgb(pb, x, y), (Rgb{(x + 5) & 255, (y + 6) & 255, (x + y + 11) & 255}))
            << x << "," << y;
}

TEST(Glint64PictureBuffer, NoSectionMeansNothingHappens) {
    CPictureBuffer pb;
    pb.ApplySaturation(200, true);
    pb.ApplyGamma(2.0);
    pb.ApplyContrast(100, 10);
    pb.Convert(ModeFliInterlaced, true, true, true);
    std::vector<std::uint8_t> out;
    // Without a section, WriteC64Data leaves the output empty.
    WriteC64Data(pb, ModeHires, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(pb.m_size.cx, 0);

    // A picture of another size is adjusted but never converted.
    CPictureBuffer small;
    ASSERT_TRUE(small.Create(64, 64));
    // Every byte, alpha included, is set to 200, so any conversion of the first pixel would show.
    std::memset(small.m_pBits, 200, 64 * 64 * 4);
    small.Convert(ModeHires, true, false, true);
    EXPECT_EQ(small.m_pBits[0], 200);
    WriteC64Data(small, ModeHires, out);
    EXPECT_TRUE(out.empty());
}

}  // namespace
