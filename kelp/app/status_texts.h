// The status lines of the Kelp encoder, made from the engine's progress and
// results. kelp-encode and the Kelp window both show these, word for word.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kelp/app/raw_output.h"
#include "kelp/engine/job_state.h"
#include "kelp/engine/results.h"
#include "kelp/engine/settings.h"

namespace kelp {

inline constexpr const char* kStartText = "Please Load Bitmap or AVI file";
inline constexpr const char* kReindexFirstText = "Please Reindex data first!";
inline constexpr const char* kReindexFirstMessage = "Please Re-index data before saving";
inline constexpr const char* kResetStartText = "Transferring back original buffer";
inline constexpr const char* kResetDoneText = "Transfer complete";
inline constexpr const char* kOverflowText =
    "Cannot process more than 8000 tiles in Exhaustive mode.";
// The question before an exhaustive selection of more than 8 frames.
inline constexpr const char* kLongRunTitle = "Warning";
inline constexpr const char* kLongRunQuestion =
    "This operation may take a very long time. Continue?";

// "" when the window fits the store, else a note appended to a step's
// closing line, e.g. " (Amount of Frames limited to 6: frames 251 to 256)".
std::string window_note(const FrameWindow& w);

// The line a running job shows on each poll, or none (an exhaustive selection
// before its scan starts, a compress, a load whose file is not open yet).
// `now` gives c and N as the caller shows them, which the centroid merge's
// line uses.
std::optional<std::string> progress_text(const JobProgress& p, const EncoderSettings& now);

// The line shown when a job has ended ("" for a step that shows none, such
// as a compress that did its work).
std::string outcome_text(const JobOutcome& o);

// The lines of each step, for callers that run steps without a job.
std::string motion_static_text(const MotionStaticResult& r);
std::string threshold_start_text(int tolerance);  // shown when the selection starts
std::string threshold_text(const ThresholdSelectionResult& r);
std::string exhaustive_text(const ExhaustiveSelectionResult& r);
std::string centroid_merge_text(const CentroidMergeResult& r);
std::string reindex_text(const ReindexResult& r);
std::string compress_text(const CompressResult& r);
// "" unless Uncomp Delta lost blocks to tile 255, else what was lost, e.g.
// "12 blocks change to tile 255, which Uncomp Delta cannot tell from an
// unchanged block"; kelp-encode adds how to avoid it with its options.
std::string lost_tile255_text(const CompressResult& r);
// The same as the Delta Compresser window shows it: "Warning: ...; keep the
// Codebook Amount at 255 or less", or "".
std::string lost_tile255_warning(const CompressResult& r);
// A save: the success line ("" for the delta frames, which show none) or
// why nothing (more) was written.
std::string save_text(const SaveResult& r);
// The line after saving a raw codebook of that mode.
const char* codebook_saved_message(CodebookMode mode);
// A load: the line before ("Loading ..." for a video, "" otherwise) and after
// ("Loaded ..." or the error).
std::string loading_text(const LoadResult& r);
std::string load_text(const LoadResult& r);

// The opening line of a step that shows one while it runs ("Loading ..." of
// a video load, "Performing Codebook selection ..." of a threshold
// selection), made from its outcome; "" for the other steps.
std::string opening_text(const JobOutcome& o);

// The lines of one job as a poller shows them: each poll's progress line,
// and at the end the closing line, preceded by the step's opening line when
// no poll saw the step running with it (a quick step can end before the
// first poll). So every opening line is shown once, whatever the timing.
class StepLines {
public:
    // A new job has started.
    void start() { opened_ = false; }
    // The line for a poll of the running job, as progress_text().
    std::optional<std::string> progress(const JobProgress& p, const EncoderSettings& now);
    // The lines when the job has ended: the opening line if it is still
    // owed, then the closing line (either may be left out when empty).
    std::vector<std::string> outcome(const JobOutcome& o);

private:
    bool opened_ = false;
};

}  // namespace kelp
