#include "kelp/app/video_reader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace kelp {

namespace {

// Reads through our own I/O context: FFmpeg is given the bytes of the one
// local file and never a name to open, so no protocol (network, "file:",
// "pipe:", "concat:") is ever involved.
int read_input(void* opaque, std::uint8_t* buffer, int size) {
    const long got = static_cast<InputFile*>(opaque)->read(buffer, static_cast<std::size_t>(size));
    if (got == 0) return AVERROR_EOF;
    if (got < 0) return AVERROR(EIO);
    return static_cast<int>(got);
}

std::int64_t seek_input(void* opaque, std::int64_t offset, int whence) {
    auto* input = static_cast<InputFile*>(opaque);
    if (whence & AVSEEK_SIZE) return input->size();
    const std::int64_t at = input->seek(offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(EIO) : at;
}

// Refuses every further file a demuxer asks for (playlists, references to
// other files, numbered picture series): the input is the one file given.
int refuse_nested_open(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

// The containers read: those whose every byte is in the one file given.
// Everything else is refused before its reader starts: manifests and
// playlists that name other files or network addresses (DASH, HLS, concat
// lists, SDP, which binds sockets), numbered picture series, and any format
// not named here, so a reader added to the library later is refused too.
constexpr const char* kSelfContainedFormats[] = {
    "matroska", "webm",      "mov",   "mp4", "avi",  "gif", "flv",          "mpeg",
    "mpegts",   "mpegvideo", "asf",   "ogg", "nut",  "ivf", "yuv4mpegpipe", "h264",
    "hevc",     "m4v",       "mjpeg", "dv",  "apng", "obu",
};

// The container's name list ("mov,mp4,m4a,...") names one allowed above.
bool self_contained(const AVInputFormat* format) {
    if (!format || !format->name) return false;
    const std::string names = format->name;
    for (std::size_t at = 0; at <= names.size();) {
        std::size_t end = names.find(',', at);
        if (end == std::string::npos) end = names.size();
        const std::string name = names.substr(at, end - at);
        for (const char* allowed : kSelfContainedFormats)
            if (name == allowed) return true;
        at = end + 1;
    }
    return false;
}

// The comma-separated list of the same, for the library's own check.
std::string format_list() {
    std::string list;
    for (const char* name : kSelfContainedFormats) {
        if (!list.empty()) list += ',';
        list += name;
    }
    return list;
}

// A demuxer reading one InputFile.
struct Demuxer {
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;

    ~Demuxer() {
        avformat_close_input(&format);
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
    }

    int open(InputFile& input) {
        constexpr int kBufferSize = 1 << 16;
        auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferSize));
        if (!buffer) return AVERROR(ENOMEM);
        io = avio_alloc_context(buffer, kBufferSize, 0, &input, read_input, nullptr,
                                input.seekable() ? seek_input : nullptr);
        if (!io) {
            av_free(buffer);
            return AVERROR(ENOMEM);
        }
        io->seekable = input.seekable() ? AVIO_SEEKABLE_NORMAL : 0;
        // The container is told from the file's first bytes (the name only
        // helps to guess; it is not opened), and refused before its reader
        // starts unless it is one of the self-contained ones.
        const AVInputFormat* container = nullptr;
        int rc = av_probe_input_buffer2(io, &container, input.path().c_str(), nullptr, 0, 0);
        if (rc < 0) return rc;
        if (!self_contained(container)) {
            refused = container && container->name ? container->name : "unknown";
            return AVERROR(EPERM);
        }
        format = avformat_alloc_context();
        if (!format) return AVERROR(ENOMEM);
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        format->io_open = refuse_nested_open;
        // The library's own checks as a second line: no container outside the
        // list, and no protocol at all for anything that would open a URL
        // without asking io_open.
        format->format_whitelist = av_strdup(format_list().c_str());
        format->protocol_whitelist = av_strdup("none");
        if (!format->format_whitelist || !format->protocol_whitelist) return AVERROR(ENOMEM);
        rc = avformat_open_input(&format, input.path().c_str(), container, nullptr);
        if (rc < 0) format = nullptr;  // freed by avformat_open_input
        return rc;
    }

    std::string refused;  // the container's name when it is not one we read
};

// The picture reader's budget, for every decoded frame as well: 100
// megapixels.
constexpr std::uint64_t kMaxVideoPixels = 100'000'000;

bool too_many_pixels(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 &&
           std::uint64_t(width) * std::uint64_t(height) > kMaxVideoPixels;
}

std::string too_large_text(const std::string& path, std::int64_t width, std::int64_t height) {
    return path + ": video frames of " + std::to_string(width) + " x " + std::to_string(height) +
           " are too large (more than 100 megapixels)";
}

// The first video stream whose declared frame size is over the budget, as
// the error text; "" when there is none.
std::string oversized_stream(const AVFormatContext* format, const std::string& path) {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* p = format->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && too_many_pixels(p->width, p->height))
            return too_large_text(path, p->width, p->height);
    }
    return "";
}

}  // namespace

