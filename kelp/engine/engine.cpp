#include "kelp/engine/engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "kelp/engine/closest_pairs.h"
#include "kelp/engine/distance.h"

namespace kelp {

namespace {

constexpr std::size_t kFrameIndexMapsSize = 262145;
constexpr std::size_t kDeltaMapsSize = 262145;
constexpr std::size_t kEncodedSize = static_cast<std::size_t>(kSlots) * kMaxEncodedFrame + 1;

int round_bar(double v) { return static_cast<int>(std::lround(v)); }

// Gathers block b of a frame as 64 bytes, row-major.
void gather_block(const std::uint8_t* frame, int b, std::uint8_t* out) {
    const std::uint8_t* p = frame + (b / kBlockColumns) * 8 * kFrameWidth + (b % kBlockColumns) * 8;
    for (int j = 0; j < 8; ++j) std::memcpy(out + j * 8, p + j * kFrameWidth, 8);
}

}  // namespace

int clamp_frames(int c, int n) {
    c = std::clamp(c, 0, kSlots - 1);
    return std::clamp(n, 1, kSlots - c);
}

std::string window_note(int c, int n) {
    c = std::clamp(c, 0, kSlots - 1);
    if (n <= kSlots - c) return "";
    return " (Amount of Frames limited to " + std::to_string(kSlots - c) + ": frames " + std::to_string(c + 1) +
           " to " + std::to_string(kSlots) + ")";
}

Engine::Engine()
    : work_(kFramePixels + 1, 0),
      tile_list_(static_cast<std::size_t>(kTileListSlots) * kBlockPixels + 1, 0),
      frame_index_maps_(new std::uint8_t[kFrameIndexMapsSize]()),
      delta_maps_(new std::int32_t[kDeltaMapsSize]()),
      encoded_(new std::uint8_t[kEncodedSize]()),
      sizes_(kSlots + 1, 0) {}

Engine::~Engine() {
    if (worker_.joinable()) worker_.join();
}

// ---- loading -------------------------------------------------------------

void Engine::store_frame(int slot, const std::uint8_t* grey) {
    slot = std::clamp(slot, 0, kSlots - 1);
    std::memcpy(frames_.frame(slot), grey, kFramePixels);
    std::memcpy(loaded_frames_.frame(slot), grey, kFramePixels);
}

void Engine::store_codebook(const std::uint8_t* grey) {
    for (int i = 0; i < kCodebookValues; ++i) {
        codebook_.data()[i] = grey[i];
        loaded_codebook_.data()[i] = grey[i];
    }
    redraw_codebook_picture();
    clear_reindexed();
}

void Engine::redraw_codebook_picture() {
    std::lock_guard<std::mutex> lock(picture_mutex_);
    redraw_codebook_locked();
}

void Engine::redraw_codebook_locked() {
    for (int i = 0; i < kCodebookValues; ++i)
        codebook_picture_.pixels[i] = static_cast<std::uint8_t>(codebook_.data()[i] & 255);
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

void Engine::compute_index_map(int f, int amount) {
    std::lock_guard<std::mutex> lock(picture_mutex_);
    compute_index_map_locked(f, amount);
}

void Engine::compute_index_map_locked(int f, int amount) {
    f = std::clamp(f, 0, kSlots - 1);
    index_map_.fill(0);
    render_search_.prepare(codebook_, amount);
    const std::uint8_t* frame = frames_.frame(f);
    alignas(16) std::uint8_t block[kBlockPixels];
    for (int b = 0; b < kBlocks; ++b) {
        gather_block(frame, b, block);
        const int t = render_search_.nearest(block);
        index_map_[b] = static_cast<std::uint8_t>(t);
        std::uint8_t* dst = reconstruction_.pixels.get() + (b / kBlockColumns) * 8 * kFrameWidth +
                            (b % kBlockColumns) * 8;
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i)
                dst[j * kFrameWidth + i] = static_cast<std::uint8_t>(codebook_.data()[Codebook::element(t, i, j)] & 255);
    }
}

void Engine::motion_static(int c, int n, int tolerance, const RenderSettings& rs, const Reporter& rep) {
    const std::string note = window_note(c, n);
    c = std::clamp(c, 0, kSlots - 1);
    n = clamp_frames(c, n);
    alignas(16) std::uint8_t a[kBlockPixels];
    alignas(16) std::uint8_t b[kBlockPixels];
    for (int r = 0; r < kBlockRows; ++r) {
        rep.say("Motionstatic process:" + std::to_string(r * 4) + "%. Using Tolerance:" + std::to_string(tolerance));
        rep.progress(round_bar(r * 4 * 2.55));
        for (int k = 0; k < kBlockColumns; ++k) {
            const int blk = r * kBlockColumns + k;
            for (int l = 0; l + 1 < n; ++l) {
                gather_block(frames_.frame(c + l), blk, a);
                gather_block(frames_.frame(c + l + 1), blk, b);
                if (sad_u8(a, b) / 64 < tolerance) {
                    std::uint8_t* dst = frames_.frame(c + l + 1) + r * 8 * kFrameWidth + k * 8;
                    for (int j = 0; j < 8; ++j) std::memcpy(dst + j * kFrameWidth, a + j * 8, 8);
                }
            }
        }
    }
    rep.say("Motionstatic process complete" + note);
    rep.progress(0);
    render_frame(c, rs);
}

// ---- codebook selection ------------------------------------------------

int Engine::select_threshold(int c, int n, int tolerance, const RenderSettings& rs, const Reporter& rep) {
    c = std::clamp(c, 0, kSlots - 1);
    n = clamp_frames(c, n);
    codebook_.clear();
    redraw_codebook_picture();
    // Byte copies of the kept tiles for the distance tests.
    std::vector<std::uint8_t> kept(static_cast<std::size_t>(kTiles) * kBlockPixels, 0);
    alignas(16) std::uint8_t block[kBlockPixels];
    int l = 0;
    for (int a = 0; a < n; ++a) {
        rep.progress(round_bar(255.0 / n * a));
        const std::uint8_t* frame = frames_.frame(c + a);
        for (int b = 0; b < kBlocks; ++b) {
            if (l >= kTiles) break;
            gather_block(frame, b, block);
            bool fresh = true;
            for (int e = 0; e < l && fresh; ++e) {
                const int d = sad_u8(block, kept.data() + e * kBlockPixels);
                fresh = tolerance == 0 ? d != 0 : d > 32 * tolerance;
            }
            if (!fresh) continue;
            // Tile 255 is never written; the count still advances past it.
            if (l != kTiles - 1) {
                std::memcpy(kept.data() + l * kBlockPixels, block, kBlockPixels);
                Block t;
                for (int i = 0; i < kBlockPixels; ++i) t[i] = block[i];
                codebook_.write_tile(l, t);
            }
            ++l;
        }
    }
    render_frame(c, rs);
    rep.progress(0);
    return l;
}

void Engine::run_threshold_selection(int c, int n, int tolerance, const RenderSettings& rs, const Reporter& rep) {
    const std::string note = window_note(c, n);
    job_.busy = 1;
    rep.say("Performing Codebook selection with threshold value:" + std::to_string(tolerance));
    select_threshold(c, n, tolerance, rs, rep);
    redraw_codebook_picture();
    render_frame(std::clamp(c, 0, kSlots - 1), rs);
    job_.busy = 0;
    rep.say("Codebook selection complete." + note);
}

namespace {

// Open-addressing set of distinct 64-byte blocks, kept in order of first
// appearance. Two blocks are the same exactly when their sad is 0.
class DistinctBlocks {
public:
    explicit DistinctBlocks(int capacity)
        : blocks_(static_cast<std::size_t>(capacity) * kBlockPixels), table_(kTableSize, -1) {}

