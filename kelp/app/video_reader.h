// Reads the frames of a video file (AVI, MP4, MKV, MOV, GIF: whatever
// libavformat opens) one after another as 24-bit pictures in memory, at the
// video's own size. Nothing is written to disk on the way.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/picture_io.h"
#include "kelp/app/input_file.h"

namespace kelp {

class VideoReader {
public:
    VideoReader();
    ~VideoReader();
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;

    // Opens the file and its first video stream. False (with a one-line
    // reason) when the file cannot be opened or holds no video stream. The
    // file is read as a local file only (input_file.h), only in a container
    // that holds all of its data itself (Matroska, MP4/MOV, AVI, GIF, ...;
    // manifests, playlists, concat lists and SDP files are refused as "not a
    // video file we read"), and frames of more than 100 megapixels, declared
    // or decoded, are refused.
    bool open(const std::string& path, std::string* error = nullptr);
    // The same for an input already open (which may have been peeked at).
    bool open(std::shared_ptr<InputFile> input, std::string* error = nullptr);

    // Number of frames of the video stream: the count the container states,
    // or, where it states none, the number of video packets found by a quick
    // pass over the file (no decoding); -1 when a FIFO or device states none.
    // Valid after open().
    std::int64_t frame_count() const { return frame_count_; }

    int width() const;
    int height() const;

    enum class Next {
        Frame,    // `out` holds the next frame
        Skipped,  // a frame could not be decoded; the next call goes on after it
        End,      // no more frames
        Failed,   // the video cannot be read on (a frame over the size budget): error()
    };
    // Decodes the next frame of the stream into `out` (R, G, B, top row first).
    // Only its top-left max_width x max_height pixels are converted when the
    // caller needs no more (the rest would be cut off anyway).
    Next next_frame(common::RgbImage& out, int max_width = 1 << 30, int max_height = 1 << 30);

    void close();

    // Why next_frame() gave Failed.
    const std::string& error() const { return error_; }

    struct State;

private:
    std::unique_ptr<State> state_;
    std::int64_t frame_count_ = 0;
    std::string error_;
};

}  // namespace kelp
