// hires-cells and multicolour-cells: standard C64 bitmaps whose colours are
// chosen per character cell.
//
// Hires: every 8 x 8 cell shows two colours of the sixteen. Multicolour: the
// picture has one background colour, and every 4 x 8 cell of double-wide
// pixels three more of its own.
//
// The colours of a cell are chosen by the perceptual cost (perceptual.h) of
// showing each of its pixels with the best dithered mix the colours allow:
// for hires every pair of the sixteen is scored; for multicolour, every
// background and every three colours of the cell's most promising ones. Then
// the whole picture is dithered with exactly the chosen colours (dither.h),
// packed into the C64 bytes, and drawn from them in the chosen palette.
#include <algorithm>
#include <cstring>

#include "glint64/engine/dither.h"
#include "glint64/engine/pair_costs.h"
#include "glint64/engine/palette.h"
#include "glint64/engine/perceptual.h"
#include "glint64/engine/picture_buffer.h"

namespace {

constexpr int W = CPictureBuffer::Width;
constexpr int H = CPictureBuffer::Height;

}  // namespace

void CPictureBuffer::ConvertHiresCells(bool dither) {
    CPerceptualWork& work = Work();
    const ColourPairs& pairs = Pairs();
    Vec3 palette[16];
    PaletteInLinear(m_options.palette, palette);
    PrepareUnits(*this, work, false);
    // The pair of each cell. The quick search tries the pairs of the ten
    // colours nearest or second nearest to most of the cell's pixels, the
    // full one all 120.
    auto& pairOf = work.cellPair;
    float cost[64][120];
    bool use[16];
    for (int R = 0; R < 25; ++R)
        for (int C = 0; C < 40; ++C) {
            int units[64];
            for (int i = 0; i < 64; ++i) units[i] = (8 * R + i / 8) * W + 8 * C + i % 8;
            if (m_options.fast) PromisingColours(work, units, 64, palette, 10, use);
            PairCosts(work, units, 64, palette, cost, nullptr, m_options.fast ? use : nullptr);
            int best = 0;
            float bestCost = 3.4e38f;
            for (int p = 0; p < 120; ++p) {
                if (m_options.fast && !(use[pairs.a[p]] && use[pairs.b[p]])) continue;
                float sum = 0;
                for (int i = 0; i < 64; ++i) sum += cost[i][p];
                if (sum < bestCost) bestCost = sum, best = p;
            }
            pairOf[R * 40 + C][0] = std::uint8_t(pairs.a[best]);
            pairOf[R * 40 + C][1] = std::uint8_t(pairs.b[best]);
        }
    DitherToAllowed(work, W, H, palette, EffectiveDither(dither, m_options.dither),
                    [&](int x, int y, int* list) {
                        const std::uint8_t* pair = pairOf[(y / 8) * 40 + x / 8];
                        list[0] = pair[0], list[1] = pair[1];
                        return 2;
                    });
    // Pack: the higher colour number of the pair is the 1 bits' colour.
    const auto& colours = PaletteColours(m_options.palette);
    for (int cell = 0; cell < 1000; ++cell) {
        const int R = cell / 40, C = cell % 40;
        const int zero = pairOf[cell][0], one = pairOf[cell][1];
        m_cells.screen[cell] = std::uint8_t(one << 4 | zero);
        m_cells.colour[cell] = 0;
        for (int L = 0; L < 8; ++L) {
            std::uint8_t byte = 0;
            for (int b = 0; b < 8; ++b)
                byte = std::uint8_t(byte << 1 | (work.shown[(8 * R + L) * W + 8 * C + b] == one));
            m_cells.bitmap[cell * 8 + L] = byte;
        }
    }
    m_cells.background = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int cell = (y / 8) * 40 + x / 8;
            const bool set = m_cells.bitmap[cell * 8 + y % 8] >> (7 - x % 8) & 1;
            PutColour(PixelAt(x, y),
                      colours[set ? m_cells.screen[cell] >> 4 : m_cells.screen[cell] & 15]);
        }
}

