// Kelp VQ engine: the stores and every step on them.
//
// What the engine holds
//   kelp::Engine holds all state of one encoder: the working and as-loaded
//   frame stores (256 slots of 320 x 200 grey frames), the working and
//   as-loaded codebooks (256 tiles of 8 x 8), the index map of the frame
//   rendered last, four pictures (source, reconstruction and C64 preview of
//   that frame, 320 x 200; the codebook, 128 x 128), the tile list of
//   exhaustive selection, the frame index maps, delta maps and encoded frames
//   of the compressor, the reindexed state and one job runner. Everything is
//   allocated once in the constructor. Several engines may exist side by side.
//
// Settings
//   Every step takes one EncoderSettings (settings.h): the current frame c,
//   the amount of frames N, the tolerance T, the codebook amount A, the
//   iterations It and the dither switches. A step works on the window of
//   frames c .. c + N - 1; a window that runs past the last slot (c + N > 256)
//   is clamped to N = 256 - c, and the step's result says so
//   (FrameWindow::clamped()).
//
// Steps
//   Long steps run as jobs on the job thread (start_*) and can also be run to
//   the end on the calling thread (the plain calls, for tests and tools):
//     start_motion_static        motion_static          motion-static filter over the window, then
//     render c start_threshold_selection  select_threshold       threshold codebook selection, then
//     render c start_exhaustive_selection select_exhaustive      exhaustive selection (distinct
//     blocks, closest pairs) start_centroid_merge       centroid_merge         It + 1 centroid
//     passes over the window start_reindex              reindex_c64            bake the C64 levels
//     into the window and the codebook start_compress             compress               frame
//     index maps, delta maps and coding of the
//                                                       reindexed window
//     start_encode               encode_all             the coding again with another method
//     start_job                  (any body)             a step of the caller's own, e.g. frame
//     loading
//   Short steps run on the calling thread only: store_frame, store_codebook,
//   render_frame, compute_index_map, reset, dedup_codebook, build_delta_maps,
//   encode_all.
//
//   Each step ends with a small result (results.h): counts, the overflow of
//   exhaustive selection, the clamped window, the dither change of
//   reindexing. The engine produces no text; kelp/app/status_texts.h turns
//   progress and results into the status lines.
//
//   While a job is busy, every step that touches the stores or the pictures
//   refuses: a start_* returns false, a plain step returns false or an empty
//   optional. Only the running job's own thread may call them (so the body of
//   a start_job may store frames). Reading pictures is always allowed through
//   snapshot_pictures(), which copies them under the engine's lock.
//
// Driving a job from a window (main thread, timer)
//     EncoderSettings s = settings_from_gadgets();
//     if (!engine.start_centroid_merge(s)) return;       // a job is busy
//     timer.start(500);                                   // 100 ms for exhaustive selection
//   on each tick:
//     JobPoll p = engine.poll(settings_from_gadgets());
//     if (!p.outcome) {                                   // still running
//         if (auto text = progress_text(p.progress, s_now)) status(*text);
//         if (p.progress.bar >= 0) bar(p.progress.bar);
//         show(engine.snapshot_pictures());               // consistent copies
//         return;
//     }
//     timer.stop();                                       // job over, engine idle
//     status(outcome_text(*p.outcome));
//     if (auto* r = p.outcome->get<ReindexResult>()) apply_dither(r->dither);
//     show(engine.snapshot_pictures());
//   on close:
//     engine.request_stop();                              // the step ends at its next frame or
//     pass engine.wait(settings_from_gadgets());               // returns quickly after a stop
//   A batch caller starts a job and calls wait(), which polls for it.
//
//   poll() takes the outcome on the calling thread: for exhaustive selection
//   it copies the selected tiles into the codebook there, and after an
//   exhaustive selection or a centroid merge it renders frame c as given by
//   the settings passed to poll() (the frame the window shows now).
//
// Codebook amount of exhaustive selection
//   The merge phase needs A once the distinct-block scan has ended. The job
//   takes A from its settings when it starts; while it scans (progress.phase
//   is 1) the caller may hand it a newer value with hand_amount(), and the
//   value last handed in when the scan ends is the one used. A caller that
//   lets the user change A during the scan forwards every change, so the
//   value in force at the end of the scan is used.
//
// Stopping
//   request_stop() asks the running step to end. Every long step checks the
//   request between frames, block rows, passes or merges, so a stop is taken
//   up within one frame's work. A stopped step leaves the stores as they are
//   at that point, each unit of work either done completely or not at all:
//     motion-static    block rows before the stop are filtered, the rest not;
//     threshold        the tiles found so far are kept;
//     exhaustive       the codebook stays cleared (the selection clears it
//                      when it starts) and no tile is taken over;
//     centroid merge   the codebook holds the result of the last complete pass;
//     reindex          the frames before the stop hold output levels, the
//                      codebook is not mapped and the reindexed state is not set;
//     compress         the coded frames are not complete (result.frames is 0).
//   The as-loaded stores are never changed by a step, so reset() brings back
//   the frames and codebook as loaded. The outcome's `stopped` says the step
//   ended early.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kelp/engine/delta_coding.h"
#include "kelp/engine/job_runner.h"
#include "kelp/engine/job_state.h"
#include "kelp/engine/levels.h"
#include "kelp/engine/results.h"
#include "kelp/engine/settings.h"
#include "kelp/engine/stores.h"
#include "kelp/engine/tile_search.h"

