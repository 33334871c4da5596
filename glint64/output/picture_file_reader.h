// Reads C64 picture files back into pictures: Koala Painter and Art Studio
// files, and the bitmap files Glint64 writes. A C64 viewer's point of view:
// the bitmap, the screen and colour bytes and the background make the colour
// number of every pixel.
//
// A file is told by its load address and checked by its exact size, so a
// short, long or foreign file is refused with a reason rather than read past
// its end. Glint64's hires and multicolour files carry neither their mode nor
// their colours; the caller supplies both. Its cell files carry both (their
// sizes tell them apart).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "glint64/engine/convert_options.h"
#include "glint64/engine/mode_codes.h"
#include "glint64/output/colour_numbers.h"

enum class C64PictureKind {
    Koala,
    ArtStudio,
    Hires,                  // Glint64 hires bitmap
    Multicolour,            // Glint64 multicolour bitmap
    MulticolourInterlaced,  // Glint64 even- and odd-column bitmaps
    Fli,
    FliInterlaced,     // FLI file with its second-field file
    HiresCells,        // Glint64 hires-cells file, colours included
    MulticolourCells,  // Glint64 multicolour-cells file, colours included
};

// What a file cannot say about itself.
struct C64PictureChoices {
    // Mode of an 8,002-byte Glint64 bitmap: ModeHires or ModeMulticolour.
    C64Mode bitmapMode = ModeHires;
    // Colours of the Glint64 hires, multicolour and interlaced multicolour files.
    ExeColours colours;
    // The second-field file of interlaced FLI, given with its FLI file; empty
    // for plain FLI.
    std::span<const std::uint8_t> secondField;
};

struct C64Picture {
    static constexpr int Width = 320;
    static constexpr int Height = 200;
    C64PictureKind kind = C64PictureKind::Hires;
    std::vector<std::uint8_t> colours;  // Width x Height colour numbers 0..15, top row first
};

// Decodes a whole file (load address included). Returns false with a one-line
// reason when the file is not one of the kinds above or is damaged.
bool ReadC64Picture(std::span<const std::uint8_t> file, const C64PictureChoices& choices,
                    C64Picture& out, std::string& error);

// A readable name of the kind ("Koala Painter", "Glint64 FLI", ...).
const char* C64PictureKindName(C64PictureKind kind);

// The picture as 24-bit RGB (three bytes a pixel, top row first) in the
// given palette (the converter's own unless told otherwise).
std::vector<std::uint8_t> C64PictureRgb(const C64Picture& picture,
                                        PaletteId palette = PaletteId::Glint);
