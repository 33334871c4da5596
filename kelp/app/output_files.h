// The save commands of Kelp: BMP previews, the raw codebook, VQ tables and
// the per-frame delta streams. `chosen` is the name as the user chose it; the
// extension (and frame number) is appended as output_names.h describes.
//
// Each command returns a SaveResult (kelp/engine/results.h): what it wrote,
// or the file that could not be written and why (ok = false); files written
// before it in a stream stay. status_texts.h makes the line to show. While an
// engine job runs, the commands that render refuse (ok = false) and write
// nothing.
//
// Given an OutputSet, a command adds its files to the set instead of writing
// them; they appear when the caller commits the set, together with the rest
// (all or nothing).
#pragma once

#include <string>

#include "kelp/engine/engine.h"

namespace common {
class OutputSet;
}

namespace kelp {

enum class PreviewPicture { Codebook, Reconstruction, C64 };

// "Save Codebook", "Save bitmap", "Save C64 Bitmap": one picture, name + ".bmp".
SaveResult save_preview(Engine& engine, PreviewPicture which, const std::string& chosen,
                        common::OutputSet* set = nullptr);

// "Save bitmapstream" (reconstruction) and "Save C64 Bitmap Stream": renders
// frames c .. c + N - 1 (from `s`) and saves each as name + "." + (i + 1) +
// ".bmp". The last frame stays rendered.
//
// Both streams may take a while (N renders and files). Given the JobState of
// the job they run in, they report the frame and the progress bar there and
// end early on its stop request (the frames written so far stay).
SaveResult save_preview_stream(Engine& engine, bool c64, const std::string& chosen,
                               const EncoderSettings& s, common::OutputSet* set = nullptr,
                               JobState* job = nullptr);

// save_preview_stream from the frame index maps of the last compression
// instead of a search for every frame: for the frames it coded, the same
// pictures save_preview_stream writes when nothing has changed since.
// Without a compression it writes nothing (problem NotReindexed). The last
// frame stays rendered.
SaveResult save_coded_preview_stream(Engine& engine, bool c64, const std::string& chosen,
                                     const EncoderSettings& s, common::OutputSet* set = nullptr);

// The three raw commands need the reindexed state; without it they write
// nothing (problem NotReindexed).

// "Save C64 Codebook": the raw codebook in the mode set when reindexing.
SaveResult save_c64_codebook(const Engine& engine, const std::string& chosen,
                             common::OutputSet* set = nullptr);
// After the nearest mapping, whose greys depend on the clip, also the four
// bytes of name.colours.raw: the C64 colour numbers of the bit pairs %00,
// %01, %10 and %11 (hires: of a clear and a set bit, then two zeros).

// "Save C64 VQImage": the VQ table of the frame rendered last.
SaveResult save_vq_table(const Engine& engine, const std::string& chosen,
                         common::OutputSet* set = nullptr);

// "Save C64 VQImage Stream": renders frames c .. c + N - 1 (from `s`) and
// writes their VQ tables one after another; afterwards frame c is rendered
// again.
SaveResult save_vq_stream(Engine& engine, const std::string& chosen, const EncoderSettings& s,
                          common::OutputSet* set = nullptr, JobState* job = nullptr);

// The VQ tables of the frames the last compression coded, from its frame
// index maps: the tables save_vq_stream writes when nothing has changed since
// (the tables the delta streams were coded from). Without a compression it
// writes nothing (problem NotReindexed).
SaveResult save_coded_vq_stream(const Engine& engine, const std::string& chosen,
                                common::OutputSet* set = nullptr);

// The two streams as an engine job (kind Save) on the engine's job thread;
// the job's result is the SaveResult. False, and nothing started, while a
// job is busy.
bool start_save_preview_stream(Engine& engine, bool c64, const std::string& chosen,
                               const EncoderSettings& s);
bool start_save_vq_stream(Engine& engine, const std::string& chosen, const EncoderSettings& s);

// "Save data": the M frames of the engine's last coding (encode_all() or
// compress()), file i holding exactly frame_size(i) bytes, as name + (i + 1)
// + ".raw". Given the JobState of the job it runs in, it reports there and
// ends early on a stop request.
SaveResult save_delta_frames(const Engine& engine, const std::string& chosen,
                             common::OutputSet* set = nullptr, JobState* job = nullptr);

// "Save data" as an engine job (kind Save): the frames coded with `method`,
// coded first when the engine's last coding used another method.
bool start_save_delta_frames(Engine& engine, const std::string& chosen, DeltaMethod method);

}  // namespace kelp
