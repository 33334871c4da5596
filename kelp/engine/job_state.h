// Flags and counters through which a step running on the job thread reports
// to the thread that polls it, and the stop request going the other way.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "kelp/engine/settings.h"

namespace kelp {

enum class JobKind : std::int32_t {
    None = 0,
    Load,  // frames or a codebook picture from files (kelp/app)
    MotionStatic,
    ThresholdSelection,
    ExhaustiveSelection,
    CentroidMerge,
    Reindex,
    Compress,  // frame index maps, delta maps and coding of the reindexed window
    Save,      // frames rendered and written to files one by one (kelp/app)
    Encode,    // the coding of the compressed window again, with another method
};

// Shared between the job thread and the polling thread; every member is one
// 32-bit atomic, written by one side and read by the other.
struct JobState {
    std::atomic<std::int32_t> busy{0};     // a job has started and its outcome is not yet taken
    std::atomic<std::int32_t> done{0};     // the step has returned
    std::atomic<std::int32_t> kind{0};     // JobKind
    std::atomic<std::int32_t> stop{0};     // stop requested by the polling side
    std::atomic<std::int32_t> stopped{0};  // the step ended early on the stop request

    // Progress of any step: a counter (block row, frame, pass ...) out of a
    // total, and the progress bar value 0..255 (-1: leave the bar as it is).
    std::atomic<std::int32_t> step{0};
    std::atomic<std::int32_t> steps{0};
    std::atomic<std::int32_t> bar{-1};

    // Exhaustive selection.
    std::atomic<std::int32_t> phase{
        0};  // 0 not scanning, 1 scanning for distinct blocks, 2 merging
    std::atomic<std::int32_t> unique{0};     // U, distinct blocks so far
    std::atomic<std::int32_t> remaining{0};  // tiles left while merging
    std::atomic<std::int32_t> initial{0};    // tiles at the start of merging
    std::atomic<std::int32_t> merges{0};
    std::atomic<std::int32_t> overflow{0};  // more than 8000 distinct blocks
    std::atomic<std::int32_t> amount{0};    // A for the merge phase, handed in by the caller
    // Centroid merge.
    std::atomic<std::int32_t> pass{0};        // p, pass under way
    std::atomic<std::int32_t> iterations{0};  // It
    // Raised while a render draws the reconstruction picture.
    std::atomic<std::int32_t> drawing{0};

    bool stop_requested() const { return stop.load(std::memory_order_relaxed) != 0; }
    // A step's check between two frames, rows or passes: true, with the step
    // marked as ended early, when the polling side has asked it to stop.
    bool stopping() {
        if (!stop_requested()) return false;
        stopped = 1;
        return true;
    }

    // Back to idle once the caller has taken over a job's result.
    void clear_counters() {
        stopped = 0;
        step = 0;
        steps = 0;
        bar = -1;
        phase = 0;
        unique = 0;
        remaining = 0;
        initial = 0;
        merges = 0;
        overflow = 0;
        pass = 0;
        iterations = 0;
    }
};

// Progress-bar values (0..255) the steps set.
// Motion-static: block row r of 25 is r x 4 percent, on the 0..255 bar.
int bar_of_row(int row);
// `done` of `total` (frames of a selection or reindexing, blocks of a scan):
// 255.0 / total x done, rounded.
int bar_of_fraction(int done, int total);
// Centroid merge: (255 / It) x p, the division done first.
int bar_of_pass(int pass, int iterations);
// Closest-pair merging: 255.0 / (initial + 1.0) x merges, rounded.
int bar_of_merges(int merges, int initial);

// A copy of the job state taken by poll(), together with what the job was
// started with.
struct JobProgress {
    JobKind kind = JobKind::None;
    bool running = false;  // a job is busy
    bool ended = false;    // its step has returned; the next poll takes the outcome
    int step = 0;
    int steps = 0;
    int bar = -1;  // progress bar 0..255, -1 for no change
    int phase = 0;
    int unique = 0;
    int remaining = 0;
    int initial = 0;
    int merges = 0;
    int pass = 0;
    int iterations = 0;
    bool drawing = false;
    EncoderSettings settings;  // the settings the job started with
    FrameWindow window;        // the window it works on
    std::string subject;       // what it works on, for texts (the file of a load)
};

}  // namespace kelp
