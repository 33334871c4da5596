/*
 * Builds Koala Painter and Art Studio files. Each builder checks the picture size and mode,
 * appends the load address, then appends the bitmap and colour bytes. The cell modes copy the cell
 * picture's own bitmap and per-cell colours. The plain modes take the bitmap from WriteC64Data and
 * fill every cell's screen and colour byte with the same value built from the given colour
 * numbers.
 */
#include "glint64/output/paint_files.h"

#include "glint64/output/c64_data.h"

bool HasKoalaFile(C64Mode mode) { return mode == ModeMulticolour || mode == ModeMulticolourCells; }

bool HasArtStudioFile(C64Mode mode) { return mode == ModeHires || mode == ModeHiresCells; }

std::vector<std::uint8_t> BuildKoalaFile(const CPictureBuffer& picture, C64Mode mode,
                                         const ExeColours& c) {
    std::vector<std::uint8_t> out;
    if (!picture.Is320x200() || !HasKoalaFile(mode)) return out;
    out.reserve(KoalaFileSize);
    AppendLoadAddress(out, KoalaLoadAddress);
    // The bitmap and screen bytes are copied unchanged, while the colour RAM and the background
    // are reduced to their low four bits.
    if (mode == ModeMulticolourCells) {
        const C64CellPicture& cells = picture.m_cells;
        out.insert(out.end(), cells.bitmap.begin(), cells.bitmap.end());
        out.insert(out.end(), cells.screen.begin(), cells.screen.end());
        for (const std::uint8_t colour : cells.colour) out.push_back(ColourNibble(colour));
        out.push_back(ColourNibble(cells.background));
        return out;
    }
    WriteC64Data(picture, ModeMulticolour, out);
    // For each cell, the screen byte holds multi01 high and multi10 low, so 5 and 14 give 0x5E.
    out.insert(out.end(), 1000, ColourPair(c.multi01, c.multi10));
    out.insert(out.end(), 1000, ColourNibble(c.multi11));
    // The background byte is d021, the colour of the %00 pairs, giving 2 + 8000 + 1000 + 1000 + 1
    // = 10,003 bytes.
    out.push_back(ColourNibble(c.d021));
    return out;
}

std::vector<std::uint8_t> BuildArtStudioFile(const CPictureBuffer& picture, C64Mode mode,
                                             const ExeColours& c) {
    std::vector<std::uint8_t> out;
    if (!picture.Is320x200() || !HasArtStudioFile(mode)) return out;
    out.reserve(ArtStudioFileSize);
    AppendLoadAddress(out, ArtStudioLoadAddress);
    if (mode == ModeHiresCells) {
        const C64CellPicture& cells = picture.m_cells;
        out.insert(out.end(), cells.bitmap.begin(), cells.bitmap.end());
        out.insert(out.end(), cells.screen.begin(), cells.screen.end());
    } else {
        WriteC64Data(picture, ModeHires, out);
        out.insert(out.end(), 1000, ColourPair(c.d800, c.d021));
    }
    out.push_back(ColourNibble(c.d020));
    // These six zero bytes bring the file to 2 + 8000 + 1000 + 1 + 6 = 9,009 bytes.
    out.insert(out.end(), 6, 0);
    return out;
}
