/*
 * Scores colours and pairs of colours against picture units in a perceptual metric, in which each
 * unit's target and the colours are mapped by that unit's Jacobian. PrepareUnits fills work.linear
 * and work.jacobian, which every other function here reads. ColoursByUse and PromisingColours
 * count per-unit nearest colours to pick candidates. PairCosts finds each unit's nearest mix on
 * the segment between two colours, and RankColours orders colours from summed pair costs and exact
 * matches.
 */
#include "glint64/engine/pair_costs.h"

#include <algorithm>

#include "glint64/engine/palette.h"
#include "glint64/engine/picture_buffer.h"

namespace {
constexpr int W = CPictureBuffer::Width;
constexpr int H = CPictureBuffer::Height;
}  // namespace

const ColourPairs& Pairs() {
    static const ColourPairs pairs;
    return pairs;
}

void PaletteInLinear(PaletteId id, Vec3 out[16]) {
    const auto& colours = PaletteColours(id);
    for (int k = 0; k < 16; ++k) out[k] = LinearOf(colours[k]);
}

// A colour's score is the cheapest single pair it belongs to, not the total of its pairs.
void RankColours(const float pairSum[120], const bool exact[16], int order[16]) {
    const ColourPairs& pairs = Pairs();
    float score[16];
    for (int k = 0; k < 16; ++k) {
        score[k] = 3.4e38f;
        order[k] = k;
        for (int j = 0; j < 16; ++j)
            if (j != k) score[k] = std::min(score[k], pairSum[pairs.index[k][j]]);
    }
    // The exact flag outranks any score. The stable sort keeps colours of equal standing in number
    // order.
    std::stable_sort(order, order + 16, [&](int a, int b) {
        if (exact[a] != exact[b]) return exact[a];
        return score[a] < score[b];
    });
}

void ColoursByUse(const CPerceptualWork& work, int count, const Vec3 palette[16], int order[16]) {
    int uses[16] = {};
    for (int u = 0; u < count; ++u) {
        const Mat3& J = work.jacobian[u];
        const Vec3 t = J * work.linear[u];
        float best = kNever;
        int nearest = 0;
        for (int k = 0; k < 16; ++k) {
            const Vec3 d = t - J * palette[k];
            const float e = Dot(d, d);
            if (e < best) best = e, nearest = k;
        }
        ++uses[nearest];
    }
    for (int k = 0; k < 16; ++k) order[k] = k;
    std::stable_sort(order, order + 16, [&](int a, int b) { return uses[a] > uses[b]; });
}

void PromisingColours(const CPerceptualWork& work, const int* units, int count,
                      const Vec3 palette[16], int keep, bool use[16]) {
    int votes[16] = {};
    for (int i = 0; i < count; ++i) {
        const int u = units[i];
        const Mat3& J = work.jacobian[u];
        const Vec3 y = J * work.linear[u];
        float first = kNever, second = kNever;
        int a = 0, b = 0;
        for (int k = 0; k < 16; ++k) {
            const Vec3 d = y - J * palette[k];
            const float e = Dot(d, d);
            if (e < first)
                second = first, b = a, first = e, a = k;
            else if (e < second)
                second = e, b = k;
        }
        // One exact first place is worth 65536, as much as 32768 ordinary first places, so colours
        // that some unit shows exactly lead the vote.
        votes[a] += first < kExact ? 1 << 16 : 2;
        votes[b] += 1;
    }
    int order[16];
    for (int k = 0; k < 16; ++k) order[k] = k, use[k] = false;
    std::stable_sort(order, order + 16, [&](int x, int y) { return votes[x] > votes[y]; });
    // Vote ties fall to the lower colour number. A keep of 16 or more marks every colour.
    for (int k = 0; k < keep && k < 16; ++k) use[order[k]] = true;
}

