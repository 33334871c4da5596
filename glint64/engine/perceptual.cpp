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

// CIELAB's f and its derivative.
constexpr double kDelta = 6.0 / 29.0;
double LabF(double t) {
    return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3 * kDelta * kDelta) + 4.0 / 29.0;
}
double LabFPrime(double t) {
    return t > kDelta * kDelta * kDelta ? 1.0 / (3.0 * std::cbrt(t * t))
                                        : 1.0 / (3 * kDelta * kDelta);
}

}  // namespace

float LinearOf(int component) { return Table().value[component & 255]; }

int SrgbOf(float linear) {
    const double c = std::clamp(double(linear), 0.0, 1.0);
    const double s = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return int(std::lround(s * 255.0));
}

Mat3 PerceptualJacobian(Vec3 rgb) {
    // Linear sRGB to XYZ (D65), with the white point divided out.
    static constexpr double M[9] = {0.4124564 / 0.95047, 0.3575761 / 0.95047, 0.1804375 / 0.95047,
                                    0.2126729,           0.7151522,           0.0721750,
                                    0.0193339 / 1.08883, 0.1191920 / 1.08883, 0.9503041 / 1.08883};
    const double X = M[0] * rgb.x + M[1] * rgb.y + M[2] * rgb.z;
    const double Y = M[3] * rgb.x + M[4] * rgb.y + M[5] * rgb.z;
    const double Z = M[6] * rgb.x + M[7] * rgb.y + M[8] * rgb.z;
    const double fx = LabF(std::max(X, 0.0)), fy = LabF(std::max(Y, 0.0)),
                 fz = LabF(std::max(Z, 0.0));
    const double L = 116 * fy - 16, a = 500 * (fx - fy), b = 200 * (fy - fz);
    const double C = std::sqrt(a * a + b * b);
    // CIEDE2000's weights at this colour: S_L for lightness, and between its
    // S_C and S_H for the two colour axes.
    const double SL = 1 + 0.015 * (L - 50) * (L - 50) / std::sqrt(20 + (L - 50) * (L - 50));
    const double SC = 1 + 0.03 * C;
    const double dx = LabFPrime(std::max(X, 0.0)), dy = LabFPrime(std::max(Y, 0.0)),
                 dz = LabFPrime(std::max(Z, 0.0));
    Mat3 J;
    for (int k = 0; k < 3; ++k) {
        const double gx = dx * M[k], gy = dy * M[3 + k], gz = dz * M[6 + k];
        J.m[k] = float(116 * gy / SL);
        J.m[3 + k] = float(500 * (gx - gy) / SC);
        J.m[6 + k] = float(200 * (gy - gz) / SC);
    }
    return J;
}