namespace kelp {

// Set by reindexing: the window the compressor works on, and the output mode
// and greys in force when reindexing.
struct ReindexState {
    bool set = false;
    int start = 0;
    int count = 0;
    OutputMode mode = OutputMode::Multicolour;
    Levels levels = Levels::Classic;
    GreySet greys;  // the greys the frames and the codebook now hold
};

enum class Picture { Source, Reconstruction, C64, Codebook };

// Copies of the four pictures, taken together under the engine's lock.
struct PictureSnapshot {
    std::vector<std::uint8_t> source;          // 320 x 200 grey, row-major
    std::vector<std::uint8_t> reconstruction;  // 320 x 200
    std::vector<std::uint8_t> c64;             // 320 x 200
    std::vector<std::uint8_t> codebook;        // 128 x 128
};

// What a poll sees: the progress of the running job, and its outcome once it
// has ended (the engine is then idle again).
struct JobPoll {
    JobProgress progress;
    std::optional<JobOutcome> outcome;
};

class Engine {
public:
    Engine();
    ~Engine();  // stops a running job and waits for it
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // ---- stores --------------------------------------------------------
    // The mutable stores are for loaders and tests, and only while no job
    // runs (or from the running job's own body).
    FrameStore& frames() { return frames_; }
    const FrameStore& frames() const { return frames_; }
    FrameStore& loaded_frames() { return loaded_frames_; }
    Codebook& codebook() { return codebook_; }
    const Codebook& codebook() const { return codebook_; }
    Codebook& loaded_codebook() { return loaded_codebook_; }
    const IndexMap& index_map() const { return index_map_; }

    // Direct views of the pictures, valid only while no job runs; while one
    // runs use the snapshots.
    const GreyPicture& source_picture() const { return source_; }
    const GreyPicture& reconstruction_picture() const { return reconstruction_; }
    const GreyPicture& c64_picture() const { return c64_preview_; }
    const GreyPicture& codebook_picture() const { return codebook_picture_; }

    // Copies of the pictures under the engine's lock; safe at any time, also
    // while a job draws them.
    PictureSnapshot snapshot_pictures() const;
    std::vector<std::uint8_t> snapshot_picture(Picture which) const;

    // Tile list of exhaustive selection: slots of 64 values; after a run,
    // slots 0..255 are the new codebook tiles.
    static constexpr int kTileListSlots = kMaxDistinctBlocks + 1;
    const std::int32_t* tile_list() const { return tile_list_.data(); }

    // ---- loading -------------------------------------------------------
    // Writes a 320 x 200 grey frame into slot `slot` of both frame stores and
    // shows it as the source picture.
    bool store_frame(int slot, const std::uint8_t* grey);
    // Writes a 128 x 128 grey picture into both codebooks, redraws the
    // codebook picture and clears the reindexed state.
    bool store_codebook(const std::uint8_t* grey);

    // ---- blocks and tiles ----------------------------------------------
    // Tile 0..A-1 with the smallest squared distance to `block`; ties go to
    // the lowest tile number.
    int nearest_tile(const Block& block, int amount) const;
    // Fills the index map for frame slot f and draws the reconstruction.
    // Each block gets its nearest tile, except on a codebook reindexed to
    // the nearest greys: there the part of the squared error in the
    // difference of the block means counts only kNearestMeanWeight / 8
    // (TileSearch::nearest_weighted).
    bool compute_index_map(int f, int amount);

