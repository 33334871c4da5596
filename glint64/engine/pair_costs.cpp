#include "glint64/engine/pair_costs.h"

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

void PairCosts(const CPerceptualWork& work, const int* units, int count, const Vec3 palette[16],
               float (*cost)[120], float (*single)[16]) {
    const ColourPairs& pairs = Pairs();
    for (int i = 0; i < count; ++i) {
        const int u = units[i];
        const Mat3& J = work.jacobian[u];
        const Vec3 y = J * work.linear[u];
        Vec3 d[16];
        for (int k = 0; k < 16; ++k) d[k] = y - J * palette[k];
        for (int p = 0; p < 120; ++p) {
            const Vec3 ua = d[pairs.a[p]];
            const Vec3 v = ua - d[pairs.b[p]];  // J b - J a
            cost[i][p] = MixCost(ua, v, kGrain);
        }
        if (single)
            for (int k = 0; k < 16; ++k) single[i][k] = Dot(d[k], d[k]);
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
