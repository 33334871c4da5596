#include "common/file_io.h"

#include <gtest/gtest.h>

#include "support/run_program.h"

#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class FileIo : public ::testing::Test {
protected:
    int entries() const {
        return int(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}));
    }
    testsupport::ScratchDir scratch;
    const fs::path& dir = scratch.path();
};

TEST_F(FileIo, WriteThenReadRoundTrips) {
    std::vector<std::uint8_t> data(100000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = std::uint8_t(i * 7);
    auto path = (dir / "out.bin").string();
    ASSERT_TRUE(common::write_file_safely(path, data));
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(common::read_whole_file(path, back));
    EXPECT_EQ(back, data);
    EXPECT_EQ(entries(), 1) << "no temporary file may stay behind";

    std::vector<std::uint8_t> prefix;
    ASSERT_TRUE(common::read_file_prefix(path, 10, prefix));
    EXPECT_EQ(prefix, std::vector<std::uint8_t>(data.begin(), data.begin() + 10));
}

TEST_F(FileIo, EmptyFileRoundTrips) {
    auto path = (dir / "empty").string();
    ASSERT_TRUE(common::write_file_safely(path, nullptr, 0));
    std::vector<std::uint8_t> back{1, 2, 3};
    ASSERT_TRUE(common::read_whole_file(path, back));
    EXPECT_TRUE(back.empty());
}

TEST_F(FileIo, OverwriteKeepsPermissions) {
    auto path = (dir / "keep.d64").string();
    { std::ofstream(path) << "old"; }
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(common::write_file_safely(path, "new!", 4));
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(common::read_whole_file(path, back));
    EXPECT_EQ(std::string(back.begin(), back.end()), "new!");
}

TEST_F(FileIo, FailureLeavesTargetUntouchedAndNoTemporary) {
    // Writing into a folder that does not exist fails before anything is made.
    std::string error;
    EXPECT_FALSE(common::write_file_safely((dir / "nope" / "x").string(), "a", 1, &error));
    EXPECT_FALSE(error.empty());

    // A target that is a folder is refused and stays a folder.
    fs::create_directory(dir / "sub");
    EXPECT_FALSE(common::write_file_safely((dir / "sub").string(), "a", 1, &error));
    EXPECT_TRUE(fs::is_directory(dir / "sub"));
    EXPECT_EQ(entries(), 1);
}

TEST_F(FileIo, ReadErrors) {
    std::vector<std::uint8_t> out;
    std::string error;
    EXPECT_FALSE(common::read_whole_file((dir / "missing").string(), out, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(common::read_whole_file(dir.string(), out, &error));
}

}  // namespace
