/*
 * Tests the status texts shown for encoder jobs. progress_text gives the line while a job runs, or
 * none. outcome_text gives the line when the job ends. loading_text and threshold_start_text give
 * opening lines. StepLines combines these so that each step's opening line is shown exactly once,
 * however the polls fall against the job's end.
 */
#include "kelp/app/status_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kelp::JobKind;

// Builds a progress snapshot marked running, with every other field left at its default.
kelp::JobProgress running(JobKind kind) {
    kelp::JobProgress p;
    p.kind = kind;
    p.running = true;
    return p;
}

// Settings holding only a frame window: start c, length n.
kelp::EncoderSettings window(int c, int n) {
    kelp::EncoderSettings s;
    s.current_frame = c;
    s.frames = n;
    return s;
}

TEST(KelpAppStatusTexts, WhileAJobRuns) {
    struct Case {
        const char* name;
        kelp::JobProgress progress;
        kelp::EncoderSettings now;
        const char* text;  // "" for none
    };
    // Starts from running(kind) and lets the lambda set the fields a case needs, keeping each case
    // to one expression.
    auto with = [](JobKind kind, auto set) {
        kelp::JobProgress p = running(kind);
        set(p);
        return p;
    };
    const Case cases[] = {
        {"motion-static first row",
         with(JobKind::MotionStatic, [](auto& p) { p.settings.tolerance = 8; }), window(0, 32),
         "Motionstatic process:0%. Using Tolerance:8"},
        {"motion-static last row",
         with(JobKind::MotionStatic, [](auto& p) { p.step = 24, p.settings.tolerance = 8; }),
         window(0, 32), "Motionstatic process:96%. Using Tolerance:8"},
        {"threshold", with(JobKind::ThresholdSelection, [](auto& p) { p.settings.tolerance = 0; }),
         window(0, 32), "Performing Codebook selection with threshold value:0"},
        {"scan", with(JobKind::ExhaustiveSelection, [](auto& p) { p.phase = 1, p.unique = 17; }),
         window(0, 32), "Pre-optimizing tiles:16"},
        {"merging",
         with(JobKind::ExhaustiveSelection,
              [](auto& p) { p.phase = 2, p.remaining = 400, p.initial = 899; }),
         window(0, 32), "Amount of Blocks left:400"},
        {"selection not started", running(JobKind::ExhaustiveSelection), window(0, 32), ""},
        {"merge pass", with(JobKind::CentroidMerge, [](auto& p) { p.pass = 3, p.iterations = 16; }),
         window(0, 32), "Centroid Merge. Frames 1 to 32 Iteration:3"},
        {"last pass", with(JobKind::CentroidMerge, [](auto& p) { p.pass = 16, p.iterations = 16; }),
         window(9, 10), "Centroid Merge. Frames 10 to 19 Iteration:16"},
        {"window past the store", with(JobKind::CentroidMerge, [](auto& p) { p.pass = 1; }),
         window(250, 32), "Centroid Merge. Frames 251 to 256 Iteration:1"},
        {"reindex", with(JobKind::Reindex, [](auto& p) { p.step = 5; }), window(0, 32),
         "Reindexing to C64 image:5"},
        {"video load",
         with(JobKind::Load,
              [](auto& p) { p.subject = "clip.avi", p.window.start = 10, p.steps = 100; }),
         window(10, 255), "Loading clip.avi from 10 to 109"},
        {"load before the file is open",
         with(JobKind::Load, [](auto& p) { p.subject = "clip.avi"; }), window(0, 32), ""},
        {"compress", running(JobKind::Compress), window(0, 32), ""},
        {"idle", kelp::JobProgress{}, window(0, 32), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kelp::progress_text(c.progress, c.now).value_or(""), c.text) << c.name;
}

TEST(KelpAppStatusTexts, WhenAJobEnds) {
    const kelp::FrameWindow fits = kelp::frame_window(0, 32);
    // frame_window clamps 250 + 32 to 6 frames, and the outcome text then reports that limit.
    const kelp::FrameWindow clamped = kelp::frame_window(250, 32);
    auto outcome = [](JobKind kind, kelp::StepResult r) {
        kelp::JobOutcome o;
        o.kind = kind;
        o.result = std::move(r);
        return o;
    };
    kelp::JobOutcome stopped =
        outcome(JobKind::CentroidMerge, kelp::CentroidMergeResult{fits, 16, 3});
    stopped.stopped = true;
    kelp::JobOutcome failed = outcome(JobKind::Reindex, kelp::StepResult{});
    failed.error = "out of memory";
    kelp::ReindexResult reindexed;
    // 254 + 10 is clamped to 2 frames, shown as 255 to 256.
    reindexed.window = kelp::frame_window(254, 10);
    kelp::LoadResult video;
    video.ok = true;
    video.kind = kelp::LoadKind::Video;
    video.path = "a.avi";
    video.requested = 32;
    // Only 30 frames were stored, but the finished line reports the requested 1 to 32.
    video.stored = 30;
    kelp::LoadResult missing;
    missing.error = "cannot open b.avi: No such file or directory";

    const struct {
        const char* name;
        kelp::JobOutcome outcome;
        std::string text;
    } cases[] = {
        {"motion-static", outcome(JobKind::MotionStatic, kelp::MotionStaticResult{fits, 8, 100}),
         "Motionstatic process complete"},
        {"motion-static clamped",
         outcome(JobKind::MotionStatic, kelp::MotionStaticResult{clamped, 8, 100}),
         "Motionstatic process complete (Amount of Frames limited to 6: frames 251 to 256)"},
        {"threshold",
         outcome(JobKind::ThresholdSelection, kelp::ThresholdSelectionResult{fits, 0, 300, 255}),
         "Codebook selection complete."},
        {"exhaustive, no merge",
         outcome(JobKind::ExhaustiveSelection,
                 kelp::ExhaustiveSelectionResult{fits, false, 6, 256, 0, 0}),
         "Amount of Blocks left:0"},
        {"exhaustive, merged",
         outcome(JobKind::ExhaustiveSelection,
                 kelp::ExhaustiveSelectionResult{fits, false, 8000, 256, 255, 7744}),
         "Amount of Blocks left:255"},
        {"exhaustive overflow",
         outcome(JobKind::ExhaustiveSelection,
                 kelp::ExhaustiveSelectionResult{clamped, true, 8001, 0, 0, 0}),
         "Cannot process more than 8000 tiles in Exhaustive mode."},
        {"centroid merge", outcome(JobKind::CentroidMerge, kelp::CentroidMergeResult{fits, 16, 17}),
         "Centroid Merge complete"},
        {"reindex clamped", outcome(JobKind::Reindex, reindexed),
         "Reindexed to C64 image (Amount of Frames limited to 2: frames 255 to 256)"},
        {"compress before reindexing", outcome(JobKind::Compress, kelp::CompressResult{}),
         "Please Reindex data first!"},
        {"compress", outcome(JobKind::Compress, kelp::CompressResult{true}), ""},
        {"video", outcome(JobKind::Load, video), "Loaded a.avi from 1 To 32"},
        {"load failed", outcome(JobKind::Load, missing), missing.error},
        {"stopped", stopped, "Centroid Merge stopped"},
        {"failed", failed, "Failed: out of memory"},
    };
    for (const auto& c : cases) EXPECT_EQ(kelp::outcome_text(c.outcome), c.text) << c.name;
    // The opening line counts from 0, so 32 requested frames read 0 to 31, while the finished line
    // counts from 1.
    EXPECT_EQ(kelp::loading_text(video), "Loading a.avi from 0 to 31");
    EXPECT_EQ(kelp::threshold_start_text(8),
              "Performing Codebook selection with threshold value:8");
}

// A step that ended before any poll saw it still shows its opening line,
// once; a step whose opening line a poll showed does not show it again.
TEST(KelpAppStatusTexts, OpeningLineShowsOnceWhateverTheTiming) {
    kelp::LoadResult video;
    video.ok = true;
    video.kind = kelp::LoadKind::Video;
    video.path = "a.avi";
    video.requested = 4;
    video.stored = 4;
    kelp::JobOutcome loaded;
    loaded.kind = JobKind::Load;
    loaded.result = video;
    kelp::JobOutcome selected;
    selected.kind = JobKind::ThresholdSelection;
    selected.result = kelp::ThresholdSelectionResult{kelp::frame_window(0, 4), 10, 40, 40};
    kelp::JobOutcome merged;
    merged.kind = JobKind::CentroidMerge;
    merged.result = kelp::CentroidMergeResult{kelp::frame_window(0, 4), 16, 17};

    kelp::JobProgress selecting;
    selecting.kind = JobKind::ThresholdSelection;
    selecting.running = true;
    selecting.settings.tolerance = 10;
    const kelp::EncoderSettings now;

    const struct {
        const char* name;
        bool polled;  // a poll saw the step running
        kelp::JobOutcome outcome;
        std::vector<std::string> lines;
    } cases[] = {
        {"quick load", false, loaded, {"Loading a.avi from 0 to 3", "Loaded a.avi from 1 To 4"}},
        {"quick selection",
         false,
         selected,
         {"Performing Codebook selection with threshold value:10", "Codebook selection complete."}},
        {"polled selection", true, selected, {"Codebook selection complete."}},
        {"merge has no opening line", false, merged, {"Centroid Merge complete"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kelp::StepLines lines;
        // start begins a new step. One poll that sees the selection running shows its opening
        // line. outcome then returns only the lines not yet shown.
        lines.start();
        if (c.polled) {
            // This poll shows the opening line, so the polled case expects only the closing line
            // from outcome.
            EXPECT_TRUE(lines.progress(selecting, now).has_value());
        }
        EXPECT_EQ(lines.outcome(c.outcome), c.lines);
    }
}

}  // namespace
