// C64CellPicture: the C64 data of the two modes that choose colours per
// character cell (hires-cells and multicolour-cells), in the layout the VIC-II
// reads.
//
//   bitmap      8,000 bytes: 40 x 25 cells, row by row, eight bytes a cell,
//               the cell's top line first (the standard C64 bitmap order).
//   screen      1,000 bytes, one a cell. Hires: high nibble the colour of the
//               1 bits, low nibble the colour of the 0 bits. Multicolour:
//               high nibble the colour of %01, low nibble the colour of %10.
//   colour      1,000 bytes, one a cell (colour RAM). Multicolour: the colour
//               of %11 in the low nibble. Hires: 0.
//   background  multicolour: the colour of %00 ($D021). Hires: 0.
#pragma once

#include <array>
#include <cstdint>

struct C64CellPicture {
    std::array<std::uint8_t, 8000> bitmap{};
    std::array<std::uint8_t, 1000> screen{};
    std::array<std::uint8_t, 1000> colour{};
    std::uint8_t background = 0;

    bool operator==(const C64CellPicture&) const = default;
};
