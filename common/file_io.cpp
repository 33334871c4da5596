#include "file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

void set_error(std::string* error, int err) {
    if (error) *error = std::strerror(err);
}

bool write_all(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= std::size_t(w);
    }
    return true;
}

}  // namespace

bool read_file_prefix(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
                      std::string* error) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        set_error(error, errno);
        return false;
    }
    struct stat st{};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        set_error(error, EISDIR);
        return false;
    }
    if (S_ISREG(st.st_mode) && st.st_size > 0)
        out.reserve(std::min<std::size_t>(limit, std::size_t(st.st_size)));
    std::uint8_t chunk[65536];
    while (out.size() < limit) {
        std::size_t want = std::min<std::size_t>(sizeof chunk, limit - out.size());
        ssize_t r = ::read(fd, chunk, want);
        if (r < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            out.clear();
            set_error(error, err);
            return false;
        }
        if (r == 0) break;
        out.insert(out.end(), chunk, chunk + r);
    }
    ::close(fd);
    return true;
}

bool read_whole_file(const std::string& path, std::vector<std::uint8_t>& out, std::string* error) {
    return read_file_prefix(path, SIZE_MAX, out, error);
}

bool write_file_safely(const std::string& path, const void* data, std::size_t size,
                       std::string* error) {
    // The temporary file sits next to the target so the rename stays on one
    // file system and is atomic.
    std::string dir = ".";
    std::string base = path;
    if (auto slash = path.find_last_of('/'); slash != std::string::npos) {
        dir = slash == 0 ? "/" : path.substr(0, slash);
        base = path.substr(slash + 1);
    }
    std::string tmpl = (dir == "/" ? std::string("/") : dir + "/") + "." + base + ".tmpXXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');

    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        set_error(error, errno);
        return false;
    }
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(name.data());
        set_error(error, err);
        return false;
    };

    // Keep the permissions of an existing target; a new file gets the usual
    // 0666 less the umask instead of mkstemp's 0600.
    mode_t mode;
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return fail(EISDIR);
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) return fail(errno);
    if (!write_all(fd, static_cast<const std::uint8_t*>(data), size)) return fail(errno);
    if (::fsync(fd) != 0) return fail(errno);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(name.data());
        set_error(error, err);
        return false;
    }
    if (::rename(name.data(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(name.data());
        set_error(error, err);
        return false;
    }
    return true;
}

}  // namespace common
