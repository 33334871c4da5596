// How fast the software mixer renders: one second of 44.1 kHz stereo from a
// given number of looping channels, rendered in device-sized buffers of
// 1024 frames. Items per second are output frames per second; divided by
// 44,100 they give how many times faster than real time the mixer runs.
#include <benchmark/benchmark.h>

#include <vector>

#include "zul/zul.h"

static void BM_MixOneSecond(benchmark::State& state) {
    const unsigned count = unsigned(state.range(0));
    std::vector<signed char> data(22050);
    for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<signed char>((i * 37) & 0xff);
    std::vector<ChannelRec> channels(count);
    for (unsigned c = 0; c < count; c++) {
        ChannelRec& ch = channels[c];
        ch.position = data.data();
        ch.repeat = data.data();
        ch.end = data.data() + data.size();
        ch.frequency = 8000 + 3000 * c;  // different steps through the data
        ch.volume = 200;
        ch.master_volume = 64;
        ch.panning = (c * 77) & 0xff;
        ch.mode = SMP_PLAY | SMP_LOOP;
    }
    snd_channel = channels.data();
    snd_channels = count;
    std::vector<int16_t> buffer(2 * 1024);
    for (auto _ : state) {
        for (unsigned done = 0; done < 44100; done += 1024) {
            snd_mixbuffer(buffer.data(), 1024);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 44 * 1024);
    snd_channels = 0;
    snd_channel = nullptr;
}
BENCHMARK(BM_MixOneSecond)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);
