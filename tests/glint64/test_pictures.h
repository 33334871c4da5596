// Small helpers for the picture-engine tests: pictures made from a function,
// the sample photograph, and reading colours back.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "glint64/engine/palette.h"
#include "glint64/engine/picture_buffer.h"
#include "glint64/engine/settings.h"

using Rgb = std::array<int, 3>;  // red, green, blue

// A 320 x 200 picture whose pixel (x, y) (y from the top) is colour(x, y).
std::unique_ptr<CPictureBuffer> MakePicture(const std::function<Rgb(int x, int y)>& colour);
std::unique_ptr<CPictureBuffer> UniformPicture(Rgb colour);
std::unique_ptr<CPictureBuffer> PaletteColourPicture(int colourNumber);

// The sample photograph brought to 320 x 200 (fit).
std::unique_ptr<CPictureBuffer> PhotoPicture();

Rgb PixelRgb(const CPictureBuffer& pb, int x, int y);
// The colour number of a pixel that holds a palette colour (-1 otherwise).
int PixelColourNumber(const CPictureBuffer& pb, int x, int y);

// Copies pixels and accumulators, so two implementations can start equal.
void CopyState(const CPictureBuffer& from, CPictureBuffer& to);

// Settings of a fresh profile.
void LoadDefaults(CSettings& settings);
