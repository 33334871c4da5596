/*
 * Tests the picture reader and writers. PNG, JPEG and BMP files are built in memory with libpng,
 * with libjpeg or byte by byte, then decoded through read_picture_memory or read_picture, and the
 * RGB result or the error text is compared. Damaged and forged inputs are made from good fixtures
 * by cutting bytes, zeroing runs or patching header fields. A replacement global operator new
 * records the largest single allocation, so a test can reset it just before a decode and check
 * that a refused file never led to a large buffer.
 */
#include "common/picture_io.h"

#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <jpeglib.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

namespace fs = std::filesystem;

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// The largest single allocation through operator new since the last reset:
// shows whether a reader sized a buffer from a header it should not trust.
static std::atomic<std::size_t> largest_allocation{0};

// Raises largest_allocation to n with a compare-exchange loop: on failure compare_exchange_weak
// reloads `seen`, and the loop stops once another thread has stored a value at least as large as
// n.
void* operator new(std::size_t n) {
    std::size_t seen = largest_allocation.load();
    while (n > seen && !largest_allocation.compare_exchange_weak(seen, n)) {
    }
    // Zero-byte requests allocate one byte, because malloc(0) may return null and that would turn
    // a valid empty allocation into bad_alloc.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Both delete forms release with std::free because every block came from std::malloc above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
using Bytes = std::vector<std::uint8_t>;

namespace {

// Fills a w x h picture whose channels wrap through the uint8_t casts; for example x=7, y=0 gives
// red 7*37 = 259, stored as 3.
common::RgbImage pattern(int w, int h) {
    common::RgbImage img;
    img.width = w;
    img.height = h;
    // The buffer is sized before any pixel() write, since every write below goes into rgb.
    img.rgb.resize(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = img.pixel(x, y);
            p[0] = std::uint8_t(x * 37 + y);
            p[1] = std::uint8_t(y * 53 + 7);
            p[2] = std::uint8_t((x ^ y) * 11);
        }
    return img;
}

// Adapts a byte vector to the pointer-and-length memory reader; err stays optional so a test can
// ignore the reason.
bool decode(const Bytes& b, common::RgbImage& out, std::string* err = nullptr) {
    return common::read_picture_memory(b.data(), b.size(), out, err);
}

// ---- PNG fixtures written with libpng itself, in the layouts cameras and
// paint programs produce.
struct PngCase {
    const char* name;
    int color_type;
    int depth;
    int interlace;
};

// Write callback handed to png_set_write_fn: appends each block libpng emits to the Bytes passed
// as the io pointer.
void png_sink(png_structp png, png_bytep d, png_size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), d, d + n);
}

