// Build-time tool: draws Kelp's two pictures, the 649 x 70 title banner and
// the 180 x 140 About picture, encodes them as JPEG with libjpeg and writes
// them as byte arrays into a C++ source file that the program embeds.
//
// Both pictures are drawn here from code: a seabed with swaying kelp stalks,
// raster bars and lettering in a 5 x 7 pixel font of our own, on a grid of
// double-wide pixels as the C64 shows multicolour graphics.
//
//   make_kelp_pictures OUTPUT.cpp
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

// A few colours in the spirit of the C64's palette.
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlue{53, 40, 121};
constexpr Rgb kLightBlue{108, 94, 181};
constexpr Rgb kCyan{112, 164, 178};
constexpr Rgb kGreen{88, 141, 67};
constexpr Rgb kLightGreen{154, 210, 132};
constexpr Rgb kDarkGrey{68, 68, 68};
constexpr Rgb kGrey{108, 108, 108};
constexpr Rgb kLightGrey{149, 149, 149};
constexpr Rgb kYellow{184, 199, 111};
constexpr Rgb kBrown{67, 57, 0};
constexpr Rgb kOrange{111, 79, 37};

// A picture on a grid of double-wide pixels.
struct Canvas {
    int w, h;  // in grid cells (each cell 2 x 1 pixels of the output)
    std::vector<Rgb> cells;
    Canvas(int width, int height)
        : w(width), h(height), cells(std::size_t(width) * height, kBlack) {}
    void set(int x, int y, Rgb c) {
        if (x >= 0 && y >= 0 && x < w && y < h) cells[std::size_t(y) * w + x] = c;
    }
    void rect(int x, int y, int rw, int rh, Rgb c) {
        for (int j = 0; j < rh; ++j)
            for (int i = 0; i < rw; ++i) set(x + i, y + j, c);
    }
};

