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

// The level of the brightness total / n, truncated toward zero, straight
// from the total: total / n >= 64k exactly when total >= 64kn (k = 1..3), so
// the dithered conversions skip the division on their chain from one unit to
// the next.
template <int n>
inline int LevelOfTotal(std::int32_t total) {
    return int(total >= 64 * n) + int(total >= 128 * n) + int(total >= 192 * n);
}


// The dithered brightness conversion, row by row from the bottom, each row
// from the left. Units are single pixels, or with `pairs` double-wide pairs
// whose right pixel's entries are read but never written. A unit's right
// share travels in a register to the next unit, which stores it with the
// rest of its entry (the last unit of a row sends none); its up shares are
// added to the entries of the row above at once. Every entry receives the
// same integers as when each share is added in place, so pixels and
// accumulators are the same, but the chain from one unit to the next is
// short: no store and reload between neighbours, no division for the level
// and all four shares of an error from one table entry (errors outside the
// entries' window, only after extreme carried error, take the general
// lookup).
template <bool pairs>
void DitherLevels(CPictureBuffer& pb) {
    constexpr int W = CPictureBuffer::Width;
    constexpr int H = CPictureBuffer::Height;
    constexpr int step = pairs ? 2 : 1;
    constexpr int units = W / step;
    constexpr std::int32_t nominalStep = pairs ? 170 : 85;
    const COLORVALUE level[4] = {pb.m_clrD021, pb.m_clrMulti01, pb.m_clrMulti10, pb.m_clrMulti11};
    const CShareTable& table = CShareTable::Get();
    const CShareEntries::Entry* const share = CShareEntries::Get().At();
    std::int32_t* const accB = pb.m_errB;
    std::int32_t* const accG = pb.m_errG;
    std::int32_t* const accR = pb.m_errR;
    // The top row sends nothing up; its up shares go here and are dropped.
    std::int32_t dropped[3][W] = {};
    for (int y = H - 1; y >= 0; --y) {
        const int base = (H - 1 - y) * W;
        std::int32_t* const aB = accB + base;
        std::int32_t* const aG = accG + base;
        std::int32_t* const aR = accR + base;
        std::int32_t* const upB = y > 0 ? aB + W : dropped[0];
        std::int32_t* const upG = y > 0 ? aG + W : dropped[1];
        std::int32_t* const upR = y > 0 ? aR + W : dropped[2];
        std::uint8_t* const rowPx = pb.m_pBits + std::size_t(base) * 4;
        std::int32_t carryB = 0, carryG = 0, carryR = 0;
        for (int k = 0; k < units; ++k) {
            const int x = k * step;
            // What does not depend on the unit to the left is summed first,
            // so only the carried right shares are added after it is done.
            std::uint8_t* const px = rowPx + x * 4;
            std::int32_t wB = px[0] + aB[x], wG = px[1] + aG[x], wR = px[2] + aR[x];
            std::int32_t rest;
            if constexpr (pairs) {
                wB += px[4];
                wG += px[5];
                wR += px[6];
                rest = wB + wG + wR + aB[x + 1] + aG[x + 1] + aR[x + 1];
            } else {
                rest = wB + wG + wR;
            }
            aB[x] += carryB;
            aG[x] += carryG;
            aR[x] += carryR;
            std::int32_t b = wB + carryB, g = wG + carryG, r = wR + carryR;
            const std::int32_t total = rest + (carryB + carryG + carryR);
            const int l = LevelOfTotal<3 * step>(total);
            PutColour(px, level[l]);
            if constexpr (pairs) PutColour(px + 4, level[l]);
            b -= l * nominalStep;
            g -= l * nominalStep;
            r -= l * nominalStep;
            std::int32_t ulB, ulG, ulR, uB, uG, uR, urB, urG, urR;
            if (CShareEntries::InWindow(b, g, r)) [[likely]] {
                const CShareEntries::Entry& sB = share[b];
                const CShareEntries::Entry& sG = share[g];
                const CShareEntries::Entry& sR = share[r];
                carryB = sB.right, carryG = sG.right, carryR = sR.right;
                ulB = sB.upLeft, ulG = sG.upLeft, ulR = sR.upLeft;
                uB = sB.up, uG = sG.up, uR = sR.up;
                urB = sB.upRight, urG = sG.upRight, urR = sR.upRight;
            } else {
                const Shares sB = table.Of(b), sG = table.Of(g), sR = table.Of(r);
                carryB = sB.right, carryG = sG.right, carryR = sR.right;
                ulB = sB.upLeft, ulG = sG.upLeft, ulR = sR.upLeft;
                uB = sB.up, uG = sG.up, uR = sR.up;
                urB = sB.upRight, urG = sG.upRight, urR = sR.upRight;
            }
            if (k > 0) {
                upB[x - step] += ulB;
                upG[x - step] += ulG;
                upR[x - step] += ulR;
            }
            upB[x] += uB;
            upG[x] += uG;
            upR[x] += uR;
            if (k < units - 1) {
                upB[x + step] += urB;
                upG[x + step] += urG;
                upR[x + step] += urR;
            }
        }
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
    DitherLevels<true>(*this);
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
    DitherLevels<false>(*this);
}
