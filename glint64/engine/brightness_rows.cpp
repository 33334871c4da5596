/*
 * Error-diffuses rows of packed pixels down to four levels, or two in hires, and builds the lookup
 * tables used along the way. PrepareUnits reads each unit's channels, adds the error carried in
 * and writes per-unit sums. FinishUnits then takes each unit's level, writes its colour and keeps
 * the error left over. UpShares spreads those errors into three neighbouring positions of another
 * array, and PlainLevels quantises by thresholds alone with no error. Every pass is compiled twice
 * and picked by a cached processor check, and the share tables are function-local statics built on
 * first use.
 */
#include "glint64/engine/brightness_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace brightness {

namespace {
// Holds Share(e, kShareRight) for every e in [-kSpan, kSpan), stored at e + kSpan so a signed
// error becomes a valid index once offset.
struct RightShareTable {
    std::int16_t values[2 * kSpan];
    RightShareTable() {
        for (std::int32_t e = -kSpan; e < kSpan; ++e)
            values[e + kSpan] = std::int16_t(Share(e, kShareRight));
    }
};
}  // namespace

// Returns the table's middle, so callers index it directly with a signed error, e.g.
// RightShares()[-3]. The static is built once, on the first call, and C++ makes that construction
// thread-safe.
const std::int16_t* RightShares() {
    static const RightShareTable table;
    return table.values + kSpan;
}

namespace {
// One buffer holds two tables. First come kLevelTableBytes of 16-bit level selectors, indexed by a
// biased sum in steps of 64. Then come 2*kSpan entries, each packing four 16-bit right shares, one
// per level.
struct LevelShareTable {
    std::vector<std::uint64_t> values;
    explicit LevelShareTable(int n) : values(kLevelTableBytes / 8 + 2 * std::size_t(kSpan)) {
        // The level selectors first; a sum's level is the number of
        // thresholds (64, 128 and 192 times 3 or 6) it reaches.
        auto* selectors = reinterpret_cast<std::uint16_t*>(values.data());
        // n is the drop per level, and the thresholds scale with it: step 192 for 85, 384 for
        // anything else. With step 192, a sum of 400 reaches 192 and 384 but not 576, so its level
        // is 2.
        const std::int64_t step = n == 85 ? 192 : 384;
        for (std::int64_t i = 0; i < kLevelTableBytes / 2; ++i) {
            // Selector i stands for the sum i*64 - kLevelSumBias, so sums are resolved only to
            // multiples of 64 after the bias.
            const std::int64_t sum = i * 64 - kLevelSumBias;
            selectors[i] =
                LevelSelector(int(sum >= step) + int(sum >= 2 * step) + int(sum >= 3 * step));
        }
        std::uint64_t* const entries = values.data() + kLevelTableBytes / 8;
        for (std::int32_t v = -kSpan; v < kSpan; ++v) {
            std::uint64_t entry = 0;
            for (int l = 0; l < 4; ++l)
                entry |= std::uint64_t(Share(v - l * n, kShareRight) + kShareBias) << (16 * l);
            entries[std::size_t(v + kSpan)] = entry;
        }
    }
    // Points at the entry for v = 0, so callers index by a signed value in [-kSpan, kSpan).
    const std::uint64_t* Entries() const { return values.data() + kLevelTableBytes / 8 + kSpan; }
};
}  // namespace

// 85 selects the table built for 85, and any other n gets the one built for 170. Each is built
// once, on its first request.
const std::uint64_t* LevelShares(int n) {
    if (n == 85) {
        static const LevelShareTable single(85);
        return single.Entries();
    }
    static const LevelShareTable pairs(170);
    return pairs.Entries();
}

// Caches whether the processor reports BMI. It is always false when BRIGHTNESS_X86 is off.
bool HasBitFieldInstructions() {
#if BRIGHTNESS_X86
    static const bool has = __builtin_cpu_supports("bmi");
    return has;
#else
    return false;
#endif
}

