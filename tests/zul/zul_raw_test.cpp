// The raw sample loader on real files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "zul/zul.h"

namespace fs = std::filesystem;

namespace {

// RawFiles gives each test its own temporary directory, named after the process id and the test
// name, so separate tests never share files. TearDown removes the directory with everything
// written into it.
class RawFiles : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("zul_raw_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Writes `bytes` to `name` in the test directory, replacing any earlier file of that name, and
    // returns the path. The ofstream is a temporary, so it is closed at the end of the statement
    // and the file is complete before the loader opens it.
    std::string write(const std::string& name, const std::vector<char>& bytes) {
        fs::path p = dir / name;
        std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return p.string();
    }
};

// The cases trace the clamping rules. A repeat point beyond the data becomes size - 1 (5000 on
// 1000 bytes gives 999). An end beyond the data becomes size. Values inside the data are kept. In
// every case the expected mode is the caller's bits with bit 0 added, so 2 gives 3 and 0x80 gives
// 0x81.
TEST_F(RawFiles, OffsetsAreClampedToTheData) {
    struct Case {
        size_t size;
        unsigned repeat, end;
        unsigned char mode;
        size_t want_repeat, want_end;
        unsigned char want_mode;
    };
    const Case cases[] = {
        {1000, 0, 0, 0, 0, 1000, 1},          // whole file, no loop point
        {1000, 5000, 5000, 0, 999, 1000, 1},  // both beyond the data
        {1000, 10, 500, 2, 10, 500, 3},       // inside: kept, caller's bits kept
        {1000, 999, 1000, 1, 999, 1000, 1},   // the last valid values
        {1000, 1000, 1001, 0x80, 999, 1000, 0x81},
        {1, 3, 0, 0, 0, 1, 1},
        {0, 7, 9, 0, 0, 0, 1},  // empty file: an empty sample
    };
    for (const Case& k : cases) {
        std::vector<char> bytes(k.size);
        // A running pattern of bytes means that data which is shifted or cut short fails the
        // comparison with the loaded sample.
        for (size_t i = 0; i < bytes.size(); i++) bytes[i] = char(i * 7 + 3);
        // Each round rewrites the same file name, so each case loads only its own bytes.
        std::string path = write("s.raw", bytes);
        zul_error = 0;
        SampleRec* s = snd_loadrawsample(path.c_str(), k.repeat, k.end, k.mode);
        ASSERT_NE(s, nullptr) << k.size << " " << k.repeat << " " << k.end;
        EXPECT_EQ(zul_error, ZUL_OK);
        EXPECT_EQ(size_t(s->repeat - s->start), k.want_repeat) << k.size << " " << k.repeat;
        EXPECT_EQ(size_t(s->end - s->start), k.want_end) << k.size << " " << k.end;
        EXPECT_EQ(s->mode, k.want_mode) << int(k.mode);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), s->start));
        snd_freesample(s);
    }
}

// A null path is reported the same way as a file that does not exist: null is returned and
// zul_error is ZUL_ERR_OPEN.
TEST_F(RawFiles, MissingFileGivesNullAndMinus1) {
    zul_error = 0;
    EXPECT_EQ(snd_loadrawsample((dir / "nothing.raw").string().c_str(), 0, 0, 0), nullptr);
    EXPECT_EQ(zul_error, ZUL_ERR_OPEN);
    zul_error = 0;
    EXPECT_EQ(snd_loadrawsample(nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(zul_error, ZUL_ERR_OPEN);
}

// Calls the library's own file layer directly. Origin 2 seeks from the end and origin 0 from the
// start. An unknown origin gives -1. A read comes back short only when it reaches the end of the
// file.
TEST_F(RawFiles, FileLayerReadsWholeFilesAndSeeks) {
    std::string path = write("f.bin", {'a', 'b', 'c', 'd', 'e'});
    int h = io_open(path.c_str());
    ASSERT_GE(h, 0);
    EXPECT_EQ(io_lseek(h, 0, 2), 5);
    EXPECT_EQ(io_lseek(h, 1, 0), 1);
    char buf[8] = {};
    EXPECT_EQ(io_read(h, buf, sizeof buf), 4u);  // short only at the end
    EXPECT_STREQ(buf, "bcde");
    EXPECT_EQ(io_lseek(h, 0, 9), -1);  // unknown origin
    io_close(h);
    EXPECT_EQ(io_open((dir / "nothing").string().c_str()), -1);
}

}  // namespace