struct VideoReader::State {
    std::shared_ptr<InputFile> input;
    Demuxer demuxer;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* rgb = nullptr;
    SwsContext* scaler = nullptr;
    int stream = -1;
    bool flushing = false;  // the demuxer has ended and the decoder was told so
    // A frame over the budget was refused by get_frame_buffer (its size).
    std::atomic<std::int64_t> refused_width{0};
    std::atomic<std::int64_t> refused_height{0};

    ~State() {
        sws_freeContext(scaler);
        av_frame_free(&rgb);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
    }
};

namespace {

// The decoder's buffer for a frame: refused for a frame over the budget
// (noted for next_frame()), the library's own otherwise.
int get_frame_buffer(AVCodecContext* codec, AVFrame* frame, int flags) {
    if (too_many_pixels(frame->width, frame->height)) {
        auto* state = static_cast<VideoReader::State*>(codec->opaque);
        state->refused_height = frame->height;
        state->refused_width = frame->width;
        return AVERROR(ENOMEM);
    }
    return avcodec_default_get_buffer2(codec, frame, flags);
}

// The index of the first video stream that is a real video (not a cover picture).
int first_video_stream(const AVFormatContext* format) {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* s = format->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return int(i);
    }
    return -1;
}

std::string av_error_text(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Counts the packets of one stream with a separate pass over a regular file.
std::int64_t count_packets(const std::string& path, int stream) {
    InputFile input;
    if (!input.open(path) || !input.seekable()) return 0;
    Demuxer demuxer;
    if (demuxer.open(input) < 0) return 0;
    std::int64_t count = 0;
    AVPacket* packet = av_packet_alloc();
    if (packet && avformat_find_stream_info(demuxer.format, nullptr) >= 0) {
        while (av_read_frame(demuxer.format, packet) >= 0) {
            if (packet->stream_index == stream) ++count;
            av_packet_unref(packet);
        }
    }
    av_packet_free(&packet);
    return count;
}

}  // namespace

VideoReader::VideoReader() = default;
VideoReader::~VideoReader() = default;

void VideoReader::close() {
    state_.reset();
    error_.clear();
    frame_count_ = 0;
}

int VideoReader::width() const { return state_ ? state_->codec->width : 0; }
int VideoReader::height() const { return state_ ? state_->codec->height : 0; }

bool VideoReader::open(const std::string& path, std::string* error) {
    auto input = std::make_shared<InputFile>();
    if (!input->open(path, error)) {
        close();
        return false;
    }
    return open(std::move(input), error);
}

bool VideoReader::open(std::shared_ptr<InputFile> input, std::string* error) {
    close();
    const std::string path = input->path();
    // Decoder chatter would run through the progress display; failures are
    // reported by the caller in one line instead.
    av_log_set_level(AV_LOG_QUIET);

    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        state_.reset();
        return false;
    };
    auto s = std::make_unique<State>();
    s->input = std::move(input);
    int rc = s->demuxer.open(*s->input);
    if (!s->demuxer.refused.empty())
        return fail("not a video file we read: " + path + " (" + s->demuxer.refused +
                    "; only video files that hold all of their data are read)");
    if (rc < 0) return fail("cannot open " + path + ": " + av_error_text(rc));
    s->format = s->demuxer.format;
    // The sizes the container declares are checked before any frame is
    // decoded, and the decoders that look at the first frames for the stream
    // details are held to the same budget.
    if (const std::string why = oversized_stream(s->format, path); !why.empty()) return fail(why);
    std::vector<AVDictionary*> probe_options(s->format->nb_streams, nullptr);
    for (auto& o : probe_options)
        av_dict_set_int(&o, "max_pixels", std::int64_t(kMaxVideoPixels), 0);
    rc = avformat_find_stream_info(s->format,
                                   probe_options.empty() ? nullptr : probe_options.data());
    for (auto& o : probe_options) av_dict_free(&o);
    if (rc < 0) return fail("cannot read " + path + ": " + av_error_text(rc));
    if (const std::string why = oversized_stream(s->format, path); !why.empty()) return fail(why);
    s->stream = first_video_stream(s->format);
    if (s->stream < 0) return fail(path + " holds no video stream");

    const AVStream* stream = s->format->streams[s->stream];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) return fail(path + ": no decoder for its video stream");
    s->codec = avcodec_alloc_context3(decoder);
    if (!s->codec) return fail("out of memory");
    rc = avcodec_parameters_to_context(s->codec, stream->codecpar);
    // Each frame is measured before its memory is taken (a frame may be
    // larger than the container said).
    s->codec->opaque = s.get();
    s->codec->get_buffer2 = get_frame_buffer;
