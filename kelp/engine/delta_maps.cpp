// The compressor over the reindexed window: the frame index maps, the delta
// maps (tile number or the unchanged marker per block) and the coded frames.
#include <cstring>

#include "kelp/engine/block_access.h"
#include "kelp/engine/engine.h"

namespace kelp {

std::optional<CompressResult> Engine::compress(const EncoderSettings& s, DeltaMethod method) {
    if (!may_touch()) return std::nullopt;
    return run_compress(s, method, runner_.state());
}

// Runs three steps in order: fill the index maps, build the delta maps from them, then encode.
// Without a reindexed window, the result keeps reindexed false and no frames.
CompressResult Engine::run_compress(const EncoderSettings& s, DeltaMethod method, JobState& job) {
    CompressResult r;
    r.method = method;
    if (!reindexed_.set) return r;
    r.reindexed = true;
    // A stop leaves frames and total at zero, and nothing is encoded.
    if (!run_fill_frame_index_maps(s, job)) return r;  // stopped
    run_build_delta_maps();
    return run_encode_all(method);
}

bool Engine::fill_frame_index_maps(const EncoderSettings& s) {
    if (!may_touch()) return false;
    run_fill_frame_index_maps(s, runner_.state());
    return true;
}

// Renders each frame of the window and stores its index map at p * kIndexMapSize. Any earlier
// encoding no longer matches these maps, so encoded_method_ is cleared. Returns true when there is
// no window.
bool Engine::run_fill_frame_index_maps(const EncoderSettings& s, JobState& job) {
    if (!reindexed_.set) return true;
    encoded_method_.reset();
    const int m = reindexed_.count;
    job.steps = m;
    for (int p = 0; p < m; ++p) {
        if (job.stopping()) {
            job.bar = 0;
            return false;
        }
        job.step = p;
        job.bar = bar_of_fraction(p, m);
        render(reindexed_.start + p, s, job);
        std::memcpy(frame_index_maps_.get() + p * kIndexMapSize, index_map_.data(), kIndexMapSize);
    }
    // Renders the window's first frame once more, so the last render left behind is that of frame
    // start and not of the last frame.
    render(reindexed_.start, s, job);
    job.bar = 0;
    return true;
}

bool Engine::build_delta_maps() {
    if (!may_touch()) return false;
    run_build_delta_maps();
    return true;
}

// Copies every map, then marks each block whose tile equals the one in the frame before. For
// example, a block showing tile 12 in frames 0, 1 and 2 gives 12, marker, marker. The comparison
// reads the index maps, not dm, so a marker written for frame i + 1 never affects the test for
// frame i + 2. Frame 0 keeps all of its tile numbers.
void Engine::run_build_delta_maps() {
    encoded_method_.reset();
    const int m = reindexed_.count;
    const std::uint8_t* fim = frame_index_maps_.get();
    std::int32_t* dm = delta_maps_.get();
    for (int i = 0; i < m; ++i)
        for (int k = 0; k < kBlocks; ++k) dm[i * kIndexMapSize + k] = fim[i * kIndexMapSize + k];
    for (int i = 0; i + 1 < m; ++i)
        for (int k = 0; k < kBlocks; ++k)
            if (fim[i * kIndexMapSize + k] == fim[(i + 1) * kIndexMapSize + k])
                dm[(i + 1) * kIndexMapSize + k] = kUnchangedMarker;
}

std::optional<CompressResult> Engine::encode_all(DeltaMethod m) {
    if (!may_touch()) return std::nullopt;
    return run_encode_all(m);
}

CompressResult Engine::run_encode_all(DeltaMethod m) {
    CompressResult r;
    r.method = m;
    r.reindexed = reindexed_.set;
    total_ = 0;
    const int frames = reindexed_.count;
    for (int i = 0; i < frames; ++i) {
        // Each frame has a fixed slot of kMaxEncodedFrame bytes, zeroed first, so bytes past the
        // encoded size are zero.
        std::uint8_t* out = encoded_.get() + static_cast<std::size_t>(i) * kMaxEncodedFrame;
        std::memset(out, 0, kMaxEncodedFrame);
        sizes_[i] = encode_frame(m, delta_map(i), frame_index_map(i), out);
        total_ += sizes_[i];
    }
    r.frames = frames;
    r.total = total_;
    encoded_method_ = m;
    // The count covers every tile-255 block of frame 0 and every block that turns to 255 later. A
    // run of 255s in one block counts once.
    if (m == DeltaMethod::UncompDelta) {
        // Uncomp Delta writes 255 for an unchanged block: a block that changes
        // to tile 255 reads as unchanged and a player would not draw it.
        for (int i = 0; i < frames; ++i)
            for (int b = 0; b < kBlocks; ++b)
                if (frame_index_map(i)[b] == 255 && (i == 0 || frame_index_map(i - 1)[b] != 255))
                    ++r.lost_tile255_blocks;
    }
    return r;
}

}  // namespace kelp
