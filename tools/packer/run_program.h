// Starts another program directly, without a command interpreter: the
// arguments reach it exactly as given, whatever characters they hold.
#pragma once

#include <string>
#include <vector>

namespace packer {

// Exit status of a finished program in the way a shell reports it: its exit
// code, 128 + the signal number when a signal ended it, or 127 when the
// program could not be started (not found on the search path, not runnable).
inline constexpr int kNotStarted = 127;

struct RunOptions {
    std::string workdir;      // folder to run in; empty: the current one
    std::string stdout_path;  // file for standard output; empty: inherited
    std::string stderr_path;  // file for standard error; empty: inherited
};

// Runs argv[0] (looked up on PATH when it has no "/"), waits for it and
// returns its status as above. `started`, when given, tells whether the
// program could be started at all.
int run_program(const std::vector<std::string>& argv, const RunOptions& options = {},
                bool* started = nullptr);

}  // namespace packer
