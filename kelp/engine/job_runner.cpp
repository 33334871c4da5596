/*
 * Runs one job body at a time on its own thread and hands the outcome back through polling.
 * start() resets the shared JobState and launches the thread. The body reports progress through
 * that state, and its result or exception text is kept until take() joins the thread and clears
 * everything. busy stays raised from start() until take(), so a finished but untaken job still
 * makes start() refuse.
 */
#include "kelp/engine/job_runner.h"

#include <new>
#include <system_error>
#include <utility>

namespace kelp {

JobRunner::~JobRunner() {
    request_stop();
    if (thread_.joinable()) thread_.join();
}

bool JobRunner::start(JobKind kind, const EncoderSettings& settings, const FrameWindow& window,
                      std::string subject, JobBody body) {
    if (busy()) return false;
    // Assigning over a joinable std::thread terminates the program, so any earlier thread is
    // joined first.
    if (thread_.joinable()) thread_.join();
    state_.clear_counters();
    state_.stop = 0;
    state_.done = 0;
    state_.kind = static_cast<std::int32_t>(kind);
    settings_ = settings;
    window_ = window;
    subject_ = std::move(subject);
    result_ = StepResult{};
    error_.clear();
    // Raised before the thread exists, so a second start() or a request_stop() made meanwhile
    // already sees the job.
    state_.busy = 1;
    try {
        thread_ = std::thread([this, body = std::move(body)] {
            job_thread_ = std::this_thread::get_id();
            try {
                result_ = body(state_);
            } catch (const std::bad_alloc&) {
                error_ = "out of memory";
            } catch (const std::exception& e) {
                error_ = e.what();
            }
            job_thread_ = std::thread::id();
            {
                std::lock_guard<std::mutex> lock(end_mutex_);
                // Set under end_mutex_, which wait_for_end's predicate also checks under, so the
                // notification cannot slip between check and wait.
                state_.done.store(1, std::memory_order_release);
            }
            end_.notify_all();
        });
    } catch (const std::system_error&) {
        // The thread could not be created: the state returns to idle and the body never runs.
        state_.kind = 0;
        state_.busy = 0;
        return false;
    }
    return true;
}

bool JobRunner::on_job_thread() const { return job_thread_.load() == std::this_thread::get_id(); }

bool JobRunner::wait_for_end(int ms) {
    std::unique_lock<std::mutex> lock(end_mutex_);
    return end_.wait_for(lock, std::chrono::milliseconds(ms),
                         [this] { return !busy() || ended(); });
}

JobProgress JobRunner::progress() const {
    JobProgress p;
    p.kind = static_cast<JobKind>(state_.kind.load());
    p.running = busy();
    p.ended = ended();
    p.step = state_.step.load();
    p.steps = state_.steps.load();
    p.bar = state_.bar.load();
    p.phase = state_.phase.load();
    p.unique = state_.unique.load();
    p.remaining = state_.remaining.load();
    p.initial = state_.initial.load();
    p.merges = state_.merges.load();
    p.pass = state_.pass.load();
    p.iterations = state_.iterations.load();
    p.drawing = state_.drawing.load() != 0;
    if (p.running) {
        p.settings = settings_;
        p.window = window_;
        p.subject = subject_;
    }
    return p;
}

std::optional<JobOutcome> JobRunner::take() {
    if (!ended()) return std::nullopt;
    // Joining first makes the body's writes to result_ and error_ visible here.
    if (thread_.joinable()) thread_.join();
    JobOutcome o;
    o.kind = static_cast<JobKind>(state_.kind.load());
    o.stopped = state_.stopped.load() != 0;
    o.error = std::move(error_);
    o.result = std::move(result_);
    result_ = StepResult{};
    error_.clear();
    state_.clear_counters();
    state_.kind = 0;
    state_.done = 0;
    state_.stop = 0;
    state_.busy = 0;
    return o;
}

void JobRunner::request_stop() {
    if (busy()) state_.stop = 1;
}

}  // namespace kelp
