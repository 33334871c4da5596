// One exhaustive selection of 8,000 distinct blocks on the worker thread,
// polled as the window does; prints the time taken and the status shown.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "clip.h"

int main() {
    auto e = std::make_unique<kelp::Engine>();
    kelp::bench::make_clip(*e, 0, 8);
    kelp::ExhaustiveParams p;
    p.frames = 8;
    p.amount = 256;
    const auto t0 = std::chrono::steady_clock::now();
    if (!e->start_exhaustive_selection(p)) return 1;
    std::string last;
    kelp::PollView view;
    view.frames = 8;
    e->run_job(view, kelp::Reporter{[&](const std::string& s) { last = s; }, nullptr}, 100);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%s\n%.2f s\n", last.c_str(), seconds);
    return 0;
}
