#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "kelp/engine/engine.h"
#include "tests/kelp_engine/test_support.h"

namespace kelp {
namespace {

TEST(KelpJobs, ProgressBars) {
    struct Case {
        const char* name;
        int value, expected;
    };
    const Case cases[] = {
        {"motion-static row 1", bar_of_row(1), 10},  // 4 x 2.55 rounded
        {"motion-static row 24", bar_of_row(24), 245},
        {"frame 0 of 32", bar_of_fraction(0, 32), 0},
        {"frame 31 of 32", bar_of_fraction(31, 32), 247},
        {"empty window", bar_of_fraction(0, 0), 0},
        {"merging", bar_of_merges(499, 899), 141},
        {"pass 3 of It 16", bar_of_pass(3, 16), 45},
        {"last pass of It 16", bar_of_pass(16, 16), 240},
        {"pass 1 of It 5", bar_of_pass(1, 5), 51},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
}

// A job of the caller's own that holds its thread until released, so that
// the test can try every step while a job is certainly busy.
class HeldJob {
public:
    explicit HeldJob(Engine& e) : e_(e) {}
    bool start(const std::vector<std::uint8_t>& frame) {
        return e_.start_job(JobKind::Load, test::plain_settings(), "held",
                            [this, &frame](JobState&) {
                                while (!release_) std::this_thread::yield();
                                LoadResult r;
                                // The job's own thread may store.
                                r.ok = e_.store_frame(7, frame.data());
                                return StepResult(r);
                            });
    }
    void release() { release_ = true; }

private:
    Engine& e_;
    std::atomic<bool> release_{false};
};

TEST(KelpJobs, StepsRefuseWhileAJobRuns) {
    auto e = std::make_unique<Engine>();
    const std::vector<std::uint8_t> frame(kFramePixels, 77);
    HeldJob job(*e);
    ASSERT_TRUE(job.start(frame));
    ASSERT_TRUE(e->busy());

    const EncoderSettings s = test::plain_settings(256, 0, 2);
    EXPECT_FALSE(e->store_frame(0, frame.data()));
    EXPECT_FALSE(e->store_codebook(frame.data()));
    EXPECT_FALSE(e->render_frame(0, s));
    EXPECT_FALSE(e->compute_index_map(0, 256));
    EXPECT_FALSE(e->reset(s));
    EXPECT_FALSE(e->dedup_codebook());
    EXPECT_FALSE(e->fill_frame_index_maps(s));
    EXPECT_FALSE(e->build_delta_maps());
    EXPECT_FALSE(e->encode_all(DeltaMethod::XyDelta));
    EXPECT_FALSE(e->motion_static(s));
    EXPECT_FALSE(e->select_threshold(s));
    EXPECT_FALSE(e->select_exhaustive(s));
    EXPECT_FALSE(e->centroid_merge(s));
    EXPECT_FALSE(e->reindex_c64(s));
    EXPECT_FALSE(e->compress(s, DeltaMethod::XyDelta));
    EXPECT_FALSE(e->start_motion_static(s));
    EXPECT_FALSE(e->start_threshold_selection(s));
    EXPECT_FALSE(e->start_exhaustive_selection(s));
    EXPECT_FALSE(e->start_centroid_merge(s));
    EXPECT_FALSE(e->start_reindex(s));
    EXPECT_FALSE(e->start_compress(s, DeltaMethod::XyDelta));
    // Snapshots are always allowed.
    const PictureSnapshot pictures = e->snapshot_pictures();
    EXPECT_EQ(pictures.source.size(), static_cast<std::size_t>(kFramePixels));
    EXPECT_EQ(pictures.codebook.size(), static_cast<std::size_t>(kCodebookValues));
    const JobPoll running = e->poll(s);
    EXPECT_TRUE(running.progress.running);
    EXPECT_EQ(running.progress.kind, JobKind::Load);
    EXPECT_EQ(running.progress.subject, "held");
    EXPECT_FALSE(running.outcome);
    // Nothing above changed the stores.
    EXPECT_EQ(e->frames().frame(0)[0], 0);
    EXPECT_EQ(e->codebook().data()[0], 0);

    job.release();
    const JobOutcome out = e->wait(s, {}, 1);
    ASSERT_EQ(out.kind, JobKind::Load);
    ASSERT_NE(out.get<LoadResult>(), nullptr);
    EXPECT_TRUE(out.get<LoadResult>()->ok);
    EXPECT_EQ(e->frames().frame(7)[0], 77);
    EXPECT_EQ(e->loaded_frames().frame(7)[0], 77);
    EXPECT_FALSE(e->busy());
    EXPECT_TRUE(e->render_frame(0, s));
}

TEST(KelpJobs, MergeJobRunsToCompletionAndRefusesASecondJob) {
    auto e = std::make_unique<Engine>();
    test::fill_frame(*e, 0, 90);
    e->codebook().write_tile(0, test::flat(200));
    EncoderSettings s = test::plain_settings(2, 0, 1);
    const auto reindexed = e->reindex_c64(s);
    ASSERT_TRUE(reindexed);
    s.dither = reindexed->dither;
    ASSERT_TRUE(e->reindexed().set);
    for (int f = 0; f < 4; ++f) test::fill_frame(*e, f, 90);  // tile 0 is now 149, tile 1 is 0

    s.frames = 4;
    s.iterations = 32;
    ASSERT_TRUE(e->start_centroid_merge(s));
    EXPECT_TRUE(e->busy());
    EXPECT_FALSE(e->reindexed().set);
    EXPECT_FALSE(e->start_centroid_merge(s));
    EXPECT_FALSE(e->start_exhaustive_selection(s));

    // Poll as the window's timer does, copying the pictures it shows.
    std::vector<int> passes;
    std::optional<JobOutcome> outcome;
    for (;;) {
        const JobPoll p = e->poll(s);
        const PictureSnapshot shown = e->snapshot_pictures();
        ASSERT_EQ(shown.reconstruction.size(), static_cast<std::size_t>(kFramePixels));
        if (p.outcome) {
            outcome = p.outcome;
            break;
        }
        ASSERT_TRUE(p.progress.running);
        ASSERT_EQ(p.progress.kind, JobKind::CentroidMerge);
        // Before the first pass begins the job has shown nothing yet.
        if (p.progress.bar >= 0) {
            EXPECT_EQ(p.progress.iterations, 32);
            EXPECT_EQ(p.progress.bar, bar_of_pass(p.progress.pass, 32));
        }
        EXPECT_EQ(p.progress.settings.iterations, 32);
        passes.push_back(p.progress.pass);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(outcome->kind, JobKind::CentroidMerge);
    EXPECT_FALSE(outcome->stopped);
    const auto* r = outcome->get<CentroidMergeResult>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->passes, 33);
    EXPECT_EQ(r->iterations, 32);
    EXPECT_EQ(r->window.count, 4);
    for (std::size_t i = 1; i < passes.size(); ++i) EXPECT_LE(passes[i - 1], passes[i]);
    EXPECT_FALSE(e->busy());
    EXPECT_EQ(e->job().kind.load(), 0);
    EXPECT_EQ(e->job().done.load(), 0);
    EXPECT_EQ(e->job().pass.load(), 0);
    EXPECT_EQ(e->job().iterations.load(), 0);
    // The blocks of 90 pull tile 0 to (149 + 4000 x 90) / 4001 = 90.
    EXPECT_EQ(test::tile_of(*e, 0), test::flat(90));
    EXPECT_FALSE(e->poll(s).progress.running);
    EXPECT_FALSE(e->poll(s).outcome);
    EXPECT_EQ(e->wait(s).kind, JobKind::None);

    // A new job may start once the last one has been taken over.
    ASSERT_TRUE(e->start_exhaustive_selection(s));
    EXPECT_EQ(e->wait(s, {}, 1).kind, JobKind::ExhaustiveSelection);
    EXPECT_FALSE(e->busy());
}

// Frames whose blocks are all different (and different from frame to frame),
// so that every long step has plenty to do.
void fill_busy_clip(Engine& e, int frames) {
    for (int f = 0; f < frames; ++f)
        for (int b = 0; b < kBlocks; ++b)
            test::paint_block(
                e, f, b, [&](int i, int j) { return (i * 31 + j * 17 + b * 13 + f * 7) % 256; });
    for (int t = 0; t < kTiles; ++t) e.codebook().write_tile(t, test::distinct_block(t));
}

// A stop request ends every long step early, at a frame, row, pass or merge
// boundary; the engine is idle again afterwards and the as-loaded frames are
// untouched.
TEST(KelpJobs, StopEndsEveryLongStep) {
    struct Case {
        const char* name;
        JobKind kind;
        bool (*start)(Engine&, const EncoderSettings&);
    };
    const Case cases[] = {
        {"motion-static", JobKind::MotionStatic,
         [](Engine& e, const EncoderSettings& s) { return e.start_motion_static(s); }},
        // With tolerance 0 the clip's 256 distinct blocks fill the codebook
        // within the first frame, and the other frames pass in microseconds:
        // on a busy machine the selection could end before the stop request.
        // At tolerance 8 fewer blocks count as new, so every frame is still
        // compared against the kept tiles.
        {"threshold", JobKind::ThresholdSelection,
         [](Engine& e, const EncoderSettings& s) {
             EncoderSettings slow = s;
             slow.tolerance = 8;
             return e.start_threshold_selection(slow);
         }},
        {"exhaustive", JobKind::ExhaustiveSelection,
         [](Engine& e, const EncoderSettings& s) { return e.start_exhaustive_selection(s); }},
        {"centroid merge", JobKind::CentroidMerge,
         [](Engine& e, const EncoderSettings& s) { return e.start_centroid_merge(s); }},
        {"reindex", JobKind::Reindex,
         [](Engine& e, const EncoderSettings& s) { return e.start_reindex(s); }},
    };
    auto e = std::make_unique<Engine>();
    const int frames = 200;
    fill_busy_clip(*e, frames);
    EncoderSettings s = test::plain_settings(256, 0, frames);
    s.tolerance = 0;
    s.iterations = 32;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.start(*e, s));
        e->request_stop();
        const auto t0 = std::chrono::steady_clock::now();
        const JobOutcome out = e->wait(s, {}, 1);
        const auto took = std::chrono::steady_clock::now() - t0;
        EXPECT_EQ(out.kind, c.kind);
        EXPECT_TRUE(out.stopped);
        EXPECT_TRUE(out.error.empty());
        EXPECT_FALSE(e->busy());
        EXPECT_LT(took, std::chrono::seconds(2));
        EXPECT_FALSE(e->reindexed().set);
        for (int f = 0; f < frames; f += 37) {
            Block b;
            e->loaded_frames().read_block(f, 5, b);
            EXPECT_EQ(b[1], (1 * 31 + 0 * 17 + 5 * 13 + f * 7) % 256) << f;
        }
    }
    // A stopped compress codes nothing.
    ASSERT_TRUE(e->reset(s));
    const EncoderSettings fifty = test::plain_settings(256, 0, 50);
    ASSERT_TRUE(e->reindex_c64(fifty));
    ASSERT_TRUE(e->start_compress(fifty, DeltaMethod::XyDelta));
    e->request_stop();
    const JobOutcome coded = e->wait(fifty, {}, 1);
    EXPECT_TRUE(coded.stopped);
    ASSERT_NE(coded.get<CompressResult>(), nullptr);
    EXPECT_TRUE(coded.get<CompressResult>()->reindexed);
    EXPECT_EQ(coded.get<CompressResult>()->frames, 0);
}

// An engine dropped while a long step runs stops the step and waits for it
// before its stores go, and does so promptly.
TEST(KelpJobs, EngineDroppedWhileAStepRuns) {
    auto e = std::make_unique<Engine>();
    fill_busy_clip(*e, 200);
    EncoderSettings s = test::plain_settings(256, 0, 200);
    s.iterations = 32;
    ASSERT_TRUE(e->start_centroid_merge(s));
    ASSERT_TRUE(e->busy());
    const auto t0 = std::chrono::steady_clock::now();
    e.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
}

// A merge stopped part of the way leaves the codebook of its last complete
// pass: the same codebook as a merge of that many passes.
TEST(KelpJobs, StoppedMergeKeepsTheLastCompletePass) {
    auto e = std::make_unique<Engine>();
    const int frames = 60;
    fill_busy_clip(*e, frames);
    std::vector<Block> start(kTiles);
    for (int t = 0; t < kTiles; ++t) start[t] = test::tile_of(*e, t);
    EncoderSettings s = test::plain_settings(256, 0, frames);
    s.iterations = 32;
    ASSERT_TRUE(e->start_centroid_merge(s));
    // Let a pass or two finish before stopping.
    while (e->poll(s).progress.pass < 1 && e->busy())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    e->request_stop();
    const JobOutcome out = e->wait(s, {}, 1);
    const auto* r = out.get<CentroidMergeResult>();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(out.stopped);
    ASSERT_GE(r->passes, 1);
    ASSERT_LT(r->passes, 33);

    auto plain = std::make_unique<Engine>();
    fill_busy_clip(*plain, frames);
    EncoderSettings again = s;
    again.iterations = r->passes - 1;
    ASSERT_TRUE(plain->centroid_merge(again));
    for (int t = 0; t < kTiles; ++t) ASSERT_EQ(test::tile_of(*e, t), test::tile_of(*plain, t)) << t;
}

// The codebook amount handed in while the scan runs is the one the merge
// phase uses.
TEST(KelpJobs, AmountHandedInDuringTheScan) {
    auto e = std::make_unique<Engine>();
    // 40 distinct blocks in frame 0, the rest repeats: a long scan of 255
    // frames that finds few blocks.
    for (int f = 0; f < 255; ++f)
        for (int b = 0; b < kBlocks; ++b)
            e->frames().write_block(f, b, test::distinct_block(f == 0 && b < 40 ? b : 0));
    const EncoderSettings s = test::plain_settings(256, 0, 255);
    // The hand-over races with the scan on a busy machine: a run in which
    // the scan ended first used the amount it started with, and is retried.
    ExhaustiveSelectionResult r;
    for (int attempt = 0; attempt < 5; ++attempt) {
        ASSERT_TRUE(e->start_exhaustive_selection(s));
        e->hand_amount(16);
        const JobOutcome out = e->wait(s, {}, 1);
        ASSERT_NE(out.get<ExhaustiveSelectionResult>(), nullptr);
        r = *out.get<ExhaustiveSelectionResult>();
        if (r.amount == 16) break;
        EXPECT_EQ(r.amount, 256);
    }
    ASSERT_EQ(r.amount, 16);
    EXPECT_EQ(r.remaining, 15);
    EXPECT_EQ(test::tile_of(*e, 15), test::flat(0));
    // Outside a running selection the hand-over does nothing.
    e->hand_amount(3);
    EXPECT_EQ(e->select_exhaustive(s)->amount, 256);
}

}  // namespace
}  // namespace kelp
