// Picture files: PNG (libpng), JPEG (libjpeg-turbo) and BMP (our own reader
// and writer), as plain 24-bit RGB pictures in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace common {

// A 24-bit picture, top row first, three bytes a pixel in the order R, G, B,
// no padding between rows.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3 bytes

    std::uint8_t* pixel(int x, int y) { return &rgb[(std::size_t(y) * width + x) * 3]; }
    const std::uint8_t* pixel(int x, int y) const { return &rgb[(std::size_t(y) * width + x) * 3]; }
};

// The largest picture file read: far above any real picture of at most 100
// megapixels in these formats, and a bound on what an endless input (a
// device, a FIFO) or a padded file costs before it is refused.
inline constexpr std::size_t kMaxPictureFileBytes = std::size_t(256) << 20;

// Reads a PNG, JPEG or BMP picture; the format is told by the file's first
// bytes, not by its name. Palette, grey, 16-bit and alpha pictures come out as
// RGB (alpha dropped). Returns false with a one-line reason on failure; a file
// of more than kMaxPictureFileBytes is refused without being read whole.
bool read_picture(const std::string& path, RgbImage& out, std::string* error = nullptr);
// The reason given for a file larger than kMaxPictureFileBytes.
std::string picture_file_too_large_text();
bool read_picture_memory(const std::uint8_t* data, std::size_t size, RgbImage& out,
                         std::string* error = nullptr);

// Writers. Both write through common::write_file_safely.
bool write_png(const std::string& path, const RgbImage& image, std::string* error = nullptr);
bool write_bmp24(const std::string& path, const RgbImage& image, std::string* error = nullptr);

// A PNG file in memory, for writers that place it themselves (for example in
// a set of files written all or nothing). False with a reason on failure.
bool encode_png(const RgbImage& image, std::vector<std::uint8_t>& out,
                std::string* error = nullptr);

// A 24-bit uncompressed BMP file (bottom-up rows padded to 4 bytes) in memory.
std::vector<std::uint8_t> encode_bmp24(const RgbImage& image);

}  // namespace common
