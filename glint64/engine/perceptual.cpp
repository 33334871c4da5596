#include "glint64/engine/perceptual.h"

#include <algorithm>
#include <cmath>

namespace {

struct LinearTable {
    float value[256];
    LinearTable() {
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            value[i] = float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
    }
};

const LinearTable& Table() {
    static const LinearTable table;
    return table;
}

}  // namespace

float LinearOf(int component) { return Table().value[component & 255]; }

int SrgbOf(float linear) {
    const double c = std::clamp(double(linear), 0.0, 1.0);
    const double s = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return int(std::lround(s * 255.0));
}

Mat3 PerceptualJacobian(Vec3 rgb) {
    // Linear sRGB to the cone responses (LMS) of OKLab, and the cube roots of
    // those to L, a, b.
    static constexpr double M1[9] = {0.4122214708, 0.5363325363, 0.0514459929,
                                     0.2119034982, 0.6806995451, 0.1073969566,
                                     0.0883024619, 0.2817188376, 0.6299787005};
    static constexpr double M2[9] = {0.2104542553, 0.7936177850,  -0.0040720468,
                                     1.9779984951, -2.4285922050, 0.4505937099,
                                     0.0259040371, 0.7827717662,  -0.8086757660};
    // The derivative of each cube root, kept finite at black.
    double slope[3];
    for (int k = 0; k < 3; ++k) {
        const double lms =
            std::max(M1[3 * k] * rgb.x + M1[3 * k + 1] * rgb.y + M1[3 * k + 2] * rgb.z, 1e-4);
        slope[k] = 1.0 / (3.0 * std::cbrt(lms * lms));
    }
    // J = M2 diag(slope) M1, scaled so a unit of lightness is 1/100 of the
    // range, as in CIELAB.
    Mat3 J;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double v = 0;
            for (int k = 0; k < 3; ++k) v += M2[3 * r + k] * slope[k] * M1[3 * k + c];
            J.m[3 * r + c] = float(100 * v);
        }
    return J;
}
