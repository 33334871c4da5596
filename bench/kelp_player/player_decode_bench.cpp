// How long the clip player takes to decode a frame on the test C64, for the
// demo clip of ./run.sh and a full-screen pan over each bundled photograph.
// The figures are raster lines (63 clock cycles each, bad-line stalls and the
// raster interrupt included) from the call of the decoder to its return, over
// every frame of two passes through the clip; the goal is at most 312 (one
// PAL frame) for the slowest frame. Wall time is the emulation's and means
// nothing here.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "kelp/engine/stores.h"
#include "kelp/player/clip_program.h"
#include "tests/c64/c64.h"
#include "tests/kelp_player/player_kit.h"

namespace {

using namespace kelp;
using namespace kelp::player;

struct Clip {
    std::string name;
    std::string picture;
    int frames;
    int x0, y0;
    double dx, dy;
    OutputMode mode;
    int merge_iterations = 0;
};

void measure(benchmark::State& state, const Clip& c) {
    const auto clip =
        test::encode_pan(c.picture, c.frames, c.x0, c.y0, c.dx, c.dy, c.mode, c.merge_iterations);
    ClipOptions o;
    o.mode = c.mode;
    const auto maps = clip.maps();
    const ClipProgram p = build_clip_program(clip.codebook, maps, o);
    if (!p.ok) {
        state.SkipWithError(p.error.c_str());
        return;
    }
    std::vector<std::uint64_t> cycles;
    for (auto _ : state) {
        const auto pb = test::play(p.prg, 4 * (2 * c.frames + 2));
        cycles = pb.decode_cycles;
    }
    const double worst = static_cast<double>(*std::max_element(cycles.begin(), cycles.end()));
    const double mean =
        static_cast<double>(std::accumulate(cycles.begin(), cycles.end(), std::uint64_t{0})) /
        static_cast<double>(cycles.size());
    state.counters["frames"] = static_cast<double>(p.frames);
    state.counters["stream_bytes"] = p.stream_bytes;
    state.counters["worst_lines"] = worst / c64::kCyclesPerLine;
    state.counters["mean_lines"] = mean / c64::kCyclesPerLine;
}

// The worst case for the player: every fourth cell changes and the rest stay,
// so each changed cell costs a record of its own (gaps of three are not
// bridged).
void measure_scattered(benchmark::State& state) {
    const int frames = 8;
    std::vector<std::vector<std::uint8_t>> maps(frames, std::vector<std::uint8_t>(kBlocks, 0));
    for (int k = 0; k < frames; ++k)
        for (int b = 0; b < kBlocks; b += 4) maps[k][b] = static_cast<std::uint8_t>(k + 1);
    const ClipProgram p =
        build_clip_program(std::vector<std::uint8_t>(2048, 0), test::map_pointers(maps), {});
    std::vector<std::uint64_t> cycles;
    for (auto _ : state) cycles = test::play(p.prg, 4 * (2 * frames + 2)).decode_cycles;
    state.counters["frames"] = frames;
    state.counters["stream_bytes"] = p.stream_bytes;
    state.counters["worst_lines"] =
        static_cast<double>(*std::max_element(cycles.begin(), cycles.end())) / c64::kCyclesPerLine;
}

int register_clips() {
    const std::string samples = TOOLKIT_SAMPLES_DIR;
    std::vector<Clip> clips;
    // The demo clip of ./run.sh: 24 frames at 12 fps of a 50-pixel-a-second
    // pan over the cat, at y = 40, encoded with kelp-encode's defaults.
    clips.push_back({"demo_clip", samples + "/chelsea.png", 24, 0, 40, 50.0 / 12.0, 0,
                     OutputMode::Multicolour, 16});
    std::vector<std::filesystem::path> pictures;
    for (const auto& e : std::filesystem::directory_iterator(samples)) {
        const auto ext = e.path().extension().string();
        if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") pictures.push_back(e.path());
    }
    std::sort(pictures.begin(), pictures.end());
    for (const auto& pic : pictures) {
        const std::string stem = pic.stem().string();
        // Eight pixels a frame to the right and four down: every cell changes.
        clips.push_back({stem + "_pan", pic.string(), 16, 0, 0, 8, 4, OutputMode::Multicolour});
        clips.push_back({stem + "_pan_hires", pic.string(), 16, 0, 0, 8, 4, OutputMode::Hires});
    }
    for (const Clip& c : clips)
        benchmark::RegisterBenchmark(("player_decode/" + c.name).c_str(),
                                     [c](benchmark::State& s) { measure(s, c); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("player_decode/scattered_cells", measure_scattered)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    return 0;
}

const int registered = register_clips();

}  // namespace

BENCHMARK_MAIN();
