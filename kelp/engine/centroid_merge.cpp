// Centroid merge: It + 1 passes over the window, each assigning every block
// to its nearest tile and replacing each tile by the mean of its blocks and
// its own previous content.
#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "kelp/engine/block_access.h"
#include "kelp/engine/engine.h"

namespace kelp {

std::optional<CentroidMergeResult> Engine::centroid_merge(const EncoderSettings& s) {
    if (!may_touch()) return std::nullopt;
    clear_reindexed();
    return run_centroid_merge(s, runner_.state());
}

CentroidMergeResult Engine::run_centroid_merge(const EncoderSettings& s, JobState& job) {
    CentroidMergeResult r;
    r.window = frame_window(s);
    const int iterations = std::max(s.iterations, 0);
    const int amount = std::clamp(s.amount, 1, kTiles);
    const int c0 = r.window.start;
    const int n = r.window.count;
    r.iterations = iterations;
    job.iterations = iterations;
    job.steps = iterations + 1;

    std::vector<std::int32_t> acc(static_cast<std::size_t>(kTiles) * kBlockPixels + 1);
    std::vector<std::int32_t> counts(kTiles + 1);
    // Sums of the second thread, added in after each pass.
    std::vector<std::int32_t> acc2(acc.size());
    std::vector<std::int32_t> counts2(counts.size());
    auto search = std::make_unique<TileSearch>();

    // Adds every block of frames [from, to) to the sums of its nearest tile;
    // false when a stop request came between two frames.
    auto assign = [&](int from, int to, std::int32_t* sums, std::int32_t* members) {
        alignas(16) std::uint8_t block[kBlockPixels];
        for (int f = from; f < to; ++f) {
            if (job.stop_requested()) return false;
            const std::uint8_t* frame = frames_.frame(c0 + f);
            for (int b = 0; b < kBlocks; ++b) {
                detail::gather_block(frame, b, block);
                const int t = search->nearest(block);
                std::int32_t* sum = sums + t * kBlockPixels;
                for (int i = 0; i < kBlockPixels; ++i) sum[i] += block[i];
                ++members[t];
            }
        }
        return true;
    };

    for (int pass = 0; pass <= iterations; ++pass) {
        if (job.stopping()) break;
        job.pass = pass;
        job.step = pass;
        job.bar = bar_of_pass(pass, iterations);
        std::fill(counts.begin(), counts.end(), 0);
        std::fill(counts.begin(), counts.begin() + kTiles, 1);
        Block tile;
        for (int t = 0; t < amount; ++t) {
            codebook_.read_tile(t, tile);
            std::copy(tile.begin(), tile.end(), acc.begin() + t * kBlockPixels);
        }
        search->prepare(codebook_, amount);

        bool whole = true;
        const int half = n / 2;
        if (half > 0) {
            std::fill(acc2.begin(), acc2.end(), 0);
            std::fill(counts2.begin(), counts2.end(), 0);
            bool helper_whole = true;
            std::thread helper(
                [&] { helper_whole = assign(half, n, acc2.data(), counts2.data()); });
            whole = assign(0, half, acc.data(), counts.data());
            helper.join();
            whole = whole && helper_whole;
            for (int t = 0; t < amount; ++t) {
                counts[t] += counts2[t];
                for (int i = 0; i < kBlockPixels; ++i)
                    acc[t * kBlockPixels + i] += acc2[t * kBlockPixels + i];
            }
        } else {
            whole = assign(0, n, acc.data(), counts.data());
        }
        // A pass cut short by a stop is dropped: the codebook keeps the
        // result of the last complete pass.
        if (!whole) {
            job.stopped = 1;
            break;
        }

        for (int t = 0; t < amount; ++t) {
            for (int i = 0; i < kBlockPixels; ++i) tile[i] = acc[t * kBlockPixels + i] / counts[t];
            codebook_.write_tile(t, tile);
        }
        redraw_codebook_picture();
        render(c0, s, job);
        r.passes = pass + 1;
    }
    return r;
}

}  // namespace kelp
