// kelp-encode --exe: the program it writes plays the clip as the C64
// previews it writes show it, and a clip that does not fit is refused with
// nothing written, or cut with --fit.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/picture_io.h"
#include "kelp/player/clip_program.h"
#include "kelp/player/player_program.h"
#include "tests/kelp_player/player_kit.h"
#include "tests/support/run_program.h"

namespace kelp::player {
namespace {

using testsupport::run_program;
using testsupport::ScratchDir;

// Paths fixed at build time: the folder of sample pictures and the kelp-encode program these tests
// run.
const std::string kSamples = TOOLKIT_SAMPLES_DIR;
const std::string kEncoder = KELP_ENCODE;

// Frames 1..count as 320 x 200 PNG pictures: a pan over the coffee photograph,
// `dx` pixels right and half as many down a frame.
std::vector<std::string> pan_pictures(const ScratchDir& dir, int count, int dx) {
    common::RgbImage photo;
    EXPECT_TRUE(common::read_picture(kSamples + "/coffee.png", photo));
    std::vector<std::string> names;
    for (int k = 0; k < count; ++k) {
        common::RgbImage frame;
        frame.width = 320;
        frame.height = 200;
        frame.rgb.resize(320 * 200 * 3);
        // Offsets stop at the photograph's edge, so late frames stop moving instead of reading
        // past it; with dx 8, frame 3 starts at (24, 12).
        const int x0 = std::min(k * dx, photo.width - 320);
        const int y0 = std::min(k * dx / 2, photo.height - 200);
        // Each frame row is 320 pixels of 3 bytes, copied straight from the photograph.
        for (int y = 0; y < 200; ++y)
            std::copy_n(photo.pixel(x0, y0 + y), 320 * 3, frame.pixel(0, y));
        // Files f100.png, f101.png, … in the scratch folder, returned in frame order.
        names.push_back(dir.file("f" + std::to_string(100 + k) + ".png"));
        EXPECT_TRUE(common::write_png(names.back(), frame));
    }
    return names;
}

// Options come first, then the input pictures in order.
std::vector<std::string> args(std::vector<std::string> a, const std::vector<std::string>& inputs) {
    a.insert(a.end(), inputs.begin(), inputs.end());
    return a;
}

// Classic and nearest greys (the coffee pan gets greys without black, so
// the colour-RAM colour is white).
TEST(KelpEncodeExe, ProgramPlaysTheClipAsTheC64PreviewsShowIt) {
    for (const char* levels : {"classic", "nearest"}) {
        SCOPED_TRACE(levels);
        ScratchDir dir;
        const auto pictures = pan_pictures(dir, 4, 8);
        const auto r = run_program(
            kEncoder,
            args({"--quiet", "--frames", "4", "--previews", "--iterations", "2", "--levels", levels,
                  "--exe", dir.file("clip.prg"), "--fps", "25", "--output", dir.file("out")},
                 pictures),
            {}, true);
        ASSERT_EQ(r.exit_code, 0) << r.out;
        // The summary reports the frame count and speed that the program was built with.
        EXPECT_NE(r.out.find("4 frames at 25 fps"), std::string::npos) << r.out;
        const auto prg = testsupport::read_bytes(dir.file("clip.prg"));
        // More than the two-byte load address, so the program holds something.
        ASSERT_GT(prg.size(), 2u);

        std::vector<common::RgbImage> previews(4);
        bool white = false;
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(common::read_picture(dir.file("out/c64." + std::to_string(i + 1) + ".bmp"),
                                             previews[i]));
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 320; ++x) white = white || previews[i].pixel(x, y)[0] == 255;
        }
        // Only the nearest greys give the coffee pan white, which the program must then show
        // through the colour-RAM colour.
        EXPECT_EQ(white, std::string(levels) == "nearest");
        int checked = 0;
        // At 25 fps each clip frame stays on view for two PAL frames, and the player loops.
        // `shown` counts screen flips, so shown % 4 names the preview that each of the 30 PAL
        // frames must match pixel for pixel.
        test::play(prg, 30, [&](const test::PlayedFrame& f, const c64::Frame& pic) {
            const common::RgbImage& want = previews[static_cast<std::size_t>(f.shown % 4)];
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 320; ++x)
                    ASSERT_EQ(pic.at(x, y), level_colour(want.pixel(x, y)[0]))
                        << "clip frame " << f.shown % 4 << " at (" << x << ", " << y << ")";
            ++checked;
        });
        // Every one of the 30 PAL frames reached the check.
        EXPECT_EQ(checked, 30);
    }
}

