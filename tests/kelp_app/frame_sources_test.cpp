#include "kelp/app/frame_sources.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/picture_io.h"
#include "kelp/app/status_texts.h"
#include "tests/kelp_app/test_files.h"

namespace {

std::uint8_t pixel(const kelp::FrameStore& store, int slot, int x, int y) {
    return store.frame(slot)[y * 320 + x];
}

common::RgbImage solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    common::RgbImage p;
    p.width = w;
    p.height = h;
    p.rgb.resize(std::size_t(w) * h * 3);
    for (std::size_t i = 0; i < p.rgb.size(); i += 3)
        p.rgb[i] = r, p.rgb[i + 1] = g, p.rgb[i + 2] = b;
    return p;
}

class KelpAppFrameSources : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new kelp_test::ScratchDir;
        // 100 frames of 40 x 24; frame n, pixel (x, y) = (2n, x, y).
        clip_ = dir_->file("hundred.avi");
        ASSERT_TRUE(
            kelp_test::make_ramp_clip(clip_, 40, 24, 100, "-c:v rawvideo -pix_fmt bgr24", 2));
    }
    static void TearDownTestSuite() { delete dir_; }

    std::unique_ptr<kelp::Engine> engine = std::make_unique<kelp::Engine>();

    static kelp_test::ScratchDir* dir_;
    static std::string clip_;
};
kelp_test::ScratchDir* KelpAppFrameSources::dir_ = nullptr;
std::string KelpAppFrameSources::clip_;

// The frame window limits the count: L = min(frames in the clip, N, 256 - c).
TEST_F(KelpAppFrameSources, VideoFillsTheWindow) {
    struct Case {
        int c, n;
        int stored;
        const char *before, *after;
    };
    const Case cases[] = {
        {0, 32, 32, " from 0 to 31", " from 1 To 32"},
        {250, 32, 6, " from 250 to 255", " from 251 To 256"},
        {10, 255, 100, " from 10 to 109", " from 11 To 110"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.c);
        engine = std::make_unique<kelp::Engine>();
        const auto r = kelp::load_video(*engine, clip_, k.c, k.n);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.stored, k.stored);
        EXPECT_EQ(r.requested, k.stored);
        EXPECT_EQ(kelp::loading_text(r), "Loading " + clip_ + k.before);
        EXPECT_EQ(kelp::load_text(r), "Loaded " + clip_ + k.after);
        for (int f = 0; f < k.stored; ++f) {
            const int slot = k.c + f;
            // Grey of (2f, x, y), in both stores.
            ASSERT_EQ(pixel(engine->frames(), slot, 5, 7), (2 * f + 5 + 7) / 3) << slot;
            ASSERT_EQ(pixel(engine->loaded_frames(), slot, 39, 23), (2 * f + 39 + 23) / 3);
            // Outside the 40 x 24 clip the (black) source picture shows through.
            ASSERT_EQ(pixel(engine->frames(), slot, 40, 0), 0);
            ASSERT_EQ(pixel(engine->frames(), slot, 0, 24), 0);
        }
        // Nothing outside the window is written.
        for (int slot : {k.c - 1, k.c + k.stored}) {
            if (slot >= 0 && slot < 256) {
                EXPECT_EQ(pixel(engine->frames(), slot, 5, 7), 0) << slot;
            }
        }
    }
}

