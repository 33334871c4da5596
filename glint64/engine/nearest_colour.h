// Exact nearest palette colour with no branch on the picture, for the
// per-pixel matching of the FLI modes.
//
// The squared distance of palette colour P(n) to a target t is
// |P(n)|^2 - 2 P(n).t + |t|^2, and the last term is the same for every
// colour. So the nearest colour is the one with the smallest
//
//     key(n) = 16 (|P(n)|^2 - 2 P(n).t) + n,
//
// where the factor 16 leaves the low four bits to the colour number: of two
// colours at equal distance the lower number has the smaller key, which is
// NearestColour's tie rule. The key is linear in the target, so four keys come
// from two 16-bit multiply-add instructions and one addition, and the answer
// is the low four bits of the smallest of the sixteen keys. The time taken is
// the same for every target, and the dithered conversions, whose next target
// waits for this answer, keep a short chain from unit to unit.
//
// The target components must lie within -32768..32767 (InRange): then every
// product fits 16 x 16 bits and every key 32 bits (|32 R r| <= 267,386,880,
// three of them plus 16 |P|^2 + 15 stay below 2^31). Targets beyond that,
// possible only after extreme carried error, go to NearestColour.
#pragma once

#include <cstdint>

#include "glint64/engine/palette.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class CNearestColourSearch {
public:
    CNearestColourSearch();

    // True when all three components fit the key arithmetic.
    static bool InRange(int r, int g, int b) {
        return ((std::uint32_t(r + 32768) | std::uint32_t(g + 32768) | std::uint32_t(b + 32768)) >>
                16) == 0;
    }

    // The nearest colour of a target that is InRange; exactly NearestColour.
    int NearestInRange(int r, int g, int b) const {
#if defined(__SSE2__)
        // (r, g) and (b, 0) as 16-bit pairs in every 32-bit lane.
        const __m128i rg =
            _mm_set1_epi32(int((std::uint32_t(r) & 0xffff) | std::uint32_t(g) << 16));
        const __m128i b0 = _mm_set1_epi32(int(std::uint32_t(b) & 0xffff));
        // Written out rather than as a loop, so the keys stay in registers.
        const __m128i key0 = Keys(rg, b0, 0), key1 = Keys(rg, b0, 1), key2 = Keys(rg, b0, 2),
                      key3 = Keys(rg, b0, 3);
        __m128i least = Min(Min(key0, key1), Min(key2, key3));
        least = Min(least, _mm_shuffle_epi32(least, 0x4E));
        least = Min(least, _mm_shuffle_epi32(least, 0xB1));
        return _mm_cvtsi128_si32(least) & 15;
#else
        return NearestColour(r, g, b);
#endif
    }

    // NearestColour for any target.
    int Nearest(int r, int g, int b) const {
        if (InRange(r, g, b)) [[likely]]
            return NearestInRange(r, g, b);
        return NearestColour(r, g, b);
    }

private:
#if defined(__SSE2__)
    // The keys of colours 4q .. 4q + 3.
    __m128i Keys(__m128i rg, __m128i b0, int q) const {
        return _mm_add_epi32(
            _mm_add_epi32(_mm_madd_epi16(rg, m_weightRG[q]), _mm_madd_epi16(b0, m_weightB[q])),
            m_base[q]);
    }
    // Signed 32-bit minimum of each lane. Written as a vector expression, so
    // that code compiled for a processor with a minimum instruction uses it
    // and plain x86-64 code compares and selects.
    static __m128i Min(__m128i a, __m128i b) {
        typedef std::int32_t Lanes __attribute__((vector_size(16)));
        const Lanes x = Lanes(a), y = Lanes(b);
        return __m128i(x < y ? x : y);
    }
    // Colours 4q .. 4q + 3: (-32 R, -32 G) and (-32 B, 0) as 16-bit pairs,
    // and 16 |P|^2 + n.
    __m128i m_weightRG[4], m_weightB[4], m_base[4];
#endif
};

// The search, set up on first use.
const CNearestColourSearch& NearestColourSearch();
