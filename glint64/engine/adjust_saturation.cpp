// Saturation: each pixel's spread around its own mean is scaled by a factor m
// while the sum B + G + R is kept (up to truncation). A factor that would push
// a channel out of 0..255 is reduced to the largest that fits, searched from
// 1.0 in coarse and then fine steps; the "maximum" setting searches every
// non-grey pixel's largest factor.
//
// The search is a walk over the factors 1.0, 1.0 + step, 1.0 + step + step, ...
// (each one the previous plus the step, in double arithmetic) that stops at
// the first factor that does not fit. Walking it step by step costs far too
// much for a live view, so the pass finds the same stopping points another way:
//
// - For m >= 1 only the largest and the smallest channel can leave 0..255,
//   and with t = trunc(c * m) for the sorted channels (mx, md, mn), the pixel
//   fits exactly when
//       U = 765 - s - 2 t(mx) + t(md) + t(mn) >= 0   (largest stays <= 255)
//       V = t(mx) + t(md) - 2 t(mn) - s - 3 < 0      (smallest stays >= 0)
//   which needs no division.
// - With u = m - 1, 2 t(mx) - t(md) - t(mn) - (2 mx - md - mn) lies within 2
//   of (2 mx - md - mn) * u, and likewise for the other test. So every factor
//   below a bound uFit certainly fits and every factor above uFail certainly
//   does not; only the few steps in between are scaled exactly, in order, and
//   the first that fails is the stopping point.
// - Several pixels go through this at once in vector registers (as many as
//   the processor's registers hold doubles). The coarse factors come from a
//   description of the running sums that is checked against them, and the
//   fine walk adds its steps just as the walk does, so each tried factor is
//   the very double the walk would try. A pixel whose uncertain stretch is
//   longer than the vector search follows (nearly grey pixels, mostly) is
//   walked one by one, starting at the last factor known to fit.
// - The walk never looks at the requested percent, only at the step sizes and
//   the direction, so its results stay valid while those do. They are kept
//   per position with the colour they belong to (a repaint of the same
//   picture, or a drag of the slider, reuses them) and by colour (a picture
//   that moves keeps its colours). Only the try at the requested factor is
//   made afresh on every pass.
#include "glint64/engine/picture_buffer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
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
        out = {int(std::clamp<std::int64_t>(ob, -1, 256)),
               int(std::clamp<std::int64_t>(og, -1, 256)),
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
        if (a > 0)
            limit = std::min(limit, 1.0 + (254.6 - c) / a);
        else if (a < 0)
            limit = std::min(limit, 1.0 + (c - 1.4) / -a);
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

// The coarse factors of the walk for one pair of step sizes, described so
// that the vector search can compute any of them instead of walking there.
//
// Adding a step to a double m in [2^e, 2^(e+1)) adds the step rounded to the
// spacing of doubles there, the same amount every time while the sum stays
// below 2^(e+1) (no step here lies exactly halfway between two multiples of
// a spacing, so the rounding never depends on m). So the coarse factors are
// base[e] + (k - start[e]) * inc[e] for each power-of-two range e. The
// constructor checks this against the real running sums; should they ever
// differ, the pass walks every pixel step by step.
constexpr int kFineSlots = 16;        // fine steps the vector search follows
constexpr double kTableSpan = 128.0;  // factors 1 .. 1 + kTableSpan are described
constexpr int kRanges = 8;            // [1, 2), [2, 4), ... [128, 256)

struct StepSums {
    double coarse = 0, fine = 0;
    int last = 0;                      // coarse factors 0..last are described
    std::int32_t start[kRanges] = {};  // first coarse index in each range
    double base[kRanges] = {};         // its factor
    double inc[kRanges] = {};          // what each coarse step adds there
    bool exact = true;                 // the description matched the running sums

    StepSums(double c, double f) : coarse(c), fine(f) {
        last = int(std::ceil(kTableSpan / c));
        std::vector<double> sums(std::size_t(last) + 2);
        sums[0] = 1.0;
        for (std::size_t k = 1; k < sums.size(); ++k) sums[k] = sums[k - 1] + c;
        int range = 0;
        for (int r = 0; r < kRanges; ++r) start[r] = last + 1;
        start[0] = 0, base[0] = sums[0], inc[0] = sums[1] - sums[0];
        for (int k = 0; k <= last; ++k) {
            const double m = sums[std::size_t(k)];
            while (range + 1 < kRanges && m >= std::ldexp(1.0, range + 1)) {
                ++range;
                start[range] = k;
                base[range] = m;
                inc[range] = sums[std::size_t(k) + 1] - m;
            }
            if (m != base[range] + double(k - start[range]) * inc[range]) exact = false;
        }
    }
};

const StepSums& SumsOf(double coarse) {
    static const StepSums s01(0.1, 0.01), s02(0.2, 0.02), s05(0.5, 0.05);
    return coarse == 0.5 ? s05 : coarse == 0.2 ? s02 : s01;
}

// Search results by colour, for pixels whose position holds a colour it did
// not hold before (a picture that moves keeps its colours). A slot holds the
// generation of the walk it belongs to, the colour and the result; a new
// generation makes every slot stale at once.
struct ColourResults {
    static constexpr int kBits = 18;
    std::uint64_t* slots;
    std::uint64_t generation;  // 1 .. 0xFFFF

    static std::uint32_t SlotOf(std::uint32_t colour) {
        return (colour * 0x9E3779B1u) >> (32 - kBits);
    }
    // The slot for the colour: generation and colour in bits 24 and up, the
    // result in bits 0..23.
    std::uint64_t SlotFor(std::uint32_t colour) const { return slots[SlotOf(colour)]; }
    void Fetch(std::uint32_t colour) const { __builtin_prefetch(slots + SlotOf(colour)); }
    void Keep(std::uint32_t colour, std::uint32_t result) const {
        slots[SlotOf(colour)] = (generation << 24 | colour) << 24 | result;
    }
};

// The vector pass reads a pixel's bytes B, G, R as one little-endian word.
static_assert(std::endian::native == std::endian::little);
constexpr int kGroups = 4;
constexpr std::size_t kChunk = 1024;  // pixels per call of the vector pass
constexpr std::size_t kBlock = 8;     // the vector pass takes pixels in multiples of this
constexpr std::uint32_t kNoColour = 0xFFFFFFFFu;  // no colour has byte 3 set here

// Vectors of kLanes doubles, 64-bit masks, 32-bit numbers and pixels.
template <int kLanes>
struct Vectors;
#define SATURATION_VECTORS(lanes)                                        \
    template <>                                                          \
    struct Vectors<lanes> {                                              \
        typedef double D __attribute__((vector_size(8 * lanes)));        \
        typedef std::int64_t L __attribute__((vector_size(8 * lanes)));  \
        typedef std::int32_t I __attribute__((vector_size(4 * lanes)));  \
        typedef std::uint32_t U __attribute__((vector_size(4 * lanes))); \
    };
SATURATION_VECTORS(2)
SATURATION_VECTORS(4)
SATURATION_VECTORS(8)
#undef SATURATION_VECTORS

// Runs the pass over `count` pixels (a multiple of kBlock, at most kChunk)
// at q, kLanes at a time: as many doubles as the processor's vector
// registers hold, since wider vectors are taken apart into single values.
// Results kept from earlier passes are taken from knownColour/knownResult
// (per position) and byColour, and what is found is kept there. Pixels that
// need a longer walk than the vector search follows are left as they are and
// their indices stored in `pending`; returns how many there are.
template <int kLanes>
[[gnu::always_inline]] inline std::size_t SaturateLanes(
    std::uint8_t* q, std::size_t count, double factor, bool maximum, const StepSums& sums,
    std::uint32_t* knownColour, std::uint32_t* knownResult, const ColourResults& byColour,
    std::uint32_t* pending) {
    using VecD = typename Vectors<kLanes>::D;
    using VecL = typename Vectors<kLanes>::L;
    using VecI = typename Vectors<kLanes>::I;
    using VecU = typename Vectors<kLanes>::U;
    const bool up = maximum || factor >= 1.0;  // the maximum setting always searches upwards
    const double coarse = sums.coarse, fine = sums.fine;
    const double coarseInv = 1.0 / coarse, fineInv = 1.0 / fine;
    const std::int32_t last = sums.last;
    // The bounds are widened by far more than the rounding of the products
    // and of the running sums can move them.
    constexpr double kEps = 1e-6;

    auto toD = [](VecI v) { return __builtin_convertvector(v, VecD); };
    auto toI = [](VecD v) { return __builtin_convertvector(v, VecI); };  // truncates
    auto minI = [](VecI a, VecI b) { return a < b ? a : b; };
    auto maxI = [](VecI a, VecI b) { return a > b ? a : b; };
    auto minD = [](VecD a, VecD b) { return a < b ? a : b; };
    auto maxD = [](VecD a, VecD b) { return a > b ? a : b; };
    auto floorD = [&](VecD v) { return toD(toI(v)); };  // v >= 0
    const VecD one = VecD{} + 1.0;
    const double lastD = last;
    auto clampD = [](VecD v, double lo, double hi) {
        v = v > lo ? v : lo;
        return v < hi ? v : hi;
    };
    auto any = [](auto mask) {
        std::uint64_t w[sizeof mask / 8];
        std::memcpy(w, &mask, sizeof w);
        std::uint64_t all = 0;
        for (std::uint64_t x : w) all |= x;
        return all != 0;
    };
    // Coarse factor k (0..last, a whole number) of the walk, from the
    // description of the power-of-two range it lies in.
    auto coarseFactor = [&](VecD k) {
        VecD start = VecD{} + sums.start[0], base = VecD{} + sums.base[0],
             inc = VecD{} + sums.inc[0];
        for (int r = 1; r < kRanges; ++r) {
            const VecL in = k >= double(sums.start[r]);
            start = in ? sums.start[r] : start;
            base = in ? sums.base[r] : base;
            inc = in ? sums.inc[r] : inc;
        }
        return base + (k - start) * inc;
    };
    // The pixel scaled by m (any sign), as the walk scales it. The sum's
    // change is divided by 3 truncating toward zero: moved half a unit away
    // from zero, its third lies at least 1/6 from any whole number, far more
    // than multiplying by a rounded 1/3 can err.
    auto scale = [&](VecD m, VecD b, VecD g, VecD r, VecI s, VecI& ob, VecI& og, VecI& orr) {
        const VecI tb = toI(b * m), tg = toI(g * m), tr = toI(r * m);
        const VecD change = toD(s - tb - tg - tr);
        const VecI d = toI((change + (change < 0.0 ? -0.5 : 0.5)) * (1.0 / 3.0));
        ob = tb + d, og = tg + d, orr = tr + d;
    };

    // A pixel's B, G, R as B | G << 8 | R << 16, read and written as one
    // 32-bit word that keeps byte 3.
    auto pack = [](const std::uint8_t* p) {
        std::uint32_t w;
        std::memcpy(&w, p, 4);
        return w & 0xFFFFFFu;
    };
    auto store = [](std::uint8_t* p, std::uint32_t result) {
        std::uint32_t w;
        std::memcpy(&w, p, 4);
        w = (w & 0xFF000000u) | result;
        std::memcpy(p, &w, 4);
    };

    // First the try at the requested factor and the results kept for each
    // position, eight pixels at a time; the pixels left over are queued.
    std::uint32_t queue[kChunk];
    std::size_t queued = 0;
    for (std::size_t base = 0; base < count; base += kLanes) {
        std::uint8_t* p = q + base * 4;
        VecU px;
        std::memcpy(&px, p, sizeof px);
        const VecI B = VecI(px & 0xFF), G = VecI((px >> 8) & 0xFF), R = VecI((px >> 16) & 0xFF);
        VecI ob = B, og = G, orr = R, need;
        if (maximum) {
            // Grey pixels keep their value at any factor; every other one
            // is searched.
            need = ~((B == G) & (G == R));
        } else {
            VecD f = {};
            f += factor;
            scale(f, toD(B), toD(G), toD(R), B + G + R, ob, og, orr);
            need = VecI((VecU(ob) > 255u) | (VecU(og) > 255u) | (VecU(orr) > 255u));
        }
        if (any(need)) {
            // A pixel whose colour was searched at this position before
            // takes the result kept there.
            VecU cachedColour, cachedResult;
            std::memcpy(&cachedColour, knownColour + base, sizeof cachedColour);
            std::memcpy(&cachedResult, knownResult + base, sizeof cachedResult);
            const VecI hit = need & VecI(cachedColour == (px & 0xFFFFFFu));
            ob = hit ? VecI(cachedResult & 0xFF) : ob;
            og = hit ? VecI((cachedResult >> 8) & 0xFF) : og;
            orr = hit ? VecI((cachedResult >> 16) & 0xFF) : orr;
            need &= ~hit;
            // The others stay as they are until their search.
            ob = need ? B : ob, og = need ? G : og, orr = need ? R : orr;
            if (any(need))
                for (int l = 0; l < kLanes; ++l) {
                    queue[queued] = std::uint32_t(base + l);
                    queued += std::size_t(need[l] & 1);
                }
        }
        const VecU out = VecU(ob) | VecU(og) << 8 | VecU(orr) << 16 | (px & 0xFF000000u);
        std::memcpy(p, &out, sizeof out);
    }

    // Then the results kept by colour. The table is larger than the fast
    // caches, so the slot of a pixel a little ahead is fetched early.
    std::size_t toSearch = 0;
    constexpr std::size_t kAhead = 16;
    for (std::size_t j = 0; j < queued; ++j) {
        if (j + kAhead < queued) byColour.Fetch(pack(q + std::size_t(queue[j + kAhead]) * 4));
        // Written without branches: whether a colour was found before is
        // anyone's guess.
        const std::uint32_t at = queue[j];
        const std::uint32_t colour = pack(q + std::size_t(at) * 4);
        const std::uint64_t slot = byColour.SlotFor(colour);
        const bool found = slot >> 24 == (byColour.generation << 24 | colour);
        const std::uint32_t value = found ? std::uint32_t(slot & 0xFFFFFF) : colour;
        store(q + std::size_t(at) * 4, value);
        knownColour[at] = found ? colour : kNoColour, knownResult[at] = value;
        queue[toSearch] = at;
        toSearch += !found;
    }
    if (!up) {
        // Only a factor below 0 can need a downward walk; the plain walk
        // does those.
        std::memcpy(pending, queue, toSearch * sizeof *queue);
        return toSearch;
    }

    // The search, for the queued pixels only, several groups of eight at a
    // time: their work is independent, so the core overlaps their long
    // chains of dependent steps.
    struct Group {
        VecI s, active;
        VecD Bd, Gd, Rd, mnD, mdD, mxD;
        VecD uFit, m0, jf, n, mFinal;
        VecL open, done;
    };
    // True where the pixel scaled by m leaves 0..255 (m >= 1): u < 0 or v >= 0.
    auto fails = [&](const Group& g, VecD m) {
        const VecI tx = toI(g.mxD * m), tm = toI(g.mdD * m), tn = toI(g.mnD * m);
        const VecI u = tm + tn - 2 * tx + (765 - g.s);
        const VecI v = tx + tm - 2 * tn - (g.s + 3);
        return __builtin_convertvector((u | ~v) < 0, VecL);
    };
    std::size_t pendingCount = 0;
    for (std::size_t first = 0; first < toSearch; first += kLanes * kGroups) {
        Group gr[kGroups];
        for (int k = 0; k < kGroups; ++k) {
            Group& g = gr[k];
            VecI B = {}, G = {}, R = {};
            for (int l = 0; l < kLanes; ++l) {
                const std::size_t j = first + k * kLanes + l;
                g.active[l] = j < toSearch ? -1 : 0;
                if (j < toSearch) {
                    const std::uint8_t* p = q + std::size_t(queue[j]) * 4;
                    B[l] = p[0], G[l] = p[1], R[l] = p[2];
                }
            }
            g.s = B + G + R;
            g.Bd = toD(B), g.Gd = toD(G), g.Rd = toD(R);
            // Whole numbers are exact in doubles, so the search keeps its
            // counts and indices there and needs few conversions.
            g.mnD = minD(g.Bd, minD(g.Gd, g.Rd)), g.mxD = maxD(g.Bd, maxD(g.Gd, g.Rd));
            g.mdD = (g.Bd + g.Gd + g.Rd) - g.mnD - g.mxD;
            // Bounds for u = m - 1 (grey and empty lanes get harmless values).
            const VecD A = 2.0 * g.mxD - g.mdD - g.mnD, C = g.mxD + g.mdD - 2.0 * g.mnD;
            const VecD k1 = 766.0 - 3.0 * g.mxD, k2 = 3.0 * g.mnD + 3.0;
            const VecD Ad = maxD(A, one), Cd = maxD(C, one);
            const VecD rAC = 1.0 / (Ad * Cd), rA = Cd * rAC, rC = Ad * rAC;
            g.uFit = minD((k1 - (2.0 + kEps)) * rA, (k2 - (2.0 + kEps)) * rC);
            const VecD uFail = minD((k1 + (2.0 + kEps)) * rA, (k2 + (2.0 + kEps)) * rC);

            // Coarse: factors 1..kf certainly fit, ke certainly fails.
            const VecD kf = floorD(clampD(g.uFit * coarseInv - kEps, 0.0, lastD));
            const VecD keRaw = floorD(clampD(uFail * coarseInv + kEps, 0.0, lastD)) + 1.0;
            const VecL coarseKnown = keRaw <= lastD;
            const VecD ke = minD(keRaw, one * lastD);
            // The factors after c1 are the walk's own sums: one more coarse
            // step each.
            const VecD c1 = minD(kf + 1.0, ke);
            const VecD m1 = coarseFactor(c1), m2 = m1 + coarse, m3 = m2 + coarse;
            const VecL fail1 = fails(g, m1);
            const VecL fail2 = fails(g, m2) & (c1 < ke);
            const VecD mk =
                fail1 ? m1 : (fail2 ? m2 : (ke == c1 ? m1 : (ke == c1 + 1.0 ? m2 : m3)));
            const VecL coarseDone = fail1 | fail2 | (kf + 3.0 >= ke);

            // Fine: the walk itself, from m0 = (factor kstar) - coarse,
            // adding the fine step as the walk does. Slots up to jf
            // certainly fit, so each pixel adds its way there first and
            // scales only from slot jf + 1 on.
            g.open = __builtin_convertvector(g.active, VecL) & coarseKnown & coarseDone;
            g.m0 = mk - coarse;
            g.jf = floorD(clampD((g.uFit - (g.m0 - 1.0)) * fineInv - kEps, 0.0, kFineSlots - 1.0));
            g.n = g.m0, g.mFinal = g.m0, g.done = VecL{};
        }
        for (int slot = 1; slot < kFineSlots; ++slot) {
            VecL more = {};
            for (Group& g : gr) {
                const VecL before = g.jf >= double(slot);
                g.n = before ? g.n + fine : g.n;
                more |= before;
            }
            if (!any(more)) break;
        }
        for (int w = 1; w < kFineSlots; ++w) {
            VecL left = {};
            for (Group& g : gr) {
                g.n = g.n + fine;
                const VecL fail = fails(g, g.n) & ~g.done & (g.jf + double(w) < double(kFineSlots));
                g.mFinal = fail ? g.n - fine : g.mFinal;
                g.done |= fail;
                left |= g.open & ~g.done;
            }
            if (!any(left)) break;
        }
        for (int k = 0; k < kGroups; ++k) {
            Group& g = gr[k];
            VecI sb, sg, sr;
            scale(g.mFinal, g.Bd, g.Gd, g.Rd, g.s, sb, sg, sr);
            // Stored as bytes the way the walk's results are.
            const VecI zero = {}, full = zero + 255;
            const VecU result = VecU(minI(maxI(sb, zero), full)) |
                                VecU(minI(maxI(sg, zero), full)) << 8 |
                                VecU(minI(maxI(sr, zero), full)) << 16;
            const VecL resolved = g.open & g.done;
            for (int l = 0; l < kLanes; ++l) {
                if (!g.active[l]) continue;
                const std::uint32_t at = queue[first + k * kLanes + l];
                if (!resolved[l]) {
                    pending[pendingCount++] = at;
                    continue;
                }
                std::uint8_t* p = q + std::size_t(at) * 4;
                knownColour[at] = pack(p), knownResult[at] = result[l];
                byColour.Keep(knownColour[at], result[l]);
                store(p, result[l]);
            }
        }
    }
    return pendingCount;
}

typedef std::size_t (*LanesPass)(std::uint8_t*, std::size_t, double, bool, const StepSums&,
                                 std::uint32_t*, std::uint32_t*, const ColourResults&,
                                 std::uint32_t*);

std::size_t SaturateTwo(std::uint8_t* q, std::size_t count, double factor, bool maximum,
                        const StepSums& sums, std::uint32_t* colour, std::uint32_t* result,
                        const ColourResults& byColour, std::uint32_t* pending) {
    return SaturateLanes<2>(q, count, factor, maximum, sums, colour, result, byColour, pending);
}

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && \
    !defined(GLINT64_PORTABLE_ONLY)
[[gnu::target("avx2")]] std::size_t SaturateFour(std::uint8_t* q, std::size_t count, double factor,
                                                 bool maximum, const StepSums& sums,
                                                 std::uint32_t* colour, std::uint32_t* result,
                                                 const ColourResults& byColour,
                                                 std::uint32_t* pending) {
    return SaturateLanes<4>(q, count, factor, maximum, sums, colour, result, byColour, pending);
}

[[gnu::target("arch=x86-64-v4")]] std::size_t SaturateEight(
    std::uint8_t* q, std::size_t count, double factor, bool maximum, const StepSums& sums,
    std::uint32_t* colour, std::uint32_t* result, const ColourResults& byColour,
    std::uint32_t* pending) {
    return SaturateLanes<8>(q, count, factor, maximum, sums, colour, result, byColour, pending);
}
#endif

// The widest vector pass this processor runs (chosen once; any x86-64 has
// two doubles to a register).
LanesPass ChooseLanesPass() {
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && \
    !defined(GLINT64_PORTABLE_ONLY)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("x86-64-v4")) return SaturateEight;
    if (__builtin_cpu_supports("avx2")) return SaturateFour;
#endif
    return SaturateTwo;
}

