// disklabel, run as a program on D64 images made by cc1541: the renamed entry
// as cbmconvert and diskpull see it, and every other byte of the image.
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

const std::string disklabel = DISKLABEL_EXE;
const std::string diskpull = DISKPULL_EXE;
const std::string cc1541 = CC1541_EXE;
const std::string cbmconvert = CBMCONVERT_EXE;

constexpr std::size_t image_size = 174848;

class DisklabelTest : public ::testing::Test {
protected:
    // A disk with a REL file, a deleted file, two programs that share a
    // prefix, one with a space in its name, and more than eight entries.
    void SetUp() override {
        std::vector<std::string> args = {"-q", "-m"};
        auto add = [&](const std::string& name, const std::string& type, std::size_t size) {
            std::string host = dir_.file("host" + std::to_string(files_.size()));
            write_bytes(host, pattern_bytes(size, unsigned(files_.size()) + 50));
            files_.push_back(host);
            args.insert(args.end(), {"-T", type, "-f", name, "-w", host});
        };
        add("rel data", "REL", 500);
        add("gone", "DEL", 300);
        add("space game", "PRG", 700);
        add("space game 2", "PRG", 400);
        for (int i = 0; i < 7; ++i) add("filler" + std::to_string(i), "PRG", 100);
        add("last one", "PRG", 260);
        args.push_back(image());
        auto r = run_program(cc1541, args);
        ASSERT_EQ(r.exit_code, 0) << r.out;
        original_ = read_bytes(image());
        ASSERT_EQ(original_.size(), image_size);
    }

    std::string image() const { return dir_.file("disk.d64"); }

    // Offset of the entry whose stored name is `name` (padded with 0xA0),
    // found by scanning the directory track's sectors directly.
    std::size_t entry_offset(const Bytes& disk, const std::string& name) const {
        Bytes field(16, 0xA0);
        for (std::size_t j = 0; j < name.size(); ++j) field[j] = std::uint8_t(name[j]);
        for (std::size_t s = 0; s < 19; ++s)
            for (std::size_t e = 0; e < 8; ++e) {
                std::size_t at = (357 + s) * 256 + e * 32;
                if (std::equal(field.begin(), field.end(), disk.begin() + std::ptrdiff_t(at + 5)))
                    return at;
            }
        ADD_FAILURE() << "no entry " << name;
        return 0;
    }

    // The names cbmconvert lists for the image, and the files it writes.
    std::string cbmconvert_listing(const std::string& disk) const {
        std::filesystem::create_directories(dir_.file("cbm"));
        return run_program(cbmconvert, {"-v2", "-N", "-d", disk}, dir_.file("cbm"), true).out;
    }

    ScratchDir dir_;
    std::vector<std::string> files_;
    Bytes original_;
};

TEST_F(DisklabelTest, RenamesTheFirstMatchAndChangesNothingElse) {
    struct Case {
        std::string old_name, new_name;
        std::string stored_old;  // the entry that must change
        std::string stored_new;  // its name field afterwards, before padding
        std::string cbm_name;    // how cbmconvert shows the new name
        std::size_t host;        // the file it holds
    };
    const Case cases[] = {
        {"space game", "BOOT", "SPACE GAME", "BOOT", "boot", 2},
        // A prefix of two names: the first closed PRG in directory order.
        {"space", "NEW_NAME", "SPACE GAME", "NEW NAME", "new name", 2},
        {"Space Game 2", "X", "SPACE GAME 2", "X", "x", 3},
        // Exactly 16 characters: no padding left.
        {"last", "SIXTEEN_CHARS_AB", "LAST ONE", "SIXTEEN CHARS AB", "sixteen chars ab", 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.old_name + " -> " + c.new_name);
        write_bytes(image(), original_);
        auto r = run_program(disklabel, {image(), c.old_name, c.new_name});
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.out, "File name changed.\n");

        Bytes after = read_bytes(image());
        ASSERT_EQ(after.size(), image_size);
        std::size_t name_at = entry_offset(original_, c.stored_old) + 5;
        Bytes expected = original_;
        for (std::size_t j = 0; j < 16; ++j)
            expected[name_at + j] = j < c.stored_new.size() ? std::uint8_t(c.stored_new[j]) : 0xA0;
        EXPECT_EQ(after, expected);

        // cbmconvert reads the new name and the file behind it.
        std::filesystem::remove_all(dir_.file("cbm"));
        std::string listing = cbmconvert_listing(image());
        EXPECT_NE(listing.find("`" + c.cbm_name + ",prg'"), std::string::npos) << listing;
        EXPECT_EQ(read_bytes(dir_.file("cbm/" + c.cbm_name + ".prg")), read_bytes(files_[c.host]));
    }
}

