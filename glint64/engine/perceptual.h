// Perceptual colour error for the conversions that choose their colours.
//
// Colours are mixed in linear light (what a dither shows once the eye, or a
// blur, averages neighbouring pixels), and differences are weighed in OKLab:
// the converter linearises the map from linear RGB to OKLab at each source
// pixel (its Jacobian J). A difference d near the pixel then costs |J d|^2, a
// stand-in for the squared perceptual difference that needs no cube root per
// test. (The same search with CIELAB weighted as CIEDE2000 weighs it measured
// the same after the blur and noisier without it.)
//
// The cost of showing a pixel x with two colours a and b, dithered, is the
// error of the nearest mix of the two, a + t (b - a) with t in 0..1, plus a
// small charge t (1 - t) |J (b - a)|^2 for the grain of the dither.
#pragma once

#include <array>
#include <cstdint>

#include "glint64/engine/colour_value.h"

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A 3 x 3 matrix, row by row.
struct Mat3 {
    float m[9] = {};
    Vec3 operator*(Vec3 v) const {
        return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
                m[6] * v.x + m[7] * v.y + m[8] * v.z};
    }
};

// sRGB component 0..255 to linear light 0..1, and back (rounded, clamped).
float LinearOf(int component);
int SrgbOf(float linear);
inline Vec3 LinearOf(COLORVALUE c) {
    return {LinearOf(RedOf(c)), LinearOf(GreenOf(c)), LinearOf(BlueOf(c))};
}

// The OKLab Jacobian at a linear RGB colour (lightness 0..100).
Mat3 PerceptualJacobian(Vec3 linear);

// Cost of showing a pixel (ya = J x - J a, v = J b - J a) with colours a and b.
inline float MixCost(Vec3 u, Vec3 v, float grain) {
    const float vv = Dot(v, v);
    float t = vv > 0 ? Dot(u, v) / vv : 0.0f;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    const Vec3 r = u - v * t;
    return Dot(r, r) + grain * t * (1 - t) * vv;
}

// Work arrays of one conversion, per unit (a pixel, or a double-wide
// multicolour pixel), in picture order from the top-left.
struct CPerceptualWork {
    static constexpr int kUnits = 320 * 200;
    std::array<Vec3, kUnits> linear;         // the source in linear light
    std::array<Mat3, kUnits> jacobian;       // J at the source colour
    std::array<std::uint8_t, kUnits> shown;  // colour number chosen per unit
    // The colours chosen per cell: hires pairs; multicolour, for every
    // background, the best three and their cost.
    std::uint8_t cellPair[1000][2];
    float setCost[1000][16];
    std::uint8_t setOf[1000][16][3];
};
