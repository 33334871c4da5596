// Helpers shared by the machine's tests: test programs and reference decoders
// of the C64 bitmap formats.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/c64/c64.h"

namespace c64_test {

#ifdef C64_PROGRAM_DIR
// A PRG file assembled from tests/c64/programs at build time.
inline std::vector<uint8_t> program(const std::string& name) {
    std::ifstream f(std::string(C64_PROGRAM_DIR) + "/" + name + ".prg", std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}
#endif

// Address of the first occurrence of `pattern` in RAM at or after `from`.
inline std::optional<uint16_t> find_bytes(const c64::Machine& m,
                                          const std::vector<uint8_t>& pattern, uint16_t from = 0) {
    auto ram = m.ram();
    auto it = std::search(ram.begin() + from, ram.end(), pattern.begin(), pattern.end());
    if (it == ram.end()) return std::nullopt;
    return static_cast<uint16_t>(it - ram.begin());
}

inline std::unique_ptr<c64::Machine> machine_with(uint16_t at, const std::vector<uint8_t>& code) {
    auto m = std::make_unique<c64::Machine>();
    std::copy(code.begin(), code.end(), m->ram().begin() + at);
    return m;
}

// Bitmap byte of picture line y, character column c (C64 bitmap order).
inline uint8_t bitmap_byte(const uint8_t* bitmap, int c, int y) {
    return bitmap[((y / 8) * 40 + c) * 8 + (y % 8)];
}

// Colour of pixel (x, y) of a hires bitmap: set bits take the high nybble of
// the cell's screen byte, clear bits the low nybble.
inline uint8_t hires_pixel(const uint8_t* bitmap, const uint8_t* screen, int x, int y) {
    int c = x / 8;
    uint8_t s = screen[(y / 8) * 40 + c];
    return ((bitmap_byte(bitmap, c, y) >> (7 - x % 8)) & 1) ? (s >> 4) : (s & 0x0F);
}

// Colour of pixel (x, y) of a multicolour bitmap: %00 background, %01 high
// nybble, %10 low nybble of the screen byte, %11 colour RAM.
inline uint8_t multicolour_pixel(const uint8_t* bitmap, const uint8_t* screen,
                                 const uint8_t* colour, uint8_t background, int x, int y) {
    int c = x / 8;
    int cell = (y / 8) * 40 + c;
    int pair = (bitmap_byte(bitmap, c, y) >> (6 - (x % 8) / 2 * 2)) & 3;
    switch (pair) {
    case 0: return background & 0x0F;
    case 1: return screen[cell] >> 4;
    case 2: return screen[cell] & 0x0F;
    default: return colour[cell] & 0x0F;
    }
}

// Runs until `frames` complete frames have been drawn from a frame start.
inline void settle(c64::Machine& m, int frames) {
    m.run_frames(1);
    m.run_frames(frames);
}

}  // namespace c64_test