    // Adds the block unless an equal one is present; true when added.
    bool add(const std::uint8_t* block) {
        std::size_t h = hash(block) & (kTableSize - 1);
        while (table_[h] >= 0) {
            if (std::memcmp(blocks_.data() + static_cast<std::size_t>(table_[h]) * kBlockPixels, block,
                            kBlockPixels) == 0)
                return false;
            h = (h + 1) & (kTableSize - 1);
        }
        table_[h] = count_;
        std::memcpy(blocks_.data() + static_cast<std::size_t>(count_) * kBlockPixels, block, kBlockPixels);
        ++count_;
        return true;
    }
    int count() const { return count_; }
    const std::uint8_t* block(int i) const { return blocks_.data() + static_cast<std::size_t>(i) * kBlockPixels; }

private:
    static constexpr std::size_t kTableSize = 32768;  // more than twice 8001
    static std::uint64_t hash(const std::uint8_t* p) {
        std::uint64_t h = 0x9E3779B97F4A7C15ULL;
        for (int i = 0; i < kBlockPixels; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            h = (h ^ w) * 0xFF51AFD7ED558CCDULL;
            h ^= h >> 29;
        }
        return h ^ (h >> 32);
    }

    std::vector<std::uint8_t> blocks_;
    std::vector<std::int32_t> table_;
    int count_ = 0;
};

}  // namespace

void Engine::select_exhaustive(const ExhaustiveParams& p) {
    const int c = std::clamp(p.current_frame, 0, kSlots - 1);
    const int n = clamp_frames(c, p.frames);
    std::fill(tile_list_.begin(), tile_list_.end(), 0);
    codebook_.clear();
    job_.remaining = 0;
    job_.initial = 0;
    job_.merges = 0;
    job_.overflow = 0;

    // The tile list starts out holding the window's blocks in order; only its
    // first slots outlive the run.
    const int total = n * kBlocks;
    const int kept = std::min(total, kTileListSlots);
    alignas(16) std::uint8_t block[kBlockPixels];
    for (int s = 0; s < kept; ++s) {
        gather_block(frames_.frame(c + s / kBlocks), s % kBlocks, block);
        for (int i = 0; i < kBlockPixels; ++i) tile_list_[static_cast<std::size_t>(s) * kBlockPixels + i] = block[i];
    }

    DistinctBlocks distinct(kMaxDistinctBlocks + 1);
    gather_block(frames_.frame(c), 0, block);
    distinct.add(block);
    job_.unique = 1;
    for (int s = 1; s < total; ++s) {
        job_.phase = 1;
        job_.scan_bar = round_bar(255.0 / total * s);
        gather_block(frames_.frame(c + s / kBlocks), s % kBlocks, block);
        if (distinct.add(block)) job_.unique = distinct.count();
        if (distinct.count() > kMaxDistinctBlocks) {
            job_.phase = 0;
            job_.overflow = 1;
            job_.done = 1;
            return;
        }
    }

    // The last distinct block found is not carried forward.
    const int k = distinct.count() - 1;
    job_.scan_bar = 0;
    for (int s = 0; s < k; ++s)
        for (int i = 0; i < kBlockPixels; ++i)
            tile_list_[static_cast<std::size_t>(s) * kBlockPixels + i] = distinct.block(s)[i];

    const int amount = std::clamp(p.read_amount ? p.read_amount() : p.amount, 2, kTiles);
    if (amount < k)
        kelp::merge_closest_pairs(tile_list_.data(), k, amount, &job_);
    else
        std::fill(tile_list_.begin() + static_cast<std::ptrdiff_t>(amount) * kBlockPixels,
                  tile_list_.begin() + static_cast<std::ptrdiff_t>(kTiles + 1) * kBlockPixels, 0);
    job_.phase = 0;
    job_.done = 1;
}

void Engine::merge_closest_pairs(int n, int amount) {
    n = std::clamp(n, 0, kTileListSlots);
    kelp::merge_closest_pairs(tile_list_.data(), n, amount, &job_);
}

// ---- centroid merge ----------------------------------------------------

void Engine::centroid_merge(const CentroidParams& p) {
    const int iterations = std::max(p.iterations, 0);
    const int amount = std::clamp(p.settings.amount, 1, kTiles);
    const int c0 = std::clamp(p.current_frame, 0, kSlots - 1);
    const int n = clamp_frames(c0, p.frames);
    job_.iterations = iterations;

    std::vector<std::int32_t> acc(static_cast<std::size_t>(kTiles) * kBlockPixels + 1);
    std::vector<std::int32_t> counts(kTiles + 1);
    // Sums of the second thread, added in after each pass.
    std::vector<std::int32_t> acc2(acc.size());
    std::vector<std::int32_t> counts2(counts.size());
    auto search = std::make_unique<TileSearch>();

    // Adds every block of frames [from, to) to the sums of its nearest tile.
    auto assign = [&](int from, int to, std::int32_t* sums, std::int32_t* members) {
        alignas(16) std::uint8_t block[kBlockPixels];
        for (int f = from; f < to; ++f) {
            const std::uint8_t* frame = frames_.frame(c0 + f);
            for (int b = 0; b < kBlocks; ++b) {
                gather_block(frame, b, block);
                const int t = search->nearest(block);
                std::int32_t* s = sums + t * kBlockPixels;
                for (int i = 0; i < kBlockPixels; ++i) s[i] += block[i];
                ++members[t];
            }
        }
    };

    for (int pass = 0; pass <= iterations; ++pass) {
        job_.pass = pass;
        std::fill(counts.begin(), counts.end(), 0);
        std::fill(counts.begin(), counts.begin() + kTiles, 1);
        Block tile;
        for (int t = 0; t < amount; ++t) {
            codebook_.read_tile(t, tile);
            std::copy(tile.begin(), tile.end(), acc.begin() + t * kBlockPixels);
        }
        search->prepare(codebook_, amount);

        const int half = n / 2;
        if (half > 0) {
            std::fill(acc2.begin(), acc2.end(), 0);
            std::fill(counts2.begin(), counts2.end(), 0);
            std::thread helper(assign, half, n, acc2.data(), counts2.data());
            assign(0, half, acc.data(), counts.data());
            helper.join();
            for (int t = 0; t < amount; ++t) {
                counts[t] += counts2[t];
                for (int i = 0; i < kBlockPixels; ++i) acc[t * kBlockPixels + i] += acc2[t * kBlockPixels + i];
            }
        } else {
            assign(0, n, acc.data(), counts.data());
        }

        for (int t = 0; t < amount; ++t) {
            for (int i = 0; i < kBlockPixels; ++i) tile[i] = acc[t * kBlockPixels + i] / counts[t];
            codebook_.write_tile(t, tile);
        }
        redraw_codebook_picture();
        render_frame(c0, p.settings);
    }
    job_.done = 1;
}

// ---- jobs ----------------------------------------------------------------

JobReport progress_report(const JobState& job, const PollView& view) {
    JobReport r;
    r.running = job.busy.load() != 0;
    const auto kind = static_cast<JobKind>(job.kind.load());
    if (kind == JobKind::Selection) {
        const int phase = job.phase.load();
        if (phase == 1) {
            r.status = "Pre-optimizing tiles:" + std::to_string(job.unique.load() - 1);
            r.bar = job.scan_bar.load();
        } else if (phase == 2) {
            r.status = "Amount of Blocks left:" + std::to_string(job.remaining.load());
            r.bar = round_bar(255.0 / (job.initial.load() + 1.0) * job.merges.load());
        }
    } else if (kind == JobKind::CentroidMerge) {
        const int c = std::clamp(view.current_frame, 0, kSlots - 1);
        const int n = clamp_frames(c, view.frames);
        const int it = job.iterations.load();
        const int pass = job.pass.load();
        r.status = "Centroid Merge. Frames " + std::to_string(c + 1) + " to " + std::to_string(c + n) +
                   " Iteration:" + std::to_string(pass);
        r.bar = it > 0 ? (255 / it) * pass : 0;
        r.refresh_reconstruction = job.drawing.load() == 0;
    }
    return r;
}

bool Engine::start_exhaustive_selection(const ExhaustiveParams& p) {
    if (busy()) return false;
    if (worker_.joinable()) worker_.join();
    job_.kind = static_cast<std::int32_t>(JobKind::Selection);
    job_.done = 0;
    job_.overflow = 0;
    job_.busy = 1;
    job_c_ = std::clamp(p.current_frame, 0, kSlots - 1);
    job_frames_ = p.frames;
    {
        std::lock_guard<std::mutex> lock(picture_mutex_);
        std::memset(codebook_picture_.pixels.get(), 0, kCodebookValues);
        render_locked(job_c_, p.settings);
    }
    clear_reindexed();
    worker_ = std::thread([this, p] { select_exhaustive(p); });
    return true;
}

bool Engine::start_centroid_merge(const CentroidParams& p) {
    if (busy()) return false;
    if (worker_.joinable()) worker_.join();
    job_.kind = static_cast<std::int32_t>(JobKind::CentroidMerge);
    job_.done = 0;
    job_.busy = 1;
    job_c_ = std::clamp(p.current_frame, 0, kSlots - 1);
    job_frames_ = p.frames;
    clear_reindexed();
    worker_ = std::thread([this, p] { centroid_merge(p); });
    return true;
}

JobReport Engine::poll(const PollView& view) {
    JobReport r;
    if (!busy()) return r;
    r.running = true;
    const auto kind = static_cast<JobKind>(job_.kind.load());
    if (!job_.done.load()) {
        const JobReport progress = progress_report(job_, view);
        r.status = progress.status;
        r.bar = progress.bar;
        r.refresh_reconstruction = progress.refresh_reconstruction;
        return r;
    }

    if (worker_.joinable()) worker_.join();
    if (kind == JobKind::Selection)
        complete_selection(view, r);
    else
        complete_merge(view, r);
    end_job();
    r.finished = true;
    return r;
}

void Engine::complete_selection(const PollView& view, JobReport& r) {
    if (job_.overflow.load()) {
        r.status = std::string("Cannot process more than 8000 tiles in Exhaustive mode.");
        job_.overflow = 0;
    } else {
        r.status = "Amount of Blocks left:" + std::to_string(job_.remaining.load()) + window_note(job_c_, job_frames_);
    }
    r.bar = 0;
    Block tile;
    for (int t = 0; t < kTiles; ++t) {
        std::copy(tile_list_.begin() + t * kBlockPixels, tile_list_.begin() + (t + 1) * kBlockPixels, tile.begin());
        codebook_.write_tile(t, tile);
    }
    redraw_codebook_picture();
    render_frame(view.current_frame, view.settings);
}

void Engine::complete_merge(const PollView& view, JobReport& r) {
    r.bar = 0;
    r.status = "Centroid Merge complete" + window_note(job_c_, job_frames_);
    render_frame(view.current_frame, view.settings);
}

void Engine::end_job() {
    job_.kind = 0;
    job_.done = 0;
    job_.clear_counters();
    job_.busy = 0;
}

void Engine::run_job(const PollView& view, const Reporter& rep, int period_ms) {
    while (busy()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(period_ms));
        const JobReport r = poll(view);
        if (r.status) rep.say(*r.status);
        if (r.bar) rep.progress(*r.bar);
        if (r.finished) break;
    }
}

