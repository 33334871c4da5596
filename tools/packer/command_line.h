// What squeezo and selfsqueezo share on their command lines: "--help"
// anywhere prints the usage text and the note on the /b switch, "--version"
// anywhere the program's name and version, and the progress dot that both
// print while packing.
#pragma once

#include <cstdio>
#include <optional>

#include "common/cmdline.h"
#include "common/version.h"

namespace packer {

// Returns the exit code when the tool should stop here: 0 after "--help" or
// "--version" (--help wins), 1 after too few arguments (fewer than `needed`
// after the program name).
inline std::optional<int> check_packer_usage(int argc, char** argv, int needed, void (*usage)(),
                                             const char* program) {
    for (int i = 1; i < argc; ++i) {
        if (common::is_help_request(argv[i])) {
            usage();
            std::puts("Use /b switch for the best (slower) packing");
            std::puts("Use /x switch for the stronger second format");
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i)
        if (common::is_version_request(argv[i])) return common::print_version(program);
    if (argc - 1 < needed) {
        usage();
        return 1;
    }
    return std::nullopt;
}

// One progress dot, shown at once.
inline void print_dot() {
    std::fputs(".", stdout);
    std::fflush(stdout);
}

}  // namespace packer
