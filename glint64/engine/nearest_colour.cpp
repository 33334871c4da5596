/*
 * Fills the weights and bases that the SSE2 key search multiplies and adds, one set per group of
 * four palette colours. Without SSE2 there is nothing to set up.
 */
#include "glint64/engine/nearest_colour.h"

CNearestColourSearch::CNearestColourSearch() {
#if defined(__SSE2__)
    for (int q = 0; q < 4; ++q) {
        std::int16_t rg[8], b0[8];
        std::int32_t base[4];
        for (int i = 0; i < 4; ++i) {
            const int n = 4 * q + i;
            const int r = RedOf(C64Palette[n]), g = GreenOf(C64Palette[n]),
                      b = BlueOf(C64Palette[n]);
            // -32 r is the key's factor 16 times -2 r, and its magnitude of at most 8160 fits 16
            // bits.
            rg[2 * i] = std::int16_t(-32 * r);
            rg[2 * i + 1] = std::int16_t(-32 * g);
            b0[2 * i] = std::int16_t(-32 * b);
            b0[2 * i + 1] = 0;
            base[i] = 16 * (r * r + g * g + b * b) + n;
        }
        m_weightRG[q] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rg));
        m_weightB[q] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b0));
        m_base[q] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base));
    }
#endif
}

const CNearestColourSearch& NearestColourSearch() {
    static const CNearestColourSearch search;
    return search;
}
