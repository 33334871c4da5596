/*
 * Builds output file names by appending a suffix, and for streams a 1-based frame number, to the
 * name as chosen.
 */
#include "kelp/app/output_names.h"

namespace kelp {

std::string bmp_file_name(const std::string& chosen) { return chosen + ".bmp"; }

std::string raw_file_name(const std::string& chosen) { return chosen + ".raw"; }

std::string stream_bmp_file_name(const std::string& chosen, int i) {
    return chosen + "." + std::to_string(i + 1) + ".bmp";
}

// Unlike stream_bmp_file_name there is no dot before the number: "clip" and i = 0 give
// "clip1.raw".
std::string delta_file_name(const std::string& chosen, int i) {
    return chosen + std::to_string(i + 1) + ".raw";
}

std::string colours_file_name(const std::string& chosen) { return chosen + ".colours.raw"; }

}  // namespace kelp
