// CConversionChoices: the live converter's choices for the modes that pick
// colours perceptually (hires-cells, multicolour-cells, and FLI with
// perceptual matching), kept in the profile beside the settings record.
//
// Four more numbers in the profile section "Settings"; the 19 values of the
// settings record keep their names and meanings:
//
//   Match            0 classic, 1 perceptual (FLI and interlaced FLI)
//   Palette          0 glint, 1 pepto, 2 colodore
//   DitherKind       -1 the best for the mode, else a dither other than none
//                    (0 classic, 1 Floyd-Steinberg, 2 Atkinson, 3 Bayer 4x4,
//                    4 Bayer 8x8, 5 blue noise); dithering on or off stays
//                    the record's Dithering
//   FixedBackground  0 multicolour-cells chooses its background, 1 it uses
//                    the record's background colour (d021)
//
// A profile without these values, or with a value that is none of the
// choices, converts as the program always has: classic matching in the
// glint palette, each mode's best dither, a chosen background.
#pragma once

#include "glint64/engine/convert_options.h"
#include "glint64/engine/mode_codes.h"
#include "glint64/engine/profile.h"
#include "glint64/engine/settings.h"

struct CConversionChoices {
    // DitherKind value: the mode's best dither (DefaultDitherFor).
    static constexpr int BestDither = -1;

    MatchRule match = MatchRule::Classic;
    PaletteId palette = PaletteId::Glint;
    int dither = BestDither;  // BestDither or a DitherKind other than None
    bool fixedBackground = false;

    bool operator==(const CConversionChoices&) const = default;

    // Reads the four values; each one missing or out of its choices keeps
    // its default.
    void Load(CProfile& profile);
    // Writes the four values; false when the profile refused one.
    bool Save(CProfile& profile) const;

    // The engine options of a conversion in `mode` with these choices and
    // the record's background colour. `live` asks for the quicker colour
    // search of the live view; the save commands convert without it. Modes
    // that do not match perceptually always get the classic dither.
    CConvertOptions OptionsFor(C64Mode mode, const CSettingsFields& settings, bool live) const;
};
