// Flags and counters through which a worker thread reports to the main thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace kelp {

enum class JobKind : std::int32_t { None = 0, Selection = 1, CentroidMerge = 2 };

// Flags and counters shared between the worker and the main thread; each is
// a single 32-bit value, written by one side and read by the other.
struct JobState {
    std::atomic<std::int32_t> busy{0};
    std::atomic<std::int32_t> done{0};
    std::atomic<std::int32_t> kind{0};       // JobKind
    // Exhaustive selection.
    std::atomic<std::int32_t> phase{0};      // 0 idle, 1 scanning, 2 merging
    std::atomic<std::int32_t> unique{0};     // U, distinct blocks so far
    std::atomic<std::int32_t> remaining{0};  // tiles left while merging
    std::atomic<std::int32_t> initial{0};    // tiles at the start of merging
    std::atomic<std::int32_t> merges{0};
    std::atomic<std::int32_t> overflow{0};   // more than 8000 distinct blocks
    std::atomic<std::int32_t> scan_bar{0};   // progress bar set by the scan
    // Centroid merge.
    std::atomic<std::int32_t> pass{0};       // p, pass under way
    std::atomic<std::int32_t> iterations{0}; // It
    // Raised while a render draws the reconstruction picture.
    std::atomic<std::int32_t> drawing{0};

    // Back to idle once the main thread has taken over a job's result.
    void clear_counters() {
        phase = 0;
        unique = 0;
        remaining = 0;
        initial = 0;
        merges = 0;
        scan_bar = 0;
        pass = 0;
        iterations = 0;
    }
};

}  // namespace kelp
