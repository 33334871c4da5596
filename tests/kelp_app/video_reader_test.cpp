/*
 * Tests kelp::VideoReader against files made with ffmpeg. It reads clips in several containers
 * frame by frame until End and converts only a requested top-left corner. It also checks which
 * files it refuses: files that are not video, files that point at other files or network
 * addresses, and frames over a 100-megapixel budget, whether the container declares them or a
 * decoded frame shows them. For the files that point elsewhere, an inotify watch and a loopback
 * Listener show that nothing besides the named file was opened and that no connection was made.
 */
#include "kelp/app/video_reader.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "tests/kelp_app/test_files.h"

namespace {

// One container to open: the extension in name chooses the container, and codec_options goes to
// make_ramp_clip as its encoder options.
struct ClipCase {
    const char* name;
    const char* codec_options;
    int tolerance;  // how far the red ramp may be off; 0 = exact pixels, -1 = not checked
};

// One clip per container the loader is expected to open.
const ClipCase kClips[] = {
    {"ramp.avi", "-c:v rawvideo -pix_fmt bgr24", 0},
    {"ramp.mkv", "-c:v ffv1 -pix_fmt bgr0", 0},
    {"ramp.mp4", "-c:v libx264 -pix_fmt yuv444p -qp 0", 12},
    {"ramp.mov", "-c:v mpeg4 -q:v 2", 12},
    {"ramp.gif", "", -1},  // a 256-colour palette with dithering
};

// Each clip has 48 x 30 pixels and 7 frames with the default red step of 20, so red reaches 6 * 20
// = 120 and stays within a byte.
TEST(KelpAppVideoReader, ReadsEveryContainerFrameByFrame) {
    kelp_test::ScratchDir dir;
    for (const auto& clip : kClips) {
        SCOPED_TRACE(clip.name);
        const std::string path = dir.file(clip.name);
        ASSERT_TRUE(kelp_test::make_ramp_clip(path, 48, 30, 7, clip.codec_options));

        kelp::VideoReader reader;
        std::string error;
        ASSERT_TRUE(reader.open(path, &error)) << error;
        // The reader must report the same count as the number of frames written.
        EXPECT_EQ(reader.frame_count(), 7);

        common::RgbImage frame;
        int frames = 0;
        // Reads until End; any result other than Frame or End fails the clip.
        for (;;) {
            const auto next = reader.next_frame(frame);
            if (next == kelp::VideoReader::Next::End) break;
            ASSERT_EQ(next, kelp::VideoReader::Next::Frame);
            ASSERT_EQ(frame.width, 48);
            ASSERT_EQ(frame.height, 30);
            // 48 * 30 * 3 = 4320 bytes: packed RGB with three bytes per pixel and no row padding.
            ASSERT_EQ(frame.rgb.size(), 48u * 30 * 3);
            if (clip.tolerance == 0) {
                for (int y = 0; y < 30; ++y)
                    for (int x = 0; x < 48; ++x) {
                        const auto* p = frame.pixel(x, y);
                        // Lossless containers must give exact values: frame 6 has red 120, and
                        // green and blue equal the column and row.
                        ASSERT_EQ(p[0], frames * 20) << x << "," << y;
                        ASSERT_EQ(p[1], x);
                        ASSERT_EQ(p[2], y);
                    }
            } else if (clip.tolerance > 0) {
                // Lossy codecs: the frame order still shows in the red ramp.
                EXPECT_NEAR(frame.pixel(24, 15)[0], frames * 20, clip.tolerance);
            }
            ++frames;
        }
        EXPECT_EQ(frames, 7);
        // After End, a further call must still give End.
        EXPECT_EQ(reader.next_frame(frame), kelp::VideoReader::Next::End);
    }
}

// Only the top-left corner the caller asks for is converted; a frame smaller
// than that comes whole.
TEST(KelpAppVideoReader, ConvertsTheTopLeftCorner) {
    kelp_test::ScratchDir dir;
    const std::string path = dir.file("ramp.mkv");
    // yuv420p shares chroma between neighbouring pixels, so the colours read back are only near
    // their values, hence the tolerance of 3 below.
    ASSERT_TRUE(kelp_test::make_ramp_clip(path, 48, 30, 2, "-c:v ffv1 -pix_fmt yuv420p"));
    kelp::VideoReader reader;
    ASSERT_TRUE(reader.open(path));
    common::RgbImage frame;
    ASSERT_EQ(reader.next_frame(frame, 20, 10), kelp::VideoReader::Next::Frame);
    EXPECT_EQ(frame.width, 20);
    EXPECT_EQ(frame.height, 10);
    EXPECT_NEAR(frame.pixel(19, 9)[1], 19, 3);
    EXPECT_NEAR(frame.pixel(19, 9)[2], 9, 3);
    // A corner larger than the 48 x 30 frame gives the frame whole.
    ASSERT_EQ(reader.next_frame(frame, 320, 200), kelp::VideoReader::Next::Frame);
    EXPECT_EQ(frame.width, 48);
    EXPECT_EQ(frame.height, 30);
}

TEST(KelpAppVideoReader, RefusesWhatIsNoVideo) {
    kelp_test::ScratchDir dir;
    const std::string text = dir.file("notes.avi");
    // A text file with a video extension, and an audio-only WAV file.
    std::ofstream(text) << "this is not a video file at all\n";
    ASSERT_TRUE(kelp_test::run_ffmpeg("-f lavfi -i sine=d=0.2 \"" + dir.file("tone.wav") + "\""));

    // A missing file, a text file and an audio file: each must fail to open with a message, and
    // next_frame on the unopened reader gives End.
    for (const std::string& path : {dir.file("missing.avi"), text, dir.file("tone.wav")}) {
        SCOPED_TRACE(path);
        kelp::VideoReader reader;
        std::string error;
        EXPECT_FALSE(reader.open(path, &error));
        EXPECT_FALSE(error.empty());
        common::RgbImage frame;
        EXPECT_EQ(reader.next_frame(frame), kelp::VideoReader::Next::End);
    }
}

// A listening socket on the loopback interface that must never see a
// connection.
class Listener {
public:
    Listener() {
        // Non-blocking, so accept in connected() returns at once instead of waiting for a peer.
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        // Port 0 from the zeroed address lets the kernel choose a free port, which getsockname
        // reads back; if any step fails, port_ stays 0, and the test checks against that.
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::listen(fd_, 4) == 0 && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~Listener() {
        if (fd_ >= 0) ::close(fd_);
    }
    int port() const { return port_; }
    // A non-blocking accept succeeds only if a connection is already queued; the accepted socket
    // is closed straight away.
    bool connected() const {
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c >= 0) ::close(c);
        return c >= 0;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Files that name other files or network addresses are refused before they
// are read as a video: nothing but the named file is opened, no socket is
// used, and the reason is one line.
TEST(KelpAppVideoReader, RefusesContainersThatReachOut) {
    kelp_test::ScratchDir dir;
    // A real clip that every case below names, so opening it can be observed.
    ASSERT_TRUE(kelp_test::make_ramp_clip(dir.file("beside.mkv"), 32, 24, 2, "-c:v ffv1"));
    Listener listener;
    ASSERT_GT(listener.port(), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(listener.port()) + "/beside.mkv";
    const std::string mpd_head =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
        "mediaPresentationDuration=\"PT1S\" minBufferTime=\"PT1S\" "
        "profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\">\n";
    const std::string mpd_period =
        "<Period><AdaptationSet mimeType=\"video/mp4\">"
        "<Representation id=\"1\" bandwidth=\"1000\" width=\"32\" height=\"24\">"
        "<BaseURL>beside.mkv</BaseURL></Representation></AdaptationSet></Period></MPD>\n";
    // A DASH manifest whose top-level BaseURL points at the listener and whose representation
    // names beside.mkv.
    const std::string mpd = mpd_head + "<BaseURL>" + url + "</BaseURL>\n" + mpd_period;
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"manifest.mpd", mpd},
        {"manifest.mkv", mpd},  // the name does not decide
        {"list.txt", "ffconcat version 1.0\nfile beside.mkv\n"},
        {"any-name.avi", "ffconcat version 1.0\nfile beside.mkv\n"},
        {"stream.sdp",
         "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=x\nc=IN IP4 0.0.0.0\nt=0 0\nm=video 5004 RTP/AVP 96\n"
         "a=rtpmap:96 H264/90000\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir.file(c.name)) << c.text;
        // A non-blocking watch for IN_OPEN on beside.mkv: any open queues an event, and with no
        // event a read returns -1.
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, dir.file("beside.mkv").c_str(), IN_OPEN), 0);
        const auto started = std::chrono::steady_clock::now();
        kelp::VideoReader reader;
        std::string error;
        EXPECT_FALSE(reader.open(dir.file(c.name), &error));
        // Open must return within 2 seconds, so no network timeout was waited for.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2))
            << "nothing waited for";
        // rfind from position 0 returns 0 only when the message begins with this prefix and the
        // full path.
        EXPECT_EQ(error.rfind("not a video file we read: " + dir.file(c.name), 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        char events[4096];
        // A read that returns a negative value means no open event was queued.
        EXPECT_LT(::read(watch, events, sizeof events), 0) << "the file beside it was opened";
        ::close(watch);
        EXPECT_FALSE(listener.connected()) << "a connection was made";
    }
}

// Frames over the picture reader's budget of 100 megapixels are refused with
// one line: declared by the container (checked before decoding) or found
// when a frame is decoded.
TEST(KelpAppVideoReader, RefusesFramesOverTheBudget) {
    kelp_test::ScratchDir dir;
    // A 34-byte GIF declaring a 16000 x 16000 screen and picture.
    const unsigned char gif[] = {'G',  'I',  'F',  '8',  '9',  'a',  0x80, 0x3E, 0x80,
                                 0x3E, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF,
                                 0xFF, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3E, 0x80,
                                 0x3E, 0x00, 0x02, 0x01, 0x2C, 0x00, 0x3B};
    std::ofstream(dir.file("huge.gif"), std::ios::binary)
        .write(reinterpret_cast<const char*>(gif), sizeof gif);
    kelp::VideoReader reader;
    std::string error;
    // Open must fail from the declared size alone, before any frame is decoded.
    EXPECT_FALSE(reader.open(dir.file("huge.gif"), &error));
    EXPECT_EQ(error,
              dir.file("huge.gif") +
                  ": video frames of 16000 x 16000 are too large (more than 100 megapixels)");

    // A Matroska file whose track says 64 x 48 and whose second frame is a
    // 10240 x 10240 PNG picture.
    ASSERT_TRUE(
        kelp_test::run_ffmpeg("-f lavfi -i color=black:s=64x48 -frames:v 1 -pix_fmt gray \"" +
                              dir.file("f1.png") + "\""));
    ASSERT_TRUE(
        kelp_test::run_ffmpeg("-f lavfi -i color=black:s=10240x10240 -frames:v 1 -pix_fmt gray \"" +
                              dir.file("f2.png") + "\""));
    // Stream copy keeps both PNGs as stored, so the 10240 x 10240 picture reaches the reader
    // unchanged; 10240 * 10240 = 104,857,600 pixels, just over 100 million.
    ASSERT_TRUE(kelp_test::run_ffmpeg("-framerate 2 -i \"" + dir.file("f%d.png") +
                                      "\" -c:v copy \"" + dir.file("grows.mkv") + "\""));
    // The same reader is used again after its failed open; the declared 64 x 48 is within the
    // budget, so opening succeeds.
    ASSERT_TRUE(reader.open(dir.file("grows.mkv"), &error)) << error;
    common::RgbImage frame;
    EXPECT_EQ(reader.next_frame(frame), kelp::VideoReader::Next::Frame);
    // The oversized picture is found only on decoding; the result is Failed rather than End, and
    // the message comes from error().
    EXPECT_EQ(reader.next_frame(frame), kelp::VideoReader::Next::Failed);
    EXPECT_EQ(reader.error(),
              dir.file("grows.mkv") +
                  ": video frames of 10240 x 10240 are too large (more than 100 megapixels)");
}

}  // namespace
