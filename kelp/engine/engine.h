// Kelp VQ engine: the stores and every operation on them.
//
// API overview
//   kelp::Engine holds all state of one encoder: the working and as-loaded
//   frame stores, the working and as-loaded codebooks, the index map, the
//   four pictures (source, reconstruction, C64 preview: 320 x 200 grey;
//   codebook: 128 x 128 grey), the tile list of exhaustive selection, the
//   frame index maps, delta maps, encoded frames and their sizes, the
//   reindexed state and the job counters. Everything is allocated once in
//   the constructor. Several engines may exist side by side.
//
//   Values the main window reads from its gadgets are passed in at the point
//   where they are read: current frame c, amount of frames N, tolerance T,
//   codebook amount A, iterations It, and the dither switches (RenderSettings).
//   A window that runs past the last slot (c + N > 256) is clamped to
//   N = 256 - c by every operation, which then says so in its status text.
//
//   Main-thread steps report their status line and progress bar (0..255)
//   through a Reporter:
//     store_frame / store_codebook   frame and codebook loading (both stores)
//     motion_static                  the motion-static filter, then a render
//     run_threshold_selection        "BSM/Prune" with Brute Search Mode off
//     render_frame                   the three pictures and the index map of a slot
//     reindex_c64                    "C64 Reindex" (switches dithering off)
//     reset                          "Reset"
//     fill_frame_index_maps, build_delta_maps, encode_all
//                                    the "Compress" steps over the reindexed window
//
//   The two long jobs run on a worker thread:
//     start_exhaustive_selection(p)  "BSM/Prune" with Brute Search Mode on
//     start_centroid_merge(p)        "Cluster"
//   Both refuse (return false) while a job is busy. The main thread calls
//   poll() on its timer (100 ms for the selection, 500 ms for the merge): it
//   returns the status text and progress-bar value to show, and once the
//   worker has set done it takes over the result, renders frame c and ends
//   the job. While busy() is true the caller must not run any other step
//   that touches the stores or the pictures. run_job() does start-to-end for
//   batch use. The worker bodies select_exhaustive() and centroid_merge()
//   may also be called directly on one thread.
//
//   The pictures are drawn under picture_mutex(); a window refreshing its
//   picture gadgets while a worker runs holds that mutex while it copies.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kelp/engine/delta_coding.h"
#include "kelp/engine/job_state.h"
#include "kelp/engine/levels.h"
#include "kelp/engine/stores.h"
#include "kelp/engine/tile_search.h"

namespace kelp {

// Where main-thread steps show their progress. Either member may be empty.
struct Reporter {
    std::function<void(const std::string&)> status;  // the status line
    std::function<void(int)> bar;                    // the progress bar, 0..255

    void say(const std::string& text) const {
        if (status) status(text);
    }
    void progress(int value) const {
        if (bar) bar(value);
    }
};

// Gadget values a render reads: the codebook amount and the dither switches.
struct RenderSettings {
    int amount = 256;  // "Codebook Amount" A, 2..256
    DitherSettings dither;
};

// Set by reindex_c64: the remembered window the compressor works on and the
// output mode in force when reindexing.
struct ReindexState {
    bool set = false;
    int start = 0;
    int count = 0;
    OutputMode mode = OutputMode::Multicolour;
};

struct ExhaustiveParams {
    int current_frame = 0;  // c
    int frames = 32;        // N, read when the scan starts
    int amount = 256;       // A, read once the scan has ended ...
    // ... unless this is set, in which case it is called at that point, on
    // the worker thread (the window reads its "Codebook Amount" gadget there).
    std::function<int()> read_amount;
    RenderSettings settings;  // for the render of frame c before the worker starts
};

struct CentroidParams {
    int current_frame = 0;  // c, remembered as c0 for the whole merge
    int frames = 32;        // N
    int iterations = 16;    // It, 1..32: It + 1 passes
    RenderSettings settings;  // A and the dither switches of the per-pass render
};

// What the main thread sees when its timer polls.
struct PollView {
    int current_frame = 0;  // c as the main thread sees it
    int frames = 32;        // N as the main thread sees it
    RenderSettings settings;  // for the render that completes the job
};

struct JobReport {
    bool running = false;   // a job was busy when polled
    bool finished = false;  // the job ended now and its result was taken over
    std::optional<std::string> status;  // new status line, if any
    std::optional<int> bar;             // new progress bar value, if any
    bool refresh_reconstruction = true; // false while the worker draws it
};

// The status line and progress bar a running job shows while done is not
// yet set (nothing for a selection that has not started scanning).
JobReport progress_report(const JobState& job, const PollView& view);

// N limited so that the window c .. c + N - 1 stays inside the store (and at
// least 1 frame). c is limited to 0..255.
int clamp_frames(int c, int n);
// "" when the window fits, else a note for the status line.
std::string window_note(int c, int n);

class Engine {
public:
    Engine();
    ~Engine();  // waits for a running worker
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // ---- stores --------------------------------------------------------
    FrameStore& frames() { return frames_; }
    const FrameStore& frames() const { return frames_; }
    FrameStore& loaded_frames() { return loaded_frames_; }
    Codebook& codebook() { return codebook_; }
    const Codebook& codebook() const { return codebook_; }
    Codebook& loaded_codebook() { return loaded_codebook_; }
    const IndexMap& index_map() const { return index_map_; }