inline std::uint8_t ToByte(int v) { return std::uint8_t(std::clamp(v, 0, 255)); }

inline void Store(std::uint8_t* q, const Pixel& p) {
    q[0] = ToByte(p.b);
    q[1] = ToByte(p.g);
    q[2] = ToByte(p.r);
}

// One pixel the straightforward way: the first try at the requested factor,
// or the walk.
void SaturateOne(std::uint8_t* q, double factor, bool maximum, double coarse, double fine) {
    const int B = q[0], G = q[1], R = q[2];
    const int s = B + G + R;
    Pixel p;
    if (maximum && !(B == G && G == R))
        p = Search(B, G, R, s, true, 0.5, 0.05);
    else if (!Scale(B, G, R, s, factor, p))
        p = Search(B, G, R, s, factor >= 1.0, coarse, fine);
    Store(q, p);
}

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
    // In the maximum setting every search uses 0.5 and 0.05 (grey pixels,
    // the only ones tried at the requested factor, always fit and never
    // search).
    const double coarse = maximum ? 0.5 : percent <= 200 ? 0.1 : 0.2;
    const double fine = maximum ? 0.05 : percent <= 200 ? 0.01 : 0.02;
    const double factor = percent / 100.0;
    std::size_t i = 0;
    // The vector search keeps the products of a factor and a byte in 32 bits;
    // settings the slider cannot reach take the plain walk.
    if (SumsOf(coarse).exact && (maximum || (percent > 0 && percent <= 100 * int(kTableSpan)))) {
        // The walk never looks at the requested factor, only at the steps
        // and the direction, so its results stay valid while those do: a
        // drag of the slider mostly changes only which pixels fit at once.
        // They are kept per position with the colour they belong to.
        const int walk = maximum ? 1 : factor < 1.0 ? 2 : percent <= 200 ? 3 : 4;
        if (m_saturationColour.size() != n || walk != m_saturationWalk) {
            m_saturationColour.assign(n, kNoColour);
            m_saturationResult.assign(n, 0);
        }
        if (m_saturationByColour.empty())
            m_saturationByColour.assign(std::size_t(1) << ColourResults::kBits, 0);
        if (walk != m_saturationWalk) {
            if (++m_saturationGeneration > 0xFFFF) {
                std::fill(m_saturationByColour.begin(), m_saturationByColour.end(), 0);
                m_saturationGeneration = 1;
            }
            m_saturationWalk = walk;
        }
        const ColourResults byColour{m_saturationByColour.data(), m_saturationGeneration};
        const StepSums& sums = SumsOf(coarse);
        static const LanesPass lanesPass = ChooseLanesPass();
        std::uint32_t pending[kChunk];
        for (; i + kBlock <= n; i += std::min(kChunk, (n - i) / kBlock * kBlock)) {
            const std::size_t count = std::min(kChunk, (n - i) / kBlock * kBlock);
            std::uint8_t* q = m_pBits + i * 4;
            std::uint32_t* colour = m_saturationColour.data() + i;
            std::uint32_t* result = m_saturationResult.data() + i;
            const std::size_t left =
                lanesPass(q, count, factor, maximum, sums, colour, result, byColour, pending);
            for (std::size_t k = 0; k < left; ++k) {
                std::uint8_t* p = q + std::size_t(pending[k]) * 4;
                colour[pending[k]] =
                    std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
                SaturateOne(p, factor, maximum, coarse, fine);
                result[pending[k]] =
                    std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
                byColour.Keep(colour[pending[k]], result[pending[k]]);
            }
        }
    }
    for (std::uint8_t* q = m_pBits + i * 4; i < n; ++i, q += 4)
        SaturateOne(q, factor, maximum, coarse, fine);
}
