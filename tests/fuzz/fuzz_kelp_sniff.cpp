// kelp-encode's look at the first bytes of its single input: through a
// regular file and through a pipe, peeking must agree with the bytes, and the
// reads that follow must still give the whole input from byte 0.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kelp/app/input_file.h"

namespace {

void check(kelp::InputFile& input, const std::uint8_t* data, std::size_t size, std::size_t peek) {
    const std::vector<std::uint8_t> head = input.peek(peek);
    if (head.size() != std::min(peek, size) || !std::equal(head.begin(), head.end(), data))
        std::abort();
    if (kelp::picture_signature(head.data(), head.size()) !=
            kelp::picture_signature(data, std::min<std::size_t>(size, 8)) &&
        peek >= 8)
        std::abort();
    // A second look gives the same bytes.
    if (input.peek(peek) != head) std::abort();
    std::vector<std::uint8_t> all;
    if (!input.read_all(all, size + 1)) std::abort();
    if (all.size() != size || !std::equal(all.begin(), all.end(), data)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 60000) return 0;  // what one pipe holds without a reader
    const std::size_t peek = size ? 1 + data[0] % 16 : 8;

    char name[] = "/tmp/fuzz_kelp_sniff_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return 0;
    if (size && write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
    close(fd);
    {
        kelp::InputFile input;
        if (!input.open(name)) std::abort();
        check(input, data, size, peek);
    }
    unlink(name);

    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return 0;
    if (size && write(pipe_fds[1], data, size) != static_cast<ssize_t>(size)) std::abort();
    close(pipe_fds[1]);
    {
        kelp::InputFile input;
        if (!input.open("/proc/self/fd/" + std::to_string(pipe_fds[0]))) std::abort();
        if (input.seekable()) std::abort();
        check(input, data, size, peek);
    }
    close(pipe_fds[0]);
    return 0;
}
