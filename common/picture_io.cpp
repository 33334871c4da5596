// Picture files: PNG through libpng, JPEG through libjpeg-turbo, BMP by hand.
//
// Every reader works on the whole file in memory, checks each size against the
// bytes actually present and turns any failure into a one-line reason instead
// of a crash or a half-filled picture.
#include "common/picture_io.h"

#include "common/file_io.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

namespace common {

namespace {

// Largest picture we accept: far above any photograph a C64 tool needs, small
// enough that a forged header cannot ask for gigabytes. 100 megapixels are
// 300 MB of RGB; the decoders' own buffers are capped at kMaxDecoderMemory.
constexpr std::uint64_t kMaxPixels = 100'000'000;
constexpr int kMaxSide = 65535;
constexpr long kMaxDecoderMemory = 1L << 30;

// The best ratio deflate can reach is about 1032 to 1; a PNG whose
// compressed data could not hold its declared pixels even at a better ratio
// is damaged, whatever its header says.
constexpr std::uint64_t kDeflateBestRatio = 1100;

bool fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

bool size_ok(std::uint64_t w, std::uint64_t h) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

// ---------------------------------------------------------------- PNG

struct PngSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

struct PngErrorState {
    std::jmp_buf jump;
    char message[200];
};

void png_error_fn(png_structp png, png_const_charp msg) {
    auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", msg ? msg : "unknown error");
    std::longjmp(state->jump, 1);
}

void png_warning_fn(png_structp, png_const_charp) {}

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

// Sum of the lengths of the IDAT chunks actually present in the file.
std::uint64_t png_idat_bytes(const std::uint8_t* data, std::size_t size) {
    std::uint64_t total = 0;
    std::size_t pos = 8;
    while (size - pos >= 8) {
        const std::uint32_t length = be32(data + pos);
        if (std::memcmp(data + pos + 4, "IDAT", 4) == 0)
            total += std::min<std::uint64_t>(length, size - pos - 8);
        if (std::uint64_t(length) + 12 > size - pos) break;
        pos += std::size_t(length) + 12;
    }
    return total;
}

// Whether the file holds enough compressed data for the declared picture.
bool png_data_can_hold(const std::uint8_t* data, std::size_t size, std::uint64_t w, std::uint64_t h,
                       int channels, int depth) {
    const std::uint64_t row_bytes =
        1 + (w * std::uint64_t(channels) * std::uint64_t(depth) + 7) / 8;
    return png_idat_bytes(data, size) * kDeflateBestRatio >= row_bytes * h;
}

void png_read_fn(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > src->size - src->pos) png_error(png, "file is truncated");
    std::memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

// The setjmp lives in this function, which holds no C++ objects of its own:
// the longjmp from libpng therefore skips no destructor. The picture's buffer
// belongs to the caller and is sized before any row is read.
bool read_png(const std::uint8_t* data, std::size_t size, RgbImage& out, std::string* error) {
    PngSource src{data, size, 0};
    PngErrorState state{};
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, png_error_fn, png_warning_fn);
    if (!png) return fail(error, "PNG: out of memory");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return fail(error, "PNG: out of memory");
    }
    // Rows are stored through this pointer, which does not change after setjmp.
    RgbImage* volatile target = &out;
    if (setjmp(state.jump)) {
        png_destroy_read_struct(&png, &info, nullptr);
        target->width = target->height = 0;
        target->rgb.clear();
        if (error) {
            *error = "PNG: ";
            *error += state.message;
        }
        return false;
    }
    png_set_read_fn(png, &src, png_read_fn);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);

    png_uint_32 w = png_get_image_width(png, info);
    png_uint_32 h = png_get_image_height(png, info);
    if (!size_ok(w, h)) png_error(png, "picture is too large");
    int color = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    // Nothing is allocated for the declared size before the file shows it
    // has the data for it.
    if (!png_data_can_hold(data, size, w, h, png_get_channels(png, info), depth))
        png_error(png, "file is truncated or damaged: too little picture data for its size");

    // Everything becomes 8-bit RGB without alpha.
    if (depth == 16) png_set_strip_16(png);
    if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (color == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Alpha, whether stored or made from a transparency chunk by the
    // expansions above, is dropped.
    png_set_strip_alpha(png);
    int passes = png_set_interlace_handling(png);
    (void)passes;
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(w) * 3) png_error(png, "unexpected row layout");

    target->width = int(w);
    target->height = int(h);
    const std::size_t row_size = std::size_t(w) * 3;
    if (passes == 1) {
        // The buffer grows with the rows that really decode, so a file whose
        // data breaks off early costs no more memory than it delivered.
        const std::size_t total = row_size * h;
        for (png_uint_32 y = 0; y < h; ++y) {
            const std::size_t needed = std::size_t(y + 1) * row_size;
            if (needed > target->rgb.capacity())
                target->rgb.reserve(std::min(total, std::max(needed, target->rgb.capacity() * 2)));
            target->rgb.resize(needed);
            png_read_row(png, target->rgb.data() + std::size_t(y) * row_size, nullptr);
        }
    } else {
        // Interlaced rows come back in passes over the whole picture.
        target->rgb.assign(row_size * h, 0);
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < h; ++y)
                png_read_row(png, target->rgb.data() + std::size_t(y) * row_size, nullptr);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