// Writes a 5x3 picture whose expected RGB is the grey ramp / palette /
// colour below, and returns the RGB each pixel should decode to.
Bytes make_png(const PngCase& c, common::RgbImage& expect) {
    // The expected image starts all zero and is filled pixel by pixel alongside the file rows, so
    // expect and file always describe the same picture.
    const int w = 5, h = 3;
    expect.width = w;
    expect.height = h;
    expect.rgb.assign(w * h * 3, 0);
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, png_sink, nullptr);
    // Compression and filter methods are both 0, and interlace comes from the case, so the ADAM7
    // case differs from rgb8 only in this field.
    png_set_IHDR(png, info, w, h, c.depth, c.color_type, c.interlace, 0, 0);
    png_color pal[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};
    if (c.color_type == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, pal, 4);
        // One tRNS entry makes palette index 0 transparent; the decoder must still return plain
        // 3-byte RGB with the palette colour.
        png_byte trans[1] = {0};
        png_set_tRNS(png, info, trans, 1, nullptr);  // must not leak an alpha channel
    }
    png_write_info(png, info);
    const int channels = c.color_type == PNG_COLOR_TYPE_RGB          ? 3
                         : c.color_type == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                         : c.color_type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                     : 1;
    const int bytes_per_sample = c.depth == 16 ? 2 : 1;
    // Each row is zero-filled and has room for 16-bit samples plus slack. Zeroing matters because
    // packed 1-bit and 2-bit samples are ORed into these bytes.
    std::vector<std::vector<png_byte>> rows(h, std::vector<png_byte>(w * channels * 2 + 8, 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* e = expect.pixel(x, y);
            // Grey and colour value for the pixel; for example x=4, y=2 gives (4+10)*17 = 238.
            int v = (x + y * w) * 17 % 256;
            if (c.color_type == PNG_COLOR_TYPE_PALETTE) {
                // Palette index cycles along diagonals; for example x=3, y=2 gives index 1
                // (green), ORed into byte 0 at shift 6-2*3 = 0.
                int i = (x + y) % 4;
                e[0] = pal[i].red, e[1] = pal[i].green, e[2] = pal[i].blue;
                // 2-bit palette indices packed MSB first
                rows[y][x / 4] |= png_byte(i << (6 - 2 * (x % 4)));
                continue;
            }
            // Among the cases, only grey1 reaches this 1-bit branch, which sets black or white on
            // a checkerboard, 8 pixels per byte from the most significant bit.
            if (c.depth == 1) {
                int bit = (x + y) & 1;
                e[0] = e[1] = e[2] = bit ? 255 : 0;
                rows[y][x / 8] |= png_byte(bit << (7 - x % 8));
                continue;
            }
            // The fourth sample is the alpha of RGBA. The expected RGB ignores it, so the reader
            // must drop alpha, not blend it.
            int samples[4] = {v, 255 - v, v / 2, 128};
            if (channels <= 2)
                e[0] = e[1] = e[2] = std::uint8_t(v);
            else
                e[0] = std::uint8_t(v), e[1] = std::uint8_t(255 - v), e[2] = std::uint8_t(v / 2);
            for (int ch = 0; ch < channels; ++ch) {
                // Grey-alpha rows carry v then an alpha of 128; other layouts take their samples
                // from the table in order.
                int s = channels <= 2 ? (ch == 0 ? v : 128) : samples[ch];
                png_byte* p = &rows[y][(x * channels + ch) * bytes_per_sample];
                p[0] = png_byte(s);
                // Writing s into both bytes of a big-endian 16-bit sample gives s*257, which
                // reduces back to exactly s whether the reader keeps the high byte or rescales.
                if (bytes_per_sample == 2) p[1] = png_byte(s);  // 16-bit value s*257
            }
        }
    std::vector<png_bytep> ptrs;
    for (auto& r : rows) ptrs.push_back(r.data());
    // png_write_image runs the interlace passes itself, so the ADAM7 case also passes whole rows
    // here.
    png_write_image(png, ptrs.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Every layout must decode to 5x3 with byte-identical RGB, so greyscale expansion, palette lookup
// and bit unpacking are all exact.
TEST(PictureIo, PngLayoutsDecodeToRgb) {
    const PngCase cases[] = {
        {"rgb8", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE},
        {"rgb16", PNG_COLOR_TYPE_RGB, 16, PNG_INTERLACE_NONE},
        {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_NONE},
        {"grey8", PNG_COLOR_TYPE_GRAY, 8, PNG_INTERLACE_NONE},
        {"grey1", PNG_COLOR_TYPE_GRAY, 1, PNG_INTERLACE_NONE},
        {"greyalpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, PNG_INTERLACE_NONE},
        {"palette2+tRNS", PNG_COLOR_TYPE_PALETTE, 2, PNG_INTERLACE_NONE},
        {"rgb8 interlaced", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_ADAM7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        common::RgbImage expect, got;
        Bytes file = make_png(c, expect);
        std::string err;
        ASSERT_TRUE(decode(file, got, &err)) << err;
        EXPECT_EQ(got.width, 5);
        EXPECT_EQ(got.height, 3);
        EXPECT_EQ(got.rgb, expect.rgb);
    }
}

// ---- JPEG fixtures written with libjpeg.
Bytes make_jpeg(const common::RgbImage& img, bool grey) {
    // Zero-initialised structs before jpeg_std_error and jpeg_create_compress set them up.
    jpeg_compress_struct c{};
    jpeg_error_mgr jerr{};
    c.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer and grows it as needed; it is copied out and
    // released with std::free after compression finishes.
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = img.width;
    c.image_height = img.height;
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    // Quality 100 with baseline forced keeps the error small enough for the tolerance checked in
    // the test.
    jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);
    // The row holds three channels per pixel; grey output uses only the first width bytes, filled
    // from each pixel's red channel.
    std::vector<std::uint8_t> row(img.width * 3);
    // next_scanline advances by one for each jpeg_write_scanlines call, so the loop writes every
    // source row once, top to bottom.
    while (c.next_scanline < c.image_height) {
        const std::uint8_t* src = img.pixel(0, c.next_scanline);
        if (grey)
            for (int x = 0; x < img.width; ++x) row[x] = src[x * 3];
        else
            std::memcpy(row.data(), src, row.size());
        JSAMPROW r[1] = {row.data()};
        jpeg_write_scanlines(&c, r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes out(mem, mem + size);
    std::free(mem);
    return out;
}

// The gradient reaches 230 in red and 225 in green, so clipping does not hide errors.
TEST(PictureIo, JpegColourAndGreyDecodeCloseToSource) {
    // A smooth picture survives quality 100 within a few levels.
    common::RgbImage src;
    src.width = 24;
    src.height = 16;
    src.rgb.resize(24 * 16 * 3);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            auto* p = src.pixel(x, y);
            p[0] = std::uint8_t(x * 10), p[1] = std::uint8_t(y * 15), p[2] = 128;
        }
    for (bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey" : "colour");
        common::RgbImage got;
        std::string err;
        ASSERT_TRUE(decode(make_jpeg(src, grey), got, &err)) << err;
        ASSERT_EQ(got.width, 24);
        ASSERT_EQ(got.height, 16);
        int worst = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    // A grey JPEG was encoded from the red channel, so all three decoded channels
                    // are compared against source red.
                    int want = grey ? src.pixel(x, y)[0] : src.pixel(x, y)[ch];
                    worst = std::max(worst, std::abs(got.pixel(x, y)[ch] - want));
                }
        EXPECT_LE(worst, 10);  // chroma is subsampled
    }
}

// ---- BMP fixtures assembled byte by byte.
struct BmpLayout {
    int width, height;  // height < 0: top-down
    int bpp;
    std::uint32_t compression = 0;
    int palette_entries = 0;
};

// Stores v little-endian at offset `at`, the byte order of the BMP header fields.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

// Pixel (x, y) (y from the top) is colour (x*40, y*60, x+y) in 24/32-bit files;
// 8-bit files use index (x+y)%palette with palette entry i = (i*50, 255-i, 7).
Bytes make_bmp(const BmpLayout& s) {
    // Rows are padded to 4-byte multiples; for example width 3 at 24 bits gives (72+31)/32*4 = 12
    // bytes, 9 of pixels and 3 of padding.
    const int h = std::abs(s.height);
    const std::size_t stride = ((std::size_t(s.width) * s.bpp + 31) / 32) * 4;
    const std::size_t pal = std::size_t(s.palette_entries) * 4;
    // 54 bytes hold the 14-byte file header and the 40-byte info header; the palette, if any,
    // follows, then the pixel rows.
    Bytes b(54 + pal + stride * h, 0);
    b[0] = 'B', b[1] = 'M';
    put32(b, 2, std::uint32_t(b.size()));
    // Offset of the pixel data, which lies just after the palette.
    put32(b, 10, std::uint32_t(54 + pal));
    put32(b, 14, 40);
    put32(b, 18, std::uint32_t(s.width));
    put32(b, 22, std::uint32_t(s.height));
    // One colour plane at offset 26 and the bits per pixel at 28.
    b[26] = 1;
    b[28] = std::uint8_t(s.bpp);
    put32(b, 30, s.compression);
    // A full 256-entry palette is written as 0 in the colours-used field, which the reader must
    // take as the full 2^8 entries.
    put32(b, 46, std::uint32_t(s.palette_entries == 256 ? 0 : s.palette_entries));
    for (int i = 0; i < s.palette_entries; ++i) {
        // Palette entries are stored blue, green, red, reserved, so entry i decodes to (i*50,
        // 255-i, 7).
        b[54 + i * 4 + 0] = 7;
        b[54 + i * 4 + 1] = std::uint8_t(255 - i);
        b[54 + i * 4 + 2] = std::uint8_t(i * 50);
    }
    for (int y = 0; y < h; ++y) {
        // A positive height means bottom-up storage: picture row y is file row h-1-y. A negative
        // height keeps the rows in order.
        int file_row = s.height < 0 ? y : h - 1 - y;
        std::uint8_t* row = &b[54 + pal + file_row * stride];
        for (int x = 0; x < s.width; ++x) {
            if (s.bpp == 8) {
                // The index is (x+y)%4 whatever the palette size, so a 2-entry palette gets
                // indices past its end on purpose.
                row[x] = std::uint8_t((x + y) % 4);
            } else {
                // Pixels are stored as blue, green, red; at 32 bits the fourth byte of each pixel
                // stays zero.
                std::uint8_t* p = row + x * (s.bpp / 8);
                p[0] = std::uint8_t(x + y), p[1] = std::uint8_t(y * 60),
                p[2] = std::uint8_t(x * 40);
            }
        }
    }
    return b;
}

// Cases are {width, height, bpp, compression, palette entries}: bottom-up and top-down rows at 24,
// 32 and 8 bits, with both a short and a full palette.
TEST(PictureIo, BmpLayoutsDecode) {
    const BmpLayout cases[] = {
        {3, 2, 24}, {3, -2, 24}, {5, 3, 32}, {5, -3, 32}, {3, 2, 8, 0, 4}, {5, -2, 8, 0, 256},
    };
    for (const auto& s : cases) {
        SCOPED_TRACE(std::to_string(s.bpp) + "-bit h=" + std::to_string(s.height));
        common::RgbImage got;
        std::string err;
        ASSERT_TRUE(decode(make_bmp(s), got, &err)) << err;
        ASSERT_EQ(got.width, s.width);
        ASSERT_EQ(got.height, std::abs(s.height));
        for (int y = 0; y < got.height; ++y)
            for (int x = 0; x < got.width; ++x) {
                const std::uint8_t* p = got.pixel(x, y);
                if (s.bpp == 8) {
                    int i = (x + y) % 4;
                    EXPECT_EQ(p[0], std::uint8_t(i * 50));
                    EXPECT_EQ(p[1], std::uint8_t(255 - i));
                    EXPECT_EQ(p[2], 7);
                } else {
                    EXPECT_EQ(p[0], std::uint8_t(x * 40));
                    EXPECT_EQ(p[1], std::uint8_t(y * 60));
                    EXPECT_EQ(p[2], std::uint8_t(x + y));
                }
            }
    }
}

// Pixel (3,0) has index 3 with only entries 0 and 1 present; it must decode as black, not fail or
// read past the palette.
TEST(PictureIo, BmpIndexPastPaletteIsBlack) {
    Bytes b = make_bmp({4, 1, 8, 0, 2});  // indices 0..3, only 2 palette entries
    common::RgbImage got;
    ASSERT_TRUE(decode(b, got));
    EXPECT_EQ(got.pixel(3, 0)[0], 0);
    EXPECT_EQ(got.pixel(3, 0)[1], 0);
    EXPECT_EQ(got.pixel(3, 0)[2], 0);
}

TEST(PictureIo, BadFilesFailWithAReason) {
    common::RgbImage src = pattern(9, 7);
    Bytes png;
    {
        std::string path = (fs::temp_directory_path() / "pio_trunc.png").string();
        // The writer output is read back with at most 4096 bytes requested; the second resize
        // trims the vector to what fread returned.
        ASSERT_TRUE(common::write_png(path, src));
        FILE* f = std::fopen(path.c_str(), "rb");
        png.resize(4096);
        png.resize(std::fread(png.data(), 1, png.size(), f));
        std::fclose(f);
        fs::remove(path);
    }
    Bytes jpeg = make_jpeg(pattern(64, 64), false);
    Bytes bmp24 = make_bmp({3, 2, 24});
    // An 8-bit file whose compression field is 1; the reader must refuse it and name BI_RGB in its
    // reason.
    Bytes rle = make_bmp({3, 2, 8, 1, 4});
    Bytes bpp16 = make_bmp({3, 2, 16});
    Bytes huge = make_bmp({3, 2, 24});
    // The width field is patched to 0x7fffffff while the file keeps its 3x2 pixel data.
    put32(huge, 18, 0x7fffffff);
    Bytes badpal = make_bmp({3, 2, 8, 0, 4});
    // Colours-used claims 100000 entries, more than an 8-bit index reaches and more than the file
    // holds.
    put32(badpal, 46, 100000);

    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "not a PNG, JPEG or BMP"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "not a PNG, JPEG or BMP"},
        {"png cut in the header", Bytes(png.begin(), png.begin() + 20), "truncated"},
        {"png cut in the pixels", Bytes(png.begin(), png.end() - 30), "PNG:"},
        {"jpeg cut short", Bytes(jpeg.begin(), jpeg.end() - 300), "truncated"},
        {"jpeg header only", Bytes(jpeg.begin(), jpeg.begin() + 4), "JPEG:"},
        {"bmp cut in the pixels", Bytes(bmp24.begin(), bmp24.end() - 1), "truncated"},
        {"bmp cut in the header", Bytes(bmp24.begin(), bmp24.begin() + 30), "truncated"},
        {"bmp compressed", rle, "BI_RGB"},
        {"bmp 16-bit", bpp16, "16-bit"},
        {"bmp absurd size", huge, "too large"},
        {"bmp palette too long", badpal, "palette"},
    };
    // Each failure must carry its reason, fit on one line, and leave got.rgb empty rather than
    // partly filled.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        common::RgbImage got;
        std::string err;
        EXPECT_FALSE(decode(c.bytes, got, &err));
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        EXPECT_EQ(err.find('\n'), std::string::npos);
        EXPECT_TRUE(got.rgb.empty());
    }
}

