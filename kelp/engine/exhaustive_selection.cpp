// Exhaustive codebook selection: every distinct block of the window (at most
// 8000), reduced by closest-pair merging to A - 1 tiles when there are more
// than A. The result lands in the tile list; taking it over into the codebook
// is a separate step, done by the caller's poll for a job.
#include <algorithm>
#include <cstring>

#include "kelp/engine/block_access.h"
#include "kelp/engine/closest_pairs.h"
#include "kelp/engine/distinct_blocks.h"
#include "kelp/engine/engine.h"

namespace kelp {

std::optional<ExhaustiveSelectionResult> Engine::select_exhaustive(const EncoderSettings& s) {
    if (!may_touch()) return std::nullopt;
    prepare_exhaustive(s);
    JobState& job = runner_.state();
    job.amount = s.amount;
    ExhaustiveSelectionResult r = run_exhaustive(s, job);
    if (!job.stopped.load()) take_over_selection(r);
    render(frame_window(s).start, s, job);
    return r;
}

void Engine::prepare_exhaustive(const EncoderSettings& s) {
    {
        std::lock_guard<std::mutex> lock(picture_mutex_);
        std::memset(codebook_picture_.pixels.get(), 0, kCodebookValues);
        render_locked(frame_window(s).start, s, runner_.state());
    }
    clear_reindexed();
}

ExhaustiveSelectionResult Engine::run_exhaustive(const EncoderSettings& s, JobState& job) {
    ExhaustiveSelectionResult r;
    r.window = frame_window(s);
    const int c = r.window.start;
    const int n = r.window.count;
    std::fill(tile_list_.begin(), tile_list_.end(), 0);
    codebook_.clear();
    job.remaining = 0;
    job.initial = 0;
    job.merges = 0;
    job.overflow = 0;

    // The tile list starts out holding the window's blocks in order; only its
    // first slots outlive the run.
    const int total = n * kBlocks;
    const int kept = std::min(total, kTileListSlots);
    alignas(16) std::uint8_t block[kBlockPixels];
    for (int slot = 0; slot < kept; ++slot) {
        detail::gather_block(frames_.frame(c + slot / kBlocks), slot % kBlocks, block);
        for (int i = 0; i < kBlockPixels; ++i)
            tile_list_[static_cast<std::size_t>(slot) * kBlockPixels + i] = block[i];
    }

    DistinctBlocks distinct(kMaxDistinctBlocks + 1);
    detail::gather_block(frames_.frame(c), 0, block);
    distinct.add(block);
    job.unique = 1;
    job.steps = total;
    for (int slot = 1; slot < total; ++slot) {
        if (slot % kBlocks == 0 && job.stopping()) {
            job.phase = 0;
            r.distinct = distinct.count();
            return r;
        }
        job.phase = 1;
        job.bar = bar_of_fraction(slot, total);
        detail::gather_block(frames_.frame(c + slot / kBlocks), slot % kBlocks, block);
        if (distinct.add(block)) job.unique = distinct.count();
        if (distinct.count() > kMaxDistinctBlocks) {
            // The tile list is not changed further: it keeps the window's
            // first blocks, which the caller takes over as usual.
            job.phase = 0;
            job.overflow = 1;
            r.overflow = true;
            r.distinct = distinct.count();
            return r;
        }
    }

    // The last distinct block found is not carried forward.
    const int k = distinct.count() - 1;
    r.distinct = distinct.count();
    job.bar = 0;
    for (int slot = 0; slot < k; ++slot)
        for (int i = 0; i < kBlockPixels; ++i)
            tile_list_[static_cast<std::size_t>(slot) * kBlockPixels + i] = distinct.block(slot)[i];

    // A as the caller has handed it in by now (see hand_amount).
    const int amount =
        std::clamp(static_cast<int>(job.amount.load()), kAmountLimits.min, kAmountLimits.max);
    r.amount = amount;
    if (amount < k) {
        if (!kelp::merge_closest_pairs(tile_list_.data(), k, amount, &job)) job.stopped = 1;
    } else {
        std::fill(tile_list_.begin() + static_cast<std::ptrdiff_t>(amount) * kBlockPixels,
                  tile_list_.begin() + static_cast<std::ptrdiff_t>(kTiles + 1) * kBlockPixels, 0);
    }
    r.remaining = job.remaining.load();
    r.merges = job.merges.load();
    job.phase = 0;
    return r;
}

void Engine::take_over_selection(const ExhaustiveSelectionResult&) {
    Block tile;
    for (int t = 0; t < kTiles; ++t) {
        std::copy(tile_list_.begin() + t * kBlockPixels,
                  tile_list_.begin() + (t + 1) * kBlockPixels, tile.begin());
        codebook_.write_tile(t, tile);
    }
    redraw_codebook_picture();
}

}  // namespace kelp
