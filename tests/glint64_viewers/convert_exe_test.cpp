// glint64-convert --exe: the self-displaying program next to the bitmap
// files, made of the viewer and exactly the bytes of those files.
#include <gtest/gtest.h>

#include "tests/support/run_program.h"

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "glint64/output/viewers/resource.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

using ProgramRun = testsupport::RunResult;

// Runs glint64-convert with standard output and standard error captured.
ProgramRun RunConvert(const std::vector<std::string>& args) {
    return testsupport::run_program(GLINT64_CONVERT, args, {}, true);
}

// The fixture, and with it its scratch directory, is made afresh for each test, so files written
// by one test are never seen by another.
class ConvertExe : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return scratch.file(name); }
    Bytes Read(const char* name) const {
        Bytes b;
        // The failed read is only recorded; the test goes on with whatever was read, so the size
        // and content checks after it fail instead of the test stopping here.
        EXPECT_TRUE(common::read_whole_file(Path(name), b)) << name;
        return b;
    }
    testsupport::ScratchDir scratch;
};

TEST_F(ConvertExe, ProgramIsTheViewerFollowedByTheBitmapFiles) {
    // With the default border (black, 0) the patched byte is the assembled one.
    struct Case {
        const char* mode;
        const char* viewer;
        std::size_t size;
    } cases[] = {
        {"fli-interlaced", "#5017", 34238},
        {"hires-cells", "#5002", 9411},
        {"multicolour-cells", "#5010", 10505},
    };
    // All cases share one scratch directory and overwrite view.prg and pic.prg in turn.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const ProgramRun r = RunConvert({"--mode", c.mode, "--exe", Path("view.prg"),
                                         TOOLKIT_SAMPLES_DIR "/chelsea.png", Path("pic.prg")});
        ASSERT_EQ(r.exit_code, 0) << r.out;
        const Bytes program = Read("view.prg"), first = Read("pic.prg");
        const auto viewer = glint64::FindBinaryResource(c.viewer);
        // The size is checked first so that a wrong layout fails with a clear number before the
        // byte comparison.
        ASSERT_EQ(program.size(), c.size);
        Bytes expected(viewer.begin(), viewer.end());
        // Skipping two bytes drops the bitmap file's load address; only the viewer keeps its own,
        // so the program loads as one piece.
        expected.insert(expected.end(), first.begin() + 2, first.end());
        // A mode that writes a second file gets its bytes appended as well; the file is removed so
        // a later case in the loop does not append a stale one.
        if (fs::exists(Path("pic-2.prg"))) {
            const Bytes second = Read("pic-2.prg");
            expected.insert(expected.end(), second.begin() + 2, second.end());
            fs::remove(Path("pic-2.prg"));
        }
        EXPECT_TRUE(program == expected);
    }
}

TEST_F(ConvertExe, PatchesTheChosenColours) {
    const ProgramRun r = RunConvert({"--mode=multicolour", "--border", "blue", "--background=black",
                                     "--multi01", "light-red", "--multi10", "grey", "--multi11",
                                     "white", "--exe=" + Path("view.prg"),
                                     TOOLKIT_SAMPLES_DIR "/chelsea.png", Path("pic.prg")});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const Bytes program = Read("view.prg");
    // 8241 bytes is the multicolour viewer followed by one bitmap file without its load address.
    ASSERT_EQ(program.size(), 8241u);
    EXPECT_EQ(program[39], 6);
    EXPECT_EQ(program[44], 0);
    // 0xAC packs the --multi01 colour into the high nibble and the --multi10 colour into the low
    // one.
    EXPECT_EQ(program[51], 0xAC);
    EXPECT_EQ(program[65], 1);
}

TEST_F(ConvertExe, RefusesBadUseAndWritesNothing) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{TOOLKIT_SAMPLES_DIR "/chelsea.png", "PIC", "--exe"}, "--exe needs a value"},
        {{"--exe=", TOOLKIT_SAMPLES_DIR "/chelsea.png", "PIC"}, "--exe needs a value"},
        {{"--exe", TOOLKIT_SAMPLES_DIR "/chelsea.png", TOOLKIT_SAMPLES_DIR "/chelsea.png", "PIC"},
         "overwrite the input"},
        {{"--exe", "PIC", TOOLKIT_SAMPLES_DIR "/chelsea.png", "PIC"}, "two outputs"},
    };
    for (Case& c : cases) {
        // PIC is replaced with the scratch path of the output, so the existence check below looks
        // in the right place.
        for (std::string& a : c.args)
            if (a == "PIC") a = Path("pic.prg");
        const ProgramRun r = RunConvert(c.args);
        EXPECT_EQ(r.exit_code, 1) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        // No refused run may leave an output file behind, not even a partial one.
        EXPECT_FALSE(fs::exists(Path("pic.prg")));
    }
}

}  // namespace
