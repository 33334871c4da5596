// File names of the files Kelp writes. The extension is always appended to
// the name as chosen, even when the name already ends with it, and numbers
// are decimal without leading zeros: a name chosen as "clip" gives
// "clip.1.bmp", "clip.2.bmp", ... for picture streams and "clip1.raw",
// "clip2.raw", ... for the per-frame delta files.
#pragma once

#include <string>

namespace kelp {

// name + ".bmp"
std::string bmp_file_name(const std::string& chosen);
// name + ".raw"
std::string raw_file_name(const std::string& chosen);
// name + ".colours.raw": the colours of the greys beside a raw codebook
std::string colours_file_name(const std::string& chosen);
// name + "." + (i + 1) + ".bmp", for frame i (0-based) of a picture stream
std::string stream_bmp_file_name(const std::string& chosen, int i);
// name + (i + 1) + ".raw", for frame i (0-based) of the delta-coded frames
std::string delta_file_name(const std::string& chosen, int i);

}  // namespace kelp
