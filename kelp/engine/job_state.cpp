/*
 * Turns each step's progress counter into the 0..255 bar value that the polling side shows.
 */
#include "kelp/engine/job_state.h"

#include <cmath>

namespace kelp {

int bar_of_row(int row) { return static_cast<int>(std::lround(row * 4 * 2.55)); }

int bar_of_fraction(int done, int total) {
    return total > 0 ? static_cast<int>(std::lround(255.0 / total * done)) : 0;
}

// The integer division comes first, so 100 iterations give 255 / 100 = 2, and pass 50 shows 100,
// not 128.
int bar_of_pass(int pass, int iterations) { return iterations > 0 ? (255 / iterations) * pass : 0; }

int bar_of_merges(int merges, int initial) {
    // The + 1.0 keeps the divisor at least 1, so an initial count of 0 still divides.
    return static_cast<int>(std::lround(255.0 / (initial + 1.0) * merges));
}

}  // namespace kelp
