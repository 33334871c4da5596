// Whole-file reading and safe writing.
//
// Tools read their whole input into memory, work on it and write the result in
// one go. write_file_safely() writes to a temporary file in the target's folder
// and renames it over the target only once every byte is on disk, so a failure
// at any point leaves the previous file untouched and never a half-written one.
// An existing target keeps its permission bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace common {

// Reads the whole file. On failure returns false and, when `error` is given,
// sets it to a short reason (from errno).
bool read_whole_file(const std::string& path, std::vector<std::uint8_t>& out,
                     std::string* error = nullptr);

// Reads at most `limit` bytes from the start of the file.
bool read_file_prefix(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
                      std::string* error = nullptr);

// Writes `size` bytes to `path` through a temporary file and a rename.
bool write_file_safely(const std::string& path, const void* data, std::size_t size,
                       std::string* error = nullptr);

inline bool write_file_safely(const std::string& path, const std::vector<std::uint8_t>& bytes,
                              std::string* error = nullptr) {
    return write_file_safely(path, bytes.data(), bytes.size(), error);
}

}  // namespace common
