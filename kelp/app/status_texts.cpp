/*
 * Turns engine results and job progress into the status lines the window shows. progress_text
 * makes the line while a job runs, and outcome_text the line when it ends, by dispatching on the
 * result variant to one text function per step. StepLines joins the two: when a job finishes
 * before any progress line was shown, it first adds the line that would have opened it.
 * window_note appends a notice whenever a frame window was cut short at the last slot.
 */
#include "kelp/app/status_texts.h"

namespace kelp {

namespace {

std::string number(int v) { return std::to_string(v); }

std::string loading_line(const std::string& path, int c, int count) {
    // The end frame is inclusive: c = 10 and count = 5 give "from 10 to 14".
    return "Loading " + path + " from " + number(c) + " to " + number(c + count - 1);
}

// Lines for a step that ended early on a stop request.
std::string stopped_text(JobKind kind) {
    switch (kind) {
    case JobKind::Load: return "Loading stopped";
    case JobKind::MotionStatic: return "Motionstatic process stopped";
    case JobKind::ThresholdSelection:
    case JobKind::ExhaustiveSelection: return "Codebook selection stopped";
    case JobKind::CentroidMerge: return "Centroid Merge stopped";
    case JobKind::Reindex: return "Reindexing stopped";
    case JobKind::Compress:
    case JobKind::Encode: return "Compression stopped";
    case JobKind::Save: return "Saving stopped";
    case JobKind::None: break;
    }
    return "Stopped";
}

}  // namespace

std::string window_note(const FrameWindow& w) {
    // Unclamped windows add nothing; a clamped window starting at slot 5 reports kSlots - 5
    // frames, numbered 6 to kSlots.
    if (!w.clamped()) return "";
    return " (Amount of Frames limited to " + number(kSlots - w.start) + ": frames " +
           number(w.start + 1) + " to " + number(kSlots) + ")";
}

std::optional<std::string> progress_text(const JobProgress& p, const EncoderSettings& now) {
    if (!p.running) return std::nullopt;
    switch (p.kind) {
    case JobKind::MotionStatic:
        // The step is shown times four as a percentage, so step 25 reads 100%.
        return "Motionstatic process:" + number(p.step * 4) +
               "%. Using Tolerance:" + number(p.settings.tolerance);
    case JobKind::ThresholdSelection: return threshold_start_text(p.settings.tolerance);
    case JobKind::ExhaustiveSelection:
        // The phase 1 count is shown as unique - 1; any phase other than 1 or 2 shows no line.
        if (p.phase == 1) return "Pre-optimizing tiles:" + number(p.unique - 1);
        if (p.phase == 2) return "Amount of Blocks left:" + number(p.remaining);
        return std::nullopt;
    case JobKind::CentroidMerge: {
        // c and N as the caller shows them now.
        const FrameWindow w = frame_window(now);
        return "Centroid Merge. Frames " + number(w.start + 1) + " to " + number(w.end()) +
               " Iteration:" + number(p.pass);
    }
    case JobKind::Reindex: return "Reindexing to C64 image:" + number(p.step);
    case JobKind::Load:
        // No line until the load knows its frame count.
        if (p.steps > 0) return loading_line(p.subject, p.window.start, p.steps);
        return std::nullopt;
    case JobKind::Compress:
    case JobKind::Encode:
    case JobKind::Save:
    // These kinds show no progress line while they run; their results carry the message.
    case JobKind::None: break;
    }
    return std::nullopt;
}

std::string motion_static_text(const MotionStaticResult& r) {
    return "Motionstatic process complete" + window_note(r.window);
}

std::string threshold_start_text(int tolerance) {
    return "Performing Codebook selection with threshold value:" + number(tolerance);
}

std::string threshold_text(const ThresholdSelectionResult& r) {
    return "Codebook selection complete." + window_note(r.window);
}

std::string exhaustive_text(const ExhaustiveSelectionResult& r) {
    // On overflow the fixed overflow text replaces the count and the window note.
    if (r.overflow) return kOverflowText;
    return "Amount of Blocks left:" + number(r.remaining) + window_note(r.window);
}

std::string centroid_merge_text(const CentroidMergeResult& r) {
    return "Centroid Merge complete" + window_note(r.window);
}

std::string reindex_text(const ReindexResult& r) {
    return "Reindexed to C64 image" + window_note(r.window);
}

// A successful compression shows nothing; without reindexing it shows the reindex-first text.
std::string compress_text(const CompressResult& r) { return r.reindexed ? "" : kReindexFirstText; }

std::string lost_tile255_text(const CompressResult& r) {
    // A count of zero or less gives an empty text, so both this and the warning add no line.
    if (r.lost_tile255_blocks <= 0) return "";
    return number(r.lost_tile255_blocks) +
           " blocks change to tile 255, which Uncomp Delta cannot tell from an unchanged block";
}

std::string lost_tile255_warning(const CompressResult& r) {
    const std::string lost = lost_tile255_text(r);
    return lost.empty() ? "" : "Warning: " + lost + "; keep the Codebook Amount at 255 or less";
}

const char* codebook_saved_message(CodebookMode mode) {
    switch (mode) {
    case CodebookMode::Hires: return "Saved Hires codebook";
    case CodebookMode::Interlaced: return "Saved interlaced codebook";
    case CodebookMode::Multicolour: break;
    }
    return "Saved MCol codebook";
}

std::string save_text(const SaveResult& r) {
    if (!r.ok) {
        switch (r.problem) {
        case SaveProblem::NotReindexed: return kReindexFirstMessage;
        case SaveProblem::Busy: return "Cannot save while another step is running";
        case SaveProblem::Stopped: return "Saving stopped";
        case SaveProblem::Write:
        case SaveProblem::None: break;
        }
        // Write failures, and a failed result with no problem set, show the path, adding ": error"
        // only when there is an error text.
        return "Could not write " + r.path + (r.error.empty() ? "" : ": " + r.error);
    }
    switch (r.kind) {
    case SaveKind::CodebookBitmap: return "Saved codebook bitmap";
    case SaveKind::PreviewBitmap: return "Saved preview bitmap";
    case SaveKind::C64Bitmap: return "Saved C64 preview bitmap";
    case SaveKind::PreviewStream: return "Saved preview bitmap stream" + window_note(r.window);
    case SaveKind::C64PreviewStream:
        return "Saved " + number(r.window.count) + " c64 preview bitmap stream" +
               window_note(r.window);
    case SaveKind::C64Codebook:
        // The output mode becomes the two flags codebook_mode takes, so Interlaced gives the
        // interlaced message and Multicolour falls through to "Saved MCol codebook".
        return codebook_saved_message(
            codebook_mode(r.mode == OutputMode::Hires, r.mode == OutputMode::Interlaced));
    case SaveKind::VqFrame: return "Saved VQ frame";
    case SaveKind::VqStream:
        return "Saved " + number(r.window.count) + " VQ frames" + window_note(r.window);
    case SaveKind::DeltaFrames: break;
    }
    // The window shows no message after saving the delta frames.
    return "";
}

std::string loading_text(const LoadResult& r) {
    // Only a video load with a positive frame count has an opening line; pictures and codebooks
    // load without one.
    if (r.kind != LoadKind::Video || r.requested <= 0) return "";
    return loading_line(r.path, r.first_slot, r.requested);
}

std::string load_text(const LoadResult& r) {
    if (!r.ok) return r.error;
    switch (r.kind) {
    case LoadKind::Video:
        // Frames are shown 1-based here (first_slot + 1 to first_slot + requested), while a
        // picture load shows first_slot as stored.
        return "Loaded " + r.path + " from " + number(r.first_slot + 1) + " To " +
               number(r.first_slot + r.requested);
    case LoadKind::Picture: return "Loaded " + r.path + " to frame " + number(r.first_slot);
    case LoadKind::Codebook: break;
    }
    return "Loaded " + r.path + " codebook";
}

std::string opening_text(const JobOutcome& o) {
    // A job that failed gets no opening line, only the "Failed:" line from outcome_text.
    if (!o.error.empty()) return "";
    if (const auto* r = o.get<LoadResult>()) return loading_text(*r);
    if (const auto* r = o.get<ThresholdSelectionResult>())
        return threshold_start_text(r->tolerance);
    return "";
}

std::optional<std::string> StepLines::progress(const JobProgress& p, const EncoderSettings& now) {
    auto text = progress_text(p, now);
    // A shown progress line already opened the step, so outcome() must not add the opening line
    // again.
    if (text) opened_ = true;
    return text;
}

std::vector<std::string> StepLines::outcome(const JobOutcome& o) {
    std::vector<std::string> lines;
    // A job that finished before any progress poll still gets its opening line, such as "Loading
    // ..." before "Loaded ...".
    if (!opened_) {
        std::string opening = opening_text(o);
        if (!opening.empty()) lines.push_back(std::move(opening));
    }
    // Reset for the next job, whether or not this outcome shows a line.
    opened_ = false;
    std::string closing = outcome_text(o);
    if (!closing.empty()) lines.push_back(std::move(closing));
    return lines;
}

std::string outcome_text(const JobOutcome& o) {
    // An error wins over a stop, and a stop over the result, whatever the result holds.
    if (!o.error.empty()) return "Failed: " + o.error;
    if (o.stopped) return stopped_text(o.kind);
    struct Visit {
        std::string operator()(const std::monostate&) const { return ""; }
        std::string operator()(const LoadResult& r) const { return load_text(r); }
        std::string operator()(const MotionStaticResult& r) const { return motion_static_text(r); }
        std::string operator()(const ThresholdSelectionResult& r) const {
            return threshold_text(r);
        }
        std::string operator()(const ExhaustiveSelectionResult& r) const {
            return exhaustive_text(r);
        }
        std::string operator()(const CentroidMergeResult& r) const {
            return centroid_merge_text(r);
        }
        std::string operator()(const ReindexResult& r) const { return reindex_text(r); }
        std::string operator()(const CompressResult& r) const { return compress_text(r); }
        std::string operator()(const SaveResult& r) const { return save_text(r); }
    };
    // Each alternative of the result variant has its own text; a result with no value (monostate)
    // shows nothing.
    return std::visit(Visit{}, o.result);
}

}  // namespace kelp
