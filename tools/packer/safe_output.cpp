/*
 * open() writes a device or pipe directly; any other target gets a mkstemp file beside it with the
 * target's mode. write() loops until every byte is out, and commit() syncs, closes and renames the
 * temporary over the target. discard() closes the descriptor and unlinks any temporary, on every
 * failed step and in the destructor.
 */
#include "safe_output.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace packer {

SafeOutput::~SafeOutput() { discard(); }

void SafeOutput::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool SafeOutput::open(const std::string& path) {
    // Opening again first drops an earlier unfinished file, so one object can be reused.
    discard();
    failed_ = false;
    path_ = path;
    // A folder cannot be the target.
    struct stat st{};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return false;
    // A device or a pipe (/dev/null, a FIFO) cannot be replaced by a rename:
    // it is written directly.
    if (exists && !S_ISREG(st.st_mode)) {
        fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        return fd_ >= 0;
    }

    // The temporary file sits next to the target so the rename stays on one
    // file system.
    std::string dir;
    std::string base = path;
    if (auto slash = path.find_last_of('/'); slash != std::string::npos) {
        dir = path.substr(0, slash + 1);
        base = path.substr(slash + 1);
    }
    // For "out/game.prg" the template is "out/.game.prg.tmpXXXXXX"; mkstemp replaces the six X
    // characters in place, hence the writable char buffer.
    std::string tmpl = dir + "." + base + ".tmpXXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) return false;
    temp_ = name.data();

    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is set to 0 and put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd_, mode) != 0) {
        discard();
        return false;
    }
    return true;
}

bool SafeOutput::write(const void* data, std::size_t size) {
    // After one failed write, later writes are refused and commit() discards the file.
    if (fd_ < 0 || failed_) return false;
    auto p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t w = ::write(fd_, p, size);
        if (w < 0) {
            if (errno == EINTR) continue;
            failed_ = true;
            return false;
        }
        p += w;
        size -= std::size_t(w);
    }
    return true;
}

bool SafeOutput::commit() {
    if (fd_ < 0 || failed_) {
        discard();
        return false;
    }
    // An empty temp_ means a device or pipe opened directly: there is nothing to rename, so only
    // the result of the close counts.
    if (temp_.empty()) {
        const bool closed = ::close(fd_) == 0;
        fd_ = -1;
        return closed;
    }
    const bool synced = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!synced || !closed || ::rename(temp_.c_str(), path_.c_str()) != 0) {
        discard();
        return false;
    }
    temp_.clear();
    return true;
}

}  // namespace packer
