// One exhaustive selection of 8,000 distinct blocks on the worker thread,
// polled as the window does; prints the time taken and the status shown.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/kelp/clip.h"

int main() {
    auto e = std::make_unique<kelp::Engine>();
    kelp::bench::make_clip(*e, 0, 8);
    kelp::EncoderSettings s;
    s.frames = 8;
    s.amount = 256;
    const auto t0 = std::chrono::steady_clock::now();
    if (!e->start_exhaustive_selection(s)) return 1;
    const kelp::JobOutcome out = e->wait(s, {}, 100);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const auto* r = out.get<kelp::ExhaustiveSelectionResult>();
    if (!r) return 1;
    std::printf("%s\n%.2f s\n",
                r->overflow ? "overflow"
                            : ("Amount of Blocks left:" + std::to_string(r->remaining)).c_str(),
                seconds);
    return 0;
}
