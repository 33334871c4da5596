// The engine's stores, pictures and loading; the steps live in their own
// files (motion_static, threshold_selection, exhaustive_selection,
// centroid_merge, render, delta_maps, jobs).
#include "kelp/engine/engine.h"

#include <algorithm>
#include <cstring>

#include "kelp/engine/block_access.h"
#include "kelp/engine/distance.h"

namespace kelp {

namespace {

constexpr std::size_t kFrameIndexMapsSize = 262145;
constexpr std::size_t kDeltaMapsSize = 262145;
constexpr std::size_t kEncodedSize = static_cast<std::size_t>(kSlots) * kMaxEncodedFrame + 1;

std::vector<std::uint8_t> copy_of(const GreyPicture& p) {
    return std::vector<std::uint8_t>(p.pixels.get(),
                                     p.pixels.get() + static_cast<std::size_t>(p.width) * p.height);
}

}  // namespace

Engine::Engine()
    : work_(kFramePixels + 1, 0),
      tile_list_(static_cast<std::size_t>(kTileListSlots) * kBlockPixels + 1, 0),
      frame_index_maps_(new std::uint8_t[kFrameIndexMapsSize]()),
      delta_maps_(new std::int32_t[kDeltaMapsSize]()),
      encoded_(new std::uint8_t[kEncodedSize]()),
      sizes_(kSlots + 1, 0) {}

// The job's step reads and writes the stores: runner_, the last member, is
// destroyed first, and its destructor stops the step and waits for it.
Engine::~Engine() = default;

bool Engine::may_touch() const { return !runner_.busy() || runner_.on_job_thread(); }

// ---- pictures ------------------------------------------------------------

PictureSnapshot Engine::snapshot_pictures() const {
    std::lock_guard<std::mutex> lock(picture_mutex_);
    PictureSnapshot s;
    s.source = copy_of(source_);
    s.reconstruction = copy_of(reconstruction_);
    s.c64 = copy_of(c64_preview_);
    s.codebook = copy_of(codebook_picture_);
    return s;
}

std::vector<std::uint8_t> Engine::snapshot_picture(Picture which) const {
    std::lock_guard<std::mutex> lock(picture_mutex_);
    switch (which) {
    case Picture::Source: return copy_of(source_);
    case Picture::Reconstruction: return copy_of(reconstruction_);
    case Picture::C64: return copy_of(c64_preview_);
    case Picture::Codebook: break;
    }
    return copy_of(codebook_picture_);
}

void Engine::redraw_codebook_picture() {
    std::lock_guard<std::mutex> lock(picture_mutex_);
    for (int i = 0; i < kCodebookValues; ++i)
        codebook_picture_.pixels[i] = static_cast<std::uint8_t>(codebook_.data()[i] & 255);
}

// ---- loading -------------------------------------------------------------

bool Engine::store_frame(int slot, const std::uint8_t* grey) {
    if (!may_touch()) return false;
    slot = std::clamp(slot, 0, kSlots - 1);
    std::memcpy(frames_.frame(slot), grey, kFramePixels);
    std::memcpy(loaded_frames_.frame(slot), grey, kFramePixels);
    std::lock_guard<std::mutex> lock(picture_mutex_);
    std::memcpy(source_.pixels.get(), grey, kFramePixels);
    return true;
}

bool Engine::store_codebook(const std::uint8_t* grey) {
    if (!may_touch()) return false;
    for (int i = 0; i < kCodebookValues; ++i) {
        codebook_.data()[i] = grey[i];
        loaded_codebook_.data()[i] = grey[i];
    }
    redraw_codebook_picture();
    clear_reindexed();
    return true;
}

// ---- blocks and tiles ----------------------------------------------------

int Engine::nearest_tile(const Block& block, int amount) const {
    amount = std::clamp(amount, 1, kTiles);
    Block tile;
    codebook_.read_tile(0, tile);
    int best = 0;
    int best_d = sse(tile, block);
    for (int t = 1; t < amount; ++t) {
        codebook_.read_tile(t, tile);
        const int d = sse(tile, block);
        if (d < best_d) {
            best_d = d;
            best = t;
        }
    }
    return best;
}

bool Engine::compute_index_map(int f, int amount) {
    if (!may_touch()) return false;
    std::lock_guard<std::mutex> lock(picture_mutex_);
    compute_index_map_locked(f, amount);
    return true;
}

void Engine::compute_index_map_locked(int f, int amount) {
    f = std::clamp(f, 0, kSlots - 1);
    // On a codebook reindexed to the nearest greys, a block's tile is chosen
    // with less weight on the mean: every tile is coarse, and a tile of the
    // right pattern slightly too bright or dark shows the block better than
    // a flat one of the right brightness. The tiles of the picture drawn
    // before (usually the frame before) are close first guesses.
    const bool weigh_structure = reindexed_.set && reindexed_.levels == Levels::Nearest;
    // Interlaced, the nearest greys show each pixel pair as the mean of its
    // two greys: blocks and tiles are compared by their pair means.
    const bool pair_means =
        reindexed_.set && seen_as_pair_means(reindexed_.mode, reindexed_.levels);
    const IndexMap hints = index_map_;
    index_map_.fill(0);
    render_search_.prepare(codebook_, amount, pair_means);
    const std::uint8_t* frame = frames_.frame(f);
    alignas(16) std::uint8_t block[kBlockPixels];
    for (int b = 0; b < kBlocks; ++b) {
        detail::gather_block(frame, b, block);
        if (pair_means) average_pairs(block);
        const int t = weigh_structure ? render_search_.nearest_weighted(block, kNearestMeanWeight,
                                                                        hints[std::size_t(b)])
                                      : render_search_.nearest(block);
        index_map_[b] = static_cast<std::uint8_t>(t);
    }
    draw_index_map_locked();
}

void Engine::draw_index_map_locked() {
    for (int b = 0; b < kBlocks; ++b) {
        const int t = index_map_[std::size_t(b)];
        std::uint8_t* dst = reconstruction_.pixels.get() + (b / kBlockColumns) * 8 * kFrameWidth +
                            (b % kBlockColumns) * 8;
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i)
                dst[j * kFrameWidth + i] =
                    static_cast<std::uint8_t>(codebook_.data()[Codebook::element(t, i, j)] & 255);
    }
}

}  // namespace kelp
