// Loading video frames into the frame store: decoding in memory, drawing
// onto the source picture, grey conversion and storing into both stores.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "kelp/app/frame_sources.h"

namespace {

// A 64-frame clip, made once with the ffmpeg program.
const std::string& clip(const char* codec, const char* extension, const char* size = "320x200") {
    static std::map<std::string, std::string> paths;
    std::string& path = paths[std::string(size) + extension];
    if (path.empty()) {
        path = (std::filesystem::temp_directory_path() /
                ("kelp_bench_clip_" + std::string(size) + extension))
                   .string();
        const std::string command = std::string(KELP_BENCH_FFMPEG) +
                                    " -nostdin -loglevel error -y -f lavfi -i testsrc2=s=" + size +
                                    ":r=25 -frames:v 64 " + codec + " " + path;
        if (std::system(command.c_str()) != 0) std::abort();
    }
    return path;
}

void load(benchmark::State& state, const std::string& path) {
    auto engine = std::make_unique<kelp::Engine>();
    for (auto _ : state) {
        const auto r = kelp::load_video(*engine, path, 0, 64);
        if (!r.ok || r.stored != 64) state.SkipWithError("load failed");
    }
    state.SetItemsProcessed(state.iterations() * 64);
}

void BM_LoadVideoMpeg4(benchmark::State& state) { load(state, clip("-c:v mpeg4 -q:v 3", ".avi")); }
void BM_LoadVideoFfv1(benchmark::State& state) { load(state, clip("-c:v ffv1", ".mkv")); }
// A 1280 x 720 clip: only the top-left 320 x 200 of each frame is converted.
void BM_LoadVideoMpeg4Hd(benchmark::State& state) {
    load(state, clip("-c:v mpeg4 -q:v 3", ".avi", "1280x720"));
}

BENCHMARK(BM_LoadVideoMpeg4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadVideoFfv1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadVideoMpeg4Hd)->Unit(benchmark::kMillisecond);

}  // namespace
