// A device-independent bitmap section: a header describing a 32-bit picture
// and the pixel memory it describes. This is the small platform layer under
// CPictureBuffer; on a desktop system the display wrapper shows the same
// memory, so no copy is made between conversion and display.
#pragma once

#include <cstdint>

// Uncompressed pixels.
constexpr std::uint32_t BI_RGB = 0;

// Header of a bitmap, the 40-byte layout that picture files and display
// code share. A positive height means rows are stored bottom row first.
struct DibHeader {
    std::uint32_t biSize = 0;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 0;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};
static_assert(sizeof(DibHeader) == 40);

// Header followed by one (unused) colour-table entry.
struct DibInfo {
    DibHeader bmiHeader;
    std::uint32_t bmiColors[1] = {0};
};

// The section itself; handles are owned pointers to it.
struct DibSection;
using HDIBSECTION = DibSection*;

// Creates a section for a 32-bit, uncompressed header with a positive or
// negative height; returns null (and leaves *bits null) for any other header
// or when the memory cannot be had. The pixel memory is zero-filled.
HDIBSECTION CreateDibSection(const DibInfo& info, std::uint8_t** bits);

// Frees the section and its pixel memory. A null handle is ignored.
void DeleteDibSection(HDIBSECTION section);
