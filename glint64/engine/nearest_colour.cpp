#include "nearest_colour.h"

#include <algorithm>
#include <cstdlib>

void CNearestColourTable::Grid::Build(int lowValue, int shiftBits, int cubeCount,
                                      const CNearestColourTable& palette) {
    low = lowValue;
    shift = shiftBits;
    cubes = cubeCount;
    sets.assign(std::size_t(cubes) * cubes * cubes, 0);
    const std::int64_t size = std::int64_t(1) << shift;
    for (int ir = 0; ir < cubes; ++ir)
        for (int ig = 0; ig < cubes; ++ig)
            for (int ib = 0; ib < cubes; ++ib) {
                const std::int64_t lo[3] = {low + ir * size, low + ig * size, low + ib * size};
                std::int64_t nearestDist[16], farthestDist[16];
                for (int n = 0; n < 16; ++n) {
                    const std::int64_t p[3] = {palette.m_red[n], palette.m_green[n], palette.m_blue[n]};
                    nearestDist[n] = farthestDist[n] = 0;
                    for (int a = 0; a < 3; ++a) {
                        const std::int64_t hi = lo[a] + size - 1;
                        const std::int64_t gap = p[a] < lo[a] ? lo[a] - p[a] : p[a] > hi ? p[a] - hi : 0;
                        const std::int64_t reach = std::max(std::abs(p[a] - lo[a]), std::abs(p[a] - hi));
                        nearestDist[n] += gap * gap;
                        farthestDist[n] += reach * reach;
                    }
                }
                const std::int64_t bound = *std::min_element(farthestDist, farthestDist + 16);
                std::uint16_t set = 0;
                for (int n = 0; n < 16; ++n)
                    if (nearestDist[n] <= bound) set = std::uint16_t(set | 1u << n);
                sets[(std::size_t(ir) * cubes + ig) * cubes + ib] = set;
            }
}

CNearestColourTable::CNearestColourTable() {
    for (int n = 0; n < 16; ++n) {
        m_red[n] = RedOf(C64Palette[n]);
        m_green[n] = GreenOf(C64Palette[n]);
        m_blue[n] = BlueOf(C64Palette[n]);
    }
    m_fine.Build(-256, 4, 48, *this);     // -256 .. 511
    m_coarse.Build(-1536, 7, 28, *this);  // -1536 .. 2047
}

const CNearestColourTable& NearestColourTable() {
    static const CNearestColourTable table;
    return table;
}