TEST(KelpEncodeExe, AClipThatDoesNotFitIsRefusedOrCut) {
    ScratchDir dir;
    // 60 frames of a photograph panned 4 pixels a frame change most tiles each frame, which gives
    // streams larger than the room.
    const auto pictures = pan_pictures(dir, 60, 4);
    const std::vector<std::string> base = {
        "--quiet", "--frames",           "60",       "--iterations", "1",
        "--exe",   dir.file("clip.prg"), "--output", dir.file("out")};

    const auto refused = run_program(kEncoder, args(base, pictures), {}, true);
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.out.find("does not fit"), std::string::npos) << refused.out;
    EXPECT_NE(refused.out.find(" of 60 frames fit"), std::string::npos) << refused.out;
    // A refused clip leaves no program behind, and not even the output folder is created.
    EXPECT_FALSE(testsupport::file_exists(dir.file("clip.prg")));
    EXPECT_FALSE(testsupport::file_exists(dir.file("out"))) << "nothing is written";

    auto with_fit = base;
    with_fit.push_back("--fit");
    const auto cut = run_program(kEncoder, args(with_fit, pictures), {}, true);
    ASSERT_EQ(cut.exit_code, 0) << cut.out;
    EXPECT_NE(cut.out.find("the program holds the first "), std::string::npos) << cut.out;
    const auto prg = testsupport::read_bytes(dir.file("clip.prg"));
    // The program's last address is the load address plus its size minus the two address bytes. It
    // must not pass the end of usable memory.
    EXPECT_LE(kLoadAddress + prg.size() - 2, kMemoryEnd);
    // The cut clip fills most of the roughly 45 KB of room for streams.
    EXPECT_GT(prg.size(), 45'000u);
}

// The program may go into the output folder that the same run creates.
TEST(KelpEncodeExe, TheProgramMayGoIntoTheOutputFolderTheRunMakes) {
    ScratchDir dir;
    const auto pictures = pan_pictures(dir, 2, 8);
    // The program's path lies inside the output folder, which does not yet exist when the run
    // starts.
    const auto r = run_program(kEncoder,
                               args({"--quiet", "--frames", "2", "--iterations", "1", "--exe",
                                     dir.file("out/clip.prg"), "--output", dir.file("out")},
                                    pictures),
                               {}, true);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_TRUE(testsupport::file_exists(dir.file("out/clip.prg")));
    // The run's other output is written beside it.
    EXPECT_TRUE(testsupport::file_exists(dir.file("out/codebook.raw")));
}

TEST(KelpEncodeExe, BadSpeedOrOptionsWithoutExeAreRefused) {
    ScratchDir dir;
    const auto pictures = pan_pictures(dir, 1, 0);
    // The cases are: speeds below 1 and above 50 fps, a speed with trailing characters, --fps and
    // --fit without --exe, and --exe naming an input picture.
    const std::vector<std::vector<std::string>> cases = {
        {"--exe", dir.file("a.prg"), "--fps", "0.5"},
        {"--exe", dir.file("a.prg"), "--fps", "51"},
        {"--exe", dir.file("a.prg"), "--fps", "12.5x"},
        {"--fps", "10"},
        {"--fit"},
        {"--exe", pictures[0]},
    };
    for (const auto& c : cases) {
        auto a = c;
        a.insert(a.end(), {"--quiet", "--output", dir.file("out")});
        const auto r = run_program(kEncoder, args(a, pictures), {}, true);
        // Each case fails with exit code 1 and a message prefixed with the program name. No
        // program file is written.
        EXPECT_EQ(r.exit_code, 1) << c[0] << " " << c.back();
        EXPECT_NE(r.out.find("kelp-encode: "), std::string::npos) << r.out;
        EXPECT_FALSE(testsupport::file_exists(dir.file("a.prg")));
    }
}

}  // namespace
}  // namespace kelp::player
