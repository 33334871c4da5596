/*
 * Reports the version the build defines as TOOLKIT_VERSION; the #error stops compilation when the
 * build leaves it undefined.
 */
#include "common/version.h"

#include <cstdio>

#ifndef TOOLKIT_VERSION
#error "TOOLKIT_VERSION must be defined by the build"
#endif

namespace common {

const char* toolkit_version() { return TOOLKIT_VERSION; }

bool is_version_request(std::string_view arg) { return arg == "--version"; }

int print_version(const char* program) {
    std::printf("%s %s\n", program, TOOLKIT_VERSION);
    return 0;
}

}  // namespace common
