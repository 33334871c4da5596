// An FLI decoder written from the C64's point of view, independent of the
// writer: it reads the blocks as a C64 viewer would (bitmap pairs, the screen
// bank of each line, colour RAM, background) and gives the colour number of
// every pixel.
#pragma once

#include <cstdint>
#include <vector>

// `first` is a block of kind 16/17 (17,386 bytes, loaded at $3FFE), `second`
// a block of kind 1017 (16,384 bytes, at $C000) or empty for plain FLI.
// Returns 320 x 200 colour numbers, top row first.
inline std::vector<int> DecodeFli(const std::vector<std::uint8_t>& first,
                                  const std::vector<std::uint8_t>& second) {
    std::vector<int> out(320 * 200);
    const bool interlaced = !second.empty();
    auto fieldByte = [&](int field, int address) -> int {
        // Address in the C64's memory of this field's block.
        return field == 0 ? first[address - 0x3FFE] : second[address - 0xC000];
    };
    const int background = first[0x3FFF - 0x3FFE] & 15;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const int field = interlaced ? x % 2 : 0;
            const int base = field == 0 ? 0x4000 : 0xC000;
            const int row = y / 8, line = y % 8, column = x / 8;
            const int cell = row * 40 + column;
            const int bits = fieldByte(field, base + 0x2000 + cell * 8 + line);
            const int pair = (bits >> (6 - 2 * ((x % 8) / 2))) & 3;
            const int screen = fieldByte(field, base + line * 0x400 + cell);
            int colour = background;
            if (pair == 1) colour = screen >> 4;
            if (pair == 2) colour = screen & 15;
            if (pair == 3) colour = first[0x8000 - 0x3FFE + cell] & 15;
            out[y * 320 + x] = colour;
        }
    return out;
}
