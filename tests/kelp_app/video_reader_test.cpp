#include "kelp/app/video_reader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/kelp_app/test_files.h"

namespace {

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

TEST(KelpAppVideoReader, ReadsEveryContainerFrameByFrame) {
    kelp_test::ScratchDir dir;
    for (const auto& clip : kClips) {
        SCOPED_TRACE(clip.name);
        const std::string path = dir.file(clip.name);
        ASSERT_TRUE(kelp_test::make_ramp_clip(path, 48, 30, 7, clip.codec_options));

        kelp::VideoReader reader;
        std::string error;
        ASSERT_TRUE(reader.open(path, &error)) << error;
        EXPECT_EQ(reader.frame_count(), 7);

        common::RgbImage frame;
        int frames = 0;
        for (;;) {
            const auto next = reader.next_frame(frame);
            if (next == kelp::VideoReader::Next::End) break;
            ASSERT_EQ(next, kelp::VideoReader::Next::Frame);
            ASSERT_EQ(frame.width, 48);
            ASSERT_EQ(frame.height, 30);
            ASSERT_EQ(frame.rgb.size(), 48u * 30 * 3);
            if (clip.tolerance == 0) {
                for (int y = 0; y < 30; ++y)
                    for (int x = 0; x < 48; ++x) {
                        const auto* p = frame.pixel(x, y);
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
        EXPECT_EQ(reader.next_frame(frame), kelp::VideoReader::Next::End);
    }
}

// Only the top-left corner the caller asks for is converted; a frame smaller
// than that comes whole.
TEST(KelpAppVideoReader, ConvertsTheTopLeftCorner) {
    kelp_test::ScratchDir dir;
    const std::string path = dir.file("ramp.mkv");
    ASSERT_TRUE(kelp_test::make_ramp_clip(path, 48, 30, 2, "-c:v ffv1 -pix_fmt yuv420p"));
    kelp::VideoReader reader;
    ASSERT_TRUE(reader.open(path));
    common::RgbImage frame;
    ASSERT_EQ(reader.next_frame(frame, 20, 10), kelp::VideoReader::Next::Frame);
    EXPECT_EQ(frame.width, 20);
    EXPECT_EQ(frame.height, 10);
    EXPECT_NEAR(frame.pixel(19, 9)[1], 19, 3);
    EXPECT_NEAR(frame.pixel(19, 9)[2], 9, 3);
    ASSERT_EQ(reader.next_frame(frame, 320, 200), kelp::VideoReader::Next::Frame);
    EXPECT_EQ(frame.width, 48);
    EXPECT_EQ(frame.height, 30);
}

TEST(KelpAppVideoReader, RefusesWhatIsNoVideo) {
    kelp_test::ScratchDir dir;
    const std::string text = dir.file("notes.avi");
    std::ofstream(text) << "this is not a video file at all\n";
    ASSERT_TRUE(kelp_test::run_ffmpeg("-f lavfi -i sine=d=0.2 \"" + dir.file("tone.wav") + "\""));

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

}  // namespace
