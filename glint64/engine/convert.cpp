// Convert: optional inversion, then the conversion of the chosen mode.
#include "glint64/engine/picture_buffer.h"

void CPictureBuffer::Invert() {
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
    if (!Is320x200()) return;
    switch (mode) {
    case ModeHires: ConvertHires(dither); break;
    case ModeMulticolour: ConvertMulticolour(dither); break;
    case ModeMulticolourInterlaced: ConvertMulticolourInterlaced(dither); break;
    case ModeFli: ConvertFli(dither, optimiseBorder); break;
    case ModeFliInterlaced: ConvertFliInterlaced(dither, optimiseBorder); break;
    default: break;
    }
}
