// WriteC64Data: the C64 byte blocks of a converted picture.
//
//   Kind                        Block                                    Bytes
//   ModeHires                   hires bitmap                             8,000
//   ModeMulticolour             multicolour bitmap                       8,000
//   ModeMulticolourInterlaced   even-column bitmap, odd-column bitmap   16,000
//   ModeFli, ModeFliInterlaced  FLI block of field 0                    17,386
//   FliSecondField              second-field block of interlaced FLI    16,384
//   ModeHiresCells              hires-cells block                        9,192
//   ModeMulticolourCells        multicolour-cells block                 10,217
//
// The cell blocks are the cell picture laid out as it sits in video bank 1
// when loaded at $4000 (zero bytes in the gaps):
//
//   $4000  8,000  bitmap, C64 order
//   $5F40    192  zero
//   $6000  1,000  screen RAM: hires high nybble the colour of 1-bits, low of
//                 0-bits; multicolour high nybble %01, low nybble %10
//   multicolour only:
//   $63E8     24  zero
//   $6400  1,000  colour RAM: low nybble the colour of %11 (high nybble 0)
//   $67E8      1  background, the colour of %00
#pragma once

#include <cstdint>
#include <vector>

#include "glint64/engine/picture_buffer.h"

// Appends the block of the given kind (a C64Mode or FliSecondField) to `out`.
// Writes nothing for any other kind or when the picture is not 320 x 200.
// Reads the picture's pixels and colour slots, its FLI buffers or its cell
// picture; changes nothing.
void WriteC64Data(const CPictureBuffer& picture, int kind, std::vector<std::uint8_t>& out);

// Appends the two-byte load address of a PRG file, low byte first.
inline void AppendLoadAddress(std::vector<std::uint8_t>& out, std::uint16_t address) {
    out.push_back(std::uint8_t(address & 0xff));
    out.push_back(std::uint8_t(address >> 8));
}
