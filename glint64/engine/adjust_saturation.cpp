// Saturation: each pixel's spread around its own mean is scaled by a factor m
// while the sum B + G + R is kept (up to truncation). A factor that would push
// a channel out of 0..255 is reduced to the largest that fits, searched from
// 1.0 in coarse and then fine steps; the "maximum" setting searches every
// non-grey pixel's largest factor.
//
// The search is a walk over the factors 1.0, 1.0 + step, 1.0 + step + step, ...
// (each one the previous plus the step, in double arithmetic) that stops at
// the first factor that does not fit. Nearly grey pixels fit for hundreds of
// steps, so the walk upwards starts at the last factor that is known to fit:
// the scaled channel never lies 4/3 or more from the straight line
// c + (m - 1) * (c - s / 3), so wherever that line stays well inside 0..255
// every factor fits (SafeFactor). Factors are taken from a table of the same
// running sums, so the walk visits exactly the same doubles as it would from
// 1.0.
#include "picture_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct Pixel {
    int b, g, r;
};

// Scales the pixel by m; true when all three results lie in 0..255. The
// products are truncated in 64 bits, so even a factor far outside the
// slider's range cannot overflow.
inline bool Scale(int B, int G, int R, int s, double m, Pixel& out) {
    const std::int64_t b = std::int64_t(B * m);
    const std::int64_t g = std::int64_t(G * m);
    const std::int64_t r = std::int64_t(R * m);
    const std::int64_t d = (s - b - g - r) / 3;
    const std::int64_t ob = b + d, og = g + d, orr = r + d;
    if (std::uint64_t(ob) > 255 || std::uint64_t(og) > 255 || std::uint64_t(orr) > 255) {
        out = {int(std::clamp<std::int64_t>(ob, -1, 256)), int(std::clamp<std::int64_t>(og, -1, 256)),
               int(std::clamp<std::int64_t>(orr, -1, 256))};
        return false;
    }
    out = {int(ob), int(og), int(orr)};
    return true;
}

// Running sums 1.0, 1.0 + step, (1.0 + step) + step, ... Long enough for the
// largest factor any pixel fits with: the slope of a non-grey channel is at
// least 1/3, so no factor above 1 + 3 * 255 fits.
class RunningSums {
public:
    explicit RunningSums(double step) : m_step(step) {
        m_values.reserve(std::size_t(767.0 / step) + 2);
        double m = 1.0;
        m_values.push_back(m);
        while (m <= 767.0) {
            m = m + step;
            m_values.push_back(m);
        }
    }
    // The largest index whose value is at most `limit` (0 when none is). The
    // sums stay within a tiny fraction of a step of 1 + k * step, so the
    // estimate is off by at most one either way.
    std::size_t LastAtMost(double limit) const {
        if (!(limit >= 1.0)) return 0;
        std::size_t k = std::size_t(std::min((limit - 1.0) / m_step, double(m_values.size() - 1)));
        while (k + 1 < m_values.size() && m_values[k + 1] <= limit) ++k;
        while (k > 0 && m_values[k] > limit) --k;
        return k;
    }
    double At(std::size_t k) const { return m_values[k]; }

private:
    double m_step;
    std::vector<double> m_values;
};

const RunningSums& SumsFor(double step) {
    static const RunningSums s01(0.1), s02(0.2), s05(0.5);
    return step == 0.5 ? s05 : step == 0.2 ? s02 : s01;
}

// The largest factor for which the pixel certainly fits (at least 1.0).
// For m >= 1 a scaled channel lies strictly within 4/3 of the straight line
// L = c + (m - 1) * (c - s / 3): its own truncation, the share of the other
// truncations in d and the truncation of d itself add less than that either
// way. So wherever every channel's line stays within 1.4 .. 254.6 (a margin
// for the rounding of the products in doubles) the pixel fits.
double SafeFactor(int B, int G, int R, int s) {
    double limit = 1e9;
    const double mean = s / 3.0;
    for (int c : {B, G, R}) {
        const double a = c - mean;
        if (a > 0) limit = std::min(limit, 1.0 + (254.6 - c) / a);
        else if (a < 0) limit = std::min(limit, 1.0 + (c - 1.4) / -a);
    }
    return std::max(limit, 1.0);
}

Pixel Search(int B, int G, int R, int s, bool upward, double coarse, double fine) {
    Pixel p{};
    double m = 1.0;
    // Upwards, every factor up to `safe` fits, so those need no scaling.
    double safe = 1.0;
    if (upward) {
        safe = SafeFactor(B, G, R, s);
        const RunningSums& sums = SumsFor(coarse);
        m = sums.At(sums.LastAtMost(safe));
    }
    for (;;) {
        const double next = upward ? m + coarse : m - coarse;
        if (!(upward && next <= safe) && !Scale(B, G, R, s, next, p)) {
            m = upward ? next - coarse : next + coarse;
            break;
        }
        m = next;
    }
    for (;;) {
        const double next = upward ? m + fine : m - fine;
        if (!(upward && next <= safe) && !Scale(B, G, R, s, next, p)) {
            m = upward ? next - fine : next + fine;
            break;
        }
        m = next;
    }
    Scale(B, G, R, s, m, p);
    return p;
}

inline std::uint8_t ToByte(int v) { return std::uint8_t(std::clamp(v, 0, 255)); }

}  // namespace

