// Convert: optional inversion, then the conversion of the chosen mode.
#include "glint64/engine/palette.h"
#include "glint64/engine/picture_buffer.h"

// Replaces the blue, green and red bytes of every pixel with 255 less their value (200 becomes 55)
// and leaves the fourth byte alone.
void CPictureBuffer::Invert() {
    // The product is formed in size_t, so width times height is never multiplied in int.
    const std::size_t n = std::size_t(m_size.cx) * std::size_t(m_size.cy);
    std::uint8_t* p = m_pBits;
    for (std::size_t i = 0; i < n; ++i, p += 4) {
        p[0] = std::uint8_t(255 - p[0]);
        p[1] = std::uint8_t(255 - p[1]);
        p[2] = std::uint8_t(255 - p[2]);
    }
}

void CPictureBuffer::Convert(C64Mode mode, bool dither, bool invert, bool optimiseBorder) {
    if (!m_pBits) return;
    if (invert) Invert();
    // Inversion comes before this check, so a picture that is not 320 x 200 is inverted but left
    // otherwise unconverted.
    if (!Is320x200()) return;
    const bool perceptual = m_options.match == MatchRule::Perceptual;
    switch (mode) {
    case ModeHires: ConvertHires(dither); break;
    case ModeMulticolour: ConvertMulticolour(dither); break;
    case ModeMulticolourInterlaced: ConvertMulticolourInterlaced(dither); break;
    case ModeFli:
        if (perceptual)
            ConvertFliPerceptual(dither, optimiseBorder, false);
        else
            ConvertFli(dither, optimiseBorder);
        break;
    case ModeFliInterlaced:
        if (perceptual)
            ConvertFliPerceptual(dither, optimiseBorder, true);
        else
            ConvertFliInterlaced(dither, optimiseBorder);
        break;
    // The cell modes return here because they already draw from their packed bytes in the chosen
    // palette.
    case ModeHiresCells: ConvertHiresCells(dither); return;
    case ModeMulticolourCells: ConvertMulticolourCells(dither); return;
    // An unknown mode leaves the picture as it is, without a repaint.
    default: return;
    }
    // The original conversions draw in the glint palette; another palette
    // redraws the same colour numbers.
    if (m_options.palette != PaletteId::Glint &&
        !(perceptual && (mode == ModeFli || mode == ModeFliInterlaced)))
        RepaintInPalette();
}

void CPictureBuffer::RepaintInPalette() {
    const auto& to = PaletteColours(m_options.palette);
    std::uint8_t* p = m_pBits;
    // Each pixel's bytes are rebuilt as a colour value (red from byte 2, blue from byte 0) and
    // mapped to its colour number; the colour of that number in the chosen palette is then written
    // back, keeping the fourth byte.
    for (int i = 0; i < Pixels; ++i, p += 4) {
        const COLORVALUE c = MakeColour(p[2], p[1], p[0]);
        PutColour(p, to[ColourNumberOf(c)]);
    }
}
