// Helpers of the Kelp application tests: a scratch folder per test and
// clips made with the ffmpeg program.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/run_program.h"

namespace kelp_test {

// A fresh, empty folder for one test, removed by the destructor.
using testsupport::ScratchDir;

// Runs the ffmpeg program with the given arguments (after the input options
// "-hide_banner -loglevel error -y"); true when it ended with exit code 0.
bool run_ffmpeg(const std::string& arguments);

// A clip of `frames` frames of width x height in which pixel (x, y) of frame
// n is (R, G, B) = (n * red_step, x, y), encoded with the given codec options
// into `path`.
bool make_ramp_clip(const std::string& path, int width, int height, int frames,
                    const std::string& codec_options, int red_step = 20);

// A lossless AVI of a moving test pattern, for encoding end to end.
bool make_test_pattern_clip(const std::string& path, int width, int height, int frames);

}  // namespace kelp_test
