// Checks the saturation pass against the plain step-by-step walk for every
// one of the 2^24 colours, at the percentages given on the command line
// ("max" for the maximum setting at 100 percent, "max50" at 50), e.g.
//   glint64_saturation_check 101 150 200 201 300 400 max max0
// Prints the number of colours that differ for each and exits with 1 if any
// does. Each check takes a few seconds, too long for the test suite.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "glint64/engine/picture_buffer.h"

namespace {

std::size_t g_unfit = 0;  // walks that end at a factor that does not fit

// The walk as written: the first try at the requested factor, then from 1.0
// in coarse steps until a factor does not fit, back one, the same in fine
// steps, back one.
void Walk(std::uint8_t* q, int percent, bool maximum) {
    const int B = q[0], G = q[1], R = q[2], s = B + G + R;
    int out[3];
    auto fits = [&](double m) {
        const long long b = (long long)(B * m), g = (long long)(G * m), r = (long long)(R * m);
        const long long d = (s - b - g - r) / 3;
        const long long o[3] = {b + d, g + d, r + d};
        bool ok = true;
        for (int c = 0; c < 3; ++c) {
            ok = ok && o[c] >= 0 && o[c] <= 255;
            out[c] = int(o[c] < 0 ? 0 : o[c] > 255 ? 255 : o[c]);
        }
        return ok;
    };
    double coarse = percent <= 200 ? 0.1 : 0.2, fine = percent <= 200 ? 0.01 : 0.02;
    bool up = percent / 100.0 >= 1.0, search = false;
    if (maximum && !(B == G && G == R)) {
        up = true, coarse = 0.5, fine = 0.05, search = true;
    } else if (!fits(percent / 100.0)) {
        search = true;
    }
    if (search) {
        double m = 1.0;
        for (;;) {
            const double next = up ? m + coarse : m - coarse;
            if (!fits(next)) {
                m = up ? next - coarse : next + coarse;
                break;
            }
            m = next;
        }
        for (;;) {
            const double next = up ? m + fine : m - fine;
            if (!fits(next)) {
                m = up ? next - fine : next + fine;
                break;
            }
            m = next;
        }
        if (!fits(m)) ++g_unfit;
    }
    q[0] = std::uint8_t(out[0]), q[1] = std::uint8_t(out[1]), q[2] = std::uint8_t(out[2]);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: glint64_saturation_check PERCENT|max|maxPERCENT ...\n");
        return argc < 2 ? 1 : 0;
    }
    CPictureBuffer picture;
    if (!picture.Create(4096, 4096)) {
        std::fprintf(stderr, "glint64_saturation_check: out of memory\n");
        return 1;
    }
    const std::size_t n = std::size_t(1) << 24;
    std::uint8_t* bits = picture.m_pBits;
    std::uint8_t* expected = new std::uint8_t[n * 4];
    bool differs = false;
    for (int a = 1; a < argc; ++a) {
        const bool maximum = std::strncmp(argv[a], "max", 3) == 0;
        const int percent = !maximum     ? std::atoi(argv[a])
                            : argv[a][3] ? std::atoi(argv[a] + 3)
                                         : 100;
        for (std::uint32_t c = 0; c < n; ++c) {
            bits[c * 4] = std::uint8_t(c), bits[c * 4 + 1] = std::uint8_t(c >> 8);
            bits[c * 4 + 2] = std::uint8_t(c >> 16), bits[c * 4 + 3] = 0x5A;
        }
        std::memcpy(expected, bits, n * 4);
        for (std::size_t c = 0; c < n; ++c) Walk(expected + c * 4, percent, maximum);
        picture.ApplySaturation(percent, maximum);
        std::size_t wrong = 0;
        for (std::size_t c = 0; c < n; ++c)
            if (std::memcmp(bits + c * 4, expected + c * 4, 4) != 0 && wrong++ < 5)
                std::printf("  colour %06zx: %02x%02x%02x, walk %02x%02x%02x\n", c, bits[c * 4 + 2],
                            bits[c * 4 + 1], bits[c * 4], expected[c * 4 + 2], expected[c * 4 + 1],
                            expected[c * 4]);
        std::printf("%s: %zu of %zu colours differ (%zu walks end at a factor that does not fit)\n",
                    argv[a], wrong, n, g_unfit);
        g_unfit = 0;
        std::fflush(stdout);
        differs = differs || wrong != 0;
    }
    delete[] expected;
    return differs ? 1 : 0;
}
