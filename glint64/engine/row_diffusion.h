// The row loop shared by the dithered multicolour and FLI conversions.
//
// Units (single pixels or double-wide pairs, `step` pixels apart) are
// converted row by row from the bottom, each row from left to right. A
// unit's error is split into four shares (error_diffusion.h): right to the
// next unit of its row, and up-left, up and up-right to the units of the row
// above. Units at x >= lastSender pass nothing right or up-right, the first
// unit nothing up-left, the top row nothing up.
//
// The right share travels in a register to the next unit, which also stores
// it into its own entry; the shares for the row above are kept per column and
// added in one pass when the row is done. Every entry receives the same
// integers as when each share is added at once, so the results, accumulators
// included, are the same; the row's chain of dependent steps is just shorter.
#pragma once

#include <cstdint>

#include "picture_buffer.h"
#include "share_table.h"

struct UnitError {
    std::int32_t b, g, r;
};

// convert(x, y, p, eB, eG, eR) converts the unit at column x of line y
// (buffer position p), whose accumulator entries hold eB, eG, eR, and
// returns its error per channel.
template <typename Convert>
void DiffuseRows(CPictureBuffer& pb, int step, int lastSender, Convert&& convert) {
    constexpr int W = CPictureBuffer::Width;
    constexpr int H = CPictureBuffer::Height;
    const CShareTable& table = CShareTable::Get();
    std::int32_t* const accB = pb.m_errB;
    std::int32_t* const accG = pb.m_errG;
    std::int32_t* const accR = pb.m_errR;
    const int units = W / step;
    // Per unit of the row, stored at the index of the unit above that
    // receives them: up-left shares (from the unit to the right), up shares
    // and up-right shares (from the unit to the left).
    std::int32_t upLeftB[W], upLeftG[W], upLeftR[W];
    std::int32_t upB[W], upG[W], upR[W];
    std::int32_t upRightB[W + 1], upRightG[W + 1], upRightR[W + 1];
    for (int y = H - 1; y >= 0; --y) {
        const int row = (H - 1 - y) * W;
        std::int32_t carryB = 0, carryG = 0, carryR = 0;
        upLeftB[units - 1] = upLeftG[units - 1] = upLeftR[units - 1] = 0;
        upRightB[0] = upRightG[0] = upRightR[0] = 0;
        for (int k = 0; k < units; ++k) {
            const int x = k * step;
            const int p = row + x;
            const std::int32_t eB = accB[p] + carryB;
            const std::int32_t eG = accG[p] + carryG;
            const std::int32_t eR = accR[p] + carryR;
            accB[p] = eB;
            accG[p] = eG;
            accR[p] = eR;
            const UnitError e = convert(x, y, p, eB, eG, eR);
            const Shares sB = table.Of(e.b), sG = table.Of(e.g), sR = table.Of(e.r);
            const bool sends = x < lastSender;
            carryB = sends ? sB.right : 0;
            carryG = sends ? sG.right : 0;
            carryR = sends ? sR.right : 0;
            if (k > 0) {
                upLeftB[k - 1] = sB.upLeft;
                upLeftG[k - 1] = sG.upLeft;
                upLeftR[k - 1] = sR.upLeft;
            }
            upB[k] = sB.up;
            upG[k] = sG.up;
            upR[k] = sR.up;
            upRightB[k + 1] = sends ? sB.upRight : 0;
            upRightG[k + 1] = sends ? sG.upRight : 0;
            upRightR[k + 1] = sends ? sR.upRight : 0;
        }
        if (y == 0) break;  // the top row sends nothing up
        std::int32_t* aboveB = accB + row + W;
        std::int32_t* aboveG = accG + row + W;
        std::int32_t* aboveR = accR + row + W;
        for (int k = 0; k < units; ++k) {
            aboveB[k * step] += upLeftB[k] + upB[k] + upRightB[k];
            aboveG[k * step] += upLeftG[k] + upG[k] + upRightG[k];
            aboveR[k * step] += upLeftR[k] + upR[k] + upRightR[k];
        }
    }
}