// 5 x 7 letters, drawn for this program.
struct Glyph {
    char ch;
    const char* rows[7];
};
const Glyph kFont[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {'x', {".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
};

const Glyph* glyph(char ch) {
    for (const Glyph& g : kFont)
        if (g.ch == ch) return &g;
    return nullptr;
}

// Width in cells of a text at a scale (6 columns a letter, less the last gap).
int text_width(const std::string& s, int scale) {
    return s.empty() ? 0 : (int(s.size()) * 6 - 1) * scale;
}

// Draws text with its top-left at (x, y); cells are scale x scale.
void draw_text(Canvas& cv, int x, int y, const std::string& s, int scale, Rgb c) {
    for (char ch : s) {
        if (const Glyph* g = glyph(ch))
            for (int j = 0; j < 7; ++j)
                for (int i = 0; i < 5; ++i)
                    if (g->rows[j][i] == '#')
                        cv.rect(x + i * scale, y + j * scale, scale, scale, c);
        x += 6 * scale;
    }
}

// Text with a one-cell shadow below right and a vertical colour ramp.
void draw_title(Canvas& cv, int x, int y, const std::string& s, int scale, const Rgb* ramp,
                int steps) {
    draw_text(cv, x + 1, y + 1, s, scale, kBlack);
    for (char ch : s) {
        if (const Glyph* g = glyph(ch))
            for (int j = 0; j < 7; ++j)
                for (int i = 0; i < 5; ++i)
                    if (g->rows[j][i] == '#')
                        for (int sy = 0; sy < scale; ++sy)
                            cv.rect(x + i * scale, y + j * scale + sy, scale, 1,
                                    ramp[(j * scale + sy) * steps / (7 * scale)]);
        x += 6 * scale;
    }
}

// A kelp stalk rooted at (x, bottom) rising to `top`, swaying by a sine wave,
// with leaves every few rows.
void draw_stalk(Canvas& cv, int x, int bottom, int top, double phase, double sway) {
    for (int y = bottom; y >= top; --y) {
        const double t = double(bottom - y) / double(bottom - top + 1);
        const int cx = x + int(std::lround(std::sin(phase + t * 5.0) * sway * t));
        cv.set(cx, y, kGreen);
        cv.set(cx + 1, y, t > 0.8 ? kLightGreen : kGreen);
        if ((bottom - y) % 6 == 3) {
            const int dir = ((bottom - y) / 6) % 2 ? 1 : -1;
            for (int k = 1; k <= 3; ++k)
                cv.set(cx + (dir > 0 ? 1 + k : -k), y - (k == 3 ? 1 : 0), kLightGreen);
        }
    }
}

// Horizontal raster bars: a ramp from dark to light and back.
void raster_bar(Canvas& cv, int y, const Rgb* ramp, int n) {
    for (int i = 0; i < n; ++i) cv.rect(0, y + i, cv.w, 1, ramp[i < n / 2 ? i : n - 1 - i]);
}

Canvas banner() {
    Canvas cv(325, 70);  // 650 pixels wide; the JPEG is cut to 649
    // Water: blue getting darker with depth, in bands as a C64 would draw it.
    for (int y = 0; y < cv.h; ++y) cv.rect(0, y, cv.w, 1, y < 20 ? kLightBlue : kBlue);
    for (int y = 18; y < 24; y += 2) cv.rect(0, y, cv.w, 1, kLightBlue);
    const Rgb bar[] = {kDarkGrey, kGrey, kLightGrey, kWhite, kLightGrey, kGrey};
    raster_bar(cv, 0, bar, 6);
    raster_bar(cv, 64, bar, 6);
    // Sand and stalks along the bottom at the right.
    cv.rect(190, 60, 135, 4, kOrange);
    for (int x = 190; x < 325; x += 3) cv.set(x, 59, kBrown);
    const int roots[] = {200, 214, 231, 247, 262, 280, 296, 311};
    for (int i = 0; i < 8; ++i) draw_stalk(cv, roots[i], 59, 14 + (i * 7) % 17, i * 1.3, 4.0);
    // Bubbles.
    const int bubbles[][2] = {{222, 20}, {224, 14}, {270, 30}, {271, 24}, {305, 18}};
    for (const auto& b : bubbles) cv.set(b[0], b[1], kCyan);
    // Title and tagline.
    const Rgb ramp[] = {kWhite, kWhite, kCyan, kCyan, kLightBlue, kCyan, kWhite};
    draw_title(cv, 10, 13, "KELP V3", 4, ramp, 7);
    draw_text(cv, 10, 49, "CHARSET VIDEO FOR THE C64", 1, kYellow);
    return cv;
}

Canvas about() {
    Canvas cv(90, 140);
    for (int y = 0; y < cv.h; ++y) {
        const Rgb c = y < 40 ? kLightBlue : (y < 44 && y % 2 == 0 ? kLightBlue : kBlue);
        cv.rect(0, y, cv.w, 1, c);
    }
    cv.rect(0, 124, cv.w, 16, kOrange);
    for (int x = 1; x < cv.w; x += 4) cv.set(x, 125, kBrown);
    for (int x = 3; x < cv.w; x += 5) cv.set(x, 131, kYellow);
    const int roots[] = {8, 22, 37, 55, 70, 83};
    for (int i = 0; i < 6; ++i) draw_stalk(cv, roots[i], 123, 52 + (i * 11) % 25, i * 2.1, 3.0);
    const int bubbles[][2] = {{30, 70}, {31, 62}, {29, 55}, {62, 80}, {63, 73}};
    for (const auto& b : bubbles) cv.set(b[0], b[1], kCyan);
    const Rgb ramp[] = {kWhite, kCyan, kCyan, kLightBlue, kCyan, kWhite, kWhite};
    const std::string title = "KELP";
    draw_title(cv, (cv.w - text_width(title, 3)) / 2, 6, title, 3, ramp, 7);
    draw_text(cv, (cv.w - text_width("V3", 1)) / 2, 30, "V3", 1, kWhite);
    draw_text(cv, (cv.w - text_width("VQ ENCODER", 1)) / 2, 46, "VQ ENCODER", 1, kYellow);
    return cv;
}

// The canvas as 24-bit pixels, each cell two pixels wide, cut to `width`.
std::vector<std::uint8_t> pixels(const Canvas& cv, int width) {
    std::vector<std::uint8_t> out(std::size_t(width) * cv.h * 3);
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb c = cv.cells[std::size_t(y) * cv.w + x / 2];
            std::uint8_t* p = &out[(std::size_t(y) * width + x) * 3];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    return out;
}

std::vector<std::uint8_t> encode_jpeg(const std::vector<std::uint8_t>& rgb, int width, int height) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 92, TRUE);
    // Full-resolution colour keeps the hard pixel edges of the lettering.
    for (int i = 0; i < cinfo.num_components; ++i)
        cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[std::size_t(cinfo.next_scanline) * width * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    jpeg_destroy_compress(&cinfo);
    return out;
}

void write_array(std::FILE* f, const char* name, const std::vector<std::uint8_t>& bytes) {
    std::fprintf(f, "extern const unsigned char %s[] = {", name);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        std::fprintf(f, "%s%u,", i % 20 ? "" : "\n    ", bytes[i]);
    std::fprintf(f, "\n};\nextern const unsigned long %s_size = %zu;\n\n", name, bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: make_kelp_pictures OUTPUT.cpp\n");
        return 1;
    }
    const Canvas b = banner();
    const Canvas a = about();
    const auto banner_jpeg = encode_jpeg(pixels(b, 649), 649, b.h);
    const auto about_jpeg = encode_jpeg(pixels(a, 180), 180, a.h);

    const std::string tmp = std::string(argv[1]) + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) {
        std::perror(tmp.c_str());
        return 1;
    }
    std::fprintf(
        f, "// Generated by make_kelp_pictures: Kelp's title banner and About picture as JPEG.\n");
    std::fprintf(f, "namespace kelp::pictures {\n\n");
    write_array(f, "kTitleBannerJpeg", banner_jpeg);
    write_array(f, "kAboutJpeg", about_jpeg);
    std::fprintf(f, "}  // namespace kelp::pictures\n");
    if (std::fclose(f) != 0 || std::rename(tmp.c_str(), argv[1]) != 0) {
        std::perror(argv[1]);
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
