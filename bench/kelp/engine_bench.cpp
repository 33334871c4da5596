// Engine jobs at full size:
//   exhaustive selection of 8,000 distinct blocks down to 256 tiles;
//   closest-pair merging of 1,500 tiles, fast and as a pair list;
//   one centroid-merge pass over 255 frames with 256 tiles.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/kelp/clip.h"
#include "kelp/engine/closest_pairs.h"
#include "kelp/engine/closest_pairs_literal.h"

namespace kelp::bench {
namespace {

void BM_ExhaustiveSelection8000(benchmark::State& state) {
    auto e = std::make_unique<Engine>();
    make_clip(*e, 0, 8);
    EncoderSettings s;
    s.frames = 8;
    s.amount = 256;
    for (auto _ : state) e->select_exhaustive(s);
    state.counters["distinct"] = e->job().unique.load();
}
BENCHMARK(BM_ExhaustiveSelection8000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

template <bool Literal>
void BM_Merge1500(benchmark::State& state) {
    auto e = std::make_unique<Engine>();
    make_clip(*e, 0, 2);
    const std::vector<std::int32_t> tiles = clip_tiles(*e, 1500);
    std::vector<std::int32_t> work;
    for (auto _ : state) {
        state.PauseTiming();
        work = tiles;
        state.ResumeTiming();
        if (Literal)
            merge_closest_pairs_literal(work.data(), 1500, 256);
        else
            merge_closest_pairs(work.data(), 1500, 256);
        benchmark::DoNotOptimize(work.data());
    }
    if (Literal) {
        // The pair list's result must be the fast merge's, value for value.
        std::vector<std::int32_t> fast(tiles);
        merge_closest_pairs(fast.data(), 1500, 256);
        if (fast != work) state.SkipWithError("the two merges differ");
    }
}
BENCHMARK(BM_Merge1500<false>)
    ->Name("BM_Merge1500_NearestPartner")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_Merge1500<true>)
    ->Name("BM_Merge1500_PairList")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(1);

void BM_CentroidPass255x256(benchmark::State& state) {
    auto e = std::make_unique<Engine>();
    make_clip(*e, 0, 255);
    EncoderSettings s;
    s.frames = 255;
    s.iterations = 0;  // one pass
    s.amount = 256;
    for (auto _ : state) {
        state.PauseTiming();
        seed_codebook(*e, 0, 255);
        state.ResumeTiming();
        e->centroid_merge(s);
    }
}
BENCHMARK(BM_CentroidPass255x256)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
}  // namespace kelp::bench
