// Shared by the conversions that choose colours per cell: the 120 pairs of
// distinct colours, and the cost of showing units with each pair.
#pragma once

#include "glint64/engine/convert_options.h"
#include "glint64/engine/perceptual.h"

// Charge for the grain of a dithered mix (perceptual.h): small, so a mix
// that matches the colour wins over a single colour that does not, but two
// near colours win over two far ones that mix to the same.
constexpr float kGrain = 0.08f;

struct ColourPairs {
    int a[120], b[120];
    int index[16][16];  // of a pair of distinct colours; -1 for a colour with itself
    ColourPairs() {
        int n = 0;
        for (int i = 0; i < 16; ++i)
            for (int j = i + 1; j < 16; ++j) {
                a[n] = i, b[n] = j;
                index[i][j] = index[j][i] = n;
                ++n;
            }
        for (int i = 0; i < 16; ++i) index[i][i] = -1;
    }
};
const ColourPairs& Pairs();

// The sixteen colours of a palette in linear light.
void PaletteInLinear(PaletteId id, Vec3 out[16]);

// cost[i][p]: the cost of unit units[i] with pair p, for `count` units; and
// single[i][k] (when not null) with colour k alone. With `use`, only the pairs
// of two used colours (and the used colours alone) are scored, the others
// cost kNever.
constexpr float kNever = 3.4e38f;
void PairCosts(const CPerceptualWork& work, const int* units, int count, const Vec3 palette[16],
               float (*cost)[120], float (*single)[16] = nullptr, const bool* use = nullptr);

// Marks in `use` the `keep` colours nearest or second nearest to the most
// units (a colour some unit shows exactly first): the colours a quick
// search tries.
void PromisingColours(const CPerceptualWork& work, const int* units, int count,
                      const Vec3 palette[16], int keep, bool use[16]);

// Below this single-colour cost a unit shows the colour exactly.
constexpr float kExact = 1e-6f;

// The colours in the order a cell or line should try them: first those that
// some unit shows exactly (so a picture the mode can show comes back as it
// was), then by the lowest summed pair cost each is part of.
void RankColours(const float pairSum[120], const bool exact[16], int order[16]);

// The dither the conversion runs: the options' kind, or None without dithering.
inline DitherKind EffectiveDither(bool dither, DitherKind kind) {
    return dither ? kind : DitherKind::None;
}

// The colours ordered by how many of the first `count` units they are
// nearest to, most first: the backgrounds worth trying.
void ColoursByUse(const CPerceptualWork& work, int count, const Vec3 palette[16], int order[16]);

class CPictureBuffer;
// Fills work.linear and work.jacobian from the picture: one unit per pixel,
// or per pair of pixels when `wide` (their average in linear light), row by
// row from the top-left.
void PrepareUnits(const CPictureBuffer& pb, CPerceptualWork& work, bool wide);
