// Packing and unpacking 64 KB of mixed data (random, runs, text and
// machine-code-like blocks), with the default and the optimal parse, and the
// packed sizes of both on the same corpus as counters. BM_PackPeakHeap
// reports the most heap memory one pack of the largest program (64 KB) holds
// at once, as the bound squeezo and selfsqueezo keep to. The BM_PackX cases
// time the second format (squeezo -x, and -x -b at its deepest search) on
// the same 64 KB, on the worst cases and on the 64 KB memory dump of
// samples/: packing 64 KB must take at most 2 s on one core.
#include "tools/packer/pack_stream.h"
#include "tools/packer/pack_x.h"
#include "tools/packer/unpack_stream.h"
#include "tools/packer/unpack_x.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

// Heap use through operator new: bytes held now and the most held at once.
// Each block carries its size in front so that delete can count it off.
namespace heap {
std::atomic<std::size_t> in_use{0};
std::atomic<std::size_t> peak{0};
}  // namespace heap

void* operator new(std::size_t n) {
    auto* block = static_cast<std::size_t*>(std::malloc(n + 16));
    if (!block) throw std::bad_alloc();
    *block = n;
    const std::size_t now = heap::in_use += n;
    std::size_t seen = heap::peak.load();
    while (now > seen && !heap::peak.compare_exchange_weak(seen, now)) {
    }
    return reinterpret_cast<char*>(block) + 16;
}
// GCC sees free() inside operator delete and takes it for a mismatched
// pair; here it releases the block our own operator new took with malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    if (!p) return;
    auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(p) - 16);
    heap::in_use -= *block;
    std::free(block);
}
#pragma GCC diagnostic pop
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes mixed_data(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    static const char* const words[] = {"the ",     "packer ", "reads ",  "a ",
                                        "program ", "and ",    "writes ", "groups ",
                                        "of ",      "eight ",  "items. ", "READY.\r"};
    static const std::uint8_t code[][6] = {{0xa9, 0x00, 0x8d, 0x20, 0xd0, 0x60},
                                           {0xa2, 0x00, 0xbd, 0x00, 0x10, 0xe8},
                                           {0xb1, 0xfb, 0x91, 0xfd, 0xc8, 0xd0},
                                           {0x20, 0xd2, 0xff, 0x4c, 0x00, 0x08}};
    Bytes out;
    while (out.size() < size) {
        const std::size_t block = 256 + rng() % 2048;
        switch (rng() % 4) {
        case 0:
            for (std::size_t i = 0; i < block; ++i) out.push_back(std::uint8_t(rng()));
            break;
        case 1:
            for (std::size_t i = 0; i < block;) {
                const std::size_t len = 1 + rng() % 300;
                out.insert(out.end(), len, std::uint8_t(rng() % 4 * 0x41));
                i += len;
            }
            break;
        case 2:
            for (std::size_t i = 0; i < block; ++i) {
                const std::string w = words[rng() % std::size(words)];
                out.insert(out.end(), w.begin(), w.end());
                i += w.size();
            }
            break;
        default:
            for (std::size_t i = 0; i < block; i += 6) {
                const std::uint8_t* c = code[rng() % std::size(code)];
                out.insert(out.end(), c, c + 6);
                if (rng() % 3 == 0) out[out.size() - 5] = std::uint8_t(rng());
            }
            break;
        }
    }
    out.resize(size);
    return out;
}

const Bytes& corpus() {
    static const Bytes data = mixed_data(65536, 2026);
    return data;
}

void BM_Pack(benchmark::State& state, packer::Parse parse) {
    const Bytes& data = corpus();
    std::size_t packed = 0;
    for (auto _ : state) {
        Bytes out;
        packed = packer::pack_stream(data.data(), data.size(), out, parse);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["packed_bytes"] = double(packed);
    state.SetBytesProcessed(std::int64_t(state.iterations() * data.size()));
}

void BM_Unpack(benchmark::State& state) {
    const Bytes& data = corpus();
    const Bytes stream = packer::pack_stream(data);
    Bytes out(packer::kMaxUnpacked);
    for (auto _ : state) {
        const auto r = packer::unpack_stream(stream.data(), stream.size(), out.data());
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * data.size()));
}

