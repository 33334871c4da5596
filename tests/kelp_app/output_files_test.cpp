/*
 * Tests the save functions against a real engine and a scratch directory. Each test builds its
 * engine with prepared_engine, calls one or more saves, and checks the result's ok flag, problem,
 * files count and save_text message. It then reads the files back to check their names, sizes and
 * bytes. The cases cover refusal before reindexing, coded streams matching rendered ones, a frame
 * window clamped at the last slot, paths that cannot be written, and the start_save jobs whose
 * SaveResult comes back through Engine::wait.
 */
#include "kelp/app/output_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "common/file_io.h"
#include "common/picture_io.h"
#include "kelp/app/status_texts.h"
#include "tests/kelp_app/test_files.h"

namespace {

namespace fs = std::filesystem;

// An engine with a few grey frames, a codebook and (optionally) reindexed.
// `s` receives the window c .. c + n - 1 and the settings after reindexing.
std::unique_ptr<kelp::Engine> prepared_engine(int c, int n, bool reindex,
                                              kelp::EncoderSettings& rs) {
    auto engine = std::make_unique<kelp::Engine>();
    // The pattern (x + y * f) & 255 makes frame 0 a horizontal ramp, and each later frame adds a
    // different vertical slope, so no two stored frames are equal.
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
    // Selection runs on a copy with amount 256, while rs keeps amount 32 and tolerance 8 for the
    // reindex and for every later call that takes rs.
    kelp::EncoderSettings all = rs;
    all.amount = 256;
    EXPECT_TRUE(engine->select_threshold(all));
    if (reindex) {
        const auto r = engine->reindex_c64(rs);
        EXPECT_TRUE(r);
        // The dither chosen by reindexing is copied back into rs so that later render and preview
        // calls use the same settings as the reindex.
        if (r) rs.dither = r->dither;
    }
    return engine;
}

// Without reindex_c64, each raw save is refused with the re-index message, reports zero files and
// writes nothing.
TEST(KelpAppOutputFiles, RawCommandsNeedTheReindexedState) {
    kelp_test::ScratchDir dir;
    kelp::EncoderSettings rs;
    auto engine = prepared_engine(0, 2, false, rs);
    const std::string name = dir.file("x");
    // The three results are all computed while the initializer list is built, before the loop
    // checks any of them.
    for (const auto& r :
         {kelp::save_c64_codebook(*engine, name), kelp::save_vq_table(*engine, name),
          kelp::save_vq_stream(*engine, name, rs)}) {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(kelp::save_text(r), "Please Re-index data before saving");
        EXPECT_EQ(r.files, 0);
    }
    // The directory must stay empty, so a refused save may not even create a partial file.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(KelpAppOutputFiles, SizesNamesAndMessages) {
    kelp_test::ScratchDir dir;
    kelp::EncoderSettings rs;
    const int c = 4, n = 3;
    auto engine = prepared_engine(c, n, true, rs);
    const std::string name = dir.file("clip");

    auto r = kelp::save_c64_codebook(*engine, name);
    EXPECT_EQ(kelp::save_text(r), "Saved MCol codebook");
    // Each of the 256 tiles takes 8 bytes, so the multicolour codebook file is 256 * 8 = 2048
    // bytes, and ".raw" is appended to the chosen name.
    EXPECT_EQ(fs::file_size(name + ".raw"), 2048u);

    // render_frame fills index_map for frame 5. save_vq_table writes exactly that map, so the 1024
    // bytes read back must equal it.
    engine->render_frame(c + 1, rs);
    r = kelp::save_vq_table(*engine, dir.file("one"));
    EXPECT_EQ(kelp::save_text(r), "Saved VQ frame");
    std::vector<std::uint8_t> table;
    ASSERT_TRUE(common::read_whole_file(dir.file("one.raw"), table));
    ASSERT_EQ(table.size(), 1024u);
    EXPECT_TRUE(std::equal(table.begin(), table.end(), engine->index_map().begin()));

    r = kelp::save_vq_stream(*engine, dir.file("stream"), rs);
    EXPECT_EQ(kelp::save_text(r), "Saved 3 VQ frames");
    // The stream holds one 1024-byte table per frame in the window, so 3 frames give 3072 bytes.
    EXPECT_EQ(fs::file_size(dir.file("stream.raw")), 3u * 1024);

    // With c64 set, the message carries the frame count; without it, it does not. Both write one
    // bitmap per frame, numbered from 1.
    r = kelp::save_preview_stream(*engine, true, name, rs);
    EXPECT_EQ(kelp::save_text(r), "Saved 3 c64 preview bitmap stream");
    r = kelp::save_preview_stream(*engine, false, dir.file("semi"), rs);
    EXPECT_EQ(kelp::save_text(r), "Saved preview bitmap stream");
    for (int i = 1; i <= 3; ++i) {
        common::RgbImage p;
        ASSERT_TRUE(common::read_picture(name + "." + std::to_string(i) + ".bmp", p));
        EXPECT_EQ(p.width, 320);
        EXPECT_EQ(p.height, 200);
    }
    // Frames are numbered 1 to 3, so a fourth file would mean the stream wrote past the window.
    EXPECT_FALSE(fs::exists(name + ".4.bmp"));

    const struct {
        kelp::PreviewPicture which;
        const char* status;
        int width;
    } pictures[] = {{kelp::PreviewPicture::Codebook, "Saved codebook bitmap", 128},
                    {kelp::PreviewPicture::Reconstruction, "Saved preview bitmap", 320},
                    {kelp::PreviewPicture::C64, "Saved C64 preview bitmap", 320}};
    for (const auto& p : pictures) {
        // The width and status go into the base name so each picture writes a file of its own.
        const std::string base = dir.file("pic" + std::to_string(p.width) + p.status);
        EXPECT_EQ(kelp::save_text(kelp::save_preview(*engine, p.which, base)), p.status);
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
    // Delta file names add the frame number straight after the name, with no dot, so name4.raw
    // would be a fourth frame.
    EXPECT_FALSE(fs::exists(name + "4.raw"));
}

// kelp-encode writes the VQ tables and previews from the compressor's frame
// index maps; they must be the files the rendering saves write.
TEST(KelpAppOutputFiles, CodedStreamsAreTheRenderedOnes) {
    // The comparison runs once for each level set, since reindexing under each one may give
    // different maps.
    for (const kelp::Levels levels : {kelp::Levels::Classic, kelp::Levels::Nearest}) {
        SCOPED_TRACE(levels == kelp::Levels::Classic ? "classic" : "nearest");
        kelp_test::ScratchDir dir;
        kelp::EncoderSettings rs;
        rs.levels = levels;
        const int c = 3, n = 4;
        auto engine = prepared_engine(c, n, true, rs);

        // Reindexed but not compressed: nothing to take the maps from.
        EXPECT_EQ(kelp::save_coded_vq_stream(*engine, dir.file("early")).problem,
                  kelp::SaveProblem::NotReindexed);
        EXPECT_EQ(kelp::save_coded_preview_stream(*engine, true, dir.file("early"), rs).problem,
                  kelp::SaveProblem::NotReindexed);
        EXPECT_TRUE(fs::is_empty(dir.path()));

        ASSERT_TRUE(engine->compress(rs, kelp::DeltaMethod::X4TileBrle));
        const auto coded = kelp::save_coded_vq_stream(*engine, dir.file("coded"));
        const auto rendered = kelp::save_vq_stream(*engine, dir.file("rendered"), rs);
        // Both the message and the bytes must match: n = 4 frames give 4 * 1024 bytes in each
        // file.
        EXPECT_EQ(kelp::save_text(coded), kelp::save_text(rendered));
        std::vector<std::uint8_t> a, b;
        ASSERT_TRUE(common::read_whole_file(dir.file("coded.raw"), a));
        ASSERT_TRUE(common::read_whole_file(dir.file("rendered.raw"), b));
        EXPECT_EQ(a.size(), std::size_t(n) * 1024);
        EXPECT_EQ(a, b);

        // Each preview stream is compared frame by frame for the semi-preview and the C64 form.
        for (const bool c64 : {false, true}) {
            const auto from_maps =
                kelp::save_coded_preview_stream(*engine, c64, dir.file("coded-pic"), rs);
            const auto searched = kelp::save_preview_stream(*engine, c64, dir.file("pic"), rs);
            EXPECT_EQ(kelp::save_text(from_maps), kelp::save_text(searched));
            for (int i = 1; i <= n; ++i) {
                const std::string suffix = "." + std::to_string(i) + ".bmp";
                ASSERT_TRUE(common::read_whole_file(dir.file("coded-pic") + suffix, a));
                ASSERT_TRUE(common::read_whole_file(dir.file("pic") + suffix, b));
                EXPECT_EQ(a, b) << "frame " << i << (c64 ? " as the C64 shows it" : "");
            }
        }
    }
}

// A window past the last slot is clamped and the message says so.
TEST(KelpAppOutputFiles, StreamWindowPastTheLastSlot) {
    kelp_test::ScratchDir dir;
    kelp::EncoderSettings rs;
    // With 256 slots, start 254 and 10 frames would reach slot 263. The window is clamped to slots
    // 254 and 255, so 2 frames are written.
    auto engine = prepared_engine(254, 2, true, rs);
    kelp::EncoderSettings ten = rs;
    ten.frames = 10;
    const auto r = kelp::save_vq_stream(*engine, dir.file("s"), ten);
    EXPECT_TRUE(r.ok);
    // rfind with position 0 only matches at the start, so this checks that the text begins with
    // the saved count.
    EXPECT_EQ(kelp::save_text(r).rfind("Saved 2 VQ frames", 0), 0u) << kelp::save_text(r);
    EXPECT_NE(kelp::save_text(r).find("limited"), std::string::npos) << kelp::save_text(r);
    // 2 clamped frames * 1024 bytes = 2048.
    EXPECT_EQ(fs::file_size(dir.file("s.raw")), 2048u);
}

// A file that cannot be written is reported, not shown as saved.
TEST(KelpAppOutputFiles, WriteFailureIsReported) {
    kelp_test::ScratchDir dir;
    kelp::EncoderSettings rs;
    auto engine = prepared_engine(0, 2, true, rs);
    // The folder is never created, so every write into it fails.
    const std::string name = dir.file("no-such-folder/clip");
    engine->fill_frame_index_maps(rs);
    engine->build_delta_maps();
    engine->encode_all(kelp::DeltaMethod::XyDelta);
    for (const auto& r :
         {kelp::save_c64_codebook(*engine, name), kelp::save_vq_stream(*engine, name, rs),
          kelp::save_preview(*engine, kelp::PreviewPicture::C64, name),
          kelp::save_preview_stream(*engine, false, name, rs),
          kelp::save_delta_frames(*engine, name)}) {
        EXPECT_FALSE(r.ok);
        // Each failure message starts with "Could not write " and the chosen base name, and counts
        // zero files.
        EXPECT_EQ(kelp::save_text(r).rfind("Could not write " + name, 0), 0u) << kelp::save_text(r);
        EXPECT_EQ(r.files, 0);
    }
}

// The save jobs hand their result back as the job's outcome, and the
// delta frames are saved with the method asked for, whatever coding ran last.
TEST(KelpAppOutputFiles, SaveJobsReturnTheirResult) {
    kelp_test::ScratchDir dir;
    kelp::EncoderSettings rs;
    auto engine = prepared_engine(0, 3, true, rs);

    // A true return means the job was started. wait blocks until it ends and returns its
    // JobOutcome, whose result holds the SaveResult.
    ASSERT_TRUE(kelp::start_save_vq_stream(*engine, dir.file("vq"), rs));
    kelp::JobOutcome o = engine->wait(rs);
    EXPECT_EQ(o.kind, kelp::JobKind::Save);
    const auto* vq = o.get<kelp::SaveResult>();
    ASSERT_TRUE(vq);
    EXPECT_TRUE(vq->ok);
    EXPECT_EQ(vq->kind, kelp::SaveKind::VqStream);
    EXPECT_EQ(kelp::outcome_text(o), "Saved 3 VQ frames");
    EXPECT_EQ(fs::file_size(dir.file("vq.raw")), 3u * 1024);

    // The failure names the first file the stream tried, c.1.bmp, and reports problem Write.
    ASSERT_TRUE(kelp::start_save_preview_stream(*engine, true, dir.file("no-such-folder/c"), rs));
    o = engine->wait(rs);
    const auto* failed = o.get<kelp::SaveResult>();
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->ok);
    EXPECT_EQ(failed->problem, kelp::SaveProblem::Write);
    EXPECT_EQ(
        kelp::outcome_text(o).rfind("Could not write " + dir.file("no-such-folder/c.1.bmp"), 0), 0u)
        << kelp::outcome_text(o);

    engine->fill_frame_index_maps(rs);
    engine->build_delta_maps();
    // The X8 sizes are kept so they can be compared after a different method has been encoded over
    // them.
    const auto x8 = engine->encode_all(kelp::DeltaMethod::X8TileBrle);
    ASSERT_TRUE(x8);
    std::vector<int> x8_sizes;
    for (int i = 0; i < 3; ++i) x8_sizes.push_back(engine->frame_size(i));
    engine->encode_all(kelp::DeltaMethod::XyDelta);
    // Asking for X8 while XyDelta was encoded last makes the job encode again with X8. Afterwards
    // encoded_method reports X8 and the files match encoded_frame.
    ASSERT_TRUE(
        kelp::start_save_delta_frames(*engine, dir.file("d"), kelp::DeltaMethod::X8TileBrle));
    o = engine->wait(rs);
    const auto* delta = o.get<kelp::SaveResult>();
    ASSERT_TRUE(delta);
    EXPECT_TRUE(delta->ok);
    EXPECT_EQ(delta->files, 3);
    EXPECT_EQ(delta->method, kelp::DeltaMethod::X8TileBrle);
    // A delta save job produces no status text.
    EXPECT_EQ(kelp::outcome_text(o), "");
    EXPECT_EQ(engine->encoded_method(), kelp::DeltaMethod::X8TileBrle);
    for (int i = 0; i < 3; ++i) {
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(common::read_whole_file(dir.file("d" + std::to_string(i + 1) + ".raw"), bytes));
        ASSERT_EQ(int(bytes.size()), x8_sizes[i]) << i;
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), engine->encoded_frame(i))) << i;
    }
}

}  // namespace