// The passes are plain loops for the compiler's vectoriser, compiled twice:
// for x86-64 processors with AVX2 and fused multiply-add, picked at run time
// where the processor has them, and for any processor.
#if BRIGHTNESS_X86
#define BRIGHTNESS_V3 __attribute__((target("arch=x86-64-v3")))
#else
#define BRIGHTNESS_V3
#endif
// Forces the bodies into the target-attributed wrappers below, so they are compiled for the
// wrapper's instruction set. An out-of-line copy would carry only the default target.
#define ALWAYS_INLINE __attribute__((always_inline)) inline

namespace {

bool HasV3() {
#if BRIGHTNESS_X86
    // Checked once and cached, so later dispatches cost one static read.
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
#else
    return false;
#endif
}

constexpr float kBias = 0.003f;

ALWAYS_INLINE std::int32_t SingleShare(std::int32_t error, float factor) {
    // Scales with a single rounding, so both builds agree because std::fmaf is exact either way.
    // kBias is added away from zero before the conversion truncates toward zero. A product that
    // lands just under a whole number, say 6.9999 for 7, still gives 7 rather than 6.
    return std::int32_t(std::fmaf(float(error), factor, error < 0 ? -kBias : kBias));
}

ALWAYS_INLINE std::uint32_t UnsignedMagnitude(std::int32_t v) {
    // Negating in unsigned arithmetic keeps INT_MIN defined: it yields 2^31 instead of
    // overflowing.
    return v < 0 ? 0u - std::uint32_t(v) : std::uint32_t(v);
}

ALWAYS_INLINE std::int32_t Byte(std::uint32_t v, int shift) {
    return std::int32_t((v >> shift) & 0xff);
}

// For width 1 a unit is one pixel. For width 2 it is pixels 2k and 2k+1 with their channels added,
// so each channel runs 0..510 before the carried error. The function returns the largest channel
// magnitude after adding in, capped at 0x7fffffff, which only INT_MIN exceeds. An empty range
// returns 0.
template <int width>
ALWAYS_INLINE std::int32_t PrepareLoop(const std::uint32_t* __restrict pixels, const Channels& in,
                                       int from, int to, Channels& w, std::int32_t* __restrict sum,
                                       std::int32_t bias) {
    std::uint32_t largest = 0;
    for (int k = from; k < to; ++k) {
        std::int32_t b, g, r;
        if constexpr (width == 1) {
            const std::uint32_t v = pixels[k];
            b = Byte(v, 0), g = Byte(v, 8), r = Byte(v, 16);
        } else {
            const std::uint32_t v = pixels[2 * k], u = pixels[2 * k + 1];
            b = Byte(v, 0) + Byte(u, 0), g = Byte(v, 8) + Byte(u, 8), r = Byte(v, 16) + Byte(u, 16);
        }
        b += in.b[k], g += in.g[k], r += in.r[k];
        w.b[k] = b, w.g[k] = g, w.r[k] = r;
        sum[k] = b + g + r + bias;
        largest = std::max(largest, UnsignedMagnitude(b));
        largest = std::max(largest, UnsignedMagnitude(g));
        largest = std::max(largest, UnsignedMagnitude(r));
    }
    return std::int32_t(std::min<std::uint32_t>(largest, 0x7fffffff));
}

ALWAYS_INLINE std::int32_t PrepareBody(const std::uint32_t* pixels, int width, const Channels& in,
                                       int from, int to, Channels& w, std::int32_t* sum,
                                       std::int32_t bias) {
    return width == 1 ? PrepareLoop<1>(pixels, in, from, to, w, sum, bias)
                      : PrepareLoop<2>(pixels, in, from, to, w, sum, bias);
}

// shift < 0: hires, where the level (lit or not) is worked out here from
// the sums in `level`.
template <int shift, int width>
ALWAYS_INLINE void FinishLoop(const Channels& in, const Channels& w, const Channels& carry,
                              const std::int32_t* __restrict level, int from, int to,
                              std::int32_t nominal, Channels& err,
                              std::int32_t* __restrict entriesB, std::int32_t* __restrict entriesG,
                              std::int32_t* __restrict entriesR, const std::uint32_t colours[4],
                              std::uint32_t* __restrict pixels, std::int32_t keepRight) {
    // For each unit, the level fixes both the amount taken off every channel (l * nominal) and
    // which of the four colours is written. Each pixel keeps its top byte, and the colour is OR-ed
    // into the rest.
    const std::uint32_t c0 = colours[0], c1 = colours[1], c2 = colours[2], c3 = colours[3];
    for (int k = from; k < to; ++k) {
        std::int32_t l;
        // Hires lights a unit when its sum plus the three carried errors reaches 385. For example,
        // 300 plus carries of 50, 20 and 15 makes exactly 385, so l is 1. Otherwise level[k] packs
        // two-bit levels and shift picks the field.
        if constexpr (shift < 0)
            l = level[k] + carry.b[k] + carry.g[k] + carry.r[k] >= 385;
        else
            l = (level[k] >> shift) & 3;
        const std::int32_t lose = l * nominal;
        // The error is what is left after drawing. With nominal 85, w.b of 100, carry 10 and l =
        // 1, err.b is 25.
        err.b[k] = w.b[k] + carry.b[k] - lose;
        err.g[k] = w.g[k] + carry.g[k] - lose;
        err.r[k] = w.r[k] + carry.r[k] - lose;
        const std::uint32_t c = l == 0 ? c0 : l == 1 ? c1 : l == 2 ? c2 : c3;
        if constexpr (width == 1) {
            // The entries get the incoming error plus carry, without the pixel's own value.
            entriesB[k] = in.b[k] + carry.b[k];
            entriesG[k] = in.g[k] + carry.g[k];
            entriesR[k] = in.r[k] + carry.r[k];
            pixels[k] = (pixels[k] & 0xff000000u) | c;
        } else {
            // A pair's right entries are kept (the bottom row's halves) or
            // cleared, whole pairs at a time.
            entriesB[2 * k] = in.b[k] + carry.b[k];
            entriesG[2 * k] = in.g[k] + carry.g[k];
            entriesR[2 * k] = in.r[k] + carry.r[k];
            // keepRight is all ones or zero, so the AND keeps or clears the entry without a branch
            // in the vectorised loop.
            entriesB[2 * k + 1] &= keepRight;
            entriesG[2 * k + 1] &= keepRight;
            entriesR[2 * k + 1] &= keepRight;
            pixels[2 * k] = (pixels[2 * k] & 0xff000000u) | c;
            pixels[2 * k + 1] = (pixels[2 * k + 1] & 0xff000000u) | c;
        }
    }
}

ALWAYS_INLINE void FinishBody(const Channels& in, const Channels& w, const Channels& carry,
                              const std::int32_t* level, int shift, int from, int to,
                              std::int32_t nominal, Channels& err, std::int32_t* entriesB,
                              std::int32_t* entriesG, std::int32_t* entriesR, int width,
                              const std::uint32_t colours[4], std::uint32_t* pixels,
                              bool keepRight) {
    // Turns the flag into the all-ones or zero mask that FinishLoop ANDs with.
    const std::int32_t keep = keepRight ? -1 : 0;
    // Only three shifts are compiled. A negative shift always runs the hires width-1 form,
    // whatever the width. Shift 0 runs only with width 1. Any other case runs the shift-4 form.
    if (shift < 0)
        FinishLoop<-1, 1>(in, w, carry, level, from, to, nominal, err, entriesB, entriesG, entriesR,
                          colours, pixels, keep);
    else if (shift == 0 && width == 1)
        FinishLoop<0, 1>(in, w, carry, level, from, to, nominal, err, entriesB, entriesG, entriesR,
                         colours, pixels, keep);
    else if (width == 1)
        FinishLoop<4, 1>(in, w, carry, level, from, to, nominal, err, entriesB, entriesG, entriesR,
                         colours, pixels, keep);
    else
        FinishLoop<4, 2>(in, w, carry, level, from, to, nominal, err, entriesB, entriesG, entriesR,
                         colours, pixels, keep);
}

// Counts how many of t1..t3 each unit's channel sum reaches, with no error carried. With
// thresholds 192, 384 and 576, a sum of 400 gives level 2. For a pair the sum adds both pixels, so
// it spans 0..1530.
template <int width>
ALWAYS_INLINE void PlainLoop(std::uint32_t* __restrict pixels, int n,
                             const std::uint32_t colours[4], std::int32_t t1, std::int32_t t2,
                             std::int32_t t3) {
    const std::uint32_t c0 = colours[0], c1 = colours[1], c2 = colours[2], c3 = colours[3];
    for (int k = 0; k < n; ++k) {
        const std::uint32_t v = pixels[width * k];
        std::int32_t sum = Byte(v, 0) + Byte(v, 8) + Byte(v, 16);
        if constexpr (width == 2) {
            const std::uint32_t u = pixels[2 * k + 1];
            sum += Byte(u, 0) + Byte(u, 8) + Byte(u, 16);
        }
        const std::int32_t l =
            std::int32_t(sum >= t1) + std::int32_t(sum >= t2) + std::int32_t(sum >= t3);
        const std::uint32_t c = l == 0 ? c0 : l == 1 ? c1 : l == 2 ? c2 : c3;
        pixels[width * k] = (v & 0xff000000u) | c;
        if constexpr (width == 2) pixels[2 * k + 1] = (pixels[2 * k + 1] & 0xff000000u) | c;
    }
}

ALWAYS_INLINE void PlainBody(std::uint32_t* pixels, int n, int width,
                             const std::uint32_t colours[4], std::int32_t t1, std::int32_t t2,
                             std::int32_t t3) {
    if (width == 1)
        PlainLoop<1>(pixels, n, colours, t1, t2, t3);
    else
        PlainLoop<2>(pixels, n, colours, t1, t2, t3);
}

template <bool single>
ALWAYS_INLINE std::int32_t ShareOf(std::int32_t error, int weight) {
    // The single path uses the float share with weight/163; the other uses the integer Share.
    if constexpr (single)
        return SingleShare(error, float(weight) / 163.0f);
    else
        return Share(error, weight);
}

template <bool single>
ALWAYS_INLINE void UpSharesChannel(const std::int32_t* __restrict e, int n, int from, int to,
                                   std::int32_t* __restrict u) {
    // Used at the row ends, where a missing neighbour adds nothing.
    auto edge = [&](int k) {
        std::int32_t v = ShareOf<single>(e[k], kShareUp);
        if (k + 1 < n) v += ShareOf<single>(e[k + 1], kShareUpLeft);
        if (k >= 1) v += ShareOf<single>(e[k - 1], kShareUpRight);
        u[k] = v;
    };
    // Column 0 has no k-1 neighbour, so it goes through edge, and the middle loop starts at 1.
    if (from == 0 && from < to) edge(from++);
    // When the range reaches n, the last column is held back for edge, so the middle loop reads
    // e[k+1] only below n.
    const int middleEnd = to == n ? n - 1 : to;
    for (int k = from; k < middleEnd; ++k)
        u[k] = ShareOf<single>(e[k + 1], kShareUpLeft) + ShareOf<single>(e[k], kShareUp) +
               ShareOf<single>(e[k - 1], kShareUpRight);
    // The middleEnd >= from test stops a second edge call on the same column. With n = 1, edge(0)
    // has already run, from is 1 and middleEnd is 0.
    if (to == n && middleEnd >= from) edge(n - 1);
}

template <bool single>
ALWAYS_INLINE void UpSharesBody(const Channels& errors, int n, int from, int to, Channels& above) {
    UpSharesChannel<single>(errors.b, n, from, to, above.b);
    UpSharesChannel<single>(errors.g, n, from, to, above.g);
    UpSharesChannel<single>(errors.r, n, from, to, above.r);
}

// Each V3 wrapper just inlines a body under BRIGHTNESS_V3, so the same loops are compiled with
// AVX2 and FMA.
BRIGHTNESS_V3 std::int32_t PrepareV3(const std::uint32_t* pixels, int width, const Channels& in,
                                     int from, int to, Channels& w, std::int32_t* sum,
                                     std::int32_t bias) {
    return PrepareBody(pixels, width, in, from, to, w, sum, bias);
}
BRIGHTNESS_V3 void FinishV3(const Channels& in, const Channels& w, const Channels& carry,
                            const std::int32_t* level, int shift, int from, int to,
                            std::int32_t nominal, Channels& err, std::int32_t* entriesB,
                            std::int32_t* entriesG, std::int32_t* entriesR, int width,
                            const std::uint32_t colours[4], std::uint32_t* pixels, bool keepRight) {
    FinishBody(in, w, carry, level, shift, from, to, nominal, err, entriesB, entriesG, entriesR,
               width, colours, pixels, keepRight);
}
BRIGHTNESS_V3 void PlainV3(std::uint32_t* pixels, int n, int width, const std::uint32_t colours[4],
                           std::int32_t t1, std::int32_t t2, std::int32_t t3) {
    PlainBody(pixels, n, width, colours, t1, t2, t3);
}
// Only the float-share form is compiled for the V3 build.
BRIGHTNESS_V3 void UpSharesV3(const Channels& errors, int n, int from, int to, Channels& above) {
    UpSharesBody<true>(errors, n, from, to, above);
}

}  // namespace

