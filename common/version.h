// The toolkit's version, one number for every program of the kit.
//
// It comes from the project version of the top CMakeLists.txt and is built
// into version.cpp alone, so a new version recompiles one file.
#pragma once

#include <string_view>

namespace common {

// The project version, such as "0.1.0".
const char* toolkit_version();

// True for "--version".
bool is_version_request(std::string_view arg);

// Prints "<program> <version>" and a line end on standard output and returns
// exit code 0.
int print_version(const char* program);

}  // namespace common
