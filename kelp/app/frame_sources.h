// The three ways frames reach the Kelp engine: a video file, a single picture
// and a codebook picture. Each loaded picture is drawn unscaled at the
// top-left corner of the engine's source (or codebook) picture, over what that
// picture showed before, turned grey and stored into both the working and the
// as-loaded store. Video frames are decoded straight into memory.
//
// Each load runs either on the calling thread (load_*, for batch use) or as
// an engine job (start_load_*, for a window): the job's outcome holds the
// same LoadResult, and status_texts.h makes its lines ("Loading ...",
// "Loaded ..."). A video load reports the frames stored as the job's step out
// of L steps, with the progress bar, and stops between frames on a stop
// request (the frames stored so far stay).
//
// The loaders do not render; the caller renders frame c afterwards (and the
// window enables its dither gadgets), as it does after every load. While
// another job runs, a load refuses (ok = false) and stores nothing.
#pragma once

#include <memory>
#include <string>

#include "kelp/app/input_file.h"
#include "kelp/engine/engine.h"

namespace kelp {

// Loads the frames of a video into slots c, c + 1, ...: the count is
// L = min(frames in the video, N, 256 - c). A frame that cannot be decoded is
// skipped and the following frames move up. When not one frame can be
// decoded the load fails. A FIFO whose container states no frame count gives
// L = the frames it held, up to min(N, 256 - c).
LoadResult load_video(Engine& engine, const std::string& path, int c, int n);

// Loads one picture (BMP, JPEG or PNG, any size) into slot c.
LoadResult load_bitmap(Engine& engine, const std::string& path, int c);

// Loads a codebook picture into both codebooks (clears the reindexed state).
LoadResult load_codebook(Engine& engine, const std::string& path);

// The same from an input already open, which may have been peeked at (a
// FIFO is read once: it is told a picture or a video by its first bytes
// and then read whole from the start).
LoadResult load_bitmap(Engine& engine, InputFile& input, int c);

// The same as jobs: c and N come from `s`. False while a job is busy. A
// video may come from an input already open, as above.
bool start_load_video(Engine& engine, const std::string& path, const EncoderSettings& s);
bool start_load_video(Engine& engine, std::shared_ptr<InputFile> input, const EncoderSettings& s);
bool start_load_bitmap(Engine& engine, const std::string& path, const EncoderSettings& s);
bool start_load_codebook(Engine& engine, const std::string& path, const EncoderSettings& s);

}  // namespace kelp