// The window's way: the load runs as an engine job, shows "Loading ..." while
// it runs and "Loaded ..." at its end, and a stop ends it between frames with
// the frames stored so far kept.
TEST_F(KelpAppFrameSources, VideoLoadAsAJob) {
    kelp::EncoderSettings s;
    s.current_frame = 0;
    s.frames = 32;
    ASSERT_TRUE(kelp::start_load_video(*engine, clip_, s));
    EXPECT_FALSE(kelp::start_load_bitmap(*engine, clip_, s));  // one job at a time
    std::vector<std::string> lines;
    const kelp::JobOutcome out = engine->wait(
        s,
        [&](const kelp::JobProgress& p) {
            if (const auto text = kelp::progress_text(p, s)) lines.push_back(*text);
        },
        1);
    for (const auto& line : lines) EXPECT_EQ(line, "Loading " + clip_ + " from 0 to 31");
    ASSERT_EQ(out.kind, kelp::JobKind::Load);
    EXPECT_EQ(kelp::outcome_text(out), "Loaded " + clip_ + " from 1 To 32");
    ASSERT_NE(out.get<kelp::LoadResult>(), nullptr);
    EXPECT_EQ(out.get<kelp::LoadResult>()->stored, 32);
    EXPECT_EQ(pixel(engine->frames(), 31, 5, 7), (2 * 31 + 5 + 7) / 3);

    engine = std::make_unique<kelp::Engine>();
    s.frames = 100;
    ASSERT_TRUE(kelp::start_load_video(*engine, clip_, s));
    engine->request_stop();
    const kelp::JobOutcome stopped = engine->wait(s, {}, 1);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(kelp::outcome_text(stopped), "Loading stopped");
    ASSERT_NE(stopped.get<kelp::LoadResult>(), nullptr);
    const int kept = stopped.get<kelp::LoadResult>()->stored;
    EXPECT_LT(kept, 100);
    for (int slot = 0; slot < kept; ++slot)
        EXPECT_EQ(pixel(engine->frames(), slot, 5, 7), (2 * slot + 5 + 7) / 3);
    EXPECT_EQ(pixel(engine->frames(), kept, 5, 7), 0);
}

// Zeroes the data of video chunk `index` in the movi list of an AVI file, so
// that the decoder cannot make a frame of it.
void spoil_avi_frame(const std::string& path, int index) {
    std::vector<std::uint8_t> d;
    ASSERT_TRUE(common::read_whole_file(path, d));
    const std::string movi = "movi";
    auto pos = std::search(d.begin(), d.end(), movi.begin(), movi.end()) - d.begin() + 4;
    for (int chunk = 0; pos + 8 <= std::ptrdiff_t(d.size()); ++chunk) {
        const std::uint32_t size =
            d[pos + 4] | d[pos + 5] << 8 | d[pos + 6] << 16 | d[pos + 7] << 24;
        if (chunk == index) {
            ASSERT_EQ(std::string(d.begin() + pos, d.begin() + pos + 4), "00dc");
            std::fill(d.begin() + pos + 8, d.begin() + pos + 8 + size, 0);
            ASSERT_TRUE(common::write_file_safely(path, d));
            return;
        }
        pos += 8 + size + (size & 1);
    }
    FAIL() << "no chunk " << index;
}

// A frame the decoder cannot deliver is skipped: the following frames move
// up, and the message still reports the full count.
TEST_F(KelpAppFrameSources, UndecodableFrameIsSkipped) {
    const std::string path = dir_->file("spoilt.avi");
    ASSERT_TRUE(kelp_test::make_ramp_clip(path, 48, 32, 6, "-c:v mjpeg -q:v 2", 40));
    spoil_avi_frame(path, 2);
    const auto r = kelp::load_video(*engine, path, 7, 32);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.requested, 6);
    EXPECT_EQ(r.stored, 5);
    EXPECT_EQ(kelp::load_text(r), "Loaded " + path + " from 8 To 13");
    const int frame_in_slot[] = {0, 1, 3, 4, 5};
    for (int i = 0; i < 5; ++i)  // grey of (40 n, 20, 10), give or take the JPEG coding
        EXPECT_NEAR(pixel(engine->frames(), 7 + i, 20, 10), (40 * frame_in_slot[i] + 30) / 3, 4)
            << i;
    EXPECT_EQ(pixel(engine->frames(), 12, 20, 10), 0);
}

