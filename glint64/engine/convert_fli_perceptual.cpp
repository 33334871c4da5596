// FLI and interlaced FLI with perceptual matching.
//
// The display limits stay those of the original conversion: the three left
// character columns and the bottom four lines show the background. Every
// other cell line (four units on one line of one character column) may show
// the background, the cell's colour-RAM colour and two colours of its own.
//
// The colours are chosen before any pixel is: for each background worth
// trying (the four colours most units are nearest to; two in the quick
// search), each cell tries its most promising colour-RAM colours, and for
// each of those every
// cell line its best two colours among the line's most promising ones, all
// scored by the perceptual cost of the best dithered mix each unit can get
// (perceptual.h). The background with the lowest total wins (or the border
// colour, when the background is not to be optimised). Then the picture is
// dithered with exactly the allowed colours of each unit (dither.h), packed
// into the FLI bytes, and drawn in the chosen palette.
//
// Plain FLI has double-wide units. Interlaced FLI has single pixels: field 0
// the even columns, field 1 the odd ones (its cell C covers x = 8C + 1 ..
// 8C + 8, shown one pixel to the right); the fields share the background and
// the colour RAM and choose their line colours each.
#include <algorithm>
#include <cstring>
#include <vector>

#include "glint64/engine/dither.h"
#include "glint64/engine/pair_costs.h"
#include "glint64/engine/palette.h"
#include "glint64/engine/picture_buffer.h"

namespace {

constexpr int W = CPictureBuffer::Width;
constexpr int H = CPictureBuffer::Height;
constexpr int kFirstColumn = 3;   // first character column with picture
constexpr int kFilledFrom = 196;  // first of the bottom lines given the background

// The best colours of one cell for one background.
struct CellChoice {
    float cost = 3.4e38f;
    std::uint8_t ram = 0;
    std::uint8_t line[2][8][2] = {};  // [field][line]: %01 and %10 colours
};

}  // namespace