#if FF_API_THREAD_SAFE_CALLBACKS
    // Libraries before 6.0 use frame threads with a caller's buffer function
    // only when told it is thread-safe (it is: it only reads the frame's size
    // and stores two atomics); later ones take that for granted.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    s->codec->thread_safe_callbacks = 1;
#pragma GCC diagnostic pop
#endif
    if (rc >= 0) rc = avcodec_open2(s->codec, decoder, nullptr);
    if (rc < 0) return fail(path + ": cannot start the video decoder: " + av_error_text(rc));

    s->packet = av_packet_alloc();
    s->frame = av_frame_alloc();
    s->rgb = av_frame_alloc();
    if (!s->packet || !s->frame || !s->rgb) return fail("out of memory");

    // A FIFO cannot be read twice: without a stated count the frames are
    // counted as they come.
    if (stream->nb_frames > 0)
        frame_count_ = stream->nb_frames;
    else
        frame_count_ = s->input->seekable() ? count_packets(path, s->stream) : -1;
    state_ = std::move(s);
    return true;
}

VideoReader::Next VideoReader::next_frame(common::RgbImage& out, int max_width, int max_height) {
    if (!state_) return Next::End;
    State& s = *state_;
    const auto refused = [&] {
        if (s.refused_width.load() == 0) return false;
        error_ = too_large_text(s.input->path(), s.refused_width.load(), s.refused_height.load());
        return true;
    };
    for (;;) {
        if (refused()) return Next::Failed;
        int rc = avcodec_receive_frame(s.codec, s.frame);
        if (rc == AVERROR_EOF) return Next::End;
        if (rc >= 0) break;
        if (rc != AVERROR(EAGAIN)) return refused() ? Next::Failed : Next::Skipped;

        if (s.flushing) return Next::End;  // nothing more will come
        rc = av_read_frame(s.format, s.packet);
        if (rc < 0) {
            // End of the file (or a read error, which ends it as well): let
            // the decoder give out the frames it still holds.
            s.flushing = true;
            avcodec_send_packet(s.codec, nullptr);
            continue;
        }
        if (s.packet->stream_index != s.stream) {
            av_packet_unref(s.packet);
            continue;
        }
        rc = avcodec_send_packet(s.codec, s.packet);
        av_packet_unref(s.packet);
        if (rc < 0 && rc != AVERROR(EAGAIN)) return refused() ? Next::Failed : Next::Skipped;
    }

    if (refused()) return Next::Failed;
    if (too_many_pixels(s.frame->width, s.frame->height)) {
        // A decoder that used a buffer of its own: the frame is refused all
        // the same.
        error_ = too_large_text(s.input->path(), s.frame->width, s.frame->height);
        av_frame_unref(s.frame);
        return Next::Failed;
    }
    if (s.frame->width <= 0 || s.frame->height <= 0) {
        av_frame_unref(s.frame);
        return Next::Skipped;
    }
    // The top-left corner is where every plane starts, so a smaller width
    // and height with the frame's own line sizes convert just that corner.
    const int w = std::min(s.frame->width, std::max(max_width, 1));
    const int h = std::min(s.frame->height, std::max(max_height, 1));
    s.scaler =
        sws_getCachedContext(s.scaler, w, h, AVPixelFormat(s.frame->format), w, h, AV_PIX_FMT_RGB24,
                             SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    av_frame_unref(s.rgb);
    s.rgb->format = AV_PIX_FMT_RGB24;
    s.rgb->width = w;
    s.rgb->height = h;
    if (!s.scaler || av_frame_get_buffer(s.rgb, 0) < 0 ||
        sws_scale(s.scaler, s.frame->data, s.frame->linesize, 0, h, s.rgb->data, s.rgb->linesize) !=
            h) {
        av_frame_unref(s.frame);
        return Next::Skipped;
    }
    av_frame_unref(s.frame);

    out.width = w;
    out.height = h;
    out.rgb.resize(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        std::memcpy(out.pixel(0, y), s.rgb->data[0] + std::size_t(y) * s.rgb->linesize[0],
                    std::size_t(w) * 3);
    return Next::Frame;
}

}  // namespace kelp
