// The dithers of the perceptual conversions: error diffusion that cannot
// smear, and ordered dithers by threshold maps.
//
// Every unit (a pixel, or a double-wide pixel) may show only the colours its
// cell or line allows, which the conversion chose beforehand. Error diffusion
// takes the unit's target (its source plus the error carried to it), finds
// the nearest mix of two allowed colours (by perceptual cost), shows the
// nearer of the two, and passes the difference between the mix and the shown
// colour on in full, in linear light. Of the part of the target that no mix
// reaches only a share is passed on, and the carried error is clamped, so an
// area whose colour the allowed colours cannot reach cannot push its error on
// for tens of pixels. Ordered dithers show, of the same two colours, the one
// the threshold at the unit's position calls for. A colour the target has
// exactly is always shown.
#pragma once

#include <algorithm>
#include <vector>

#include "glint64/engine/convert_options.h"
#include "glint64/engine/perceptual.h"

// Threshold 0..1 (exclusive) of an ordered dither at unit (x, y).
float OrderedThreshold(DitherKind kind, int x, int y);

// One tap of an error-diffusion kernel: the share of the error sent dx units
// along the row (mirrored on right-to-left rows) and dy rows down.
struct DiffusionTap {
    int dx, dy;
    float weight;
};
struct DiffusionKernel {
    int taps;
    DiffusionTap tap[6];
    bool serpentine;
};
// The kernel of an error-diffusion kind; null for ordered dithers and None.
const DiffusionKernel* KernelOf(DitherKind kind);

// Share of the error beyond the reach of the allowed colours that is carried
// on, and the limit of the carried error per component in linear light.
constexpr float kOutOfReach = 0.6f;
constexpr float kCarryLimit = 1.0f;

// Dithers a picture of unitsX x unitsY units whose source and Jacobian are in
// `work` (index y * unitsX + x) to the colours `allowed(x, y, list)` lists
// (1 to 4 colour numbers, returned count), storing the colour numbers in
// work.shown. `palette` holds the sixteen colours in linear light.
template <typename Allowed>
void DitherToAllowed(CPerceptualWork& work, int unitsX, int unitsY, const Vec3 palette[16],
                     DitherKind kind, Allowed allowed) {
    const DiffusionKernel* kernel = KernelOf(kind);
    const bool ordered =
        kind == DitherKind::Bayer4 || kind == DitherKind::Bayer8 || kind == DitherKind::BlueNoise;
    // Three rows of carried error, each with two units of margin on both sides.
    const int stride = unitsX + 4;
    std::vector<Vec3> error(std::size_t(stride) * 3);
    for (int y = 0; y < unitsY; ++y) {
        Vec3* rows[3];
        for (int k = 0; k < 3; ++k) rows[k] = error.data() + std::size_t((y + k) % 3) * stride + 2;
        const bool backwards = kernel && kernel->serpentine && (y & 1);
        for (int i = 0; i < unitsX; ++i) {
            const int x = backwards ? unitsX - 1 - i : i;
            const int u = y * unitsX + x;
            int list[4];
            const int count = allowed(x, y, list);
            const Mat3& J = work.jacobian[u];
            const Vec3 target = work.linear[u] + rows[0][x];
            rows[0][x] = {};
            int chosen = list[0];
            // The nearest mix of two allowed colours to the target (in the
            // perceptual metric), a + t (b - a); a lone colour is its own mix.
            Vec3 mix = palette[list[0]];
            if (count > 1) {
                const Vec3 jt = J * target;
                Vec3 jc[4];
                for (int k = 0; k < count; ++k) jc[k] = J * palette[list[k]];
                float best = 3.4e38f;
                int a = list[0], b = list[0];
                float tBest = 0;
                for (int p = 0; p < count; ++p)
                    for (int q = p + 1; q < count; ++q) {
                        const Vec3 uu = jt - jc[p], v = jc[q] - jc[p];
                        const float vv = Dot(v, v);
                        float t = vv > 0 ? Dot(uu, v) / vv : 0.0f;
                        t = std::clamp(t, 0.0f, 1.0f);
                        const Vec3 r = uu - v * t;
                        const float cost = Dot(r, r);
                        if (cost < best) best = cost, a = list[p], b = list[q], tBest = t;
                    }
                mix = palette[a] + (palette[b] - palette[a]) * tBest;
                chosen = tBest > (ordered ? OrderedThreshold(kind, x, y) : 0.5f) ? b : a;
                // A colour the unit's target has exactly is always shown.
                for (int k = 0; k < count; ++k) {
                    const Vec3 d = jt - jc[k];
                    if (Dot(d, d) < 1e-6f) {
                        chosen = list[k];
                        break;
                    }
                }
            }
            work.shown[u] = std::uint8_t(chosen);
            if (!kernel) continue;
            // The error within reach of the allowed colours is passed on in
            // full (damped); of the part beyond their reach only a little.
            Vec3 e = (mix - palette[chosen]) + (target - mix) * kOutOfReach;
            e.x = std::clamp(e.x, -kCarryLimit, kCarryLimit);
            e.y = std::clamp(e.y, -kCarryLimit, kCarryLimit);
            e.z = std::clamp(e.z, -kCarryLimit, kCarryLimit);
            for (int t = 0; t < kernel->taps; ++t) {
                const DiffusionTap& tap = kernel->tap[t];
                const int tx = backwards ? x - tap.dx : x + tap.dx;
                if (tx < 0 || tx >= unitsX) continue;  // nothing crosses the picture's edge
                Vec3& to = rows[tap.dy][tx];
                to = to + e * tap.weight;
            }
        }
    }
}