    // ---- long steps, on the calling thread -------------------------------
    // Each returns an empty optional, and does nothing, while a job is busy.
    // Blocks that differ from the previous frame by a mean below T become
    // equal to it, over the window; then frame c is rendered.
    std::optional<MotionStaticResult> motion_static(const EncoderSettings& s);
    // Threshold selection over the window into the codebook; renders frame c
    // with A from `s` (a seeding run normally passes A = 256, all tiles).
    std::optional<ThresholdSelectionResult> select_threshold(const EncoderSettings& s);
    // Exhaustive selection: scan, merge, take the tiles over into the
    // codebook and render frame c. Clears the reindexed state.
    std::optional<ExhaustiveSelectionResult> select_exhaustive(const EncoderSettings& s);
    // It + 1 centroid passes; the codebook changes after each pass and
    // frame c is rendered after each. Clears the reindexed state.
    std::optional<CentroidMergeResult> centroid_merge(const EncoderSettings& s);
    // Reindexing: maps the window's frames and the codebook onto the
    // output levels, removes duplicate tiles, renders frame c with dithering
    // off and sets the reindexed state. The caller's settings are not
    // changed; the result carries the switched-off dither settings.
    std::optional<ReindexResult> reindex_c64(const EncoderSettings& s);
    // The compressor over the reindexed window: fills the frame index maps
    // (rendering each frame, then the first again), builds the delta maps
    // and codes every frame with `method`. Without the reindexed state it
    // changes nothing and returns reindexed = false.
    std::optional<CompressResult> compress(const EncoderSettings& s, DeltaMethod method);

    // ---- jobs ----------------------------------------------------------
    // The same steps on the job thread. False, and nothing started, while a
    // job is busy. Starting clears the reindexed state for exhaustive
    // selection and centroid merge; exhaustive selection also paints the
    // codebook picture black and renders frame c before its scan starts.
    bool start_motion_static(const EncoderSettings& s);
    bool start_threshold_selection(const EncoderSettings& s);
    bool start_exhaustive_selection(const EncoderSettings& s);
    bool start_centroid_merge(const EncoderSettings& s);
    bool start_reindex(const EncoderSettings& s);
    bool start_compress(const EncoderSettings& s, DeltaMethod method);
    // Codes the frames a compress prepared again with `method` (kind Encode).
    bool start_encode(DeltaMethod method);
    // A step of the caller's own (frame loading) under the same rules:
    // `subject` is passed through to the progress for its texts.
    bool start_job(JobKind kind, const EncoderSettings& s, std::string subject, JobBody body);

    // Progress of the running job; once its step has returned, takes the
    // outcome (see above) and leaves the engine idle. `now` is what the
    // caller shows now: frame c and the settings of the render that ends an
    // exhaustive selection or a centroid merge.
    JobPoll poll(const EncoderSettings& now);
    // Polls every period_ms until the job has ended, passing each progress
    // to `each`, and returns the outcome. Returns an empty outcome
    // (kind None) when no job is busy.
    JobOutcome wait(const EncoderSettings& now,
                    const std::function<void(const JobProgress&)>& each = {}, int period_ms = 100);
    void request_stop();
    // Codebook amount for the merge phase of a running exhaustive selection.
    void hand_amount(int amount);
    bool busy() const { return runner_.busy(); }
    const JobState& job() const { return runner_.state(); }

    // ---- C64 mapping, render, reindex -------------------------------
    // Draws the three pictures of frame slot f and fills the index map, with
    // A and the dither switches of `s`.
    bool render_frame(int f, const EncoderSettings& s);
    // The same with the index map given instead of searched: `map` (1000 tile
    // numbers) must be what the search gives for slot f with these settings
    // and this codebook, such as a frame index map of the last compression,
    // which saves the search when a frame is drawn again.
    bool render_frame_with_map(int f, const EncoderSettings& s, const std::uint8_t* map);
    bool dedup_codebook();
    const ReindexState& reindexed() const { return reindexed_; }
    void clear_reindexed() { reindexed_.set = false; }

    // Reset: the as-loaded frames and codebook back over the working ones,
    // the codebook picture redrawn, frame c rendered, the reindexed state
    // cleared.
    bool reset(const EncoderSettings& s);

