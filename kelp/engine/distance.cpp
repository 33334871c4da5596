/*
 * Block distances come in two forms, on int blocks and on 64-byte blocks. When __SSE2__ is
 * defined, the byte forms use SSE2 instructions; otherwise they use plain loops that give the same
 * sums.
 */
#include "kelp/engine/distance.h"

#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelp {

int sad(const Block& a, const Block& b) {
    int s = 0;
    for (int i = 0; i < kBlockPixels; ++i) s += std::abs(a[i] - b[i]);
    return s;
}

int sse(const Block& a, const Block& b) {
    int s = 0;
    for (int i = 0; i < kBlockPixels; ++i) {
        const int d = a[i] - b[i];
        s += d * d;
    }
    return s;
}

// An empty range (count 0) gives true.
bool fits_bytes(const std::int32_t* values, int count) {
    for (int i = 0; i < count; ++i)
        if (values[i] < 0 || values[i] > 255) return false;
    return true;
}

#if defined(__SSE2__)

// _mm_sad_epu8 sums eight absolute byte differences into each 64-bit half. Four 16-byte steps
// cover the 64 bytes, and the two halves are added at the end; the total is at most 64 * 255 =
// 16,320.
int sad_u8(const std::uint8_t* a, const std::uint8_t* b) {
    __m128i acc = _mm_setzero_si128();
    for (int o = 0; o < 64; o += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + o));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + o));
        acc = _mm_add_epi64(acc, _mm_sad_epu8(x, y));
    }
    return _mm_cvtsi128_si32(acc) + _mm_cvtsi128_si32(_mm_srli_si128(acc, 8));
}

// Squared differences of 16 bytes, as four 32-bit partial sums.
static inline __m128i sq16(const std::uint8_t* a, const std::uint8_t* b) {
    // Bytes are widened to 16 bits with zero, so that each difference, -255..255, fits. madd then
    // squares and adds neighbouring pairs into 32-bit lanes, each at most 2 * 65,025.
    const __m128i zero = _mm_setzero_si128();
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const __m128i dl = _mm_sub_epi16(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero));
    const __m128i dh = _mm_sub_epi16(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero));
    return _mm_add_epi32(_mm_madd_epi16(dl, dl), _mm_madd_epi16(dh, dh));
}

// Folds the high 8 bytes, then the next 4, onto the low lane, which then holds the sum of all four
// lanes.
static inline int hsum(__m128i v) {
    v = _mm_add_epi32(v, _mm_srli_si128(v, 8));
    v = _mm_add_epi32(v, _mm_srli_si128(v, 4));
    return _mm_cvtsi128_si32(v);
}

int sse_u8(const std::uint8_t* a, const std::uint8_t* b) {
    __m128i acc = _mm_add_epi32(sq16(a, b), sq16(a + 16, b + 16));
    acc = _mm_add_epi32(acc, sq16(a + 32, b + 32));
    acc = _mm_add_epi32(acc, sq16(a + 48, b + 48));
    return hsum(acc);
}

// Checks only after the first 32 bytes. Squares are never negative, so a partial sum above limit
// means the full sum is above it too, and callers comparing against limit reach the same decision.
int sse_u8_bounded(const std::uint8_t* a, const std::uint8_t* b, int limit) {
    __m128i acc = _mm_add_epi32(sq16(a, b), sq16(a + 16, b + 16));
    const int half = hsum(acc);
    if (half > limit) return half;
    acc = _mm_add_epi32(acc, sq16(a + 32, b + 32));
    acc = _mm_add_epi32(acc, sq16(a + 48, b + 48));
    return hsum(acc);
}

#else

int sad_u8(const std::uint8_t* a, const std::uint8_t* b) {
    int s = 0;
    for (int i = 0; i < 64; ++i) s += std::abs(a[i] - b[i]);
    return s;
}

int sse_u8(const std::uint8_t* a, const std::uint8_t* b) {
    int s = 0;
    for (int i = 0; i < 64; ++i) {
        const int d = a[i] - b[i];
        s += d * d;
    }
    return s;
}

int sse_u8_bounded(const std::uint8_t* a, const std::uint8_t* b, int limit) {
    int s = 0;
    for (int i = 0; i < 64; ++i) {
        const int d = a[i] - b[i];
        s += d * d;
        // Checks after every 16 values. The value returned can therefore differ from the SSE2
        // form, but in both it is above limit.
        if ((i & 15) == 15 && s > limit) return s;
    }
    return s;
}

#endif

}  // namespace kelp
