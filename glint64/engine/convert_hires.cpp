// Hires: every pixel becomes the picture colour ($D800) or the background
// ($D021) by its brightness B + G + R against 385.
//
// Dithered, the picture is treated as one run of 64,000 pixels in buffer
// order: the right share of a row's last pixel lands on the first pixel of
// the row above, and nothing checks row ends. All four shares of an error
// come from one 16-bit table entry (errors outside its window, only after
// extreme carried error, take the general lookup).
#include "error_diffusion.h"
#include "picture_buffer.h"
#include "share_table.h"

#include <type_traits>

void CPictureBuffer::ConvertHires(bool dither) {
    std::uint8_t* px = m_pBits;
    if (!dither) {
        for (int p = 0; p < Pixels; ++p, px += 4)
            PutColour(px, px[0] + px[1] + px[2] >= 385 ? m_clrD800 : m_clrD021);
        return;
    }
    PrepareAccumulators();
    const CShareTable& table = CShareTable::Get();
    const CShareEntries::Entry* const share = CShareEntries::Get().At();
    std::int32_t* const eB = m_errB;
    std::int32_t* const eG = m_errG;
    std::int32_t* const eR = m_errR;
    const COLORVALUE on = m_clrD800, off = m_clrD021;
    // The right share travels in a register to the next pixel, which stores
    // it with the rest of its entry; the up shares are added in place. The
    // pixels whose up-right share still lands inside the picture need no
    // checks; the last 321 take them one by one.
    std::int32_t carryB = 0, carryG = 0, carryR = 0;
    auto convert = [&](int p, auto checked) {
        // What does not wait for the pixel to the left is summed first, so
        // only the carried right shares are added after it is done.
        std::uint8_t* const q = px + std::size_t(p) * 4;
        const std::int32_t wB = q[0] + eB[p], wG = q[1] + eG[p], wR = q[2] + eR[p];
        const std::int32_t rest = wB + wG + wR;
        eB[p] += carryB;
        eG[p] += carryG;
        eR[p] += carryR;
        std::int32_t b = wB + carryB, g = wG + carryG, r = wR + carryR;
        const bool lit = rest + (carryB + carryG + carryR) >= 385;
        PutColour(q, lit ? on : off);
        const std::int32_t lose = lit ? 255 : 0;
        b -= lose;
        g -= lose;
        r -= lose;
        Shares sB, sG, sR;
        if (CShareEntries::InWindow(b, g, r)) [[likely]] {
            const CShareEntries::Entry& xB = share[b];
            const CShareEntries::Entry& xG = share[g];
            const CShareEntries::Entry& xR = share[r];
            sB = {xB.right, xB.upLeft, xB.up, xB.upRight};
            sG = {xG.right, xG.upLeft, xG.up, xG.upRight};
            sR = {xR.right, xR.upLeft, xR.up, xR.upRight};
        } else {
            sB = table.Of(b), sG = table.Of(g), sR = table.Of(r);
        }
        carryB = sB.right, carryG = sG.right, carryR = sR.right;
        if (!decltype(checked)::value || p + 319 < Pixels) {
            eB[p + 319] += sB.upLeft;
            eG[p + 319] += sG.upLeft;
            eR[p + 319] += sR.upLeft;
        }
        if (!decltype(checked)::value || p + 320 < Pixels) {
            eB[p + 320] += sB.up;
            eG[p + 320] += sG.up;
            eR[p + 320] += sR.up;
        }
        if (!decltype(checked)::value || p + 321 < Pixels) {
            eB[p + 321] += sB.upRight;
            eG[p + 321] += sG.upRight;
            eR[p + 321] += sR.upRight;
        }
    };
    int p = 0;
    for (; p + 321 < Pixels; ++p) convert(p, std::false_type{});
    for (; p < Pixels; ++p) convert(p, std::true_type{});
    // The last pixel's right share falls outside the picture.
}
