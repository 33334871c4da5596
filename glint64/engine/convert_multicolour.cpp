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
#include "share_table.h"

namespace {

// Level 0..3 of a brightness: below 64, 128, 192 or above. Counted without
// branches, since dithering makes neighbouring levels unpredictable.
inline int LevelOf(std::int32_t v) { return int(v >= 64) + int(v >= 128) + int(v >= 192); }

// Adds the four shares of an error to the units right, up-left, up and
// up-right of position p. `step` is the distance between units (1 or 2);
// `x` is the unit's column and `y` its line (0 at the top).
inline void Spread(std::int32_t* acc, int p, int x, int y, int step, std::int32_t error) {
    const Shares s = CShareTable::Get().Of(error);
    const int lastUnit = CPictureBuffer::Width - step;  // 318 or 319
    if (x < lastUnit) acc[p + step] += s.right;
    if (y >= 1) {
        const int up = p + CPictureBuffer::Width;
        if (x >= step) acc[up - step] += s.upLeft;
        acc[up] += s.up;
        if (x < lastUnit) acc[up + step] += s.upRight;
    }
}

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
    // Accumulators through locals: the pixel stores are byte stores, which
    // may alias any member and would make every access reload the pointers.
    std::int32_t* const eB = m_errB;
    std::int32_t* const eG = m_errG;
    std::int32_t* const eR = m_errR;
    static constexpr std::int32_t nominal[4] = {0, 170, 340, 510};
    for (int y = Height - 1; y >= 0; --y) {
        const int row = (Height - 1 - y) * Width;
        for (int x = 0; x < Width; x += 2) {
            const int p = row + x;
            std::uint8_t* px = m_pBits + std::size_t(p) * 4;
            const std::int32_t b = px[0] + px[4];
            const std::int32_t g = px[1] + px[5];
            const std::int32_t r = px[2] + px[6];
            const std::int32_t v = (b + g + r + eB[p] + eG[p] + eR[p] + eB[p + 1] +
                                    eG[p + 1] + eR[p + 1]) /
                                   6;
            const int l = LevelOf(v);
            PutColour(px, level[l]);
            PutColour(px + 4, level[l]);
            Spread(eB, p, x, y, 2, b + eB[p] - nominal[l]);
            Spread(eG, p, x, y, 2, g + eG[p] - nominal[l]);
            Spread(eR, p, x, y, 2, r + eR[p] - nominal[l]);
        }
    }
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
    std::int32_t* const eB = m_errB;
    std::int32_t* const eG = m_errG;
    std::int32_t* const eR = m_errR;
    static constexpr std::int32_t nominal[4] = {0, 85, 170, 255};
    for (int y = Height - 1; y >= 0; --y) {
        const int row = (Height - 1 - y) * Width;
        for (int x = 0; x < Width; ++x) {
            const int p = row + x;
            std::uint8_t* px = m_pBits + std::size_t(p) * 4;
            const std::int32_t b = px[0] + eB[p];
            const std::int32_t g = px[1] + eG[p];
            const std::int32_t r = px[2] + eR[p];
            const int l = LevelOf((b + g + r) / 3);
            PutColour(px, level[l]);
            Spread(eB, p, x, y, 1, b - nominal[l]);
            Spread(eG, p, x, y, 1, g - nominal[l]);
            Spread(eR, p, x, y, 1, r - nominal[l]);
        }
    }
}