void PairCosts(const CPerceptualWork& work, const int* units, int count, const Vec3 palette[16],
               float (*cost)[120], float (*single)[16], const bool* use) {
    const ColourPairs& pairs = Pairs();
    int list[120], listed = 0;
    // Without use, all 120 pairs are listed. With it, only pairs whose two colours are both used
    // are listed.
    for (int p = 0; p < 120; ++p)
        if (!use || (use[pairs.a[p]] && use[pairs.b[p]])) list[listed++] = p;
    // The colours whose differences are needed.
    int colour[16], colours = 0;
    for (int k = 0; k < 16; ++k)
        if (!use || use[k]) colour[colours++] = k;
    for (int i = 0; i < count; ++i) {
        const int u = units[i];
        const Mat3& J = work.jacobian[u];
        const Vec3 y = J * work.linear[u];
        // d[k] = J (x - c_k); every cost below is made of their dot
        // products: with u = d[a] and v = d[a] - d[b] (= J b - J a),
        // u.u = G[a][a], u.v = G[a][a] - G[a][b], v.v = G[a][a] + G[b][b] - 2 G[a][b].
        Vec3 d[16];
        float G[16][16];
        // Differences and G entries exist only for used colours. No listed pair and no single cost
        // reads the entries of the others.
        for (int j = 0; j < colours; ++j) d[colour[j]] = y - J * palette[colour[j]];
        for (int j = 0; j < colours; ++j)
            for (int k = j; k < colours; ++k) {
                const int a = colour[j], b = colour[k];
                G[a][b] = G[b][a] = Dot(d[a], d[b]);
            }
        // With some pairs skipped, the whole row starts at kNever, so unscored pairs are never the
        // cheapest.
        if (listed < 120) std::fill(cost[i], cost[i] + 120, kNever);
        for (int q = 0; q < listed; ++q) {
            const int p = list[q], a = pairs.a[p], b = pairs.b[p];
            // Example: with G[a][a] = 4, G[a][b] = 0 and G[b][b] = 4, uv = 4 and vv = 8, so t =
            // 0.5. The distance is 4 - 4 + 2 = 2, and the grain adds 0.08 * 0.25 * 8 = 0.16.
            const float uu = G[a][a], uv = uu - G[a][b], vv = uu + G[b][b] - 2 * G[a][b];
            float t = vv > 0 ? uv / vv : 0.0f;
            t = t < 0 ? 0 : t > 1 ? 1 : t;
            // |u - t v|^2 plus the grain charge, never below zero from rounding.
            cost[i][p] = std::max(0.0f, uu - 2 * t * uv + t * t * vv) + kGrain * t * (1 - t) * vv;
        }
        // A colour alone costs G[k][k], its squared distance to the unit under J.
        if (single)
            for (int k = 0; k < 16; ++k) single[i][k] = !use || use[k] ? G[k][k] : kNever;
    }
}

// Fills the work arrays from the picture: one unit per pixel, or per pair of
// pixels when `wide` (their average in linear light).
void PrepareUnits(const CPictureBuffer& pb, CPerceptualWork& work, bool wide) {
    const int unitsX = wide ? W / 2 : W;
    for (int y = 0; y < H; ++y)
        for (int ux = 0; ux < unitsX; ++ux) {
            Vec3 c;
            if (wide) {
                const std::uint8_t* p = pb.PixelAt(2 * ux, y);
                // The first pixel's blue, green and red are at bytes 0..2 and the next pixel's at
                // 4..6. The two are averaged after LinearOf, in linear light.
                c = Vec3{LinearOf(p[2]) + LinearOf(p[6]), LinearOf(p[1]) + LinearOf(p[5]),
                         LinearOf(p[0]) + LinearOf(p[4])} *
                    0.5f;
            } else {
                const std::uint8_t* p = pb.PixelAt(ux, y);
                c = {LinearOf(p[2]), LinearOf(p[1]), LinearOf(p[0])};
            }
            const int u = y * unitsX + ux;
            work.linear[u] = c;
            work.jacobian[u] = PerceptualJacobian(c);
        }
}