void CPictureBuffer::ConvertFliPerceptual(bool dither, bool optimiseBorder, bool interlaced) {
    CPerceptualWork& work = Work();
    const ColourPairs& pairs = Pairs();
    Vec3 palette[16];
    PaletteInLinear(m_options.palette, palette);
    PrepareUnits(*this, work, !interlaced);
    const int fields = interlaced ? 2 : 1;
    const int unitsX = interlaced ? W : W / 2;
    const bool fast = m_options.fast;
    // How many colour-RAM colours each cell tries, how many colours each
    // line picks its two from, and how many backgrounds are tried.
    const int ramCandidates = fast ? 3 : 5;
    const int lineCandidates = fast ? 4 : 5;
    const int bgCandidates = fast ? 2 : 4;
    // The unit index of unit k of the cell line (y, C) of a field.
    auto unitOf = [&](int field, int y, int C, int k) {
        return interlaced ? y * W + 8 * C + field + 2 * k : y * (W / 2) + 4 * C + k;
    };

    // Backgrounds to try.
    int backgrounds[16], backgroundCount = 0;
    if (!optimiseBorder)
        backgrounds[backgroundCount++] = ColourNumberOf(m_clrD020);
    else {
        int order[16];
        ColoursByUse(work, unitsX * H, palette, order);
        for (int k = 0; k < std::clamp(bgCandidates, 1, 16); ++k)
            backgrounds[backgroundCount++] = order[k];
    }

    std::vector<CellChoice> choice(std::size_t(1000) * 16);
    float cost[2][8][4][120], single[2][8][4][16];
    for (int R = 0; R < 25; ++R)
        for (int C = kFirstColumn; C < 40; ++C) {
            const int lines = std::min(8, kFilledFrom - 8 * R);
            // Pair costs of every unit, and the promising colours of the cell
            // and of each line.
            float cellSum[120] = {};
            bool exact[16] = {};  // colours some unit of the cell has exactly
            int lineOrder[2][8][16];
            for (int f = 0; f < fields; ++f)
                for (int L = 0; L < lines; ++L) {
                    int units[4];
                    for (int k = 0; k < 4; ++k) units[k] = unitOf(f, 8 * R + L, C, k);
                    PairCosts(work, units, 4, palette, cost[f][L], single[f][L]);
                    for (int k = 0; k < 4; ++k)
                        for (int n = 0; n < 16; ++n) exact[n] |= single[f][L][k][n] < kExact;
                    float lineSum[120];
                    for (int p = 0; p < 120; ++p) {
                        lineSum[p] = cost[f][L][0][p] + cost[f][L][1][p] + cost[f][L][2][p] +
                                     cost[f][L][3][p];
                        cellSum[p] += lineSum[p];
                    }
                    bool lineExact[16] = {};
                    for (int k = 0; k < 4; ++k)
                        for (int n = 0; n < 16; ++n) lineExact[n] |= single[f][L][k][n] < kExact;
                    RankColours(lineSum, lineExact, lineOrder[f][L]);
                }
            int cellOrder[16];
            RankColours(cellSum, exact, cellOrder);
            for (int b = 0; b < backgroundCount; ++b) {
                const int bg = backgrounds[b];
                CellChoice& best = choice[std::size_t(R * 40 + C) * 16 + bg];
                int tried = 0;
                for (int r = 0; r < 16 && tried < ramCandidates; ++r) {
                    const int ram = cellOrder[r];
                    if (ram == bg) continue;
                    ++tried;
                    CellChoice c;
                    c.ram = std::uint8_t(ram);
                    c.cost = 0;
                    const int baseIndex = pairs.index[bg][ram];
                    for (int f = 0; f < fields; ++f)
                        for (int L = 0; L < lines; ++L) {
                            const float(*u)[120] = cost[f][L];
                            const float base[4] = {u[0][baseIndex], u[1][baseIndex],
                                                   u[2][baseIndex], u[3][baseIndex]};
                            int cand[8], n = 0;
                            for (int k = 0; k < 16 && n < lineCandidates; ++k) {
                                const int colour = lineOrder[f][L][k];
                                if (colour != bg && colour != ram) cand[n++] = colour;
                            }
                            float lineBest = base[0] + base[1] + base[2] + base[3];
                            int s1 = bg, s2 = bg;
                            for (int i = 0; i < n; ++i)
                                for (int j = i + 1; j < n; ++j) {
                                    const int a = cand[i], d = cand[j];
                                    const int e0 = pairs.index[a][d], e1 = pairs.index[bg][a],
                                              e2 = pairs.index[bg][d], e3 = pairs.index[ram][a],
                                              e4 = pairs.index[ram][d];
                                    float sum = 0;
                                    for (int k = 0; k < 4; ++k)
                                        sum += std::min(std::min(std::min(base[k], u[k][e0]),
                                                                 std::min(u[k][e1], u[k][e2])),
                                                        std::min(u[k][e3], u[k][e4]));
                                    if (sum < lineBest) lineBest = sum, s1 = a, s2 = d;
                                }
                            c.line[f][L][0] = std::uint8_t(s1);
                            c.line[f][L][1] = std::uint8_t(s2);
                            c.cost += lineBest;
                        }
                    if (c.cost < best.cost) best = c;
                }
            }
        }
    int background = backgrounds[0];
    if (backgroundCount > 1) {
        double best = 1e300;
        for (int b = 0; b < backgroundCount; ++b) {
            double sum = 0;
            for (int R = 0; R < 25; ++R)
                for (int C = kFirstColumn; C < 40; ++C)
                    sum += choice[std::size_t(R * 40 + C) * 16 + backgrounds[b]].cost;
            if (sum < best) best = sum, background = backgrounds[b];
        }
    }
    auto chosen = [&](int R, int C) -> const CellChoice& {
        return choice[std::size_t(R * 40 + C) * 16 + background];
    };

    DitherToAllowed(work, unitsX, H, palette, EffectiveDither(dither, m_options.dither),
                    [&](int x, int y, int* list) {
                        const int C = interlaced ? x / 8 : x / 4;
                        list[0] = background;
                        if (C < kFirstColumn || y >= kFilledFrom) return 1;
                        const CellChoice& c = chosen(y / 8, C);
                        const int f = interlaced ? x & 1 : 0;
                        list[1] = c.ram, list[2] = c.line[f][y % 8][0],
                        list[3] = c.line[f][y % 8][1];
                        return 4;
                    });

    // Pack, and the colour number of every pixel for the preview.
    m_fliBackground = std::uint8_t(background);
    std::memset(m_fliBitmap, 0, sizeof m_fliBitmap);
    std::memset(m_fliScreen, 0, sizeof m_fliScreen);
    std::memset(m_fliColour, 0, sizeof m_fliColour);
    std::memset(m_cellColour, 0, sizeof m_cellColour);
    std::memset(m_lineColour01, 0, sizeof m_lineColour01);
    std::memset(m_lineColour10, 0, sizeof m_lineColour10);
    for (int R = 0; R < 25; ++R)
        for (int C = kFirstColumn; C < 40; ++C) {
            const CellChoice& c = chosen(R, C);
            const int cell = R * 40 + C;
            m_fliColour[cell] = c.ram;
            m_cellColour[R][C] = c.ram;
            for (int L = 0; L < 8 && 8 * R + L < kFilledFrom; ++L) {
                const int y = 8 * R + L;
                for (int f = 0; f < fields; ++f) {
                    const int s1 = c.line[f][L][0], s2 = c.line[f][L][1];
                    std::uint8_t byte = 0;
                    for (int k = 0; k < 4; ++k) {
                        const int n = work.shown[unitOf(f, y, C, k)];
                        const int bits = n == background ? 0 : n == c.ram ? 3 : n == s1 ? 1 : 2;
                        byte = std::uint8_t(byte << 2 | bits);
                    }
                    m_fliBitmap[f][cell * 8 + L] = byte;
                    m_fliScreen[f][L][cell] = std::uint8_t(s1 << 4 | s2);
                }
                m_lineColour01[y][C] = c.line[0][L][0];
                m_lineColour10[y][C] = c.line[0][L][1];
            }
        }
    const auto& colours = PaletteColours(m_options.palette);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int n = background;
            if (x >= 8 * kFirstColumn && y < kFilledFrom)
                n = work.shown[interlaced ? y * W + x : y * (W / 2) + x / 2];
            const int p = (H - 1 - y) * W + x;
            m_index[p] = std::uint8_t(n);
            PutColour(m_pBits + std::size_t(p) * 4, colours[n]);
        }
}
