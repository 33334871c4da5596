// Hires: every pixel becomes the picture colour ($D800) or the background
// ($D021) by its brightness B + G + R against 385.
//
// Dithered, the picture is treated as one run of 64,000 pixels in buffer
// order: the right share of a row's last pixel lands on the first pixel of
// the row above, and nothing checks row ends.
#include "error_diffusion.h"
#include "picture_buffer.h"

void CPictureBuffer::ConvertHires(bool dither) {
    std::uint8_t* px = m_pBits;
    if (!dither) {
        for (int p = 0; p < Pixels; ++p, px += 4)
            PutColour(px, px[0] + px[1] + px[2] >= 385 ? m_clrD800 : m_clrD021);
        return;
    }
    PrepareAccumulators();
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
        if (p + 1 < Pixels) {
            eB[p + 1] += Share(b, kShareRight);
            eG[p + 1] += Share(g, kShareRight);
            eR[p + 1] += Share(r, kShareRight);
        }
        if (p + 319 < Pixels) {
            eB[p + 319] += Share(b, kShareUpLeft);
            eG[p + 319] += Share(g, kShareUpLeft);
            eR[p + 319] += Share(r, kShareUpLeft);
        }
        if (p + 320 < Pixels) {
            eB[p + 320] += Share(b, kShareUp);
            eG[p + 320] += Share(g, kShareUp);
            eR[p + 320] += Share(r, kShareUp);
        }
        if (p + 321 < Pixels) {
            eB[p + 321] += Share(b, kShareUpRight);
            eG[p + 321] += Share(g, kShareUpRight);
            eR[p + 321] += Share(r, kShareUpRight);
        }
    }
}
