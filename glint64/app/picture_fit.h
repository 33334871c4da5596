// Brings a picture of any size to the converter's 320 x 200.
#pragma once

#include <string>

#include "common/picture_io.h"
#include "glint64/engine/memory_grab_source.h"

enum class FitMode {
    Fit,      // scale to fit inside, keeping the aspect ratio; black borders
    Crop,     // the top-left 320 x 200, black where the picture is smaller
    Stretch,  // scale to fill 320 x 200 exactly
};

// Returns a width x height picture made from `source` by `mode`. Scaling is
// bicubic (libswscale). Returns false with a reason only when the scaler
// cannot be set up.
bool FitPicture(const common::RgbImage& source, FitMode mode, int width, int height,
                common::RgbImage& out, std::string* error = nullptr);

// Size and position of the scaled picture inside the target for FitMode::Fit.
struct FitRect {
    int x, y, width, height;
};
FitRect FitInside(int sourceWidth, int sourceHeight, int width, int height);

// The engine's view of a picture in memory, for CMemoryGrabSource.
inline RgbPixelView PixelViewOf(const common::RgbImage& picture) {
    return {picture.rgb.data(), picture.width, picture.height, std::size_t(picture.width) * 3};
}
