// Gamma correction: c -> trunc(pow(c / 256, 1 / gamma) * 256).
//
// The result depends on the byte alone, so the pass computes the 256 results
// once and then looks every channel up, which gives the same bytes as calling
// pow for each channel.
#include "glint64/engine/picture_buffer.h"

#include <cmath>

void CPictureBuffer::ApplyGamma(double gamma) {
    if (!m_pBits) return;
    const double g = 1.0 / gamma;
    std::uint8_t table[256];
    for (int c = 0; c < 256; ++c) {
        const double v = std::pow(c / 256.0, g) * 256.0;
        // For a positive gamma v lies in 0..255.99; a negative or NaN gamma
        // (never set by the program) must still not write outside a byte.
        table[c] = std::isnan(v) || v <= 0.0 ? 0 : v >= 255.0 ? 255 : std::uint8_t(std::trunc(v));
    }
    const std::size_t n = std::size_t(m_size.cx) * std::size_t(m_size.cy);
    std::uint8_t* p = m_pBits;
    for (std::size_t i = 0; i < n; ++i, p += 4) {
        p[0] = table[p[0]];
        p[1] = table[p[1]];
        p[2] = table[p[2]];
    }
}