std::int32_t PrepareUnits(const std::uint32_t* pixels, int width, const Channels& in, int from,
                          int to, Channels& w, std::int32_t* sum, std::int32_t bias) {
    if (HasV3()) return PrepareV3(pixels, width, in, from, to, w, sum, bias);
    return PrepareBody(pixels, width, in, from, to, w, sum, bias);
}

void FinishUnits(const Channels& in, const Channels& w, const Channels& carry,
                 const std::int32_t* level, int shift, int from, int to, std::int32_t nominal,
                 Channels& err, std::int32_t* entriesB, std::int32_t* entriesG,
                 std::int32_t* entriesR, int width, const std::uint32_t colours[4],
                 std::uint32_t* pixels, bool keepRight) {
    if (HasV3())
        return FinishV3(in, w, carry, level, shift, from, to, nominal, err, entriesB, entriesG,
                        entriesR, width, colours, pixels, keepRight);
    FinishBody(in, w, carry, level, shift, from, to, nominal, err, entriesB, entriesG, entriesR,
               width, colours, pixels, keepRight);
}

void PlainLevels(std::uint32_t* pixels, int n, int width, const std::uint32_t colours[4],
                 std::int32_t t1, std::int32_t t2, std::int32_t t3) {
    if (HasV3()) return PlainV3(pixels, n, width, colours, t1, t2, t3);
    PlainBody(pixels, n, width, colours, t1, t2, t3);
}

// The float shares are used only when small is set and the processor has V3. Every other call goes
// through the integer Share.
void UpShares(const Channels& errors, int n, int from, int to, Channels& above, bool small) {
    if (small && HasV3()) return UpSharesV3(errors, n, from, to, above);
    UpSharesBody<false>(errors, n, from, to, above);
}

// Gives the float share the V3 up pass uses for one error and weight, with the weight divided by
// 163.
std::int32_t ShareBySingle(std::int32_t error, int weight) {
    return SingleShare(error, float(weight) / 163.0f);
}

}  // namespace brightness