struct PngSink {
    std::vector<std::uint8_t>* bytes;
};

void png_write_fn(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->bytes->insert(sink->bytes->end(), data, data + length);
}

void png_flush_fn(png_structp) {}

bool encode_png_unchecked(const RgbImage& image, std::vector<std::uint8_t>& bytes,
                          std::string* error) {
    PngErrorState state{};
    PngSink sink{&bytes};
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, png_error_fn, png_warning_fn);
    if (!png) return fail(error, "PNG: out of memory");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return fail(error, "PNG: out of memory");
    }
    if (setjmp(state.jump)) {
        png_destroy_write_struct(&png, &info);
        if (error) {
            *error = "PNG: ";
            *error += state.message;
        }
        return false;
    }
    png_set_write_fn(png, &sink, png_write_fn, png_flush_fn);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, image.rgb.data() + std::size_t(y) * image.width * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// ---------------------------------------------------------------- JPEG

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void jpeg_error_exit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

// libjpeg goes on after damaged scan data (a file that ends early, a scan
// cut short by a marker, a bad Huffman code, bytes left over at the end of a
// scan) and fills what is missing with grey or decodes garbage. Such a
// picture is not the user's picture: the warning ends the decoding as an
// error, at once, so a damaged file also costs no time. Let through are only
// the warnings that lose no pixel:
//  - an unknown Adobe colour transform code or JFIF revision, and a bad ICC
//    marker: metadata, the pixels decode the same;
//  - stray bytes between the segments of the header, before the first scan
//    (padding some writers leave after a segment): no scan data is skipped.
//    The same warning after a scan has started means the scan's coded data
//    did not end where its marker stands, which is damage.
void jpeg_emit(j_common_ptr cinfo, int level) {
    if (level >= 0) return;  // trace messages
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    switch (cinfo->err->msg_code) {
    case JWRN_ADOBE_XFORM:
    case JWRN_JFIF_MAJOR:
    case JWRN_BOGUS_ICC: return;
    case JWRN_EXTRANEOUS_DATA:
        if (d->input_scan_number == 0) return;
        jpeg_error_exit(cinfo);
        return;
    default: jpeg_error_exit(cinfo);
    }
}

