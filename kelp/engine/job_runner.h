// Runs one step at a time on a job thread. The step reports through the
// JobState it is given and checks its stop request; the caller polls and
// takes the outcome once the step has returned. Engine uses it for all of its
// long steps; see engine.h for how a caller drives a job.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "kelp/engine/job_state.h"
#include "kelp/engine/results.h"

namespace kelp {

// The body of a job: runs the step to its end (or to the stop request) on
// the job thread and returns its result.
using JobBody = std::function<StepResult(JobState&)>;

class JobRunner {
public:
    JobRunner() = default;
    ~JobRunner();  // requests stop and waits for the step
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    // Starts `body` on the job thread; false (and nothing started) while a
    // job is busy.
    bool start(JobKind kind, const EncoderSettings& settings, const FrameWindow& window,
               std::string subject, JobBody body);

    bool busy() const { return state_.busy.load() != 0; }
    // The step has returned; take() hands over its outcome.
    bool ended() const { return busy() && state_.done.load(std::memory_order_acquire) != 0; }
    // True on the job thread of the running job.
    bool on_job_thread() const;

    JobProgress progress() const;

    // Once the step has returned: waits for the thread, clears the job state
    // and returns the outcome. Empty while the step still runs or when no
    // job is busy.
    std::optional<JobOutcome> take();

    // Waits up to `ms` milliseconds for the step to return; true once it has
    // (or when no job is busy).
    bool wait_for_end(int ms);

    // Asks the running step to end early; nothing when no job is busy.
    void request_stop();

    JobState& state() { return state_; }
    const JobState& state() const { return state_; }

private:
    JobState state_;
    std::thread thread_;
    std::atomic<std::thread::id> job_thread_{};
    EncoderSettings settings_;
    FrameWindow window_;
    std::string subject_;
    StepResult result_;
    std::string error_;
    std::mutex end_mutex_;
    std::condition_variable end_;
};

}  // namespace kelp