TEST(PictureIo, WritersRoundTripExactly) {
    // Odd width exercises the BMP row padding.
    common::RgbImage src = pattern(7, 5);
    // The process id in the folder name keeps concurrent test runs from sharing files.
    fs::path dir = fs::temp_directory_path() / ("pio." + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (bool png : {true, false}) {
        std::string path = (dir / (png ? "a.png" : "a.bmp")).string();
        std::string err;
        ASSERT_TRUE(png ? common::write_png(path, src, &err) : common::write_bmp24(path, src, &err))
            << err;
        common::RgbImage got;
        ASSERT_TRUE(common::read_picture(path, got, &err)) << err;
        EXPECT_EQ(got.width, 7);
        EXPECT_EQ(got.height, 5);
        EXPECT_EQ(got.rgb, src.rgb);
    }
    // Each 7-pixel row is 21 bytes padded to 24, so 5 rows give 54 + 120 bytes.
    EXPECT_EQ(common::encode_bmp24(src).size(), 54u + 24 * 5);
    std::string err;
    common::RgbImage none;
    // The message for an unreadable file must contain its path.
    EXPECT_FALSE(common::read_picture((dir / "missing.png").string(), none, &err));
    EXPECT_NE(err.find("missing.png"), std::string::npos);
    fs::remove_all(dir);
}

// ---- Damaged and forged files: refused with a reason, quickly, and without
// a buffer sized from a header the data does not bear out.

std::size_t find_marker(const Bytes& b, std::uint8_t marker) {
    // The search starts after the 2-byte start-of-image marker and returns b.size() when the
    // marker is absent.
    for (std::size_t i = 2; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == marker) return i;
    return b.size();
}

// The JPEG with its frame header claiming `w` x `h` pixels.
Bytes with_jpeg_size(Bytes jpeg, int w, int h) {
    // In a baseline frame header, after the marker and its 2-byte length comes a precision byte,
    // then big-endian height at +5 and width at +7.
    const std::size_t sof = find_marker(jpeg, 0xC0);
    jpeg[sof + 5] = std::uint8_t(h >> 8), jpeg[sof + 6] = std::uint8_t(h);
    jpeg[sof + 7] = std::uint8_t(w >> 8), jpeg[sof + 8] = std::uint8_t(w);
    return jpeg;
}

// The PNG with its header claiming `w` x `h` pixels (and a correct CRC, so
// the header itself is accepted).
Bytes with_png_size(Bytes png, std::uint32_t w, std::uint32_t h) {
    // PNG header fields are big-endian.
    auto put_be32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + i] = std::uint8_t(v >> (24 - 8 * i));
    };
    // IHDR data starts at 16, after the 8-byte signature and the chunk's length and type. Width
    // and height are its first two words.
    put_be32(16, w);
    put_be32(20, h);
    // The CRC covers the chunk type and the 13 data bytes, 17 bytes from offset 12, and is stored
    // right after them at 29.
    put_be32(29, std::uint32_t(crc32(0, png.data() + 12, 17)));
    return png;
}

