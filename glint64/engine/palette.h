// The C64's 16 colours and the two ways the conversions match against them.
#pragma once

#include "glint64/engine/colour_value.h"

// The fixed palette in C64 colour-number order (0 black .. 15 light grey).
extern const COLORVALUE C64Palette[16];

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