void CPictureBuffer::ConvertMulticolourCells(bool dither) {
    constexpr int UX = W / 2;
    CPerceptualWork& work = Work();
    const ColourPairs& pairs = Pairs();
    Vec3 palette[16];
    PaletteInLinear(m_options.palette, palette);
    PrepareUnits(*this, work, true);
    // For each cell and background: the best three colours and their cost.
    // The full search tries every background and, with each, every three of
    // the cell's seven most promising colours; the quick one the three
    // backgrounds most units are nearest to, and every three of five colours
    // taken from the eight nearest or second nearest to most of the cell's
    // units (the pairs of other colours are not scored).
    const bool fast = m_options.fast;
    const int kCandidates = fast ? 5 : 7;
    bool tryBackground[16];
    for (int k = 0; k < 16; ++k)
        tryBackground[k] = m_options.background >= 0 ? k == (m_options.background & 15) : !fast;
    if (fast && m_options.background < 0) {
        int order[16];
        ColoursByUse(work, UX * H, palette, order);
        for (int k = 0; k < 3; ++k) tryBackground[order[k]] = true;
    }
    auto& setCost = work.setCost;
    auto& setOf = work.setOf;
    float cost[32][120], single[32][16];
    for (int R = 0; R < 25; ++R)
        for (int C = 0; C < 40; ++C) {
            const int cell = R * 40 + C;
            int units[32];
            for (int i = 0; i < 32; ++i) units[i] = (8 * R + i / 4) * UX + 4 * C + i % 4;
            bool use[16];
            if (fast) {
                PromisingColours(work, units, 32, palette, 8, use);
                for (int k = 0; k < 16; ++k) use[k] |= tryBackground[k];
            }
            PairCosts(work, units, 32, palette, cost, single, fast ? use : nullptr);
            // The cell's colours ranked by the best pair each is in.
            float pairSum[120];
            for (int p = 0; p < 120; ++p) {
                float sum = 0;
                for (int i = 0; i < 32; ++i) sum += cost[i][p];
                pairSum[p] = sum;
            }
            bool exact[16] = {};
            for (int i = 0; i < 32; ++i)
                for (int n = 0; n < 16; ++n) exact[n] |= single[i][n] < kExact;
            int order[16];
            RankColours(pairSum, exact, order);
            for (int bg = 0; bg < 16; ++bg) {
                if (!tryBackground[bg]) continue;
                int cand[8], n = 0;
                for (int k = 0; k < 16 && n < kCandidates; ++k)
                    if (order[k] != bg) cand[n++] = order[k];
                float best = 3.4e38f;
                std::uint8_t bestSet[3] = {};
                for (int i = 0; i < n; ++i)
                    for (int j = i + 1; j < n; ++j)
                        for (int k = j + 1; k < n; ++k) {
                            const int c[4] = {bg, cand[i], cand[j], cand[k]};
                            int pi[6], m = 0;
                            for (int s = 0; s < 4; ++s)
                                for (int t = s + 1; t < 4; ++t) pi[m++] = pairs.index[c[s]][c[t]];
                            float sum = 0;
                            for (int u = 0; u < 32; ++u) {
                                const float* row = cost[u];
                                sum += std::min(std::min(std::min(row[pi[0]], row[pi[1]]),
                                                         std::min(row[pi[2]], row[pi[3]])),
                                                std::min(row[pi[4]], row[pi[5]]));
                            }
                            if (sum < best) {
                                best = sum;
                                bestSet[0] = std::uint8_t(cand[i]),
                                bestSet[1] = std::uint8_t(cand[j]),
                                bestSet[2] = std::uint8_t(cand[k]);
                            }
                        }
                setCost[cell][bg] = best;
                std::memcpy(setOf[cell][bg], bestSet, 3);
            }
        }
    int background = m_options.background >= 0 ? (m_options.background & 15) : 0;
    if (m_options.background < 0) {
        double best = 1e300;
        for (int bg = 0; bg < 16; ++bg) {
            if (!tryBackground[bg]) continue;
            double sum = 0;
            for (int cell = 0; cell < 1000; ++cell) sum += setCost[cell][bg];
            if (sum < best) best = sum, background = bg;
        }
    }
    DitherToAllowed(work, UX, H, palette, EffectiveDither(dither, m_options.dither),
                    [&](int x, int y, int* list) {
                        const std::uint8_t* set = setOf[(y / 8) * 40 + x / 4][background];
                        list[0] = background, list[1] = set[0], list[2] = set[1], list[3] = set[2];
                        return 4;
                    });
    // Pack: %00 background, %01 and %10 the screen byte, %11 colour RAM.
    const auto& colours = PaletteColours(m_options.palette);
    m_cells.background = std::uint8_t(background);
    for (int cell = 0; cell < 1000; ++cell) {
        const int R = cell / 40, C = cell % 40;
        const std::uint8_t* set = setOf[cell][background];
        m_cells.screen[cell] = std::uint8_t(set[0] << 4 | set[1]);
        m_cells.colour[cell] = set[2];
        for (int L = 0; L < 8; ++L) {
            std::uint8_t byte = 0;
            for (int k = 0; k < 4; ++k) {
                const int shown = work.shown[(8 * R + L) * UX + 4 * C + k];
                const int bits = shown == background ? 0
                                 : shown == set[0]   ? 1
                                 : shown == set[1]   ? 2
                                                     : 3;
                byte = std::uint8_t(byte << 2 | bits);
            }
            m_cells.bitmap[cell * 8 + L] = byte;
        }
    }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int cell = (y / 8) * 40 + x / 8;
            const int bits = m_cells.bitmap[cell * 8 + y % 8] >> (6 - 2 * (x % 8 / 2)) & 3;
            const int n = bits == 0   ? background
                          : bits == 1 ? m_cells.screen[cell] >> 4
                          : bits == 2 ? m_cells.screen[cell] & 15
                                      : m_cells.colour[cell] & 15;
            PutColour(PixelAt(x, y), colours[n]);
        }
}
