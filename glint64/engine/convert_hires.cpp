// Hires: every pixel becomes the picture colour ($D800) or the background
// ($D021) by its brightness B + G + R against 385.
//
// Dithered, the picture is treated as one run of 64,000 pixels in buffer
// order: the right share of a row's last pixel lands on the first pixel of
// the row above, and nothing checks row ends.
#include "error_diffusion.h"
#include "picture_buffer.h"
#include "share_table.h"

void CPictureBuffer::ConvertHires(bool dither) {
    std::uint8_t* px = m_pBits;
    if (!dither) {
        for (int p = 0; p < Pixels; ++p, px += 4)
            PutColour(px, px[0] + px[1] + px[2] >= 385 ? m_clrD800 : m_clrD021);
        return;
    }
    PrepareAccumulators();
    const CShareTable& shares = CShareTable::Get();
    std::int32_t* eB = m_errB;
    std::int32_t* eG = m_errG;
    std::int32_t* eR = m_errR;
    for (int p = 0; p < Pixels; ++p, px += 4) {
        std::int32_t b = px[0] + eB[p];
        std::int32_t g = px[1] + eG[p];
        std::int32_t r = px[2] + eR[p];
        if (b + g + r >= 385) {
            PutColour(px, m_clrD800);
            b -= 255;
            g -= 255;
            r -= 255;
        } else {
            PutColour(px, m_clrD021);
        }
        const Shares sb = shares.Of(b), sg = shares.Of(g), sr = shares.Of(r);
        if (p + 1 < Pixels) {
            eB[p + 1] += sb.right;
            eG[p + 1] += sg.right;
            eR[p + 1] += sr.right;
        }
        if (p + 319 < Pixels) {
            eB[p + 319] += sb.upLeft;
            eG[p + 319] += sg.upLeft;
            eR[p + 319] += sr.upLeft;
        }
        if (p + 320 < Pixels) {
            eB[p + 320] += sb.up;
            eG[p + 320] += sg.up;
            eR[p + 320] += sr.up;
        }
        if (p + 321 < Pixels) {
            eB[p + 321] += sb.upRight;
            eG[p + 321] += sg.upRight;
            eR[p + 321] += sr.upRight;
        }
    }
}