    // ---- delta compression (over the reindexed window) --------------
    // The pieces of compress(), for a caller that changes the method or
    // steps through frames: the frame index maps, the delta maps, the coding.
    bool fill_frame_index_maps(const EncoderSettings& s);
    bool build_delta_maps();
    std::optional<CompressResult> encode_all(DeltaMethod m);
    int delta_frames() const { return reindexed_.count; }  // M
    const std::uint8_t* frame_index_map(int i) const {
        return frame_index_maps_.get() + i * kIndexMapSize;
    }
    const std::int32_t* delta_map(int i) const { return delta_maps_.get() + i * kIndexMapSize; }
    const std::uint8_t* encoded_frame(int i) const {
        return encoded_.get() + static_cast<std::size_t>(i) * kMaxEncodedFrame;
    }
    int frame_size(int i) const { return sizes_[i]; }
    int total_size() const { return total_; }
    // The method the coded frames were coded with; empty when the frame
    // index maps or delta maps have changed since.
    std::optional<DeltaMethod> encoded_method() const { return encoded_method_; }

private:
    // True when the calling thread may touch the stores now.
    bool may_touch() const;

    // The step bodies; they run on whichever thread called them and report
    // through the job state they are handed (a job's own, or the runner's
    // idle state for a plain call on the calling thread).
    MotionStaticResult run_motion_static(const EncoderSettings& s, JobState& job);
    ThresholdSelectionResult run_threshold(const EncoderSettings& s, JobState& job);
    void prepare_exhaustive(const EncoderSettings& s);
    ExhaustiveSelectionResult run_exhaustive(const EncoderSettings& s, JobState& job);
    void take_over_selection(const ExhaustiveSelectionResult& r);
    CentroidMergeResult run_centroid_merge(const EncoderSettings& s, JobState& job);
    ReindexResult run_reindex(const EncoderSettings& s, JobState& job);
    // The nearest mapping's part of reindexing the window c .. c + n - 1:
    // chooses the greys, maps the codebook onto them and fits it to the
    // frames. False when stopped (the codebook is then as before).
    bool run_reindex_nearest(const EncoderSettings& s, int c, int n, GreySet& greys, JobState& job);
    static constexpr int kNearestPasses = 2;
    // Weight, in eighths, of the block-mean part of the squared error when a
    // block's tile is chosen from a codebook on the nearest greys.
    static constexpr int kNearestMeanWeight = 6;
    CompressResult run_compress(const EncoderSettings& s, DeltaMethod method, JobState& job);
    CompressResult run_encode_all(DeltaMethod m);
    bool run_fill_frame_index_maps(const EncoderSettings& s, JobState& job);
    void run_build_delta_maps();
    // Removes duplicate tiles; the tiles left over at the end get `fill`.
    void run_dedup(int fill = 0);

    // Draws frame f; `job.drawing` is raised while the reconstruction is drawn.
    void render(int f, const EncoderSettings& s, JobState& job);
    void render(int f, const EncoderSettings& s) { render(f, s, runner_.state()); }
    void render_locked(int f, const EncoderSettings& s, JobState& job,
                       const std::uint8_t* map = nullptr);
    void compute_index_map_locked(int f, int amount);
    // The reconstruction drawn from the index map.
    void draw_index_map_locked();
    void redraw_codebook_picture();
    void finish_job(JobOutcome& outcome, const EncoderSettings& now);

    FrameStore frames_;
    FrameStore loaded_frames_;
    Codebook codebook_;
    Codebook loaded_codebook_;
    IndexMap index_map_{};

    GreyPicture source_{kFrameWidth, kFrameHeight};
    GreyPicture reconstruction_{kFrameWidth, kFrameHeight};
    GreyPicture c64_preview_{kFrameWidth, kFrameHeight};
    GreyPicture codebook_picture_{kCodebookSide, kCodebookSide};
    std::vector<std::int32_t> work_;  // 64,001 grey values of one picture
    TileSearch render_search_;
    mutable std::mutex picture_mutex_;  // held while the pictures are drawn or copied

    std::vector<std::int32_t> tile_list_;

    ReindexState reindexed_;
    std::unique_ptr<std::uint8_t[]> frame_index_maps_;  // 262,145 bytes
    std::unique_ptr<std::int32_t[]> delta_maps_;        // 262,145 values
    std::unique_ptr<std::uint8_t[]> encoded_;           // 256 x 1536 (+1) bytes
    std::vector<int> sizes_;                            // 257
    int total_ = 0;
    std::optional<DeltaMethod> encoded_method_;

    JobRunner runner_;  // last member: destroyed (stopped and joined) first
};

}  // namespace kelp
