// Multicolour and interlaced multicolour: pixels are sorted by brightness
// into four levels, the background ($D021) and the colours of the bit pairs
// %01, %10 and %11. Hue plays no part.
//
// Multicolour works on double-wide pixels (x even, x + 1), which both get the
// colour of the pair; interlaced multicolour uses the same levels per single
// pixel, and the writer later splits it into an even-column and an
// odd-column picture.
#include "glint64/engine/brightness_rows.h"
#include "glint64/engine/picture_buffer.h"

#include <algorithm>
#include <cstddef>
#include <memory>

namespace {

using namespace brightness;

// Dithered, a unit's brightness is the sum over its channels (and entries)
// divided by 3 or 6, truncated toward zero; it reaches 64k exactly when the
// sum reaches 64k times the divisor, so the chain compares the sum itself
// with `step` = 64 * divisor, 2 * step and 3 * step.
//
// Rows depend on the row below only through the up shares, so two rows are
// converted side by side, the upper one at least two chunks behind: its
// chunk j needs the errors of the lower row up to the first unit of chunk
// j + 1. Their two chains are independent and run interleaved in one loop,
// so each one's steps fill the other's waits.
// Units per chunk: a fifth (pairs) or a quarter of a row; with the upper row
// two chunks behind, a new row starts as the one two below ends, so two
// rows always overlap.
template <bool pairs>
constexpr int kChunk = pairs ? 32 : 80;

// The sums carry this bias during the chain: with the three biased carried
// shares added, the level table is indexed from 0.
constexpr std::int32_t kSumBias = std::int32_t(kLevelSumBias) - 3 * kShareBias;

// One row in conversion. The chain reaches its parts through one pointer,
// so they sit at fixed distances from each other.
struct alignas(64) LevelRow {
    Channels w;                           // each unit's own part: bytes plus received entries
    std::int32_t sum[kWidth];             // the sum of the three parts, plus kSumBias
    Channels carry;                       // the right share carried into each unit
    std::int32_t level[kWidth];           // the level of each unit, times 16 (and more bits above)
    Channels in;                          // entries received from the row below
    Channels err;                         // each unit's error
    int row = -1;                         // the row converted, or beyond the picture
    int next = 0;                         // units converted so far
    bool small = true;                    // every error so far within kSmallError
    std::int64_t cB = 0, cG = 0, cR = 0;  // the carry into unit `next`
};
static_assert(offsetof(LevelRow, sum) == 3840 && offsetof(LevelRow, carry) == 5120 &&
              offsetof(LevelRow, level) == 8960);

// One unit of the table chain, for the row at `p` (its arrays already
// offset to the chunk's first unit) and biased carries cB, cG, cR. The level
// comes from the level selectors before the shares while the share reads are
// under way; one read per channel gives the shares of all four levels, and
// the level's selector extracts one, already biased for the next read.
#define LEVEL_STEP(p, cB, cG, cR)                    \
    "lea (%[" cB "],%[" cG                           \
    "]), %[e]\n\t"                                   \
    "mov 3840(%[" p                                  \
    "],%[x],4), %k[t]\n\t"                           \
    "mov %k[" cB "], 5120(%[" p                      \
    "],%[x],4)\n\t"                                  \
    "mov %k[" cG "], 6400(%[" p                      \
    "],%[x],4)\n\t"                                  \
    "mov %k[" cR "], 7680(%[" p                      \
    "],%[x],4)\n\t"                                  \
    "add %k[" cR                                     \
    "], %k[t]\n\t"                                   \
    "add %k[e], %k[t]\n\t"                           \
    "shr $6, %k[t]\n\t"                              \
    "movzwl %c[levels](%[shares],%[t],2), %k[l]\n\t" \
    "mov %k[l], 8960(%[" p                           \
    "],%[x],4)\n\t"                                  \
    "movslq (%[" p                                   \
    "],%[x],4), %[e]\n\t"                            \
    "lea (%[shares],%[e],8), %[e]\n\t"               \
    "mov %c[unbias](%[e],%[" cB                      \
    "],8), %[f]\n\t"                                 \
    "bextr %[l], %[f], %[" cB                        \
    "]\n\t"                                          \
    "movslq 1280(%[" p                               \
    "],%[x],4), %[e]\n\t"                            \
    "lea (%[shares],%[e],8), %[e]\n\t"               \
    "mov %c[unbias](%[e],%[" cG                      \
    "],8), %[f]\n\t"                                 \
    "bextr %[l], %[f], %[" cG                        \
    "]\n\t"                                          \
    "movslq 2560(%[" p                               \
    "],%[x],4), %[e]\n\t"                            \
    "lea (%[shares],%[e],8), %[e]\n\t"               \
    "mov %c[unbias](%[e],%[" cR                      \
    "],8), %[f]\n\t"                                 \
    "bextr %[l], %[f], %[" cR "]\n\t"

// The carried shares the chains stored, less their bias.
[[maybe_unused]] void Unbias(LevelRow& r, int from, int n) {
    for (int x = from; x < from + n; ++x) {
        r.carry.b[x] -= kShareBias;
        r.carry.g[x] -= kShareBias;
        r.carry.r[x] -= kShareBias;
    }
}

// The table chain over units [from, from + n) of one row, in plain code
// where the processor lacks the bit-field instructions.
template <int step, int nominal>
void LevelPlainChain(LevelRow& r, int from, int n) {
    const std::uint64_t* const shares = LevelShares(nominal);
    for (int x = from; x < from + n; ++x) {
        r.carry.b[x] = std::int32_t(r.cB);
        r.carry.g[x] = std::int32_t(r.cG);
        r.carry.r[x] = std::int32_t(r.cR);
        const std::int64_t t = std::int64_t(r.sum[x]) - kSumBias + r.cB + r.cG + r.cR;
        const int l = int(t >= step) + int(t >= 2 * step) + int(t >= 3 * step);
        r.level[x] = 16 * l;
        r.cB = std::int64_t((shares[r.w.b[x] + r.cB] >> (16 * l)) & 0xffff) - kShareBias;
        r.cG = std::int64_t((shares[r.w.g[x] + r.cG] >> (16 * l)) & 0xffff) - kShareBias;
        r.cR = std::int64_t((shares[r.w.r[x] + r.cR] >> (16 * l)) & 0xffff) - kShareBias;
    }
}

// The table chain over units [from, from + n) of one row.
template <int step, int nominal>
void LevelTableChain(LevelRow& r, int from, int n) {
#if BRIGHTNESS_X86
    if (!HasBitFieldInstructions()) return LevelPlainChain<step, nominal>(r, from, n);
    static_assert(sizeof(Channels) == 3840);
    const std::uint64_t* const shares = LevelShares(nominal);
    char* const p = reinterpret_cast<char*>(&r) + 4 * std::ptrdiff_t(from);
    std::int64_t x = 0, t, e, f, l;
    std::int64_t cB = r.cB + kShareBias, cG = r.cG + kShareBias, cR = r.cR + kShareBias;
    asm volatile("1:\n\t" LEVEL_STEP("p", "cB", "cG", "cR") "add $1, %[x]\n\t"
                 "cmp %[n], %[x]\n\t"
                 "jl 1b\n\t"
                 : [x] "+r"(x), [cB] "+r"(cB), [cG] "+r"(cG), [cR] "+r"(cR), [t] "=&r"(t), [e] "=&r"(e),
                   [f] "=&r"(f), [l] "=&r"(l)
                 : [p] "r"(p), [shares] "r"(shares), [n] "r"(std::int64_t(n)),
                   [levels] "i"(-kLevelTableOffset), [unbias] "i"(-8 * kShareBias)
                 : "cc", "memory");
    r.cB = cB - kShareBias, r.cG = cG - kShareBias, r.cR = cR - kShareBias;
    Unbias(r, from, n);
#else
    LevelPlainChain<step, nominal>(r, from, n);
#endif
}

// The table chains of two rows at once, n units of each, interleaved.
template <int step, int nominal, int n>
void DualLevelTableChain(LevelRow& a, int fromA, LevelRow& b, int fromB) {
#if BRIGHTNESS_X86
    if (!HasBitFieldInstructions()) {
        LevelPlainChain<step, nominal>(a, fromA, n);
        LevelPlainChain<step, nominal>(b, fromB, n);
        return;
    }
    const std::uint64_t* const shares = LevelShares(nominal);
    char* const pa = reinterpret_cast<char*>(&a) + 4 * std::ptrdiff_t(fromA);
    char* const pb = reinterpret_cast<char*>(&b) + 4 * std::ptrdiff_t(fromB);
    std::int64_t x = 0, t, e, f, l;
    std::int64_t aB = a.cB + kShareBias, aG = a.cG + kShareBias, aR = a.cR + kShareBias;
    std::int64_t bB = b.cB + kShareBias, bG = b.cG + kShareBias, bR = b.cR + kShareBias;
    asm volatile("1:\n\t" LEVEL_STEP("pa", "aB", "aG", "aR") LEVEL_STEP("pb", "bB", "bG", "bR")
                 "add $1, %[x]\n\t"
                 "cmp %[n], %[x]\n\t"
                 "jl 1b\n\t"
                 : [x] "+r"(x), [aB] "+r"(aB), [aG] "+r"(aG), [aR] "+r"(aR), [bB] "+r"(bB), [bG] "+r"(bG),
                   [bR] "+r"(bR), [t] "=&r"(t), [e] "=&r"(e), [f] "=&r"(f), [l] "=&r"(l)
                 : [pa] "r"(pa), [pb] "r"(pb), [shares] "r"(shares), [n] "i"(n),
                   [levels] "i"(-kLevelTableOffset), [unbias] "i"(-8 * kShareBias)
                 : "cc", "memory");
    a.cB = aB - kShareBias, a.cG = aG - kShareBias, a.cR = aR - kShareBias;
    b.cB = bB - kShareBias, b.cG = bG - kShareBias, b.cR = bR - kShareBias;
    Unbias(a, fromA, n);
    Unbias(b, fromB, n);
#else
    LevelPlainChain<step, nominal>(a, fromA, n);
    LevelPlainChain<step, nominal>(b, fromB, n);
#endif
}
#undef LEVEL_STEP

// The same chain computing every share, for units whose errors may leave
// the table's window.
template <int step, int nominal>
void LevelComputedChain(LevelRow& r, int from, int n) {
    std::int32_t cB = std::int32_t(r.cB), cG = std::int32_t(r.cG), cR = std::int32_t(r.cR);
    for (int x = from; x < from + n; ++x) {
        r.carry.b[x] = cB;
        r.carry.g[x] = cG;
        r.carry.r[x] = cR;
        const std::int64_t t = std::int64_t(r.sum[x]) - kSumBias + cB + cG + cR;
        const int l = int(t >= step) + int(t >= 2 * step) + int(t >= 3 * step);
        r.level[x] = 16 * l;
        cB = Share(r.w.b[x] + cB - l * nominal, kShareRight);
        cG = Share(r.w.g[x] + cG - l * nominal, kShareRight);
        cR = Share(r.w.r[x] + cR - l * nominal, kShareRight);
    }
    r.cB = cB, r.cG = cG, r.cR = cR;
}

// The dithered brightness conversion. Units are single pixels, or with
// `pairs` double-wide pairs whose right pixel's entries are read but never
// written: they are 0 except what the bottom row kept (halved) from the last
// conversion, which counts towards the pair's brightness only.
template <bool pairs>
void DitherLevels(CPictureBuffer& pb) {
    constexpr int W = CPictureBuffer::Width;
    constexpr int H = CPictureBuffer::Height;
    constexpr int width = pairs ? 2 : 1;
    constexpr int units = W / width;
    constexpr int step = pairs ? 384 : 192;
    constexpr int nominal = pairs ? 170 : 85;
    constexpr int chunk = kChunk<pairs>;
    static_assert(units % chunk == 0);
    const std::uint32_t colours[4] = {PixelBytes(pb.m_clrD021), PixelBytes(pb.m_clrMulti01),
                                      PixelBytes(pb.m_clrMulti10), PixelBytes(pb.m_clrMulti11)};
    // Rows alternate between the two slots; a row's up shares go into the
    // other slot's received entries, which the row two below has used by
    // then (it is ahead).
    auto slots = std::make_unique<LevelRow[]>(2);
    // Per row: how many units of the row above have received its up shares.
    int upReady[H] = {};
    // The bottom row starts with half of what it held; nothing else carries.
    for (int k = 0; k < units; ++k) {
        slots[0].in.b[k] = pb.m_errB[k * width] / 2;
        slots[0].in.g[k] = pb.m_errG[k * width] / 2;
        slots[0].in.r[k] = pb.m_errR[k * width] / 2;
        if constexpr (pairs) {
            pb.m_errB[2 * k + 1] /= 2;
            pb.m_errG[2 * k + 1] /= 2;
            pb.m_errR[2 * k + 1] /= 2;
        }
    }
    auto start = [&](LevelRow& s, int row) {
        s.row = row;
        s.next = 0;
        s.small = true;
        s.cB = s.cG = s.cR = 0;
    };
    start(slots[0], 0);
    start(slots[1], 1);
    auto ready = [&](const LevelRow& s) {
        return s.row < H && (s.row == 0 || upReady[s.row - 1] >= std::min(units, s.next + chunk));
    };
    for (;;) {
        LevelRow* active[2];
        bool fits[2];
        int count = 0;
        for (int i = 0; i < 2; ++i) {
            LevelRow& s = slots[i];
            if (!ready(s)) continue;
            const int from = s.next;
            std::uint32_t* const pixels = RowPixels(pb.m_pBits, s.row);
            std::int64_t largest =
                PrepareUnits(pixels, width, s.in, from, from + chunk, s.w, s.sum, kSumBias);
            if (pairs && s.row == 0) {
                // The right entries count towards the sums only; the bound
                // of the parts is widened by the largest of them, so the
                // sums stay within the level table.
                std::int64_t right = 0;
                for (int k = from; k < from + chunk; ++k) {
                    const std::int64_t b = pb.m_errB[2 * k + 1], g = pb.m_errG[2 * k + 1],
                                       r = pb.m_errR[2 * k + 1];
                    s.sum[k] = std::int32_t(s.sum[k] + b + g + r);
                    right = std::max({right, Magnitude(b), Magnitude(g), Magnitude(r)});
                }
                largest += right;
            }
            const std::int64_t carried = LargestCarry(s.cB, s.cG, s.cR);
            fits[count] = TableFits(largest, carried, 3 * nominal);
            active[count++] = &s;
        }
        if (count == 0) break;
        if (count == 2 && fits[0] && fits[1]) {
            DualLevelTableChain<step, nominal, chunk>(*active[0], active[0]->next, *active[1],
                                                      active[1]->next);
        } else {
            for (int i = 0; i < count; ++i) {
                if (fits[i])
                    LevelTableChain<step, nominal>(*active[i], active[i]->next, chunk);
                else
                    LevelComputedChain<step, nominal>(*active[i], active[i]->next, chunk);
            }
        }
        for (int i = 0; i < count; ++i) {
            LevelRow& s = *active[i];
            const int from = s.next, to = from + chunk;
            const int row = s.row;
            FinishUnits(s.in, s.w, s.carry, s.level, 4, from, to, nominal, s.err,
                        pb.m_errB + row * W, pb.m_errG + row * W, pb.m_errR + row * W, width,
                        colours, RowPixels(pb.m_pBits, row), row == 0);
            s.small = s.small && fits[i];
            s.next = to;
            if (row + 1 < H) {
                // Up shares for the units of the row above whose neighbours
                // below are all done. Within the table's window every error
                // is small.
                const int limit = to == units ? units : to - 1;
                UpShares(s.err, units, upReady[row], limit, slots[(row + 1) & 1].in, s.small);
                upReady[row] = limit;
            }
            if (to == units) start(s, row + 2);
        }
    }
}
}  // namespace

void CPictureBuffer::ConvertMulticolour(bool dither) {
    if (!dither) {
        // The six bytes' sum / 6 reaches 64, 128, 192 exactly when the sum
        // reaches 6 times those.
        const std::uint32_t colours[4] = {PixelBytes(m_clrD021), PixelBytes(m_clrMulti01),
                                          PixelBytes(m_clrMulti10), PixelBytes(m_clrMulti11)};
        PlainLevels(RowPixels(m_pBits, 0), Pixels / 2, 2, colours, 6 * 64, 6 * 128, 6 * 192);
        return;
    }
    DitherLevels<true>(*this);
}

void CPictureBuffer::ConvertMulticolourInterlaced(bool dither) {
    if (!dither) {
        const std::uint32_t colours[4] = {PixelBytes(m_clrD021), PixelBytes(m_clrMulti01),
                                          PixelBytes(m_clrMulti10), PixelBytes(m_clrMulti11)};
        PlainLevels(RowPixels(m_pBits, 0), Pixels, 1, colours, 3 * 64, 3 * 128, 3 * 192);
        return;
    }
    DitherLevels<false>(*this);
}
