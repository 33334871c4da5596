/*
 * Builds test clips by running the ffmpeg program at the path KELP_TEST_FFMPEG through the shell.
 * run_ffmpeg adds options for no console input, errors only and overwriting, and counts exit
 * status 0 as success; the clip makers put lavfi filter arguments in front of it.
 */
#include "tests/kelp_app/test_files.h"

#include <cstdlib>

namespace kelp_test {

bool run_ffmpeg(const std::string& arguments) {
    const std::string command =
        std::string(KELP_TEST_FFMPEG) + " -nostdin -hide_banner -loglevel error -y " + arguments;
    return std::system(command.c_str()) == 0;
}

bool make_ramp_clip(const std::string& path, int width, int height, int frames,
                    const std::string& codec_options, int red_step) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // The geq filter sets red to frame number N times red_step, green to column X and blue to row
    // Y; with the default step of 20, pixel (5, 2) of frame 3 is (60, 5, 2).
    return run_ffmpeg("-f lavfi -i \"color=c=black:s=" + size + ":r=10,format=rgb24,geq=r='N*" +
                      std::to_string(red_step) + "':g='X':b='Y'\" -frames:v " +
                      std::to_string(frames) + " " + codec_options + " \"" + path + "\"");
}

}  // namespace kelp_test

namespace kelp_test {

bool make_test_pattern_clip(const std::string& path, int width, int height, int frames) {
    // Uses raw bgr24 video so the frames stay lossless.
    return run_ffmpeg("-f lavfi -i testsrc=s=" + std::to_string(width) + "x" +
                      std::to_string(height) + ":r=10 -frames:v " + std::to_string(frames) +
                      " -c:v rawvideo -pix_fmt bgr24 \"" + path + "\"");
}

}  // namespace kelp_test
