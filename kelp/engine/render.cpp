// The frame render (source, reconstruction and C64 preview of one slot),
// reindexing to the C64's levels, codebook de-duplication and Reset.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kelp/engine/block_access.h"
#include "kelp/engine/distance.h"
#include "kelp/engine/engine.h"

namespace kelp {

bool Engine::render_frame(int f, const EncoderSettings& s) {
    if (!may_touch()) return false;
    render(f, s);
    return true;
}

void Engine::render(int f, const EncoderSettings& s, JobState& job) {
    std::lock_guard<std::mutex> lock(picture_mutex_);
    render_locked(f, s, job);
}

void Engine::render_locked(int f, const EncoderSettings& s, JobState& job) {
    f = std::clamp(f, 0, kSlots - 1);
    std::memcpy(source_.pixels.get(), frames_.frame(f), kFramePixels);
    job.drawing = 1;
    compute_index_map_locked(f, s.amount);
    for (int i = 0; i < kFramePixels; ++i) work_[i] = reconstruction_.pixels[i];
    job.drawing = 0;
    map_frame_levels(work_.data(), s.dither);
    for (int i = 0; i < kFramePixels; ++i) c64_preview_.pixels[i] = static_cast<std::uint8_t>(work_[i] & 255);
}

std::optional<ReindexResult> Engine::reindex_c64(const EncoderSettings& s) {
    if (!may_touch()) return std::nullopt;
    return run_reindex(s, runner_.state());
}

ReindexResult Engine::run_reindex(const EncoderSettings& s, JobState& job) {
    ReindexResult r;
    r.window = frame_window(s);
    r.mode = s.dither.mode;
    r.dither = s.dither;
    r.dither_switched_off = false;
    const int c = r.window.start;
    const int n = r.window.count;
    reindexed_.set = false;
    reindexed_.start = c;
    reindexed_.count = n;
    job.steps = n;
    for (int q = 0; q < n; ++q) {
        if (job.stopping()) {
            // Frames before q hold output levels; the codebook is untouched
            // and the reindexed state stays clear.
            job.bar = 0;
            render(c, s, job);
            return r;
        }
        job.step = q;
        job.bar = bar_of_fraction(q, n);
        std::lock_guard<std::mutex> lock(picture_mutex_);
        render_locked(c + q, s, job);
        // The frame keeps the C64 preview's levels.
        std::memcpy(frames_.frame(c + q), c64_preview_.pixels.get(), kFramePixels);
        render_locked(c + q, s, job);
    }
    render(c, s, job);
    map_codebook_levels(codebook_.data(), s.dither);
    run_dedup();
    redraw_codebook_picture();
    EncoderSettings off = s;
    off.dither.dither = false;
    render(c, off, job);
    job.bar = 0;
    reindexed_.mode = s.dither.mode;
    reindexed_.set = true;
    r.dither = off.dither;
    r.dither_switched_off = true;
    return r;
}

bool Engine::dedup_codebook() {
    if (!may_touch()) return false;
    run_dedup();
    return true;
}

void Engine::run_dedup() {
    std::vector<Block> list;
    list.reserve(kTiles);
    Block tile;
    for (int t = 0; t < kTiles; ++t) {
        codebook_.read_tile(t, tile);
        bool seen = false;
        for (const Block& e : list)
            if (sad(e, tile) == 0) {
                seen = true;
                break;
            }
        if (!seen) list.push_back(tile);
    }
    Block empty{};
    for (int t = 0; t < kTiles; ++t) codebook_.write_tile(t, t < static_cast<int>(list.size()) ? list[t] : empty);
}

bool Engine::reset(const EncoderSettings& s) {
    if (!may_touch()) return false;
    frames_.copy_from(loaded_frames_);
    codebook_.copy_from(loaded_codebook_);
    redraw_codebook_picture();
    render(s.current_frame, s);
    clear_reindexed();
    return true;
}

}  // namespace kelp
