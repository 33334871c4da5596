// An output file that appears only when it is complete.
//
// open() creates a temporary file next to the target, write() fills it and
// commit() renames it over the target; until then the target is untouched,
// and a SafeOutput that is destroyed without a commit removes its temporary
// file. The tools open their output at the point where they would open the
// target itself, so their messages keep their order, but a failure later on
// (bad input, a full disk) never leaves a half-written file behind. An
// existing target keeps its permission bits; a new one gets 0666 less the
// umask. A target that is not a regular file (a device such as /dev/null, a
// pipe) is written directly.
#pragma once

#include <cstddef>
#include <string>

namespace packer {

class SafeOutput {
public:
    SafeOutput() = default;
    SafeOutput(const SafeOutput&) = delete;
    SafeOutput& operator=(const SafeOutput&) = delete;
    ~SafeOutput();

    bool open(const std::string& path);
    bool write(const void* data, std::size_t size);
    bool commit();

private:
    void discard();

    std::string path_;
    std::string temp_;
    int fd_ = -1;
    bool failed_ = false;
};

}  // namespace packer
