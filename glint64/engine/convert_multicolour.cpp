// Multicolour and interlaced multicolour: pixels are sorted by brightness
// into four levels, the background ($D021) and the colours of the bit pairs
// %01, %10 and %11. Hue plays no part.
//
// Multicolour works on double-wide pixels (x even, x + 1), which both get the
// colour of the pair; interlaced multicolour uses the same levels per single
// pixel, and the writer later splits it into an even-column and an
// odd-column picture.
#include "error_diffusion.h"
#include "picture_buffer.h"
#include "row_diffusion.h"

namespace {

// Level 0..3 of a brightness: below 64, 128, 192 or above. Counted without
// branches, since dithering makes neighbouring levels unpredictable.
inline int LevelOf(std::int32_t v) { return int(v >= 64) + int(v >= 128) + int(v >= 192); }

}  // namespace

void CPictureBuffer::ConvertMulticolour(bool dither) {
    const COLORVALUE level[4] = {m_clrD021, m_clrMulti01, m_clrMulti10, m_clrMulti11};
    if (!dither) {
        std::uint8_t* px = m_pBits;
        for (int p = 0; p < Pixels; p += 2, px += 8) {
            const unsigned v =
                unsigned(px[0] + px[1] + px[2] + px[4] + px[5] + px[6]) / 6;
            const COLORVALUE c = level[LevelOf(std::int32_t(v))];
            PutColour(px, c);
            PutColour(px + 4, c);
        }
        return;
    }
    PrepareAccumulators();
    static constexpr std::int32_t nominal[4] = {0, 170, 340, 510};
    std::uint8_t* const bits = m_pBits;
    const std::int32_t* const eB1 = m_errB + 1;  // right-pixel entries: read, never written
    const std::int32_t* const eG1 = m_errG + 1;
    const std::int32_t* const eR1 = m_errR + 1;
    DiffuseRows(*this, 2, Width - 2, [&](int, int, int p, std::int32_t eB, std::int32_t eG, std::int32_t eR) {
        std::uint8_t* px = bits + std::size_t(p) * 4;
        const std::int32_t b = px[0] + px[4];
        const std::int32_t g = px[1] + px[5];
        const std::int32_t r = px[2] + px[6];
        const int l = LevelOf((b + g + r + eB + eG + eR + eB1[p] + eG1[p] + eR1[p]) / 6);
        PutColour(px, level[l]);
        PutColour(px + 4, level[l]);
        return UnitError{b + eB - nominal[l], g + eG - nominal[l], r + eR - nominal[l]};
    });
}

void CPictureBuffer::ConvertMulticolourInterlaced(bool dither) {
    const COLORVALUE level[4] = {m_clrD021, m_clrMulti01, m_clrMulti10, m_clrMulti11};
    if (!dither) {
        std::uint8_t* px = m_pBits;
        for (int p = 0; p < Pixels; ++p, px += 4) {
            const unsigned v = unsigned(px[0] + px[1] + px[2]) / 3;
            PutColour(px, level[LevelOf(std::int32_t(v))]);
        }
        return;
    }
    PrepareAccumulators();
    static constexpr std::int32_t nominal[4] = {0, 85, 170, 255};
    std::uint8_t* const bits = m_pBits;
    DiffuseRows(*this, 1, Width - 1, [&](int, int, int p, std::int32_t eB, std::int32_t eG, std::int32_t eR) {
        std::uint8_t* px = bits + std::size_t(p) * 4;
        const std::int32_t b = px[0] + eB;
        const std::int32_t g = px[1] + eG;
        const std::int32_t r = px[2] + eR;
        const int l = LevelOf((b + g + r) / 3);
        PutColour(px, level[l]);
        return UnitError{b - nominal[l], g - nominal[l], r - nominal[l]};
    });
}
