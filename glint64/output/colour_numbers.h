// The colour numbers of a settings record that end up in C64 files: the
// viewers carry them in their code, the paint-program files in their screen
// and colour bytes. Only the low four bits of each number are used.
#pragma once

#include <cstdint>

#include "glint64/engine/settings.h"

// Colour numbers (0..15) of the settings that the viewers show.
struct ExeColours {
    int d020 = 0;     // border
    int d021 = 0;     // background (hires 0-bits, multicolour %00)
    int d800 = 1;     // hires foreground
    int multi01 = 0;  // multicolour %01
    int multi10 = 0;  // multicolour %10
    int multi11 = 0;  // multicolour %11
};

// The six colour numbers of a settings record.
inline ExeColours ColoursOf(const CSettingsFields& s) {
    return {s.d020, s.d021, s.d800, s.MULTI01, s.MULTI10, s.MULTI11};
}

// A colour number as a C64 byte holds it: its low four bits.
constexpr std::uint8_t ColourNibble(int colour) { return std::uint8_t(colour & 15); }

// Two colour numbers in one screen byte: `high` in the high nibble.
constexpr std::uint8_t ColourPair(int high, int low) {
    return std::uint8_t((high & 15) << 4 | (low & 15));
}
