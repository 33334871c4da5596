/*
 * Looks for the named depacker source in three places in turn: the working directory,
 * ../share/c64kit beside the running program's folder, and the folder of the kit's installed
 * depack.s. The first regular file found wins; otherwise the bare name comes back unchanged.
 */
#include "tools/packer/depack_source.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <vector>

#ifndef TOOLKIT_DEPACK_SOURCE
#define TOOLKIT_DEPACK_SOURCE "/usr/local/share/c64kit/depack.s"
#endif

namespace packer {

namespace {

// Only regular files count, so a directory with the same name is skipped.
bool is_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folder holding this program, from /proc/self/exe.
std::string program_folder() {
    std::vector<char> buf(4096);
    const ssize_t len = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    // On failure the folder is empty, which skips the lookup beside the program.
    if (len <= 0) return {};
    std::string path(buf.data(), std::size_t(len));
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::string find_depack_source(const std::string& name) {
    const std::string local = name;
    if (is_file(local)) return local;
    if (const std::string folder = program_folder(); !folder.empty()) {
        const std::string beside = folder + "/../share/c64kit/" + name;
        if (is_file(beside)) {
            // Print a plain path rather than one through "bin/..".
            if (char* real = ::realpath(beside.c_str(), nullptr)) {
                std::string path = real;
                // realpath allocates its result with malloc, so it is freed once copied.
                std::free(real);
                return path;
            }
            return beside;
        }
    }
    // The kit's installed folder: that of its depack.s.
    std::string installed = TOOLKIT_DEPACK_SOURCE;
    // With no slash in the path, npos + 1 wraps to 0 and only the name remains.
    installed = installed.substr(0, installed.find_last_of('/') + 1) + name;
    if (is_file(installed)) return installed;
    return local;
}

}  // namespace packer