    const GreyPicture& source_picture() const { return source_; }
    const GreyPicture& reconstruction_picture() const { return reconstruction_; }
    const GreyPicture& c64_picture() const { return c64_preview_; }
    const GreyPicture& codebook_picture() const { return codebook_picture_; }
    // The source picture a loader draws onto (it keeps the previous frame
    // outside a smaller picture).
    GreyPicture& source_picture() { return source_; }
    std::mutex& picture_mutex() { return picture_mutex_; }

    // Tile list of exhaustive selection: slots of 64 values; after a run,
    // slots 0..255 are the new codebook tiles.
    static constexpr int kTileListSlots = kMaxDistinctBlocks + 1;
    std::int32_t* tile_list() { return tile_list_.data(); }
    const std::int32_t* tile_list() const { return tile_list_.data(); }

    // ---- loading -------------------------------------------------------
    // Writes a 320 x 200 grey frame into slot `slot` of both frame stores.
    void store_frame(int slot, const std::uint8_t* grey);
    // Writes a 128 x 128 grey picture into both codebooks, redraws the
    // codebook picture and clears the reindexed state.
    void store_codebook(const std::uint8_t* grey);
    // Redraws the codebook picture from the working codebook.
    void redraw_codebook_picture();

    // ---- blocks and tiles ----------------------------------------------
    // Tile 0..A-1 with the smallest squared distance to `block`; ties go to
    // the lowest tile number.
    int nearest_tile(const Block& block, int amount) const;
    // Fills the index map for frame slot f and draws the reconstruction.
    void compute_index_map(int f, int amount);
    // Makes blocks that differ from the previous frame by a mean below T
    // equal to it, over the window c .. c + N - 1; then renders frame c.
    void motion_static(int c, int n, int tolerance, const RenderSettings& rs,
                       const Reporter& rep);

    // ---- codebook selection ------------------------------------------
    // Threshold selection over the window; returns the number of blocks
    // found new (tiles 0..min(l, 255) - 1 hold them). Renders frame c.
    int select_threshold(int c, int n, int tolerance, const RenderSettings& rs,
                         const Reporter& rep);
    // "BSM/Prune" with Brute Search Mode off, status texts included. The
    // caller has set its "Codebook Amount" gadget to 256 (rs.amount).
    void run_threshold_selection(int c, int n, int tolerance, const RenderSettings& rs,
                                 const Reporter& rep);
    // Body of the exhaustive-selection worker.
    void select_exhaustive(const ExhaustiveParams& p);
    // Reduces tile-list slots 0..n-1 to A - 1 tiles by closest-pair merging
    // and compacts them to slots 0 and up.
    void merge_closest_pairs(int n, int amount);

    // ---- centroid merge ----------------------------------------------
    // Body of the centroid-merge worker.
    void centroid_merge(const CentroidParams& p);

    // ---- jobs ----------------------------------------------------------
    bool start_exhaustive_selection(const ExhaustiveParams& p);
    bool start_centroid_merge(const CentroidParams& p);
    JobReport poll(const PollView& view);
    // Starts nothing; waits for the running job, polling every period_ms and
    // passing each report to `rep`, until it has finished.
    void run_job(const PollView& view, const Reporter& rep, int period_ms = 100);
    bool busy() const { return job_.busy.load() != 0; }
    const JobState& job() const { return job_; }

    // ---- C64 mapping, render, reindex -------------------------------
    void render_frame(int f, const RenderSettings& rs);
    // "C64 Reindex" over the window; switches dithering off in `rs`.
    void reindex_c64(int c, int n, RenderSettings& rs, const Reporter& rep);
    void dedup_codebook();
    const ReindexState& reindexed() const { return reindexed_; }
    void clear_reindexed() { reindexed_.set = false; }

    // "Reset": as-loaded frames and codebook back over the working ones.
    void reset(int c, const RenderSettings& rs, const Reporter& rep);

    // ---- delta compression (over the reindexed window) --------------
    // Renders each frame of the remembered window and keeps its index map
    // as frame index map p; then renders the first frame again.
    void fill_frame_index_maps(const RenderSettings& rs);
    void build_delta_maps();
    void encode_all(DeltaMethod m);
    int delta_frames() const { return reindexed_.count; }  // M
    const std::uint8_t* frame_index_map(int i) const { return frame_index_maps_.get() + i * kIndexMapSize; }
    const std::int32_t* delta_map(int i) const { return delta_maps_.get() + i * kIndexMapSize; }
    const std::uint8_t* encoded_frame(int i) const {
        return encoded_.get() + static_cast<std::size_t>(i) * kMaxEncodedFrame;
    }
    int frame_size(int i) const { return sizes_[i]; }
    int total_size() const { return total_; }

private:
    void render_locked(int f, const RenderSettings& rs);
    void compute_index_map_locked(int f, int amount);
    void redraw_codebook_locked();
    void complete_selection(const PollView& view, JobReport& r);
    void complete_merge(const PollView& view, JobReport& r);
    void end_job();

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
    std::mutex picture_mutex_;

    std::vector<std::int32_t> tile_list_;

    ReindexState reindexed_;
    std::unique_ptr<std::uint8_t[]> frame_index_maps_;  // 262,145 bytes
    std::unique_ptr<std::int32_t[]> delta_maps_;        // 262,145 values
    std::unique_ptr<std::uint8_t[]> encoded_;           // 256 x 1536 (+1) bytes
    std::vector<int> sizes_;                            // 257
    int total_ = 0;

    JobState job_;
    std::thread worker_;
    int job_frames_ = 0;   // N the running job uses, after clamping
    int job_clamped_ = 0;  // frames requested when the job's window was clamped
    int job_c_ = 0;
};

}  // namespace kelp
