/*
 * Checks the four name builders against a table. The bmp and raw names always append their
 * extension. The stream bitmap name adds "." and i + 1 before ".bmp". The delta name adds i + 1
 * straight after the name, before ".raw".
 */
#include "kelp/app/output_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// i is the zero-based frame index; for example i = 254 gives 255 in both numbered names.
struct NameCase {
    std::string chosen;
    int i;
    std::string bmp, raw, stream_bmp, delta;
};

// The extension is always appended, even when the name already has it, and
// frame numbers count from 1 without leading zeros.
const NameCase kNames[] = {
    {"clip", 0, "clip.bmp", "clip.raw", "clip.1.bmp", "clip1.raw"},
    {"clip", 1, "clip.bmp", "clip.raw", "clip.2.bmp", "clip2.raw"},
    {"clip", 9, "clip.bmp", "clip.raw", "clip.10.bmp", "clip10.raw"},
    {"out/clip.bmp", 254, "out/clip.bmp.bmp", "out/clip.bmp.raw", "out/clip.bmp.255.bmp",
     "out/clip.bmp255.raw"},
    {"code.raw", 0, "code.raw.bmp", "code.raw.raw", "code.raw.1.bmp", "code.raw1.raw"},
    {"", 2, ".bmp", ".raw", ".3.bmp", "3.raw"},
};

TEST(KelpAppNames, ExtensionsAndNumbering) {
    for (const auto& c : kNames) {
        // The trace names the failing row by its chosen name and index.
        SCOPED_TRACE(c.chosen + " #" + std::to_string(c.i));
        EXPECT_EQ(kelp::bmp_file_name(c.chosen), c.bmp);
        EXPECT_EQ(kelp::raw_file_name(c.chosen), c.raw);
        EXPECT_EQ(kelp::stream_bmp_file_name(c.chosen, c.i), c.stream_bmp);
        EXPECT_EQ(kelp::delta_file_name(c.chosen, c.i), c.delta);
    }
}

}  // namespace
