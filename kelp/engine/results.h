// What each engine step reports when it ends: counts and flags, no text. The
// application turns them into status lines (kelp/app/status_texts.h).
#pragma once

#include <string>
#include <variant>

#include "kelp/engine/delta_coding.h"
#include "kelp/engine/job_state.h"
#include "kelp/engine/levels.h"
#include "kelp/engine/settings.h"

namespace kelp {

struct MotionStaticResult {
    FrameWindow window;
    int tolerance = 0;      // T used
    int blocks_copied = 0;  // blocks made equal to the block of the previous frame
};

struct ThresholdSelectionResult {
    FrameWindow window;
    int tolerance = 0;     // T used
    int blocks_found = 0;  // blocks found new (l); tiles 0..min(l, 255) - 1 hold them
    int tiles = 0;         // tiles written, at most 255 (tile 255 is never written)
};

struct ExhaustiveSelectionResult {
    FrameWindow window;
    bool overflow = false;  // more than 8000 distinct blocks: the scan stopped there
    int distinct = 0;       // distinct blocks found (U)
    int amount = 0;         // A the merge phase used
    int remaining = 0;      // tiles left after merging (A - 1), 0 when no merge was needed
    int merges = 0;         // closest-pair merges done
};

struct CentroidMergeResult {
    FrameWindow window;
    int iterations = 0;  // It
    int passes = 0;      // passes completed: It + 1, fewer when stopped
};

struct ReindexResult {
    FrameWindow window;  // the window remembered for the compressor
    OutputMode mode = OutputMode::Multicolour;
    // Reindexing switches dithering off: the caller takes `dither` as its new
    // dither switches (and clears its "Dither" switch) when this is set.
    bool dither_switched_off = true;
    DitherSettings dither;
};

struct CompressResult {
    bool reindexed = false;  // false: refused, nothing was coded (reindex first)
    DeltaMethod method = DeltaMethod::X4TileBrle;
    int frames = 0;  // M, the frames of the remembered window
    int total = 0;   // bytes of all M streams
    // Uncomp Delta writes 255 for an unchanged block, so a block that changes
    // to tile 255 cannot be told from one that stays: the number of such
    // blocks over all frames (0 for the other methods). A player would not
    // draw them; keep the codebook amount at 255 or below for this method.
    int lost_tile255_blocks = 0;
};

// What a save command writes (kelp/app/output_files.h).
enum class SaveKind {
    CodebookBitmap,    // the codebook picture
    PreviewBitmap,     // the reconstruction of the frame rendered last
    C64Bitmap,         // its C64 preview
    PreviewStream,     // the reconstructions of the window, one file a frame
    C64PreviewStream,  // the C64 previews of the window, one file a frame
    C64Codebook,       // the raw codebook
    VqFrame,           // the VQ table of the frame rendered last
    VqStream,          // the VQ tables of the window in one file
    DeltaFrames,       // the coded frames, one file each
};

enum class SaveProblem {
    None,
    NotReindexed,  // the raw files need the reindexed state
    Busy,          // another job was running
    Stopped,       // the save ended early on a stop request
    Write,         // `path` could not be written
};

// A save command's outcome: what it wrote, or why not.
struct SaveResult {
    SaveKind kind = SaveKind::DeltaFrames;
    bool ok = false;
    SaveProblem problem = SaveProblem::None;
    std::string path;    // the file that could not be written (problem Write)
    std::string error;   // the system's reason for it, "" when it gave none
    int files = 0;       // files written (or added to the caller's set)
    FrameWindow window;  // the frames of a stream
    OutputMode mode = OutputMode::Multicolour;     // the raw codebook's mode
    DeltaMethod method = DeltaMethod::X4TileBrle;  // the coding of saved delta frames
};

enum class LoadKind { Video, Picture, Codebook };

// Frames stored into the store by a loader (kelp/app/frame_sources.h).
struct LoadResult {
    bool ok = false;    // false: nothing was loaded (see error)
    std::string error;  // one line, when !ok
    LoadKind kind = LoadKind::Picture;
    std::string path;    // the file loaded
    int first_slot = 0;  // c
    int requested = 0;   // frames the load meant to store (L)
    int stored = 0;      // frames actually stored
};

using StepResult = std::variant<std::monostate, LoadResult, MotionStaticResult,
                                ThresholdSelectionResult, ExhaustiveSelectionResult,
                                CentroidMergeResult, ReindexResult, CompressResult, SaveResult>;

// A finished job: its kind, whether it ended early on a stop request, and the
// result of its step.
struct JobOutcome {
    JobKind kind = JobKind::None;
    bool stopped = false;
    std::string error;  // the step failed unexpectedly (out of memory); "" otherwise
    StepResult result;

    template <class R>
    const R* get() const {
        return std::get_if<R>(&result);
    }
};

}  // namespace kelp
