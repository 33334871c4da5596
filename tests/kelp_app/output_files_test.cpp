#include "kelp/app/output_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "common/file_io.h"
#include "common/picture_io.h"
#include "tests/kelp_app/test_files.h"

namespace {

namespace fs = std::filesystem;

// An engine with a few grey frames, a codebook and (optionally) reindexed.
// `s` receives the window c .. c + n - 1 and the settings after reindexing.
std::unique_ptr<kelp::Engine> prepared_engine(int c, int n, bool reindex, kelp::EncoderSettings& rs) {
    auto engine = std::make_unique<kelp::Engine>();
    std::vector<std::uint8_t> frame(320 * 200);
    for (int f = 0; f < n; ++f) {
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) frame[y * 320 + x] = std::uint8_t((x + y * f) & 255);
        engine->store_frame(c + f, frame.data());
    }
    rs.current_frame = c;
    rs.frames = n;
    rs.amount = 32;
    rs.tolerance = 8;
    kelp::EncoderSettings all = rs;
    all.amount = 256;
    EXPECT_TRUE(engine->select_threshold(all));
    if (reindex) {
        const auto r = engine->reindex_c64(rs);
        EXPECT_TRUE(r);
        if (r) rs.dither = r->dither;
    }
    return engine;
}

TEST(KelpAppOutputFiles, RawCommandsNeedTheReindexedState) {
    kelp_test::ScratchDir dir;
    kelp::EncoderSettings rs;
    auto engine = prepared_engine(0, 2, false, rs);
    const std::string name = dir.file("x");
    for (const auto& r : {kelp::save_c64_codebook(*engine, name), kelp::save_vq_table(*engine, name),
                          kelp::save_vq_stream(*engine, name, rs)}) {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.status, "Please Re-index data before saving");
        EXPECT_EQ(r.files, 0);
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(KelpAppOutputFiles, SizesNamesAndMessages) {
    kelp_test::ScratchDir dir;
    kelp::EncoderSettings rs;
    const int c = 4, n = 3;
    auto engine = prepared_engine(c, n, true, rs);
    const std::string name = dir.file("clip");

    auto r = kelp::save_c64_codebook(*engine, name);
    EXPECT_EQ(r.status, "Saved MCol codebook");
    EXPECT_EQ(fs::file_size(name + ".raw"), 2048u);

    engine->render_frame(c + 1, rs);
    r = kelp::save_vq_table(*engine, dir.file("one"));
    EXPECT_EQ(r.status, "Saved VQ frame");
    std::vector<std::uint8_t> table;
    ASSERT_TRUE(common::read_whole_file(dir.file("one.raw"), table));
    ASSERT_EQ(table.size(), 1024u);
    EXPECT_TRUE(std::equal(table.begin(), table.end(), engine->index_map().begin()));

    r = kelp::save_vq_stream(*engine, dir.file("stream"), rs);
    EXPECT_EQ(r.status, "Saved 3 VQ frames");
    EXPECT_EQ(fs::file_size(dir.file("stream.raw")), 3u * 1024);

    r = kelp::save_preview_stream(*engine, true, name, rs);
    EXPECT_EQ(r.status, "Saved 3 c64 preview bitmap stream");
    r = kelp::save_preview_stream(*engine, false, dir.file("semi"), rs);
    EXPECT_EQ(r.status, "Saved preview bitmap stream");
    for (int i = 1; i <= 3; ++i) {
        common::RgbImage p;
        ASSERT_TRUE(common::read_picture(name + "." + std::to_string(i) + ".bmp", p));
        EXPECT_EQ(p.width, 320);
        EXPECT_EQ(p.height, 200);
    }
    EXPECT_FALSE(fs::exists(name + ".4.bmp"));

    const struct {
        kelp::PreviewPicture which;
        const char* status;
        int width;
    } pictures[] = {{kelp::PreviewPicture::Codebook, "Saved codebook bitmap", 128},
                    {kelp::PreviewPicture::Reconstruction, "Saved preview bitmap", 320},
                    {kelp::PreviewPicture::C64, "Saved C64 preview bitmap", 320}};
    for (const auto& p : pictures) {
        const std::string base = dir.file("pic" + std::to_string(p.width) + p.status);
        EXPECT_EQ(kelp::save_preview(*engine, p.which, base).status, p.status);
        common::RgbImage back;
        ASSERT_TRUE(common::read_picture(base + ".bmp", back));
        EXPECT_EQ(back.width, p.width);
    }

    // X4 frames: one file per frame, each exactly its frame size.
    engine->fill_frame_index_maps(rs);
    engine->build_delta_maps();
    engine->encode_all(kelp::DeltaMethod::X4TileBrle);
    r = kelp::save_delta_frames(*engine, name);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.files, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(fs::file_size(name + std::to_string(i + 1) + ".raw"),
                  std::uintmax_t(engine->frame_size(i)));
    EXPECT_FALSE(fs::exists(name + "4.raw"));
}

// A window past the last slot is clamped and the message says so.
TEST(KelpAppOutputFiles, StreamWindowPastTheLastSlot) {
    kelp_test::ScratchDir dir;
    kelp::EncoderSettings rs;
    auto engine = prepared_engine(254, 2, true, rs);
    kelp::EncoderSettings ten = rs;
    ten.frames = 10;
    const auto r = kelp::save_vq_stream(*engine, dir.file("s"), ten);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.status.rfind("Saved 2 VQ frames", 0), 0u) << r.status;
    EXPECT_NE(r.status.find("limited"), std::string::npos) << r.status;
    EXPECT_EQ(fs::file_size(dir.file("s.raw")), 2048u);
}

// A file that cannot be written is reported, not shown as saved.
TEST(KelpAppOutputFiles, WriteFailureIsReported) {
    kelp_test::ScratchDir dir;
    kelp::EncoderSettings rs;
    auto engine = prepared_engine(0, 2, true, rs);
    const std::string name = dir.file("no-such-folder/clip");
    engine->fill_frame_index_maps(rs);
    engine->build_delta_maps();
    engine->encode_all(kelp::DeltaMethod::XyDelta);
    for (const auto& r : {kelp::save_c64_codebook(*engine, name),
                          kelp::save_vq_stream(*engine, name, rs),
                          kelp::save_preview(*engine, kelp::PreviewPicture::C64, name),
                          kelp::save_preview_stream(*engine, false, name, rs),
                          kelp::save_delta_frames(*engine, name)}) {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.status.rfind("Could not write " + name, 0), 0u) << r.status;
        EXPECT_EQ(r.files, 0);
    }
}

}  // namespace
