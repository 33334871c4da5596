/*
 * Wraps a read-only descriptor that may be a regular file or a pipe, so a caller can look at the
 * first bytes to tell a picture from a video and still read the stream from its start. Regular
 * files are peeked with positioned reads that leave the file offset alone. For anything else,
 * peeked bytes are kept in head_, and read() serves them before reading the descriptor again.
 * open() resets this state, so one object can be opened again.
 */
#include "kelp/app/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace kelp {

namespace {

// Stores the reason only when the caller asked for one; the false result lets callers return it
// directly.
bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

bool has_url_scheme(const std::string& name) {
    // scheme = letter *( letter / digit / "+" / "-" / "." ) ":"
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    for (std::size_t i = 1; i < name.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(name[i]);
        if (ch == ':') return true;
        if (!std::isalnum(ch) && ch != '+' && ch != '-' && ch != '.') return false;
    }
    return false;
}

// BMP and JPEG are recognised by two bytes and PNG by its full eight-byte signature; fewer than
// two bytes never match.
bool picture_signature(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return false;
    if (data[0] == 'B' && data[1] == 'M') return true;
    if (data[0] == 0xFF && data[1] == 0xD8) return true;
    static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::memcmp(data, png, 8) == 0;
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

// The old descriptor and peek buffer are dropped first, so bytes peeked from an earlier file never
// reach reads of this one.
bool InputFile::open(const std::string& path, std::string* error) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_ = path;
    head_.clear();
    head_pos_ = 0;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int code = errno;
        // A missing path that looks like a URL gets a hint that only local files are read, not the
        // bare system error.
        if ((code == ENOENT || code == ENOTDIR) && has_url_scheme(path))
            return fail(error, path + ": no such file (inputs are local files, not URLs)");
        return fail(error, "cannot open " + path + ": " + std::strerror(code));
    }
    if (S_ISDIR(st.st_mode)) return fail(error, path + " is a folder, not a file");
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return fail(error, "cannot open " + path + ": " + std::strerror(errno));
    if (::fstat(fd_, &st) != 0)
        return fail(error, "cannot read " + path + ": " + std::strerror(errno));
    // Only regular files count as seekable and get a size; pipes and devices report size -1.
    seekable_ = S_ISREG(st.st_mode);
    size_ = seekable_ ? static_cast<std::int64_t>(st.st_size) : -1;
    return true;
}

std::vector<std::uint8_t> InputFile::peek(std::size_t n) {
    std::vector<std::uint8_t> out(n);
    if (fd_ < 0) return {};
    // pread at offsets counted from 0 fetches the first n bytes without moving the file offset, so
    // a later read() still starts at the beginning; a short result means end of file or an error.
    if (seekable_) {
        std::size_t got = 0;
        while (got < n) {
            const ssize_t r = ::pread(fd_, out.data() + got, n - got, static_cast<off_t>(got));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += static_cast<std::size_t>(r);
        }
        out.resize(got);
        return out;
    }
    // A FIFO: keep what is read for the reads that follow.
    while (head_.size() < n) {
        std::uint8_t chunk[4096];
        const ssize_t r = ::read(fd_, chunk, std::min(sizeof chunk, n - head_.size()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        head_.insert(head_.end(), chunk, chunk + r);
    }
    const std::size_t have = std::min(n, head_.size());
    return std::vector<std::uint8_t>(head_.begin(),
                                     head_.begin() + static_cast<std::ptrdiff_t>(have));
}

long InputFile::read(void* buffer, std::size_t n) {
    if (fd_ < 0) return -1;
    // Buffered bytes come first, and one call returns at most what remains of them even when n is
    // larger; only after that does reading go to the descriptor.
    if (head_pos_ < head_.size()) {
        const std::size_t take = std::min(n, head_.size() - head_pos_);
        std::memcpy(buffer, head_.data() + head_pos_, take);
        head_pos_ += take;
        return static_cast<long>(take);
    }
    // Retries on EINTR; otherwise passes on the system count, 0 at end and -1 on error.
    for (;;) {
        const ssize_t r = ::read(fd_, buffer, n);
        if (r < 0 && errno == EINTR) continue;
        return static_cast<long>(r);
    }
}

// A pipe cannot seek, so it gets -1 just like a closed file.
std::int64_t InputFile::seek(std::int64_t offset, int whence) {
    if (fd_ < 0 || !seekable_) return -1;
    return static_cast<std::int64_t>(::lseek(fd_, static_cast<off_t>(offset), whence));
}

bool InputFile::read_all(std::vector<std::uint8_t>& out, std::size_t limit, std::string* error) {
    out.clear();
    std::uint8_t chunk[65536];
    for (;;) {
        const long r = read(chunk, sizeof chunk);
        if (r < 0) return fail(error, "cannot read " + path_ + ": " + std::strerror(errno));
        if (r == 0) return true;
        // Example: with a 32 MB limit, a 40 MB stream fails once the kept bytes would pass the
        // limit, and the message shows limit >> 20 = 32.
        if (out.size() + static_cast<std::size_t>(r) > limit)
            return fail(error,
                        path_ + " is too large (more than " + std::to_string(limit >> 20) + " MB)");
        out.insert(out.end(), chunk, chunk + r);
    }
}

}  // namespace kelp
