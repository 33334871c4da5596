/*
 * BuildBitmapFile checks the index against BitmapFileCount, writes the address from
 * BitmapFileLoadAddress, then appends the WriteC64Data block.
 */
#include "glint64/output/bitmap_files.h"

#include "glint64/output/c64_data.h"

int BitmapFileCount(C64Mode mode) {
    switch (mode) {
    case ModeHires:
    case ModeHiresCells:
    case ModeMulticolour:
    case ModeMulticolourCells:
    case ModeMulticolourInterlaced:
    case ModeFli: return 1;
    case ModeFliInterlaced: return 2;
    default: return 0;
    }
}

std::uint16_t BitmapFileLoadAddress(C64Mode mode, int index) {
    if (index < 0 || index >= BitmapFileCount(mode)) return 0;
    // Only interlaced FLI counts two files, so index 1 is always its second field, loading at
    // $C000.
    if (index == 1) return 0xC000;
    return mode == ModeFli || mode == ModeFliInterlaced ? 0x3FFE : 0x4000;
}

std::vector<std::uint8_t> BuildBitmapFile(const CPictureBuffer& picture, C64Mode mode, int index) {
    std::vector<std::uint8_t> out;
    if (index < 0 || index >= BitmapFileCount(mode)) return out;
    const std::uint16_t address = BitmapFileLoadAddress(mode, index);
    AppendLoadAddress(out, address);
    // Index 1 asks for the FliSecondField block, and index 0 asks for the mode's own block.
    WriteC64Data(picture, index == 1 ? FliSecondField : int(mode), out);
    return out;
}
