#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "kelp/engine/engine.h"
#include "test_support.h"

namespace kelp {
namespace {

TEST(KelpJobs, ProgressTexts) {
    struct Case {
        const char* name;
        JobKind kind;
        int phase, unique, remaining, initial, merges, pass, iterations;
        int c, n;
        const char* status;  // "" for none
        int bar;             // -1 for none
    };
    const Case cases[] = {
        {"scan", JobKind::Selection, 1, 17, 0, 0, 0, 0, 0, 0, 32, "Pre-optimizing tiles:16", 0},
        {"merging", JobKind::Selection, 2, 900, 400, 899, 499, 0, 0, 0, 32, "Amount of Blocks left:400", 141},
        {"selection not started", JobKind::Selection, 0, 0, 0, 0, 0, 0, 0, 0, 32, "", -1},
        {"merge pass", JobKind::CentroidMerge, 0, 0, 0, 0, 0, 3, 16, 0, 32, "Centroid Merge. Frames 1 to 32 Iteration:3", 45},
        {"last pass", JobKind::CentroidMerge, 0, 0, 0, 0, 0, 16, 16, 9, 10, "Centroid Merge. Frames 10 to 19 Iteration:16", 240},
        {"window past the store", JobKind::CentroidMerge, 0, 0, 0, 0, 0, 1, 5, 250, 32, "Centroid Merge. Frames 251 to 256 Iteration:1", 51},
    };
    for (const Case& c : cases) {
        JobState job;
        job.busy = 1;
        job.kind = static_cast<std::int32_t>(c.kind);
        job.phase = c.phase;
        job.unique = c.unique;
        job.remaining = c.remaining;
        job.initial = c.initial;
        job.merges = c.merges;
        job.pass = c.pass;
        job.iterations = c.iterations;
        job.scan_bar = 0;
        PollView view;
        view.current_frame = c.c;
        view.frames = c.n;
        const JobReport r = progress_report(job, view);
        EXPECT_EQ(r.status.value_or(""), c.status) << c.name;
        EXPECT_EQ(r.bar.value_or(-1), c.bar) << c.name;
    }
}

TEST(KelpJobs, MergeJobRunsToCompletionAndRefusesASecondJob) {
    auto e = std::make_unique<Engine>();
    test::fill_frame(*e, 0, 90);
    e->codebook().write_tile(0, test::flat(200));
    RenderSettings rs = test::plain_settings(2);
    e->reindex_c64(0, 1, rs, Reporter{});
    ASSERT_TRUE(e->reindexed().set);
    for (int f = 0; f < 4; ++f) test::fill_frame(*e, f, 90);  // tile 0 is now 149, tile 1 is 0

    CentroidParams p;
    p.frames = 4;
    p.iterations = 32;
    p.settings = rs;
    ASSERT_TRUE(e->start_centroid_merge(p));
    EXPECT_TRUE(e->busy());
    EXPECT_FALSE(e->reindexed().set);
    EXPECT_FALSE(e->start_centroid_merge(p));
    EXPECT_FALSE(e->start_exhaustive_selection(ExhaustiveParams{}));

    PollView view;
    view.frames = 4;
    view.settings = rs;
    std::vector<std::string> texts;
    std::vector<int> bars;
    // Poll as the window's timer does, copying the pictures it shows.
    std::vector<std::uint8_t> shown(kFramePixels);
    for (;;) {
        const JobReport r = e->poll(view);
        if (r.status) texts.push_back(*r.status);
        if (r.bar) bars.push_back(*r.bar);
        {
            std::lock_guard<std::mutex> lock(e->picture_mutex());
            const GreyPicture& pic = r.refresh_reconstruction ? e->reconstruction_picture() : e->c64_picture();
            std::copy(pic.pixels.get(), pic.pixels.get() + kFramePixels, shown.begin());
        }
        if (r.finished) break;
        ASSERT_TRUE(r.running);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Centroid Merge complete");
    EXPECT_EQ(bars.back(), 0);
    for (std::size_t i = 0; i + 1 < texts.size(); ++i)
        EXPECT_EQ(texts[i].rfind("Centroid Merge. Frames 1 to 4 Iteration:", 0), 0u) << texts[i];
    EXPECT_FALSE(e->busy());
    EXPECT_EQ(e->job().kind.load(), 0);
    EXPECT_EQ(e->job().done.load(), 0);
    EXPECT_EQ(e->job().pass.load(), 0);
    EXPECT_EQ(e->job().iterations.load(), 0);
    // The blocks of 90 pull tile 0 to (149 + 4000 x 90) / 4001 = 90.
    EXPECT_EQ(test::tile_of(*e, 0), test::flat(90));
    EXPECT_FALSE(e->poll(view).running);

    // A new job may start once the last one has been taken over.
    ASSERT_TRUE(e->start_exhaustive_selection(ExhaustiveParams{}));
    e->run_job(view, Reporter{}, 1);
    EXPECT_FALSE(e->busy());
}

}  // namespace
}  // namespace kelp
