#include "glint64/engine/dither.h"

#include <cmath>
#include <cstdint>
#include <random>

namespace {

// Bayer matrix of size 2^bits, entries 0 .. n*n-1.
int BayerIndex(int x, int y, int bits) {
    int v = 0;
    for (int k = 0; k < bits; ++k) {
        const int bx = (x >> k) & 1, by = (y >> k) & 1;
        v = (v << 2) | ((bx ^ by) << 1 | by);
    }
    // The lowest bits of the position give the most significant digit.
    return v;
}

// A 32 x 32 blue-noise threshold map made by void and cluster: points are
// ranked by removing the tightest cluster and filling the largest void of
// a toroidal Gaussian energy, so every threshold level is spread evenly.
class BlueNoise {
public:
    static constexpr int N = 32;
    BlueNoise() {
        constexpr int cells = N * N;
        constexpr double sigma = 1.5;
        for (int dy = 0; dy < N; ++dy)
            for (int dx = 0; dx < N; ++dx) {
                const int ex = std::min(dx, N - dx), ey = std::min(dy, N - dy);
                m_kernel[dy * N + dx] = std::exp(-(ex * ex + ey * ey) / (2 * sigma * sigma));
            }
        // A fixed initial pattern of about a tenth of the points.
        std::mt19937 rng(22);
        bool on[cells] = {};
        int ones = 0;
        while (ones < cells / 10) {
            const int p = int(rng() % cells);
            if (!on[p]) on[p] = true, ++ones;
        }
        double energy[cells] = {};
        auto apply = [&](int p, double sign) {
            const int px = p % N, py = p / N;
            for (int y = 0; y < N; ++y)
                for (int x = 0; x < N; ++x)
                    energy[y * N + x] += sign * m_kernel[((y - py + N) % N) * N + (x - px + N) % N];
        };
        for (int p = 0; p < cells; ++p)
            if (on[p]) apply(p, 1);
        auto tightest = [&](bool state, bool highest) {
            int best = -1;
            for (int p = 0; p < cells; ++p)
                if (on[p] == state &&
                    (best < 0 || (highest ? energy[p] > energy[best] : energy[p] < energy[best])))
                    best = p;
            return best;
        };
        // Settle the initial pattern: move the tightest cluster's point into
        // the largest void until that changes nothing.
        for (int round = 0; round < cells; ++round) {
            const int c = tightest(true, true);
            on[c] = false, apply(c, -1);
            const int v = tightest(false, false);
            on[v] = true, apply(v, 1);
            if (v == c) break;
        }
        bool start[cells];
        std::copy(on, on + cells, start);
        double startEnergy[cells];
        std::copy(energy, energy + cells, startEnergy);
        // Ranks below the initial count: remove clusters one by one.
        for (int rank = ones - 1; rank >= 0; --rank) {
            const int c = tightest(true, true);
            on[c] = false, apply(c, -1);
            m_rank[c] = rank;
        }
        // Ranks above: fill voids one by one.
        std::copy(start, start + cells, on);
        std::copy(startEnergy, startEnergy + cells, energy);
        for (int rank = ones; rank < cells; ++rank) {
            const int v = tightest(false, false);
            on[v] = true, apply(v, 1);
            m_rank[v] = rank;
        }
    }
    float Threshold(int x, int y) const { return (m_rank[(y % N) * N + x % N] + 0.5f) / (N * N); }

private:
    double m_kernel[N * N];
    int m_rank[N * N] = {};
};

const BlueNoise& Noise() {
    static const BlueNoise noise;
    return noise;
}

constexpr DiffusionKernel kFloydSteinberg = {
    4, {{1, 0, 7 / 16.f}, {-1, 1, 3 / 16.f}, {0, 1, 5 / 16.f}, {1, 1, 1 / 16.f}}, true};
// Atkinson passes on three quarters of the error, which keeps flat areas
// clean at the price of some contrast.
constexpr DiffusionKernel kAtkinson = {6,
                                       {{1, 0, 1 / 8.f},
                                        {2, 0, 1 / 8.f},
                                        {-1, 1, 1 / 8.f},
                                        {0, 1, 1 / 8.f},
                                        {1, 1, 1 / 8.f},
                                        {0, 2, 1 / 8.f}},
                                       true};
// The original diffusion's weights, row by row left to right.
constexpr DiffusionKernel kClassic = {
    4, {{1, 0, 69 / 163.f}, {-1, 1, 31 / 163.f}, {0, 1, 49 / 163.f}, {1, 1, 13 / 163.f}}, false};

}  // namespace

float OrderedThreshold(DitherKind kind, int x, int y) {
    switch (kind) {
    case DitherKind::Bayer4: return (BayerIndex(x & 3, y & 3, 2) + 0.5f) / 16;
    case DitherKind::Bayer8: return (BayerIndex(x & 7, y & 7, 3) + 0.5f) / 64;
    case DitherKind::BlueNoise: return Noise().Threshold(x, y);
    default: return 0.5f;
    }
}

const DiffusionKernel* KernelOf(DitherKind kind) {
    switch (kind) {
    case DitherKind::Classic: return &kClassic;
    case DitherKind::FloydSteinberg: return &kFloydSteinberg;
    case DitherKind::Atkinson: return &kAtkinson;
    default: return nullptr;
    }
}