TEST(PictureIo, DamagedJpegScanDataIsAnError) {
    const Bytes jpeg = make_jpeg(pattern(64, 64), false);
    const std::size_t scan = find_marker(jpeg, 0xDA);
    // The scan header's length field counts itself, so scan + 2 + length is the first byte of
    // entropy-coded data.
    const std::size_t scan_data = scan + 2 + (std::size_t(jpeg[scan + 2]) << 8 | jpeg[scan + 3]);
    const std::size_t eoi = jpeg.size() - 2;
    ASSERT_LT(scan_data, eoi);

    // Two thirds of the scan data, then a proper end-of-image marker.
    Bytes cut(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(scan_data + (eoi - scan_data) * 2 / 3));
    // A trailing 0xFF is dropped so the cut never leaves a fill byte in front of the appended end
    // marker.
    if (cut.back() == 0xFF) cut.pop_back();
    cut.push_back(0xFF), cut.push_back(0xD9);
    // A restart marker in the middle of the scan, where none belongs.
    Bytes stray = jpeg;
    stray[scan_data + (eoi - scan_data) / 2] = 0xFF;
    stray[scan_data + (eoi - scan_data) / 2 + 1] = 0xD3;

    for (const auto& [name, bytes] : {std::pair{"cut scan with end marker", cut},
                                      std::pair{"stray marker in the scan", stray}}) {
        SCOPED_TRACE(name);
        common::RgbImage got;
        std::string err;
        EXPECT_FALSE(decode(bytes, got, &err));
        EXPECT_EQ(err.rfind("JPEG: ", 0), 0u) << err;
        EXPECT_EQ(err.find('\n'), std::string::npos);
        EXPECT_TRUE(got.rgb.empty());
    }

    // Sixteen bytes zeroed anywhere in the scan: the decoder loses step and
    // mostly stops short of the end marker, leaving "extraneous bytes before
    // marker", which is damage like the rest; not one mutant may decode.
    int decoded = 0;
    // 16-byte zero runs every 7 bytes overlap across the whole scan. The bound keeps each run
    // clear of the final end marker.
    for (std::size_t at = scan_data; at + 16 < eoi; at += 7) {
        Bytes zeroed = jpeg;
        std::fill_n(zeroed.begin() + std::ptrdiff_t(at), 16, 0);
        common::RgbImage got;
        std::string err;
        if (decode(zeroed, got, &err)) ++decoded;
    }
    EXPECT_EQ(decoded, 0);

    // Stray bytes between header segments, before the scan, lose no pixel:
    // the picture still decodes.
    Bytes header_padding = jpeg;
    // Two zero bytes are put in front of the quantisation-table segment, between header segments.
    header_padding.insert(header_padding.begin() + std::ptrdiff_t(find_marker(jpeg, 0xDB)),
                          {0x00, 0x00});
    common::RgbImage got;
    std::string err;
    EXPECT_TRUE(decode(header_padding, got, &err)) << err;
}