// ---- C64 mapping, render, reindex ------------------------------------

void Engine::render_frame(int f, const RenderSettings& rs) {
    std::lock_guard<std::mutex> lock(picture_mutex_);
    render_locked(f, rs);
}

void Engine::render_locked(int f, const RenderSettings& rs) {
    f = std::clamp(f, 0, kSlots - 1);
    std::memcpy(source_.pixels.get(), frames_.frame(f), kFramePixels);
    job_.drawing = 1;
    compute_index_map_locked(f, rs.amount);
    for (int i = 0; i < kFramePixels; ++i) work_[i] = reconstruction_.pixels[i];
    job_.drawing = 0;
    map_frame_levels(work_.data(), rs.dither);
    for (int i = 0; i < kFramePixels; ++i) c64_preview_.pixels[i] = static_cast<std::uint8_t>(work_[i] & 255);
}

void Engine::reindex_c64(int c, int n, RenderSettings& rs, const Reporter& rep) {
    const std::string note = window_note(c, n);
    c = std::clamp(c, 0, kSlots - 1);
    n = clamp_frames(c, n);
    reindexed_.start = c;
    reindexed_.count = n;
    for (int q = 0; q < n; ++q) {
        rep.say("Reindexing to C64 image:" + std::to_string(q));
        rep.progress(round_bar(255.0 / n * q));
        std::lock_guard<std::mutex> lock(picture_mutex_);
        render_locked(c + q, rs);
        std::memcpy(frames_.frame(c + q), c64_preview_.pixels.get(), kFramePixels);
        render_locked(c + q, rs);
    }
    render_frame(c, rs);
    map_codebook_levels(codebook_.data(), rs.dither);
    dedup_codebook();
    redraw_codebook_picture();
    rs.dither.dither = false;
    render_frame(c, rs);
    rep.progress(0);
    rep.say("Reindexed to C64 image" + note);
    reindexed_.mode = rs.dither.mode;
    reindexed_.set = true;
}

