// CPictureBuffer: the converter's one working picture.
//
// A 320 x 200 picture of 32-bit pixels (blue, green, red, unused) stored
// bottom row first, 1,280 bytes a row, in a bitmap section that the display
// shows directly. Besides the pixels it carries the three error accumulators
// that dithering keeps from one conversion to the next, the C64 data that the
// FLI and cell conversions produce for the file writers, the work arrays of
// the FLI analysis and of the perceptual search, and the conversion options.
// Everything is allocated once (the perceptual work arrays on first use) and
// reused on every repaint.
//
// Picture coordinates (x, y) run from the top-left; pixel (x, y) is at buffer
// position p = (199 - y) * 320 + x. The FLI output buffers are in C64 order
// (row 0 at the top): character cell (R, C) covers x = 8C..8C+7 and lines
// y = 8R..8R+7.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "glint64/engine/cell_picture.h"
#include "glint64/engine/colour_value.h"
#include "glint64/engine/convert_options.h"
#include "glint64/engine/dib_section.h"
#include "glint64/engine/grab_source.h"
#include "glint64/engine/mode_codes.h"

struct CPerceptualWork;

struct CSize {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
};

class CPictureBuffer {
public:
    static constexpr int Width = 320;
    static constexpr int Height = 200;
    static constexpr int Pixels = Width * Height;

    CPictureBuffer();
    virtual ~CPictureBuffer();
    CPictureBuffer(const CPictureBuffer&) = delete;
    CPictureBuffer& operator=(const CPictureBuffer&) = delete;

    // Makes a fresh cx x cy section (after Release). On failure the picture
    // has size 0 x 0 and the result is false.
    bool Create(int cx, int cy);
    // Frees the section; the size becomes 0 x 0.
    void Release();

    // Copies the cx x cy rectangle at (x, y) of the source into the picture,
    // re-creating the section first when its size differs. Whatever the
    // source cannot reach comes out black.
    void Grab(const CGrabSource& source, int x, int y, int cx, int cy);

    // Colour adjustments, each a pass over all pixels.
    void ApplySaturation(int percent, bool maximum);
    void ApplyGamma(double gamma);
    void ApplyContrast(int contrast, int brightness);

    // Inverts the picture when `invert` is set, then converts it into the
    // given mode (ModeNone converts nothing). Does nothing but the inversion
    // unless the picture is 320x200. The C64 bytes of the result are written
    // by WriteC64Data of the output library. Without `dither` no conversion
    // dithers, whatever the options' dither kind.
    void Convert(C64Mode mode, bool dither, bool invert, bool optimiseBorder);

    // Matching, palette and dither of the following conversions. The
    // default-made options convert as the converter always has.
    void SetConvertOptions(const CConvertOptions& options) { m_options = options; }
    const CConvertOptions& ConvertOptions() const { return m_options; }

    // Pixel access by picture coordinates (x from the left, y from the top).
    std::uint8_t* PixelAt(int x, int y) {
        return m_pBits + (std::size_t(m_size.cy - 1 - y) * m_size.cx + x) * 4;
    }
    const std::uint8_t* PixelAt(int x, int y) const {
        return m_pBits + (std::size_t(m_size.cy - 1 - y) * m_size.cx + x) * 4;
    }
    bool Is320x200() const { return m_pBits && m_size.cx == Width && m_size.cy == Height; }

    // ---- the object's state, laid out in this order
    std::uint8_t* m_pBits = nullptr;  // pixels of the section; owned by the section
    DibInfo m_bmi;                    // header describing the section
    HDIBSECTION m_hBitmap = nullptr;  // the section, or null
    CSize m_size;                     // 0 x 0 while there is no section

    // Error accumulators of dithering, one entry per pixel in buffer order.
    std::int32_t* m_errB = nullptr;
    std::int32_t* m_errG = nullptr;
    std::int32_t* m_errR = nullptr;

    // Colour slots, set from the palette before every conversion.
    COLORVALUE m_clrD800 = 0;     // hires foreground
    COLORVALUE m_clrD020 = 0;     // border
    COLORVALUE m_clrD021 = 0;     // background (hires 0-bits, multicolour %00)
    COLORVALUE m_clrMulti01 = 0;  // multicolour %01
    COLORVALUE m_clrMulti10 = 0;  // multicolour %10
    COLORVALUE m_clrMulti11 = 0;  // multicolour %11

    // FLI output, C64 order.
    std::uint8_t m_fliBitmap[2][8000] = {};     // bitmap of field 0 and field 1
    std::uint8_t m_fliScreen[2][8][1000] = {};  // eight screen banks per field
    std::uint8_t m_fliColour[1000] = {};        // colour RAM, one number per cell
    std::uint8_t m_fliBackground = 0;           // background and border colour

    // FLI work arrays.
    std::uint8_t m_index[Pixels] = {};          // colour number per pixel, buffer order
    std::uint8_t m_distinct[2][200][37] = {};   // distinct count per cell line (columns 3..39)
    int m_votes[2][16] = {};                    // vote counters (second set: scratch)
    std::uint8_t m_cellColour[25][40] = {};     // colour-RAM colour per cell [R][C]
    std::uint8_t m_lineColour10[200][40] = {};  // %10 colour per picture line and column
    std::uint8_t m_lineColour01[200][40] = {};  // %01 colour per picture line and column

    // Output of hires-cells and multicolour-cells, C64 order.
    C64CellPicture m_cells;

private:
    CConvertOptions m_options;
    // Work arrays of the perceptual conversions, made on first use.
    std::unique_ptr<CPerceptualWork> m_work;
    CPerceptualWork& Work();

    // Not part of the picture: results of the saturation search, kept per
    // position together with the colour they were found for. The search
    // depends on nothing but the colour and its step sizes (not on the
    // requested percent), so a result stays valid over repaints and slider
    // moves until the colour at that position or the steps change. Results
    // are also kept by colour, for pictures whose colours move.
    std::vector<std::uint32_t> m_saturationColour;    // B | G << 8 | R << 16, or all ones
    std::vector<std::uint32_t> m_saturationResult;    // the searched pixel, same packing
    std::vector<std::uint64_t> m_saturationByColour;  // generation, colour, result
    std::uint64_t m_saturationGeneration = 0;         // of the results by colour
    int m_saturationWalk = 0;                         // which steps the results belong to

    void Invert();
    void ConvertHires(bool dither);
    void ConvertMulticolour(bool dither);
    void ConvertMulticolourInterlaced(bool dither);
    void ConvertFli(bool dither, bool optimiseBorder);
    void ConvertFliInterlaced(bool dither, bool optimiseBorder);
    void ConvertHiresCells(bool dither);
    void ConvertMulticolourCells(bool dither);
    void ConvertFliPerceptual(bool dither, bool optimiseBorder, bool interlaced);
    // Redraws a picture in the glint palette in the chosen palette.
    void RepaintInPalette();
};
