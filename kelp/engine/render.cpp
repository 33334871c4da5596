// The frame render (source, reconstruction and C64 preview of one slot),
// reindexing to the C64's levels, codebook de-duplication and Reset.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <set>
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

bool Engine::render_frame_with_map(int f, const EncoderSettings& s, const std::uint8_t* map) {
    if (!may_touch()) return false;
    std::lock_guard<std::mutex> lock(picture_mutex_);
    render_locked(f, s, runner_.state(), map);
    return true;
}

void Engine::render(int f, const EncoderSettings& s, JobState& job) {
    std::lock_guard<std::mutex> lock(picture_mutex_);
    render_locked(f, s, job);
}

void Engine::render_locked(int f, const EncoderSettings& s, JobState& job,
                           const std::uint8_t* map) {
    f = std::clamp(f, 0, kSlots - 1);
    std::memcpy(source_.pixels.get(), frames_.frame(f), kFramePixels);
    job.drawing = 1;
    if (map) {
        std::copy(map, map + kBlocks, index_map_.begin());
        std::fill(index_map_.begin() + kBlocks, index_map_.end(), 0);
        draw_index_map_locked();
    } else {
        compute_index_map_locked(f, s.amount);
    }
    for (int i = 0; i < kFramePixels; ++i) work_[i] = reconstruction_.pixels[i];
    job.drawing = 0;
    GreySet greys;
    if (s.levels == Levels::Nearest) {
        // The greys the frames were reindexed to, or else the ones that
        // suit the frame on view.
        if (reindexed_.set && reindexed_.levels == Levels::Nearest)
            greys = reindexed_.greys;
        else {
            GreyHistogram h{};
            add_to_histogram(h, frames_.frame(f), s.dither.mode);
            greys = choose_greys(h, s.dither.mode);
        }
    }
    map_frame_levels(work_.data(), s.dither, s.levels == Levels::Nearest ? &greys : nullptr);
    for (int i = 0; i < kFramePixels; ++i)
        c64_preview_.pixels[i] = static_cast<std::uint8_t>(work_[i] & 255);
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
    GreySet greys = classic_greys(s.dither.mode);
    if (s.levels == Levels::Nearest) {
        if (!run_reindex_nearest(s, c, n, greys, job)) {
            // The codebook is as before and the reindexed state stays clear.
            job.bar = 0;
            render(c, s, job);
            return r;
        }
    } else {
        job.steps = n;
        for (int q = 0; q < n; ++q) {
            if (job.stopping()) {
                // Frames before q hold output levels; the codebook is
                // untouched and the reindexed state stays clear.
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
    }
    // The tiles freed by removing duplicates hold the darkest grey, which
    // the C64 can show (0 need not be one of the nearest greys).
    run_dedup(greys.darkest());
    redraw_codebook_picture();
    EncoderSettings off = s;
    off.dither.dither = false;
    reindexed_.mode = s.dither.mode;
    reindexed_.levels = s.levels;
    reindexed_.greys = greys;
    reindexed_.set = true;
    render(c, off, job);
    job.bar = 0;
    r.dither = off.dither;
    r.dither_switched_off = true;
    return r;
}

bool Engine::run_reindex_nearest(const EncoderSettings& s, int c, int n, GreySet& greys,
                                 JobState& job) {
    // The greys are chosen once for the whole window.
    GreyHistogram h{};
    for (int q = 0; q < n; ++q) add_to_histogram(h, frames_.frame(c + q), s.dither.mode);
    greys = choose_greys(h, s.dither.mode);

    // The tiles on the greys, then a few passes that fit them to the frames
    // as the C64 shows them: each block of the window goes to its nearest
    // tile on the greys, and each tile becomes the mean of its blocks (and
    // of itself) put on the greys. Mapping onto the greys makes some tiles
    // equal and leaves others that no block is nearest to; after every pass
    // but the last, each such unused tile takes a block the codebook shows
    // badly (below). The frames keep their grey values, so that the
    // compressor then gives every block the tile on the greys that shows it
    // best (compute_index_map_locked says how it weighs the block mean).
    std::vector<std::int32_t> next(codebook_.data(), codebook_.data() + kCodebookValues);
    map_codebook_levels(next.data(), s.dither, &greys);
    const int amount = std::clamp(s.amount, 1, kTiles);
    std::vector<std::int32_t> sums(std::size_t(kTiles) * kBlockPixels);
    std::vector<std::int32_t> counts(kTiles);
    auto search = std::make_unique<TileSearch>();
    Codebook mapped;
    // A block the codebook shows badly: the squared error of its tile above
    // that of the block put on the greys by itself, which no tile can beat.
    struct Candidate {
        int excess;
        int frame;
        int block;
    };
    std::vector<Candidate> candidates;
    std::vector<std::uint8_t> choices(std::size_t(n) * kBlocks);
    alignas(16) std::uint8_t tile_bytes[kTiles][kBlockPixels];
    // Interlaced, a pair shows the mean of its two greys: blocks and tiles
    // are compared by their pair means (as the render compares them).
    const bool pair_means = seen_as_pair_means(s.dither.mode, Levels::Nearest);
    job.steps = kNearestPasses;
    for (int pass = 0; pass < kNearestPasses; ++pass) {
        if (job.stopping()) return false;
        job.step = pass;
        job.bar = bar_of_fraction(pass, kNearestPasses);
        const bool refill = pass + 1 < kNearestPasses;
        std::copy(next.begin(), next.end(), mapped.data());
        search->prepare(mapped, amount, pair_means);
        Block tile;
        for (int t = 0; t < amount; ++t) {
            mapped.read_tile(t, tile);
            std::copy(tile.begin(), tile.end(), sums.begin() + t * kBlockPixels);
            counts[std::size_t(t)] = 1;
            for (int i = 0; i < kBlockPixels; ++i)
                tile_bytes[t][i] = static_cast<std::uint8_t>(tile[i]);
            if (pair_means) average_pairs(tile_bytes[t]);
        }
        candidates.clear();
        alignas(16) std::uint8_t block[kBlockPixels];
        alignas(16) std::uint8_t seen[kBlockPixels];  // the block as the search compares it
        Block own;
        for (int q = 0; q < n; ++q) {
            if (job.stop_requested()) return false;
            const std::uint8_t* frame = frames_.frame(c + q);
            for (int b = 0; b < kBlocks; ++b) {
                detail::gather_block(frame, b, block);
                std::copy(block, block + kBlockPixels, seen);
                if (pair_means) average_pairs(seen);
                // The block's tile of the pass before, or of the frame before,
                // makes a close first guess.
                std::uint8_t& choice = choices[std::size_t(q * kBlocks + b)];
                const int hint =
                    pass > 0 ? choice : (q > 0 ? choices[std::size_t((q - 1) * kBlocks + b)] : -1);
                const int t = search->nearest_weighted(seen, 8, hint);
                choice = static_cast<std::uint8_t>(t);
                std::int32_t* sum = sums.data() + t * kBlockPixels;
                for (int i = 0; i < kBlockPixels; ++i) sum[i] += block[i];
                ++counts[std::size_t(t)];
                if (!refill) continue;
                const int error = sse_u8(seen, tile_bytes[t]);
                if (error == 0) continue;
                for (int i = 0; i < kBlockPixels; ++i) own[i] = block[i];
                map_block_levels(own.data(), s.dither, greys);
                if (pair_means) average_pairs(own.data());
                int own_error = 0;
                for (int i = 0; i < kBlockPixels; ++i)
                    own_error += (seen[i] - own[i]) * (seen[i] - own[i]);
                if (error > own_error) candidates.push_back({error - own_error, q, b});
            }
        }
        for (int t = 0; t < amount; ++t) {
            const std::int32_t* sum = sums.data() + t * kBlockPixels;
            const int count = counts[std::size_t(t)];
            for (int i = 0; i < kBlockPixels; ++i) tile[i] = sum[i] / count;
            if (pair_means)
                // The pair's mean decides what it shows: the right pixel
                // makes the pair's sum the rounded mean of the blocks' sums
                // (two pixels cut down each could lose a step between two
                // sums of greys).
                for (int i = 0; i < kBlockPixels; i += 2)
                    tile[i + 1] = (sum[i] + sum[i + 1] + count / 2) / count - tile[i];
            mapped.write_tile(t, tile);
        }
        if (refill) {
            // Each unused tile takes the block with the largest excess whose
            // picture on the greys no tile of this pass holds yet, worst
            // first (ties: earlier frame, then earlier block).
            std::sort(candidates.begin(), candidates.end(),
                      [](const Candidate& x, const Candidate& y) {
                          if (x.excess != y.excess) return x.excess > y.excess;
                          return x.frame != y.frame ? x.frame < y.frame : x.block < y.block;
                      });
            std::set<std::array<std::uint8_t, kBlockPixels>> held;
            std::array<std::uint8_t, kBlockPixels> key;
            for (int t = 0; t < amount; ++t) {
                std::copy(tile_bytes[t], tile_bytes[t] + kBlockPixels, key.begin());
                held.insert(key);
            }
            std::size_t next_candidate = 0;
            for (int t = 0; t < amount; ++t) {
                if (counts[std::size_t(t)] > 1) continue;
                while (next_candidate < candidates.size()) {
                    const Candidate& e = candidates[next_candidate++];
                    detail::gather_block(frames_.frame(c + e.frame), e.block, block);
                    for (int i = 0; i < kBlockPixels; ++i) own[i] = block[i];
                    map_block_levels(own.data(), s.dither, greys);
                    for (int i = 0; i < kBlockPixels; ++i)
                        key[std::size_t(i)] = static_cast<std::uint8_t>(own[i]);
                    if (pair_means) average_pairs(key.data());
                    if (!held.insert(key).second) continue;
                    mapped.write_tile(t, own);
                    break;
                }
            }
        }
        std::copy(mapped.data(), mapped.data() + kCodebookValues, next.begin());
        map_codebook_levels(next.data(), s.dither, &greys);
    }
    std::copy(next.begin(), next.end(), codebook_.data());
    return true;
}

bool Engine::dedup_codebook() {
    if (!may_touch()) return false;
    run_dedup();
    return true;
}

void Engine::run_dedup(int fill) {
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
    Block empty;
    empty.fill(fill);
    for (int t = 0; t < kTiles; ++t)
        codebook_.write_tile(t, t < static_cast<int>(list.size()) ? list[t] : empty);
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