void Engine::dedup_codebook() {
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
    for (int t = 0; t < kTiles; ++t)
        codebook_.write_tile(t, t < static_cast<int>(list.size()) ? list[t] : empty);
}

void Engine::reset(int c, const RenderSettings& rs, const Reporter& rep) {
    rep.say("Transferring back original buffer");
    frames_.copy_from(loaded_frames_);
    codebook_.copy_from(loaded_codebook_);
    redraw_codebook_picture();
    rep.say("Transfer complete");
    render_frame(c, rs);
    clear_reindexed();
}

// ---- delta compression -------------------------------------------------

void Engine::fill_frame_index_maps(const RenderSettings& rs) {
    if (!reindexed_.set) return;
    for (int p = 0; p < reindexed_.count; ++p) {
        render_frame(reindexed_.start + p, rs);
        std::memcpy(frame_index_maps_.get() + p * kIndexMapSize, index_map_.data(), kIndexMapSize);
    }
    render_frame(reindexed_.start, rs);
}

void Engine::build_delta_maps() {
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

void Engine::encode_all(DeltaMethod m) {
    total_ = 0;
    for (int i = 0; i < reindexed_.count; ++i) {
        std::uint8_t* out = encoded_.get() + static_cast<std::size_t>(i) * kMaxEncodedFrame;
        std::memset(out, 0, kMaxEncodedFrame);
        sizes_[i] = encode_frame(m, delta_map(i), frame_index_map(i), out);
        total_ += sizes_[i];
    }
}

}  // namespace kelp
