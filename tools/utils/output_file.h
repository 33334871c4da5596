// Writing a tool's output file: created or truncated, written in one go and
// closed with every error checked. When a write fails the partial file is
// removed, so no half-written output is ever left behind.
#pragma once

#include <cstddef>
#include <string>

namespace utils {

enum class WriteStatus { ok, open_failed, write_failed };

WriteStatus write_output(const std::string& path, const void* data, std::size_t size);

}  // namespace utils