// Worst cases of each parse: one value throughout (longest matches
// everywhere) and random bytes (every window position is a candidate).
void BM_PackUniform(benchmark::State& state, packer::Parse parse) {
    const Bytes data(65536, 0);
    for (auto _ : state) {
        Bytes out;
        packer::pack_stream(data.data(), data.size(), out, parse);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_PackRandom(benchmark::State& state, packer::Parse parse) {
    std::mt19937 rng(1);
    Bytes data(65536);
    for (auto& b : data) b = std::uint8_t(rng());
    for (auto _ : state) {
        Bytes out;
        packer::pack_stream(data.data(), data.size(), out, parse);
        benchmark::DoNotOptimize(out.data());
    }
}

// The heap a pack of 65,536 bytes needs at most, above what was in use
// before it: the figure behind the memory bound in docs/tools.md.
void BM_PackPeakHeap(benchmark::State& state, packer::Parse parse) {
    const Bytes& data = corpus();
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t before = heap::in_use.load();
        heap::peak = before;
        Bytes out;
        packer::pack_stream(data.data(), data.size(), out, parse);
        benchmark::DoNotOptimize(out.data());
        peak = std::max(peak, heap::peak.load() - before);
    }
    state.counters["peak_heap_bytes"] = double(peak);
    state.counters["heap_per_input_byte"] = double(peak) / double(data.size());
}

Bytes memory_dump() {
    std::FILE* f = std::fopen(PACKER_BENCH_MEMORY_DUMP, "rb");
    Bytes data(65536);
    if (f) {
        data.resize(std::fread(data.data(), 1, data.size(), f));
        std::fclose(f);
    }
    return data;
}

Bytes random_64k() {
    std::mt19937 rng(1);
    Bytes data(65536);
    for (auto& b : data) b = std::uint8_t(rng());
    return data;
}

void BM_PackX(benchmark::State& state, const Bytes& (*input)(), packer::XSearch search) {
    const Bytes& data = input();
    std::size_t packed = 0;
    for (auto _ : state) {
        Bytes out;
        packed = packer::pack_x_stream(data.data(), data.size(), out, search);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["packed_bytes"] = double(packed);
    state.SetBytesProcessed(std::int64_t(state.iterations() * data.size()));
}

const Bytes& mixed_input() { return corpus(); }
const Bytes& uniform_input() {
    static const Bytes data(65536, 0);
    return data;
}
const Bytes& random_input() {
    static const Bytes data = random_64k();
    return data;
}
const Bytes& dump_input() {
    static const Bytes data = memory_dump();
    return data;
}

void BM_UnpackX(benchmark::State& state) {
    const Bytes stream = packer::pack_x_stream(corpus());
    Bytes out(packer::kMaxUnpacked);
    for (auto _ : state) {
        const auto r = packer::unpack_x_stream(stream.data(), stream.size(), out.data());
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * corpus().size()));
}

void BM_PackXPeakHeap(benchmark::State& state) {
    const Bytes& data = corpus();
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t before = heap::in_use.load();
        heap::peak = before;
        Bytes out;
        packer::pack_x_stream(data.data(), data.size(), out, packer::XSearch::Deep);
        benchmark::DoNotOptimize(out.data());
        peak = std::max(peak, heap::peak.load() - before);
    }
    state.counters["peak_heap_bytes"] = double(peak);
    state.counters["heap_per_input_byte"] = double(peak) / double(data.size());
}

}  // namespace

BENCHMARK_CAPTURE(BM_PackX, x_64k_mixed, mixed_input, packer::XSearch::Normal)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PackX, x_best_64k_mixed, mixed_input, packer::XSearch::Deep)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PackX, x_best_uniform, uniform_input, packer::XSearch::Deep)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PackX, x_best_random, random_input, packer::XSearch::Deep)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PackX, x_best_memory_dump, dump_input, packer::XSearch::Deep)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackX)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackXPeakHeap)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PackPeakHeap, default_64k, packer::Parse::Default)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PackPeakHeap, best_64k, packer::Parse::Best)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pack, default_64k_mixed, packer::Parse::Default)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pack, best_64k_mixed, packer::Parse::Best)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Unpack)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PackUniform, default, packer::Parse::Default)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PackUniform, best, packer::Parse::Best)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PackRandom, default, packer::Parse::Default)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PackRandom, best, packer::Parse::Best)->Unit(benchmark::kMillisecond);
