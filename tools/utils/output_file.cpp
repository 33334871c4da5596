/*
 * Writes the buffer with one fwrite, counts a failed fclose as a failed write, and deletes the
 * partial file on any failure.
 */
#include "output_file.h"

#include <cstdio>
#include <filesystem>

namespace utils {

WriteStatus write_output(const std::string& path, const void* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return WriteStatus::open_failed;
    bool ok = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0) ok = false;
    if (!ok) {
        std::error_code ignored;
        // Only a regular file is removed, so a failed write to a device or other special path
        // leaves that path in place.
        if (std::filesystem::is_regular_file(path, ignored))
            std::filesystem::remove(path, ignored);
        return WriteStatus::write_failed;
    }
    return WriteStatus::ok;
}

}  // namespace utils
