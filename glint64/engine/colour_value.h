// Colour values: 32-bit numbers laid out 0x00BBGGRR, red in the low byte.
// Pixels store the same colour as the bytes blue, green, red, unused.
#pragma once

#include <cstdint>

using COLORVALUE = std::uint32_t;

constexpr COLORVALUE MakeColour(int r, int g, int b) {
    return COLORVALUE(r & 0xff) | COLORVALUE(g & 0xff) << 8 | COLORVALUE(b & 0xff) << 16;
}
constexpr int RedOf(COLORVALUE c) { return int(c & 0xff); }
constexpr int GreenOf(COLORVALUE c) { return int((c >> 8) & 0xff); }
constexpr int BlueOf(COLORVALUE c) { return int((c >> 16) & 0xff); }

// Writes a colour value into a pixel (bytes 0, 1, 2 = blue, green, red);
// byte 3 is left alone.
inline void PutColour(std::uint8_t* pixel, COLORVALUE c) {
    pixel[0] = std::uint8_t(c >> 16);
    pixel[1] = std::uint8_t(c >> 8);
    pixel[2] = std::uint8_t(c);
}

// True when the pixel's blue, green and red bytes are those of the colour.
inline bool PixelHasColour(const std::uint8_t* pixel, COLORVALUE c) {
    return pixel[0] == std::uint8_t(c >> 16) && pixel[1] == std::uint8_t(c >> 8) &&
           pixel[2] == std::uint8_t(c);
}
