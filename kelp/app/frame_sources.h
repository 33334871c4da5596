// The three ways frames reach the Kelp engine: a video file, a single picture
// and a codebook picture. Each loaded picture is drawn unscaled at the
// top-left corner of the engine's source (or codebook) picture, over what that
// picture showed before, turned grey and stored into both the working and the
// as-loaded store. Video frames are decoded straight into memory.
//
// The loaders do not render; the caller renders frame c afterwards (and the
// window enables its dither gadgets), as it does after every load.
#pragma once

#include <string>

#include "kelp/engine/engine.h"

namespace kelp {

struct LoadResult {
    bool ok = false;     // false: nothing was loaded (see error)
    std::string error;   // one line, when !ok
    int requested = 0;   // frames the load meant to store (L), videos only
    int stored = 0;      // frames actually stored
};

// Loads the frames of a video into slots c, c + 1, ...: the count is
// L = min(frames in the video, N, 256 - c). A frame that cannot be decoded is
// skipped and the following frames move up. Status texts: "Loading <path>
// from c to c+L-1" before, "Loaded <path> from c+1 To c+L" after; the
// progress bar follows the frames stored. When not one frame can be decoded
// the load fails (after "Loading ...", without "Loaded ...").
LoadResult load_video(Engine& engine, const std::string& path, int c, int n,
                      const Reporter& rep);

// Loads one picture (BMP, JPEG or PNG, any size) into slot c.
// Status: "Loaded <path> to frame c".
LoadResult load_bitmap(Engine& engine, const std::string& path, int c, const Reporter& rep);

// Loads a codebook picture into both codebooks (clears the reindexed state).
// Status: "Loaded <path> codebook".
LoadResult load_codebook(Engine& engine, const std::string& path, const Reporter& rep);

}  // namespace kelp