// An endless input (a device) and a file padded past the limit are refused
// after reading no more than the limit, with one line.
TEST(PictureIo, OversizedInputIsRefusedWithoutReadingItAll) {
    testsupport::ScratchDir dir;
    Bytes png;
    ASSERT_TRUE(common::encode_png(pattern(4, 4), png));
    const std::string padded = (dir.path() / "padded.png").string();
    testsupport::write_bytes(padded, png);
    // The file grows with zeros to one byte over the limit; its content is otherwise a valid PNG.
    std::filesystem::resize_file(padded, common::kMaxPictureFileBytes + 1);
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {"/dev/zero", "/dev/zero: not a PNG, JPEG or BMP picture"},
        {padded, padded + ": too large for a picture file (more than 256 MB)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        common::RgbImage got;
        std::string err;
        EXPECT_FALSE(common::read_picture(c.path, got, &err));
        // The whole message is compared, so the path prefix and wording are fixed.
        EXPECT_EQ(err, c.error);
    }
}

TEST(PictureIo, ForgedSizesAreRefusedBeforeAllocating) {
    Bytes tiny_png;
    ASSERT_TRUE(common::encode_png(pattern(1, 1), tiny_png));
    const Bytes tiny_jpeg = make_jpeg(pattern(16, 16), false);
    const Bytes tiny_grey_jpeg = make_jpeg(pattern(16, 16), true);
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"png claiming 10000 x 10000", with_png_size(tiny_png, 10000, 10000),
         "too little picture data"},
        {"png claiming 65535 x 65535", with_png_size(tiny_png, 65535, 65535), "too large"},
        {"png claiming 20000 x 20000", with_png_size(tiny_png, 20000, 20000), "too large"},
        {"jpeg claiming 10000 x 10000", with_jpeg_size(tiny_jpeg, 10000, 10000),
         "too little picture data"},
        {"grey jpeg claiming 10000 x 10000", with_jpeg_size(tiny_grey_jpeg, 10000, 10000),
         "too little picture data"},
        {"jpeg claiming 30000 x 30000", with_jpeg_size(tiny_jpeg, 30000, 30000), "too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        common::RgbImage got;
        std::string err;
        // Reset just before each decode so only allocations made while reading this case are
        // measured.
        largest_allocation = 0;
        EXPECT_FALSE(decode(c.bytes, got, &err));
        // A refused file must not have led to any single allocation of 1 MiB or more.
        EXPECT_LT(largest_allocation.load(), std::size_t(1) << 20);
        // Sizes still within the limit must fail on the data check, and larger ones on the size
        // limit, so the two reasons are told apart.
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    }
}

TEST(PictureIo, WellCompressedLargePicturesStillDecode) {
    // A plain black picture compresses close to deflate's best ratio and is
    // still accepted by the data check; so is a JPEG of one flat colour.
    common::RgbImage black;
    black.width = 2000;
    black.height = 2000;
    // 2000*2000*3 = 12,000,000 zero bytes compress so far that the data check must still accept
    // the result.
    black.rgb.assign(std::size_t(2000) * 2000 * 3, 0);
    Bytes png;
    ASSERT_TRUE(common::encode_png(black, png));
    common::RgbImage got;
    std::string err;
    EXPECT_TRUE(decode(png, got, &err)) << err << " (" << png.size() << " bytes)";
    EXPECT_EQ(got.width, 2000);

    // The same object is reused as a 1000x1000 black picture for the flat-colour JPEG.
    black.width = black.height = 1000;
    black.rgb.assign(std::size_t(1000) * 1000 * 3, 0);
    EXPECT_TRUE(decode(make_jpeg(black, false), got, &err)) << err;
    EXPECT_EQ(got.height, 1000);
}

}  // namespace
