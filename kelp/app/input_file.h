// One input file of the encoder, opened once as a local file. Names are never
// taken as URLs: "file:clip.mkv" is the file of that name, and a name such as
// "http://host/clip.avi" that is no local file is refused, so nothing is
// fetched from a network. The first bytes can be looked at without using them
// up, so that a FIFO can be told a picture or a video and still be read whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kelp {

class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens `path` for reading. False with a one-line reason when it is no
    // local file (a URL, a missing file), a folder, or cannot be opened.
    bool open(const std::string& path, std::string* error = nullptr);

    const std::string& path() const { return path_; }
    // A regular file: it can be sought and read again. A FIFO or a device
    // is read once, front to back.
    bool seekable() const { return seekable_; }
    // Size in bytes of a regular file, -1 for a FIFO or device.
    std::int64_t size() const { return size_; }

    // The first `n` bytes (fewer when the file is shorter), without using
    // them up: the next read() still starts at byte 0.
    std::vector<std::uint8_t> peek(std::size_t n);

    // Reads up to `n` bytes at the current place: the count, 0 at the end,
    // -1 on a read error.
    long read(void* buffer, std::size_t n);
    // Moves the current place (seekable files only); the new place or -1.
    std::int64_t seek(std::int64_t offset, int whence);

    // Reads the rest of the file, refusing one of more than `limit` bytes.
    bool read_all(std::vector<std::uint8_t>& out, std::size_t limit, std::string* error = nullptr);

private:
    int fd_ = -1;
    std::string path_;
    bool seekable_ = false;
    std::int64_t size_ = -1;
    // Bytes of a FIFO read by peek(), given out again by read().
    std::vector<std::uint8_t> head_;
    std::size_t head_pos_ = 0;
};

// True when the bytes start like a BMP, JPEG or PNG picture (what the
// encoder's single input is taken for; anything else is read as a video).
bool picture_signature(const std::uint8_t* data, std::size_t size);

// True when the name starts with a URL scheme ("http:", "file:", "pipe:" ...).
bool has_url_scheme(const std::string& name);

}  // namespace kelp