// Frames are decoded in memory: a file named "000" in the working folder is
// neither created nor touched.
TEST_F(KelpAppFrameSources, VideoLeavesAFileNamed000Alone) {
    kelp_test::ScratchDir work;
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(work.path());
    std::ofstream("000") << "a user's own file";
    const auto r = kelp::load_video(*engine, clip_, 0, 4);
    std::ifstream in("000");
    std::string content;
    std::getline(in, content);
    const auto entries = std::distance(std::filesystem::directory_iterator("."),
                                       std::filesystem::directory_iterator());
    std::filesystem::current_path(old);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(content, "a user's own file");
    EXPECT_EQ(entries, 1);
}

// A smaller picture loaded after a full-size frame leaves the old frame
// visible outside its top-left part, and the mixture is stored. The large
// picture is a BMP, the small one a JPEG.
TEST_F(KelpAppFrameSources, PictureOverThePreviousFrame) {
    const std::string big = dir_->file("big.bmp");
    const std::string small = dir_->file("small.jpg");
    ASSERT_TRUE(common::write_bmp24(big, solid(400, 260, 90, 120, 150)));
    ASSERT_TRUE(kelp_test::run_ffmpeg("-f lavfi -i color=c=0x1E1F20:s=160x100 -frames:v 1 \"" +
                                      small + "\""));

    ASSERT_TRUE(kelp::load_bitmap(*engine, big, 0).ok);
    const auto r = kelp::load_bitmap(*engine, small, 3);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(kelp::load_text(r), "Loaded " + small + " to frame 3");
    EXPECT_EQ(kelp::loading_text(r), "");
    for (const kelp::FrameStore* store : {&engine->frames(), &engine->loaded_frames()}) {
        EXPECT_EQ(pixel(*store, 0, 319, 199), 120);
        EXPECT_NEAR(pixel(*store, 3, 0, 0), 31, 2);
        EXPECT_NEAR(pixel(*store, 3, 159, 99), 31, 2);
        EXPECT_EQ(pixel(*store, 3, 160, 0), 120);
        EXPECT_EQ(pixel(*store, 3, 0, 100), 120);
        EXPECT_EQ(pixel(*store, 3, 319, 199), 120);
    }
}

TEST_F(KelpAppFrameSources, CodebookPicture) {
    const std::string path = dir_->file("codebook.bmp");
    common::RgbImage picture = solid(200, 100, 0, 0, 0);
    for (int x = 0; x < 200; ++x) picture.pixel(x, 5)[1] = std::uint8_t(3 * x % 256);
    ASSERT_TRUE(common::write_bmp24(path, picture));

    const auto r = kelp::load_codebook(*engine, path);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(kelp::load_text(r), "Loaded " + path + " codebook");
    EXPECT_FALSE(engine->reindexed().set);
    for (int x = 0; x < 128; ++x) {
        EXPECT_EQ(engine->codebook().at(x, 5), 3 * x % 256 / 3);
        EXPECT_EQ(engine->loaded_codebook().at(x, 5), 3 * x % 256 / 3);
    }
}

TEST_F(KelpAppFrameSources, UnreadableFilesLoadNothing) {
    const std::string text = dir_->file("notes.bmp");
    std::ofstream(text) << "BM but not really a picture";
    for (const std::string& path : {dir_->file("missing.avi"), text}) {
        SCOPED_TRACE(path);
        for (const auto& r :
             {kelp::load_video(*engine, path, 0, 32), kelp::load_bitmap(*engine, path, 0),
              kelp::load_codebook(*engine, path)}) {
            EXPECT_FALSE(r.ok);
            EXPECT_FALSE(r.error.empty());
            EXPECT_EQ(kelp::load_text(r), r.error);
        }
    }
    for (int slot : {0, 255})
        for (int y = 0; y < 200; y += 50) EXPECT_EQ(pixel(engine->frames(), slot, 100, y), 0);
}

}  // namespace
