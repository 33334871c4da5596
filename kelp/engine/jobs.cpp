// The engine's long steps as jobs: starting them on the job runner, polling
// them, and taking over their outcome on the polling thread.
#include <algorithm>

#include "kelp/engine/engine.h"

namespace kelp {

bool Engine::start_job(JobKind kind, const EncoderSettings& s, std::string subject, JobBody body) {
    if (!may_touch()) return false;
    return runner_.start(kind, s, frame_window(s), std::move(subject), std::move(body));
}

bool Engine::start_motion_static(const EncoderSettings& s) {
    return start_job(JobKind::MotionStatic, s, "",
                     [this, s](JobState& job) { return StepResult(run_motion_static(s, job)); });
}

bool Engine::start_threshold_selection(const EncoderSettings& s) {
    return start_job(JobKind::ThresholdSelection, s, "",
                     [this, s](JobState& job) { return StepResult(run_threshold(s, job)); });
}

bool Engine::start_exhaustive_selection(const EncoderSettings& s) {
    if (!may_touch()) return false;
    // On the calling thread before the scan: the codebook picture goes black
    // and frame c is rendered.
    prepare_exhaustive(s);
    runner_.state().amount = s.amount;
    return start_job(JobKind::ExhaustiveSelection, s, "",
                     [this, s](JobState& job) { return StepResult(run_exhaustive(s, job)); });
}

bool Engine::start_centroid_merge(const EncoderSettings& s) {
    if (!may_touch()) return false;
    clear_reindexed();
    return start_job(JobKind::CentroidMerge, s, "",
                     [this, s](JobState& job) { return StepResult(run_centroid_merge(s, job)); });
}

bool Engine::start_reindex(const EncoderSettings& s) {
    return start_job(JobKind::Reindex, s, "",
                     [this, s](JobState& job) { return StepResult(run_reindex(s, job)); });
}

bool Engine::start_compress(const EncoderSettings& s, DeltaMethod method) {
    return start_job(JobKind::Compress, s, "", [this, s, method](JobState& job) {
        return StepResult(run_compress(s, method, job));
    });
}

bool Engine::start_encode(DeltaMethod method) {
    EncoderSettings s;
    s.current_frame = reindexed_.start;
    s.frames = reindexed_.count;
    return start_job(JobKind::Encode, s, "",
                     [this, method](JobState&) { return StepResult(run_encode_all(method)); });
}

void Engine::request_stop() { runner_.request_stop(); }

void Engine::hand_amount(int amount) {
    if (runner_.busy() &&
        static_cast<JobKind>(runner_.state().kind.load()) == JobKind::ExhaustiveSelection)
        runner_.state().amount = amount;
}

JobPoll Engine::poll(const EncoderSettings& now) {
    JobPoll r;
    r.progress = runner_.progress();
    if (!r.progress.ended) return r;
    std::optional<JobOutcome> outcome = runner_.take();
    if (!outcome) return r;
    finish_job(*outcome, now);
    r.outcome = std::move(outcome);
    return r;
}

void Engine::finish_job(JobOutcome& outcome, const EncoderSettings& now) {
    if (!outcome.error.empty()) return;
    switch (outcome.kind) {
    case JobKind::ExhaustiveSelection:
        // The tiles are taken over here, also after an overflow (the tile
        // list then holds the first blocks of the window); a stopped
        // selection leaves the codebook as it cleared it.
        if (const auto* r = outcome.get<ExhaustiveSelectionResult>(); r && !outcome.stopped)
            take_over_selection(*r);
        render(now.current_frame, now);
        break;
    case JobKind::CentroidMerge: render(now.current_frame, now); break;
    default: break;
    }
}

JobOutcome Engine::wait(const EncoderSettings& now,
                        const std::function<void(const JobProgress&)>& each, int period_ms) {
    if (!runner_.busy()) return JobOutcome{};
    for (;;) {
        JobPoll p = poll(now);
        if (p.outcome) return std::move(*p.outcome);
        if (each) each(p.progress);
        runner_.wait_for_end(std::max(period_ms, 1));
    }
}

}  // namespace kelp
