/*
 * Checks the command-line front end of the converter. ParseConvertOptions turns arguments into
 * file names, CSettingsFields and engine options, while DefaultSecondName, FitInside and
 * FitPicture name the second file and place a picture in 320 x 200. Parsing and fitting are called
 * directly; the program tests go through the ConvertProgramTest fixture, which runs the built
 * converter as a child process on files in a scratch folder. A successful run exits 0. A failed
 * run exits 1, names its cause, and must leave any earlier output set unchanged with no new files
 * beside it.
 */
#include <gtest/gtest.h>

#include "tests/glint64/convert_program.h"

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "common/file_io.h"
#include "glint64/app/convert_options.h"
#include "glint64/app/picture_fit.h"
#include "glint64/engine/mode_codes.h"

namespace fs = std::filesystem;

namespace {

TEST(Glint64ConvertOptions, ParsesEverySetting) {
    ConvertOptions o;
    std::string error;
    // Options and the two positional names may be mixed in any order and written as "--opt value"
    // or "--opt=value". Colours take a number or a name: light-blue is 14, white 1 and grey 12.
    ASSERT_TRUE(ParseConvertOptions({"--mode",
                                     "fli-interlaced",
                                     "in.png",
                                     "--resize=stretch",
                                     "out/pic.prg",
                                     "--no-dither",
                                     "--invert",
                                     "--no-optimise-border",
                                     "--border",
                                     "light-blue",
                                     "--background=6",
                                     "--picture",
                                     "white",
                                     "--multi01",
                                     "2",
                                     "--multi10",
                                     "3",
                                     "--multi11",
                                     "grey",
                                     "--saturation",
                                     "250",
                                     "--gamma",
                                     "0.29",
                                     "--contrast",
                                     "70",
                                     "--brightness",
                                     "40",
                                     "--preview",
                                     "p.png"},
                                    o, error))
        << error;
    EXPECT_EQ(o.input, "in.png");
    EXPECT_EQ(o.output, "out/pic.prg");
    // For interlaced FLI, the second file's name is made from the output name by putting -2 before
    // the extension.
    EXPECT_EQ(o.second, "out/pic-2.prg");
    EXPECT_EQ(o.preview, "p.png");
    EXPECT_EQ(o.resize, FitMode::Stretch);
    // --border sets d020, --background sets d021 and --picture sets d800. Giving --saturation,
    // --gamma or --contrast also switches that adjustment on.
    const CSettingsFields& s = o.settings;
    EXPECT_EQ(s.Mode, ID_MODE_FLI_INTERLACED);
    EXPECT_FALSE(s.Dithering);
    EXPECT_TRUE(s.Invert);
    EXPECT_FALSE(s.OptimizeBorderFLI);
    EXPECT_EQ(s.d020, 14);
    EXPECT_EQ(s.d021, 6);
    EXPECT_EQ(s.d800, 1);
    EXPECT_EQ(s.MULTI01, 2);
    EXPECT_EQ(s.MULTI10, 3);
    EXPECT_EQ(s.MULTI11, 12);
    EXPECT_TRUE(s.EnableSaturation);
    EXPECT_EQ(s.Saturation, 250);
    EXPECT_EQ(s.MaxSaturation, 0);
    EXPECT_TRUE(s.EnableGamma);
    EXPECT_DOUBLE_EQ(s.Gamma, 0.29);
    EXPECT_TRUE(s.EnableContrast);
    EXPECT_EQ(s.Contrast, 70);
    EXPECT_EQ(s.Brightness, 40);

    // The same o is reused, yet every setting comes back at its default, so parsing starts from a
    // fresh profile and not from what o held.
    ASSERT_TRUE(ParseConvertOptions({"a.jpg", "b.prg"}, o, error));
    EXPECT_EQ(o.settings.Mode, ID_MODE_HIRES);  // a fresh profile's settings
    EXPECT_TRUE(o.settings.Dithering);
    EXPECT_TRUE(o.settings.OptimizeBorderFLI);
    EXPECT_FALSE(o.settings.EnableGamma);
    EXPECT_EQ(o.settings.d021, 11);
    EXPECT_EQ(o.resize, FitMode::Fit);
    // Only interlaced FLI gets a second file name.
    EXPECT_TRUE(o.second.empty());
}

TEST(Glint64ConvertOptions, RefusesBadInput) {
    // Each entry must be rejected. The list covers one or three positional names, an unknown mode
    // or colour name, gamma of 0, nan or 3.5, saturation above 400, negative contrast, trailing
    // characters in a number, and colour 16. It also covers short or unknown options, a value
    // given to a switch, an option with no value at the end, and dither kinds the chosen mode
    // cannot use.
    const std::vector<std::vector<std::string>> bad = {
        {"in.png"},
        {"a", "b", "c"},
        {"--mode", "fli2", "a", "b"},
        {"--gamma", "0", "a", "b"},
        {"--gamma", "nan", "a", "b"},
        {"--gamma", "3.5", "a", "b"},
        {"--saturation", "401", "a", "b"},
        {"--contrast", "-1", "a", "b"},
        {"--brightness", "5x", "a", "b"},
        {"--border", "16", "a", "b"},
        {"--border", "pink", "a", "b"},
        {"--resize", "zoom", "a", "b"},
        {"--frobnicate", "a", "b"},
        {"-m", "a", "b"},
        {"--invert=yes", "a", "b"},
        {"a", "b", "--mode"},
        {"--match", "rgb", "a", "b"},
        {"--palette", "vivid", "a", "b"},
        {"--dither=sparkle", "a", "b"},
        {"--dither", "bayer4", "a", "b"},  // the original hires mode dithers classic or not at all
        {"--mode", "fli", "--dither", "atkinson", "a", "b"},
    };
    for (const auto& args : bad) {
        ConvertOptions o;
        std::string error;
        EXPECT_FALSE(ParseConvertOptions(args, o, error)) << args[0];
        EXPECT_FALSE(error.empty());
        // Each error message is a single line of text.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(Glint64ConvertOptions, MatchPaletteAndDither) {
    // background is -1 when no fixed multicolour-cells background reaches the engine, as in the
    // last case, where --background only sets d021 for hires.
    struct Case {
        std::vector<std::string> args;
        MatchRule match;
        PaletteId palette;
        DitherKind dither;
        bool dithering;
        int background;
    } cases[] = {
        // The modes that choose colours dither Floyd-Steinberg unless told.
        {{"--mode", "hires-cells", "a", "b"},
         MatchRule::Classic,
         PaletteId::Glint,
         DitherKind::FloydSteinberg,
         true,
         -1},
        {{"--mode", "fli", "a", "b"},
         MatchRule::Classic,
         PaletteId::Glint,
         DitherKind::Classic,
         true,
         -1},
        {{"--mode", "fli", "--match", "perceptual", "a", "b"},
         MatchRule::Perceptual,
         PaletteId::Glint,
         DitherKind::FloydSteinberg,
         true,
         -1},
        {{"--mode=multicolour-cells", "--dither", "bayer8", "--palette", "colodore", "a", "b"},
         MatchRule::Classic,
         PaletteId::Colodore,
         DitherKind::Bayer8,
         true,
         -1},
        // A bare --dither still switches dithering on, and takes no file name.
        {{"--no-dither", "--dither", "a", "b"},
         MatchRule::Classic,
         PaletteId::Glint,
         DitherKind::Classic,
         true,
         -1},
        {{"--dither=none", "a", "b"},
         MatchRule::Classic,
         PaletteId::Glint,
         DitherKind::Classic,
         false,
         -1},
        {{"--mode", "hires-cells", "--dither", "none", "--palette=pepto", "a", "b"},
         MatchRule::Classic,
         PaletteId::Pepto,
         DitherKind::FloydSteinberg,
         false,
         -1},
        // --background fixes the multicolour-cells background only when given.
        {{"--mode", "multicolour-cells", "--background", "blue", "a", "b"},
         MatchRule::Classic,
         PaletteId::Glint,
         DitherKind::FloydSteinberg,
         true,
         6},
        {{"--background", "blue", "a", "b"},
         MatchRule::Classic,
         PaletteId::Glint,
         DitherKind::Classic,
         true,
         -1},
    };
    for (const Case& c : cases) {
        ConvertOptions o;
        std::string error;
        // Every case also checks that a and b are still taken as input and output, so a bare
        // --dither has not swallowed "a".
        ASSERT_TRUE(ParseConvertOptions(c.args, o, error)) << c.args[0] << ": " << error;
        EXPECT_EQ(o.input, "a");
        EXPECT_EQ(o.output, "b");
        EXPECT_EQ(o.engine.match, c.match) << c.args[0];
        EXPECT_EQ(o.engine.palette, c.palette) << c.args[0];
        EXPECT_EQ(o.engine.dither, c.dither) << c.args[0];
        EXPECT_EQ(o.settings.Dithering, c.dithering) << c.args[0];
        EXPECT_EQ(o.engine.background, c.background) << c.args[0];
    }
}

TEST(Glint64ConvertOptions, SecondNameAndFitRectangle) {
    // The -2 goes before the last dot of the file name only; a dot in a folder name, or a leading
    // dot, does not count as an extension.
    EXPECT_EQ(DefaultSecondName("pic.prg"), "pic-2.prg");
    EXPECT_EQ(DefaultSecondName("dir.v1/pic"), "dir.v1/pic-2");
    EXPECT_EQ(DefaultSecondName(".hidden"), ".hidden-2");
    // The expected rectangles follow the smaller of the two scale ratios. 600 x 400 scales by 0.5
    // to 300 x 200, centred at x = (320 - 300) / 2 = 10. 1000 x 100 scales by 0.32 to 320 x 32 at
    // y = 84. 1 x 1000 would be 0.2 pixels wide, is kept at 1, and sits at (320 - 1) / 2 = 159.
    struct Case {
        int w, h, x, y, fw, fh;
    } cases[] = {
        {600, 400, 10, 0, 300, 200},  // a little narrower than 8:5
        {640, 400, 0, 0, 320, 200},  {1000, 100, 0, 84, 320, 32},
        {1, 1000, 159, 0, 1, 200},  // never less than one pixel
        {5000, 1, 0, 99, 320, 1},
    };
    for (const auto& c : cases) {
        const FitRect r = FitInside(c.w, c.h, 320, 200);
        EXPECT_EQ(r.x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.y);
        EXPECT_EQ(r.width, c.fw);
        EXPECT_EQ(r.height, c.fh);
    }
}

TEST(Glint64ConvertOptions, FitCropAndStretch) {
    common::RgbImage small;
    small.width = 40;
    small.height = 10;
    small.rgb.assign(40 * 10 * 3, 200);
    // Fit enlarges the picture 8 times to 320 x 80 on rows 60 to 139, so (160, 100) is picture and
    // (160, 10) is black. In Crop, (5, 5) lies on the picture and (100, 100) is black. Stretch
    // covers the whole frame. The tolerance of 2 allows for rounding in the scaler.
    for (auto [mode, inside, outside] :
         {std::tuple{FitMode::Fit, std::pair{160, 100}, std::pair{160, 10}},
          {FitMode::Crop, {5, 5}, {100, 100}},
          {FitMode::Stretch, {160, 100}, {0, 0}}}) {
        common::RgbImage out;
        ASSERT_TRUE(FitPicture(small, mode, 320, 200, out));
        ASSERT_EQ(out.width, 320);
        ASSERT_EQ(out.height, 200);
        EXPECT_NEAR(out.pixel(inside.first, inside.second)[0], 200, 2);
        if (mode != FitMode::Stretch) {
            EXPECT_EQ(out.pixel(outside.first, outside.second)[1], 0);
        }
    }
}

TEST(Glint64ConvertOptions, ExtremeShapesScale) {
    // Far more than the scaler takes in one pass: scaled in steps, and a flat
    // picture stays flat.
    for (auto [w, h] : {std::pair{65535, 1}, {1, 65535}, {20000, 7}}) {
        common::RgbImage flat;
        flat.width = w;
        flat.height = h;
        flat.rgb.assign(std::size_t(w) * h * 3, 200);
        for (FitMode mode : {FitMode::Stretch, FitMode::Fit}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
            common::RgbImage out;
            std::string error;
            ASSERT_TRUE(FitPicture(flat, mode, 320, 200, out, &error)) << error;
            ASSERT_EQ(out.width, 320);
            ASSERT_EQ(out.height, 200);
            // The pixel checked is the centre of the area the picture covers. For 65535 x 1 in
            // Fit, that area is a 320 x 1 strip on row 99, as with 5000 x 1 above.
            const FitRect r =
                mode == FitMode::Fit ? FitInside(w, h, 320, 200) : FitRect{0, 0, 320, 200};
            EXPECT_NEAR(out.pixel(r.x + r.width / 2, r.y + r.height / 2)[0], 200, 2);
        }
    }
}

// ---- the program itself

using ProgramRun = testsupport::RunResult;

// The fixture provides RunConvert, which runs the built converter, and Path, which names a file
// inside the scratch folder.
class Glint64ConvertProgram : public ConvertProgramTest {};

TEST_F(Glint64ConvertProgram, HelpListsEveryOption) {
    // --help must exit 0, and its text must name every option, the dither and mode values listed,
    // and the word default.
    const ProgramRun r = RunConvert({"--help"});
    EXPECT_EQ(r.exit_code, 0);
    for (const char* o : {"--mode",          "--resize",          "--preview",
                          "--second",        "--dither",          "--no-dither",
                          "--invert",        "--optimise-border", "--no-optimise-border",
                          "--border",        "--background",      "--picture",
                          "--multi01",       "--multi10",         "--multi11",
                          "--saturation",    "--max-saturation",  "--gamma",
                          "--contrast",      "--brightness",      "--format",
                          "--decode",        "--match",           "--palette",
                          "floyd-steinberg", "hires-cells",       "multicolour-cells"})
        EXPECT_NE(r.out.find(o), std::string::npos) << o;
    EXPECT_NE(r.out.find("default"), std::string::npos);
}

TEST_F(Glint64ConvertProgram, WritesBothInterlacedFliFilesAndAPreview) {
    const ProgramRun r = RunConvert({"--mode", "fli-interlaced", "--preview", Path("p.png"),
                                     GLINT64_TEST_PHOTO, Path("pic.prg")});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    // These are the sizes BuildBitmapFile gives for the two interlaced FLI files; pic-2.prg comes
    // from the default second name.
    EXPECT_EQ(fs::file_size(Path("pic.prg")), 17388u);
    EXPECT_EQ(fs::file_size(Path("pic-2.prg")), 16386u);
    std::vector<std::uint8_t> preview;
    ASSERT_TRUE(common::read_whole_file(Path("p.png"), preview));
    // A PNG file begins with byte $89 followed by "PNG", so byte 1 is 'P'.
    EXPECT_EQ(preview[1], 'P');
}

TEST_F(Glint64ConvertProgram, FailuresSayWhyAndLeaveNothing) {
    { std::ofstream(Path("junk.png")) << "not a picture"; }
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{Path("missing.png"), Path("o.prg")}, "missing.png"},
        {{Path("junk.png"), Path("o.prg")}, "not a PNG"},
        {{GLINT64_TEST_PHOTO, GLINT64_TEST_PHOTO}, "overwrite the input"},
        {{"--preview", Path("o.prg"), GLINT64_TEST_PHOTO, Path("o.prg")}, "two outputs"},
        // One new file spelled two ways.
        {{"--exe", scratch.path().string() + "/./o.prg", GLINT64_TEST_PHOTO, Path("o.prg")},
         "two outputs"},
        {{"/dev/zero", Path("o.prg")}, "/dev/zero: not a PNG, JPEG or BMP picture"},
        {{"--mode", "fli", GLINT64_TEST_PHOTO}, "input picture and an output"},
        {{GLINT64_TEST_PHOTO, Path("no/such/dir/o.prg")}, "o.prg"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = RunConvert(c.args);
        EXPECT_EQ(r.exit_code, 1) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        // No case may leave o.prg behind, not even those whose only fault lies with another file.
        EXPECT_FALSE(fs::exists(Path("o.prg")));
    }
}

// A run that fails part-way leaves the files of an earlier run exactly as
// they were, and neither new files nor temporaries beside them.
TEST_F(Glint64ConvertProgram, AFailedRunLeavesTheEarlierSetAsItWas) {
    const std::string old = "an earlier run";
    auto writeEarlierSet = [&] {
        for (const char* name : {"pic.prg", "pic-2.prg", "view.prg"})
            std::ofstream(Path(name)) << old;
    };
    auto contents = [&](const char* name) {
        std::vector<std::uint8_t> bytes;
        common::read_whole_file(Path(name), bytes);
        return std::string(bytes.begin(), bytes.end());
    };
    // Files beyond 100 blocks cannot be written: the preview BMP (192,054
    // bytes) fails while the bitmap files (17,388 and 16,386) fit, as on a
    // disk that fills up during the run. The shell ignores the signal a
    // process gets for it, so the write reports the failure instead.
    auto limited = [](std::vector<std::string> args) {
        // The shell runs with $0 set to the converter and "$@" set to its arguments. trap '' XFSZ
        // ignores SIGXFSZ, so going past the limit makes write fail instead of ending the process.
        // ulimit -f 100 caps the size of files written. exec replaces the shell, so the exit code
        // and output are the converter's own.
        std::string command = "trap '' XFSZ; ulimit -f 100; exec \"$0\" \"$@\"";
        args.insert(args.begin(), {"-c", command, GLINT64_CONVERT});
        return testsupport::run_program("/bin/sh", args, {}, true);
    };
    struct Case {
        const char* what;
        std::function<ProgramRun()> run;
        const char* says;
    } cases[] = {
        {"preview folder missing",
         [&] {
             // The preview's folder does not exist, so the run must fail while the earlier
             // pic.prg, pic-2.prg and view.prg survive.
             return RunConvert({"--mode", "fli-interlaced", "--exe", Path("view.prg"), "--preview",
                                Path("no/such/p.png"), GLINT64_TEST_PHOTO, Path("pic.prg")});
         },
         "no/such/p.png"},
        {"last file cannot be written",
         [&] {
             return limited({"--mode", "fli-interlaced", "--exe", Path("view.prg"), "--preview",
                             Path("p.bmp"), GLINT64_TEST_PHOTO, Path("pic.prg")});
         },
         "p.bmp"},
        {"a full device as the preview",
         [&] {
             // Every write to /dev/full fails with no space left on the device.
             return RunConvert({"--mode", "fli-interlaced", "--exe", Path("view.prg"), "--preview",
                                "/dev/full", GLINT64_TEST_PHOTO, Path("pic.prg")});
         },
         "/dev/full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same earlier set, so no case can pass on what the case before
        // it left behind.
        writeEarlierSet();
        const ProgramRun r = c.run();
        EXPECT_EQ(r.exit_code, 1) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        // "wrote" is looked for as a report of a file put in place; a failed run must report none.
        EXPECT_EQ(r.out.find("wrote"), std::string::npos) << r.out;
        for (const char* name : {"pic.prg", "pic-2.prg", "view.prg"})
            EXPECT_TRUE(contents(name) == old) << name << " was replaced";
        std::vector<std::string> left;
        // Only the three earlier files may remain: no p.bmp, no files from this run and no
        // temporaries.
        for (const auto& entry : fs::directory_iterator(scratch.path()))
            left.push_back(entry.path().filename());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"pic-2.prg", "pic.prg", "view.prg"}));
    }

    // The same run without the limit replaces the whole set.
    const ProgramRun r =
        RunConvert({"--mode", "fli-interlaced", "--exe", Path("view.prg"), "--preview",
                    Path("p.bmp"), GLINT64_TEST_PHOTO, Path("pic.prg")});
    // Without the limit the same arguments succeed, and every file of the set is written in full.
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(fs::file_size(Path("pic.prg")), 17388u);
    EXPECT_EQ(fs::file_size(Path("pic-2.prg")), 16386u);
    EXPECT_EQ(fs::file_size(Path("view.prg")), 34238u);
    // 192,054 = a 54-byte BMP header + 320 * 200 * 3 bytes of 24-bit pixels.
    EXPECT_EQ(fs::file_size(Path("p.bmp")), 192054u);
}

}  // namespace