void CPictureBuffer::ApplySaturation(int percent, bool maximum) {
    const std::size_t n = m_pBits ? std::size_t(m_size.cx) * std::size_t(m_size.cy) : 0;
    if (percent == 0 && !maximum) {
        // Greyscale; the carried dithering error belongs to a colour picture,
        // so the accumulators are emptied too.
        std::uint8_t* q = m_pBits;
        for (std::size_t i = 0; i < n; ++i, q += 4) {
            const std::uint8_t grey = std::uint8_t((q[0] + q[1] + q[2]) / 3);
            q[0] = q[1] = q[2] = grey;
        }
        std::memset(m_errB, 0, sizeof(std::int32_t) * Pixels);
        std::memset(m_errG, 0, sizeof(std::int32_t) * Pixels);
        std::memset(m_errR, 0, sizeof(std::int32_t) * Pixels);
        return;
    }
    // Search results by colour: a slot holds the settings generation, the
    // colour and the result. A result depends only on the colour, the percent
    // and the maximum flag, so slots stay valid from pass to pass until those
    // change; a new generation number then makes every slot stale, and the
    // table is cleared only when the numbers wrap.
    constexpr int kCacheBits = 18;
    if (!m_saturationCache) {
        m_saturationCache.reset(new std::uint64_t[std::size_t(1) << kCacheBits]());
        m_saturationPass = 0;
    }
    if (m_saturationPass == 0 || percent != m_saturationPercent || maximum != m_saturationMaximum) {
        if (++m_saturationPass == 0) {
            std::fill(m_saturationCache.get(), m_saturationCache.get() + (std::size_t(1) << kCacheBits), 0);
            m_saturationPass = 1;
        }
        m_saturationPercent = percent;
        m_saturationMaximum = maximum;
    }
    const std::uint64_t tag = std::uint64_t(m_saturationPass) << 56;
    std::uint64_t* cache = m_saturationCache.get();
    auto SlotOf = [](std::uint32_t colour) { return (colour * 0x9E3779B1u) >> (32 - kCacheBits); };
    auto cachedSearch = [&](int B, int G, int R, int s, bool upward, double c, double f) {
        const std::uint32_t colour = std::uint32_t(B) | std::uint32_t(G) << 8 | std::uint32_t(R) << 16;
        const std::uint64_t key = tag | std::uint64_t(colour) << 24;
        std::uint64_t& slot = cache[SlotOf(colour)];
        if ((slot & ~std::uint64_t(0xFFFFFF)) == key)
            return Pixel{int(slot & 0xFF), int((slot >> 8) & 0xFF), int((slot >> 16) & 0xFF)};
        Pixel p = Search(B, G, R, s, upward, c, f);
        slot = key | std::uint64_t(ToByte(p.b)) | std::uint64_t(ToByte(p.g)) << 8 |
               std::uint64_t(ToByte(p.r)) << 16;
        return p;
    };
    double coarse = percent <= 200 ? 0.1 : 0.2;
    double fine = percent <= 200 ? 0.01 : 0.02;
    const double factor = percent / 100.0;
    const bool up = factor >= 1.0;
    // The products of the requested factor with every byte value, truncated
    // as Scale truncates them, so the first try of each pixel is three table
    // reads instead of three multiplications.
    std::int64_t scaled[256];
    for (int c = 0; c < 256; ++c) scaled[c] = std::int64_t(c * factor);
    auto scaleByFactor = [&](int B, int G, int R, int s, Pixel& out) {
        const std::int64_t b = scaled[B], g = scaled[G], r = scaled[R];
        const std::int64_t d = (s - b - g - r) / 3;
        const std::int64_t ob = b + d, og = g + d, orr = r + d;
        // Only a fitting result is used; one that does not fit goes to the
        // search, which gives the pixel its own.
        out = {int(ob & 0x1ff), int(og & 0x1ff), int(orr & 0x1ff)};
        return (std::uint64_t(ob) | std::uint64_t(og) | std::uint64_t(orr)) <= 255;
    };
    std::uint8_t* q = m_pBits;
    // The slots are spread over a table larger than the fast caches, so the
    // slot of a pixel a little ahead is fetched early.
    // Only upwards do many pixels miss the first try and need their slot.
    constexpr std::size_t kAhead = 16;
    const std::size_t fetchUntil = up || maximum ? n : 0;
    for (std::size_t i = 0; i < n; ++i, q += 4) {
        if (i + kAhead < fetchUntil) {
            const std::uint8_t* a = q + 4 * kAhead;
            __builtin_prefetch(cache + SlotOf(std::uint32_t(a[0]) | std::uint32_t(a[1]) << 8 |
                                              std::uint32_t(a[2]) << 16));
        }
        const int B = q[0], G = q[1], R = q[2];
        const int s = B + G + R;
        Pixel p;
        if (maximum && !(B == G && G == R)) {
            coarse = 0.5;
            fine = 0.05;
            p = cachedSearch(B, G, R, s, true, coarse, fine);
        } else if (!scaleByFactor(B, G, R, s, p)) {
            p = cachedSearch(B, G, R, s, up, coarse, fine);
        }
        q[0] = ToByte(p.b);
        q[1] = ToByte(p.g);
        q[2] = ToByte(p.r);
    }
}
