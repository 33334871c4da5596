// Convert: optional inversion, then the conversion of the chosen mode.
#include "picture_buffer.h"

#include <algorithm>

void CPictureBuffer::Invert() {
    const std::size_t n = std::size_t(m_size.cx) * std::size_t(m_size.cy);
    std::uint8_t* p = m_pBits;
    for (std::size_t i = 0; i < n; ++i, p += 4) {
        p[0] = std::uint8_t(255 - p[0]);
        p[1] = std::uint8_t(255 - p[1]);
        p[2] = std::uint8_t(255 - p[2]);
    }
}

// Before every dithered conversion: half of what the bottom row (the first
// row processed) held carries over from the previous conversion; everything
// else starts from zero.
void CPictureBuffer::PrepareAccumulators() {
    for (std::int32_t* acc : {m_errB, m_errG, m_errR}) {
        for (int p = 0; p < Width; ++p) acc[p] /= 2;
        std::fill(acc + Width, acc + Pixels, 0);
    }
}

void CPictureBuffer::Convert(int mode, bool dither, bool invert, bool optimiseBorder) {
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
