// The C64 bitmap files of the save-bitmaps command: PRG files (a two-byte
// load address, low byte first, then a block of WriteC64Data) for a mode.
//
//   Hires, multicolour        1 file   $4000  bitmap                 8,002 bytes
//   Multicolour interlaced    1 file   $4000  even + odd bitmaps    16,002 bytes
//   FLI                       1 file   $3FFE  FLI block             17,388 bytes
//   FLI interlaced            2 files  $3FFE  FLI block             17,388 bytes
//                                      $C000  second-field block    16,386 bytes
//   Hires-cells               1 file   $4000  hires-cells block      9,194 bytes
//   Multicolour-cells         1 file   $4000  multicolour-cells     10,219 bytes
//                                             block
//
// The cell files load into video bank 1 as a C64 shows them: bitmap at
// $4000, screen RAM at $6000, and for multicolour-cells the colour RAM (to be
// copied to $D800) at $6400 and the background at $67E8 (c64_data.h).
//
// The settings record names its mode by command number; ModeCodeOf
// (mode_codes.h) gives the mode for it.
#pragma once

#include <cstdint>
#include <vector>

#include "glint64/engine/picture_buffer.h"

// Number of files the mode saves: 2 for interlaced FLI, 1 for the other
// modes, 0 for ModeNone and any other value.
int BitmapFileCount(C64Mode mode);

// Load address of file `index` (0 or 1) of a mode; 0 when there is no such file.
std::uint16_t BitmapFileLoadAddress(C64Mode mode, int index);

// The whole contents of file `index` of a mode: load address and block. A
// picture that is not 320 x 200 gives the two address bytes only; a file the
// mode does not have gives nothing.
std::vector<std::uint8_t> BuildBitmapFile(const CPictureBuffer& picture, C64Mode mode, int index);
