// A broken image: a chain that leaves the disk, loops, or ends in a sector
// that gives no valid byte count. what() is the one-line message the tools
// print before they end with exit code 1.
#pragma once

#include <stdexcept>
#include <string>

namespace d64 {

class D64Error : public std::runtime_error {
public:
    explicit D64Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace d64
