// Picture files of C64 paint programs, for converted pictures that users want
// to keep working on in an editor. Both carry their colours in the file, unlike
// the bare bitmaps of the save-bitmaps command.
//
//   Koala Painter (multicolour), 10,003 bytes, loads at $6000:
//     $6000  8,000  bitmap, C64 order, one bit pair a double-wide pixel
//     $7F40  1,000  screen RAM: high nybble the colour of %01, low of %10
//     $8328  1,000  colour RAM: low nybble the colour of %11
//     $8710      1  background colour, the colour of %00
//
//   Art Studio hires, 9,009 bytes, loads at $2000:
//     $2000  8,000  bitmap, C64 order, one bit a pixel
//     $3F40  1,000  screen RAM: high nybble the colour of 1-bits, low of 0-bits
//     $4328      1  border colour
//     $4329      6  zero (readers ignore them)
//
// From the multicolour and hires modes, which use one colour per bit pair
// (or bit) for the whole picture, screen and colour RAM are uniform. From
// multicolour-cells and hires-cells they hold each cell's own colours, as the
// cell picture has them, and the Koala background is the picture's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "glint64/engine/picture_buffer.h"
#include "glint64/output/colour_numbers.h"

constexpr std::uint16_t KoalaLoadAddress = 0x6000;
constexpr std::size_t KoalaFileSize = 10003;
constexpr std::uint16_t ArtStudioLoadAddress = 0x2000;
constexpr std::size_t ArtStudioFileSize = 9009;

// The modes each file can be written from: multicolour and multicolour-cells
// for Koala Painter, hires and hires-cells for Art Studio.
bool HasKoalaFile(C64Mode mode);
bool HasArtStudioFile(C64Mode mode);

// The Koala Painter file of a picture converted in the given mode, with the
// colour numbers the multicolour conversion used (low four bits; the cell
// mode carries its own). Empty when the picture is not 320 x 200 or the mode
// has no Koala file.
std::vector<std::uint8_t> BuildKoalaFile(const CPictureBuffer& picture, C64Mode mode,
                                         const ExeColours& colours);

// The Art Studio hires file of a picture converted in the given mode; the
// border is `colours.d020` for both modes. Empty when the picture is not
// 320 x 200 or the mode has no Art Studio file.
std::vector<std::uint8_t> BuildArtStudioFile(const CPictureBuffer& picture, C64Mode mode,
                                             const ExeColours& colours);

// The same for pictures converted in multicolour and hires mode.
inline std::vector<std::uint8_t> BuildKoalaFile(const CPictureBuffer& picture,
                                                const ExeColours& colours) {
    return BuildKoalaFile(picture, ModeMulticolour, colours);
}
inline std::vector<std::uint8_t> BuildArtStudioFile(const CPictureBuffer& picture,
                                                    const ExeColours& colours) {
    return BuildArtStudioFile(picture, ModeHires, colours);
}
