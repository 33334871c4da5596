#include "test_files.h"

#include <cstdlib>
#include <random>

namespace kelp_test {

ScratchDir::ScratchDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("kelp_app_test_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

bool run_ffmpeg(const std::string& arguments) {
    const std::string command =
        std::string(KELP_TEST_FFMPEG) + " -nostdin -hide_banner -loglevel error -y " + arguments;
    return std::system(command.c_str()) == 0;
}

bool make_ramp_clip(const std::string& path, int width, int height, int frames,
                    const std::string& codec_options) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    return run_ffmpeg("-f lavfi -i \"color=c=black:s=" + size +
                      ":r=10,format=rgb24,geq=r='N*20':g='X':b='Y'\" -frames:v " +
                      std::to_string(frames) + " " + codec_options + " \"" + path + "\"");
}

}  // namespace kelp_test