// Every 8x8 block of every component takes at least one bit of Huffman-coded
// data (its DC difference), so a file smaller than that cannot hold the
// declared picture. Arithmetic coding can go below a bit a block and is
// checked by the warnings alone.
bool jpeg_data_can_hold(const jpeg_decompress_struct& cinfo, std::size_t size) {
    if (cinfo.arith_code || cinfo.num_components <= 0) return true;
    int max_h = 1, max_v = 1;
    for (int i = 0; i < cinfo.num_components; ++i) {
        max_h = std::max(max_h, cinfo.comp_info[i].h_samp_factor);
        max_v = std::max(max_v, cinfo.comp_info[i].v_samp_factor);
    }
    std::uint64_t blocks = 0;
    for (int i = 0; i < cinfo.num_components; ++i) {
        const auto& c = cinfo.comp_info[i];
        const std::uint64_t cw =
            (std::uint64_t(cinfo.image_width) * c.h_samp_factor + max_h - 1) / max_h;
        const std::uint64_t ch =
            (std::uint64_t(cinfo.image_height) * c.v_samp_factor + max_v - 1) / max_v;
        blocks += ((cw + 7) / 8) * ((ch + 7) / 8);
    }
    return std::uint64_t(size) * 8 >= blocks;
}

bool read_jpeg(const std::uint8_t* data, std::size_t size, RgbImage& out, std::string* error) {
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_error_exit;
    err.mgr.emit_message = jpeg_emit;
    RgbImage* volatile target = &out;
    std::uint8_t* volatile cmyk_row = nullptr;
    if (setjmp(err.jump)) {
        char text[JMSG_LENGTH_MAX];
        if (err.mgr.msg_code == JWRN_JPEG_EOF)
            std::snprintf(text, sizeof text, "file is truncated");
        else
            err.mgr.format_message(reinterpret_cast<j_common_ptr>(&cinfo), text);
        jpeg_destroy_decompress(&cinfo);
        delete[] cmyk_row;
        target->width = target->height = 0;
        target->rgb.clear();
        target->rgb.shrink_to_fit();
        if (error) {
            *error = "JPEG: ";
            *error += text;
        }
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // The decoder's own buffers (a progressive file keeps every coefficient
    // of the picture) stay within a fixed budget; past it decoding fails.
    cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (!size_ok(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return fail(error, "JPEG: picture is too large");
    }
    if (!jpeg_data_can_hold(cinfo, size)) {
        jpeg_destroy_decompress(&cinfo);
        return fail(error,
                    "JPEG: file is truncated or damaged: too little picture data for its size");
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const int w = int(cinfo.output_width);
    const int h = int(cinfo.output_height);
    target->width = w;
    target->height = h;
    target->rgb.assign(std::size_t(w) * h * 3, 0);
    if (cmyk) cmyk_row = new std::uint8_t[std::size_t(w) * 4];
    while (cinfo.output_scanline < cinfo.output_height) {
        std::uint8_t* row = target->rgb.data() + std::size_t(cinfo.output_scanline) * w * 3;
        JSAMPROW rows[1] = {cmyk ? cmyk_row : row};
        jpeg_read_scanlines(&cinfo, rows, 1);
        if (cmyk) {
            // Photoshop-style CMYK JPEGs store inverted ink values, so each
            // channel times K gives the light that remains.
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = cmyk_row + x * 4;
                unsigned k = p[3];
                row[x * 3 + 0] = std::uint8_t((p[0] * k + 127) / 255);
                row[x * 3 + 1] = std::uint8_t((p[1] * k + 127) / 255);
                row[x * 3 + 2] = std::uint8_t((p[2] * k + 127) / 255);
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    delete[] cmyk_row;
    return true;
}

// ---------------------------------------------------------------- BMP

std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

void put32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}
void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

bool read_bmp(const std::uint8_t* data, std::size_t size, RgbImage& out, std::string* error) {
    if (size < 14 + 4) return fail(error, "BMP: file is truncated");
    const std::uint32_t pixel_offset = le32(data + 10);
    const std::uint32_t header_size = le32(data + 14);
    if (header_size == 12) return fail(error, "BMP: OS/2 version 1 files are not supported");
    if (header_size < 40 || header_size > 1024) return fail(error, "BMP: unknown header");
    if (size < 14 + std::size_t(header_size)) return fail(error, "BMP: file is truncated");
    const std::uint8_t* h = data + 14;
    const std::int32_t width = std::int32_t(le32(h + 4));
    const std::int32_t raw_height = std::int32_t(le32(h + 8));
    const std::uint16_t planes = le16(h + 12);
    const std::uint16_t bpp = le16(h + 14);
    const std::uint32_t compression = le32(h + 16);
    std::uint32_t colours_used = le32(h + 32);
    if (planes != 1) return fail(error, "BMP: damaged header");
    if (compression != 0) return fail(error, "BMP: only uncompressed (BI_RGB) files are supported");
    if (bpp != 24 && bpp != 32 && bpp != 8)
        return fail(error, "BMP: only 8-, 24- and 32-bit files are supported, not " +
                               std::to_string(bpp) + "-bit");
    if (raw_height == std::numeric_limits<std::int32_t>::min())
        return fail(error, "BMP: damaged header");
    const bool top_down = raw_height < 0;
    const std::int64_t height = top_down ? -std::int64_t(raw_height) : raw_height;
    if (width <= 0 || height <= 0) return fail(error, "BMP: picture has no pixels");
    if (!size_ok(std::uint64_t(width), std::uint64_t(height)))
        return fail(error, "BMP: picture is too large");

    std::uint8_t palette[256][3] = {};
    std::uint32_t palette_size = 0;
    if (bpp == 8) {
        if (colours_used == 0) colours_used = 256;
        if (colours_used > 256) return fail(error, "BMP: damaged palette");
        const std::size_t start = 14 + std::size_t(header_size);
        if (start + std::size_t(colours_used) * 4 > size)
            return fail(error, "BMP: file is truncated");
        for (std::uint32_t i = 0; i < colours_used; ++i) {
            const std::uint8_t* p = data + start + i * 4;
            palette[i][0] = p[2];
            palette[i][1] = p[1];
            palette[i][2] = p[0];
        }
        palette_size = colours_used;
    }

    const std::size_t stride = ((std::size_t(width) * bpp + 31) / 32) * 4;
    const std::size_t needed = stride * std::size_t(height);
    if (pixel_offset > size || size - pixel_offset < needed)
        return fail(error, "BMP: file is truncated");

    out.width = width;
    out.height = int(height);
    out.rgb.assign(std::size_t(width) * std::size_t(height) * 3, 0);
    for (std::int64_t y = 0; y < height; ++y) {
        const std::int64_t file_row = top_down ? y : height - 1 - y;
        const std::uint8_t* src = data + pixel_offset + std::size_t(file_row) * stride;
        std::uint8_t* dst = out.pixel(0, int(y));
        for (std::int32_t x = 0; x < width; ++x, dst += 3) {
            if (bpp == 8) {
                // An index past the palette shows as black rather than
                // reading beyond it.
                const std::uint8_t i = src[x];
                if (i < palette_size) {
                    dst[0] = palette[i][0];
                    dst[1] = palette[i][1];
                    dst[2] = palette[i][2];
                }
            } else {
                const std::uint8_t* p = src + std::size_t(x) * (bpp / 8);
                dst[0] = p[2];
                dst[1] = p[1];
                dst[2] = p[0];
            }
        }
    }
    return true;
}

bool image_valid(const RgbImage& image, std::string* error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != std::size_t(image.width) * std::size_t(image.height) * 3)
        return fail(error, "picture has no pixels or a wrong buffer size");
    return true;
}

}  // namespace

namespace {

constexpr const char* kNotAPictureText = "not a PNG, JPEG or BMP picture";
const std::uint8_t png_sig[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};

bool is_png(const std::uint8_t* data, std::size_t size) {
    return size >= 8 && std::memcmp(data, png_sig, 8) == 0;
}
bool is_jpeg(const std::uint8_t* data, std::size_t size) {
    return size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff;
}
bool is_bmp(const std::uint8_t* data, std::size_t size) {
    return size >= 2 && data[0] == 'B' && data[1] == 'M';
}

bool picture_signature_known(const std::uint8_t* data, std::size_t size) {
    return is_png(data, size) || is_jpeg(data, size) || is_bmp(data, size);
}

}  // namespace

bool read_picture_memory(const std::uint8_t* data, std::size_t size, RgbImage& out,
                         std::string* error) {
    out = RgbImage{};
    if (is_png(data, size)) return read_png(data, size, out, error);
    if (is_jpeg(data, size)) return read_jpeg(data, size, out, error);
    if (is_bmp(data, size)) return read_bmp(data, size, out, error);
    return fail(error, kNotAPictureText);
}

std::string picture_file_too_large_text() {
    return "too large for a picture file (more than " + std::to_string(kMaxPictureFileBytes >> 20) +
           " MB)";
}

bool read_picture(const std::string& path, RgbImage& out, std::string* error) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    bool too_large = false;
    // An input that does not start like a picture (an endless device, say)
    // is refused by its first bytes.
    bool unknown = false;
    const auto starts_like_a_picture = [&](const std::uint8_t* data, std::size_t size) {
        unknown = !picture_signature_known(data, size);
        return !unknown;
    };
    if (!read_file_limited(path, kMaxPictureFileBytes, bytes, too_large, &why,
                           starts_like_a_picture)) {
        out = RgbImage{};
        if (too_large) return fail(error, path + ": " + picture_file_too_large_text());
        if (unknown) return fail(error, path + ": " + kNotAPictureText);
        return fail(error, path + ": " + why);
    }
    if (!read_picture_memory(bytes.data(), bytes.size(), out, &why))
        return fail(error, path + ": " + why);
    return true;
}

std::vector<std::uint8_t> encode_bmp24(const RgbImage& image) {
    const std::size_t stride = (std::size_t(image.width) * 3 + 3) & ~std::size_t(3);
    const std::size_t pixels = stride * std::size_t(image.height);
    std::vector<std::uint8_t> out(54 + pixels, 0);
    std::uint8_t* p = out.data();
    p[0] = 'B';
    p[1] = 'M';
    put32(p + 2, std::uint32_t(out.size()));
    put32(p + 10, 54);
    put32(p + 14, 40);
    put32(p + 18, std::uint32_t(image.width));
    put32(p + 22, std::uint32_t(image.height));
    put16(p + 26, 1);
    put16(p + 28, 24);
    put32(p + 34, std::uint32_t(pixels));
    put32(p + 38, 2835);  // 72 dots per inch
    put32(p + 42, 2835);
    for (int y = 0; y < image.height; ++y) {
        std::uint8_t* dst = p + 54 + std::size_t(image.height - 1 - y) * stride;
        const std::uint8_t* src = image.pixel(0, y);
        for (int x = 0; x < image.width; ++x) {
            dst[x * 3 + 0] = src[x * 3 + 2];
            dst[x * 3 + 1] = src[x * 3 + 1];
            dst[x * 3 + 2] = src[x * 3 + 0];
        }
    }
    return out;
}

bool write_bmp24(const std::string& path, const RgbImage& image, std::string* error) {
    if (!image_valid(image, error)) return false;
    std::string why;
    if (!write_file_safely(path, encode_bmp24(image), &why)) return fail(error, path + ": " + why);
    return true;
}

bool encode_png(const RgbImage& image, std::vector<std::uint8_t>& out, std::string* error) {
    out.clear();
    if (!image_valid(image, error)) return false;
    return encode_png_unchecked(image, out, error);
}

bool write_png(const std::string& path, const RgbImage& image, std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!encode_png(image, bytes, error)) return false;
    std::string why;
    if (!write_file_safely(path, bytes, &why)) return fail(error, path + ": " + why);
    return true;
}

}  // namespace common
