// Fast exact nearest palette colour for the per-pixel matching of FLI.
//
// Colour space is cut into cubes, and for each cube a bit set lists the
// palette colours that can be nearest to some point inside it: colour n is
// listed when its smallest possible distance to the cube is no larger than
// the largest possible distance of the best other colour. The true nearest
// colour of any point in the cube is always listed, so searching the listed
// colours in number order with the same tie rule gives exactly
// NearestColour's answer while measuring two or three distances instead of
// sixteen.
//
// A fine grid (cubes of 16 from -256 to 511 per channel, where most cubes
// have a single candidate) covers the targets
// of plain matching and most dithered ones; a coarse grid (cubes of 128 from
// -1536 to 2047) catches those that carried error pushes further out; targets
// beyond both go to NearestColour itself.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "palette.h"

class CNearestColourTable {
public:
    CNearestColourTable();

    int Find(int r, int g, int b) const {
        unsigned set = m_fine.Candidates(r, g, b);
        if (!set) set = m_coarse.Candidates(r, g, b);
        if (!set) return NearestColour(r, g, b);
        int best = std::countr_zero(set);
        if (!(set & (set - 1))) return best;  // the only candidate
        std::int32_t bestDistance = Distance(best, r, g, b);
        for (set &= set - 1; set; set &= set - 1) {
            const int n = std::countr_zero(set);
            const std::int32_t d = Distance(n, r, g, b);
            if (d < bestDistance) {
                bestDistance = d;
                best = n;
            }
        }
        return best;
    }

private:
    // One grid of cubes of 2^shift starting at `low` on every channel.
    struct Grid {
        int low = 0, shift = 0, cubes = 0;
        std::vector<std::uint16_t> sets;
        void Build(int low, int shift, int cubes, const CNearestColourTable& palette);
        // The candidate set of the cube holding the target, 0 outside the grid.
        unsigned Candidates(int r, int g, int b) const {
            const unsigned ir = unsigned(r - low) >> shift;
            const unsigned ig = unsigned(g - low) >> shift;
            const unsigned ib = unsigned(b - low) >> shift;
            if ((ir | ig | ib) >= unsigned(cubes)) return 0;
            return sets[(ir * cubes + ig) * cubes + ib];
        }
    };

    std::int32_t Distance(int n, int r, int g, int b) const {
        const std::int32_t dr = m_red[n] - r, dg = m_green[n] - g, db = m_blue[n] - b;
        return dr * dr + dg * dg + db * db;
    }
    std::int32_t m_red[16], m_green[16], m_blue[16];
    Grid m_fine, m_coarse;
};

// The table, built on first use.
const CNearestColourTable& NearestColourTable();
