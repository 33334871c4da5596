// Engine passes on the coffee photograph, brought to 320 x 200 as the batch
// converter does. Each iteration restores the grabbed picture first (outside
// the timing), so every pass sees the same input.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "glint64/app/picture_fit.h"
#include "glint64/engine/conversion_pipeline.h"
#include "glint64/engine/palette.h"

namespace {

struct Photo {
    std::unique_ptr<CPictureBuffer> picture = std::make_unique<CPictureBuffer>();
    std::vector<std::uint8_t> grabbed;
    Photo() {
        common::RgbImage source, fitted;
        std::string error;
        if (!common::read_picture(GLINT64_SAMPLE, source, &error) ||
            !FitPicture(source, FitMode::Fit, 320, 200, fitted, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        picture->Grab(CMemoryGrabSource(PixelViewOf(fitted)), 0, 0, 320, 200);
        grabbed.assign(picture->m_pBits, picture->m_pBits + 320 * 200 * 4);
        CMemoryProfile fresh;
        CSettings settings;
        settings.Load(fresh);
        SetColourSlots(*picture, settings);
    }
    void Restore() { std::memcpy(picture->m_pBits, grabbed.data(), grabbed.size()); }
};

Photo& photo() {
    static Photo p;
    return p;
}

template <typename Pass>
void Run(benchmark::State& state, Pass pass) {
    Photo& p = photo();
    for (auto _ : state) {
        state.PauseTiming();
        p.Restore();
        state.ResumeTiming();
        pass(*p.picture);
        benchmark::ClobberMemory();
    }
}

void BM_Convert(benchmark::State& state) {
    const C64Mode mode = C64Mode(state.range(0));
    const bool dither = state.range(1) != 0;
    Run(state, [&](CPictureBuffer& pb) { pb.Convert(mode, dither, false, true); });
}
BENCHMARK(BM_Convert)
    ->ArgNames({"mode", "dither"})
    ->ArgsProduct({{ModeHires, ModeMulticolour, ModeMulticolourInterlaced, ModeFli,
                    ModeFliInterlaced},
                   {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The modes that choose colours, at the best setting (what glint64-convert
// runs: Floyd-Steinberg, matched in Colodore) and at the live view's fast
// setting.
void BM_ConvertPerceptual(benchmark::State& state) {
    const C64Mode mode = C64Mode(state.range(0));
    CConvertOptions options;
    options.match = MatchRule::Perceptual;
    options.palette = PaletteId::Colodore;
    options.dither = DitherKind::FloydSteinberg;
    options.fast = state.range(1) != 0;
    photo().picture->SetConvertOptions(options);
    Run(state, [&](CPictureBuffer& pb) { pb.Convert(mode, true, false, true); });
    photo().picture->SetConvertOptions({});
}
BENCHMARK(BM_ConvertPerceptual)
    ->ArgNames({"mode", "fast"})
    ->ArgsProduct({{ModeHiresCells, ModeMulticolourCells, ModeFli, ModeFliInterlaced}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// What glint64-convert does for one picture at the best setting, from the
// file: read, fit to 320 x 200, grab and convert (writing the files is left
// out).
void BM_ConvertFile(benchmark::State& state) {
    const C64Mode mode = C64Mode(state.range(0));
    CConvertOptions options;
    options.match = MatchRule::Perceptual;
    options.palette = PaletteId::Colodore;
    options.dither = DitherKind::FloydSteinberg;
    auto picture = std::make_unique<CPictureBuffer>();
    for (auto _ : state) {
        common::RgbImage source, fitted;
        std::string error;
        if (!common::read_picture(GLINT64_SAMPLE, source, &error) ||
            !FitPicture(source, FitMode::Fit, 320, 200, fitted, &error))
            std::abort();
        picture->Grab(CMemoryGrabSource(PixelViewOf(fitted)), 0, 0, 320, 200);
        picture->SetConvertOptions(options);
        picture->Convert(mode, true, false, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConvertFile)
    ->ArgName("mode")
    ->Arg(ModeHiresCells)
    ->Arg(ModeMulticolourCells)
    ->Arg(ModeFli)
    ->Arg(ModeFliInterlaced)
    ->Unit(benchmark::kMillisecond);

void BM_Saturation(benchmark::State& state) {
    const int percent = int(state.range(0));
    Run(state, [&](CPictureBuffer& pb) { pb.ApplySaturation(percent, false); });
}
BENCHMARK(BM_Saturation)->Arg(0)->Arg(50)->Arg(150)->Arg(300)->Unit(benchmark::kMicrosecond);

// The first pass after a change of the settings: the search results by
// colour are kept only while the settings stay, so alternating between two
// percentages makes every pass search afresh.
void BM_SaturationAfterChange(benchmark::State& state) {
    const int percent = int(state.range(0));
    int pass = 0;
    Run(state, [&](CPictureBuffer& pb) { pb.ApplySaturation(percent + (pass++ & 1), false); });
}
BENCHMARK(BM_SaturationAfterChange)->Arg(150)->Arg(300)->Unit(benchmark::kMicrosecond);

// A different picture on every pass (the photograph and its mirror image
// alternately) at the same settings: no pixel can reuse what an earlier
// pass found for its position, so every pixel that does not fit is searched.
void BM_SaturationNewPicture(benchmark::State& state) {
    const int percent = int(state.range(0));
    const bool maximum = state.range(1) != 0;
    Photo& p = photo();
    std::vector<std::uint8_t> mirrored(p.grabbed.size());
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            std::memcpy(&mirrored[(y * 320 + x) * 4], &p.grabbed[(y * 320 + 319 - x) * 4], 4);
    int pass = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(p.picture->m_pBits, (pass++ & 1) ? mirrored.data() : p.grabbed.data(),
                    mirrored.size());
        state.ResumeTiming();
        p.picture->ApplySaturation(percent, maximum);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SaturationNewPicture)
    ->ArgNames({"percent", "max"})
    ->Args({150, 0})
    ->Args({300, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMicrosecond);

// The first pass that meets the photograph's colours: a pass at other
// step sizes (outside the timing) makes every kept result stale, so every
// pixel that does not fit is searched.
void BM_SaturationFirstSearch(benchmark::State& state) {
    const int percent = int(state.range(0));
    const bool maximum = state.range(1) != 0;
    const int other = percent <= 200 ? 300 : 150;
    Photo& p = photo();
    for (auto _ : state) {
        state.PauseTiming();
        p.Restore();
        p.picture->ApplySaturation(other, false);
        p.Restore();
        state.ResumeTiming();
        p.picture->ApplySaturation(percent, maximum);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SaturationFirstSearch)
    ->ArgNames({"percent", "max"})
    ->Args({150, 0})
    ->Args({300, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_MaxSaturation(benchmark::State& state) {
    Run(state, [](CPictureBuffer& pb) { pb.ApplySaturation(100, true); });
}
BENCHMARK(BM_MaxSaturation)->Unit(benchmark::kMillisecond);

void BM_Gamma(benchmark::State& state) {
    Run(state, [](CPictureBuffer& pb) { pb.ApplyGamma(1.8); });
}
BENCHMARK(BM_Gamma)->Unit(benchmark::kMicrosecond);

void BM_Contrast(benchmark::State& state) {
    Run(state, [](CPictureBuffer& pb) { pb.ApplyContrast(70, 55); });
}
BENCHMARK(BM_Contrast)->Unit(benchmark::kMicrosecond);

void BM_Invert(benchmark::State& state) {
    Run(state, [](CPictureBuffer& pb) { pb.Convert(ModeNone, false, true, false); });
}
BENCHMARK(BM_Invert)->Unit(benchmark::kMicrosecond);

}  // namespace