TEST_F(DisklabelTest, RenamedFileIsFoundAgainByBothTools) {
    ASSERT_EQ(run_program(disklabel, {image(), "space game 2", "my_prog"}).exit_code, 0);
    // disklabel compares the stored bytes: a space is typed as a space.
    auto r = run_program(disklabel, {image(), "MY PROG", "again"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "File name changed.\n");
    // diskpull types the space as "_".
    r = run_program(diskpull, {image(), "again", dir_.file("out.prg")});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_bytes(dir_.file("out.prg")), read_bytes(files_[3]));
}

TEST_F(DisklabelTest, KeepsTheImageUntouchedOnEveryFailure) {
    struct Case {
        std::vector<std::string> args;  // after the image
        std::string out;
    };
    const Case cases[] = {
        {{"space_game", "x"}, "File not found.\n"},  // "_" matches only a stored "_"
        {{"rel data", "x"}, "File not found.\n"},    // REL is no program
        {{"gone", "x"}, "File not found.\n"},        // nor is a deleted file
        {{"space game", "SEVENTEEN_CHARS_A"}, "New name is longer than 16 characters.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " -> " + c.args[1]);
        std::vector<std::string> args = {image()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = run_program(disklabel, args);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(read_bytes(image()), original_);
    }

    Bytes short_image(original_.begin(), original_.end() - 256);
    write_bytes(dir_.file("short.d64"), short_image);
    auto r = run_program(disklabel, {dir_.file("short.d64"), "space", "x"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "D64 image is too short: 174592 bytes instead of 174848.\n");
    EXPECT_EQ(read_bytes(dir_.file("short.d64")), short_image);

    r = run_program(disklabel, {dir_.file("missing.d64"), "space", "x"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "Couldn't open d64 image.\n");
    EXPECT_FALSE(file_exists(dir_.file("missing.d64")));
}

TEST_F(DisklabelTest, WritesBackTheBytesBeyondTheDisk) {
    Bytes with_errors = original_;
    for (std::size_t i = 0; i < 683; ++i) with_errors.push_back(std::uint8_t(1 + i % 11));
    write_bytes(image(), with_errors);
    std::filesystem::permissions(image(), std::filesystem::perms(0640));

    auto r = run_program(disklabel, {image(), "last one", "FIRST"});
    ASSERT_EQ(r.exit_code, 0);
    Bytes after = read_bytes(image());
    ASSERT_EQ(after.size(), with_errors.size());
    EXPECT_TRUE(
        std::equal(after.begin() + image_size, after.end(), with_errors.begin() + image_size));
    EXPECT_EQ(std::filesystem::status(image()).permissions(), std::filesystem::perms(0640));
    // cbmconvert reads plain 174,848-byte images only.
    write_bytes(dir_.file("plain.d64"), Bytes(after.begin(), after.begin() + image_size));
    EXPECT_NE(cbmconvert_listing(dir_.file("plain.d64")).find("`first,prg'"), std::string::npos);
}

TEST_F(DisklabelTest, RenamesThroughASymbolicLink) {
    std::filesystem::create_symlink(image(), dir_.file("link.d64"));
    auto r = run_program(disklabel, {dir_.file("link.d64"), "last one", "first"});
    ASSERT_EQ(r.exit_code, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir_.file("link.d64")));
    EXPECT_NE(read_bytes(image()), original_);
}

TEST(DisklabelUsage, PrintsTheUsageText) {
    const std::string usage =
        "Usage: disklabel <d64 image name> <old name> <new name>\n"
        "Use _ to represent spaces in the filename.\n";
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"a.d64"}, {"a.d64", "x"}}) {
        auto r = run_program(disklabel, args);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, usage);
    }
    auto r = run_program(disklabel, {"--help"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, usage);
}

}  // namespace
