// The C64's 16 colours and the two ways the conversions match against them.
#pragma once

#include <array>

#include "glint64/engine/colour_value.h"
#include "glint64/engine/convert_options.h"

// The converter's own palette ("glint") in C64 colour-number order (0 black
// .. 15 light grey). The five original modes match against it.
extern const COLORVALUE C64Palette[16];

// The sixteen colours of a palette, in colour-number order. Glint is the
// table above; Pepto and Colodore are published measurements of the real
// VIC-II's colours (see palette.cpp).
const std::array<COLORVALUE, 16>& PaletteColours(PaletteId palette);

// The lowest colour number whose palette entry equals `value` exactly; 0 when
// the value is no palette colour (the colour slots always hold palette
// colours, so this is only a guard).
int ColourNumberOf(COLORVALUE value);

// The colour number nearest to (r, g, b) by squared distance, lowest number on
// ties. The components may lie outside 0..255 (dithering adds error to them);
// they are matched as they are.
int NearestColour(int r, int g, int b);

// Among `count` candidate colour numbers, the one whose palette colour lies
// nearest to the palette colour of `colour`; the earliest in the list on ties.
int NearestCandidate(int colour, const int* candidates, int count);
