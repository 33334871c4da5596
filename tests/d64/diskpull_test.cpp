// diskpull, run as a program on D64 images made by cc1541 and on broken
// images built by hand: stdout, exit code and every byte of the PRG file.
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

const std::string diskpull = DISKPULL_EXE;
const std::string cc1541 = CC1541_EXE;

// The host files put on the fixture disk, in directory order.
struct DiskFile {
    DiskFile(std::string name, std::size_t bytes, std::string file_type = "PRG",
             std::string extra = "")
        : c64_name(std::move(name)),
          size(bytes),
          type(std::move(file_type)),
          flag(std::move(extra)) {}
    std::string c64_name;  // as given to cc1541 -f (it stores ASCII letters upper-case)
    std::size_t size;
    std::string type;  // cc1541 -T
    std::string flag;  // "-O" unclosed, "-P" locked, or empty
};

const std::vector<DiskFile>& disk_files() {
    static const std::vector<DiskFile> files = {
        {"my game2", 300},
        {"my game", 300},
        {"one", 100},    // one sector
        {"full", 254},   // one sector, every byte used
        {"two", 255},    // two sectors, one byte in the last
        {"three", 600},  // three sectors
        {"many", 5000},  // twenty sectors
        {"xfile", 400, "SEQ"},
        {"xfile", 400, "USR"},
        {"xfile", 400, "REL"},
        {"xfile", 400, "DEL"},
        {"xfile", 400, "PRG", "-O"},
        {"xfile", 500},  // the only closed PRG of that name, in the second directory sector
        {"locked", 700, "PRG", "-P"},
        {"lo#77#65r", 50},  // "LO", then lower-case ASCII bytes "we", then "R"
        {"tiny1", 1},
        {"tiny2", 2},
        {"tiny3", 3},
    };
    return files;
}

std::string host_name(std::size_t i) { return "file" + std::to_string(i) + ".prg"; }

// Builds the fixture disk with cc1541 once for all tests.
class DiskpullTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new ScratchDir;
        std::vector<std::string> args = {"-q", "-m"};
        const auto& files = disk_files();
        for (std::size_t i = 0; i < files.size(); ++i) {
            write_bytes(dir_->file(host_name(i)), pattern_bytes(files[i].size, unsigned(i)));
            args.insert(args.end(), {"-T", files[i].type, "-N"});
            if (!files[i].flag.empty()) args.push_back(files[i].flag);
            args.insert(args.end(), {"-f", files[i].c64_name, "-w", dir_->file(host_name(i))});
        }
        args.push_back(dir_->file("disk.d64"));
        auto r = run_program(cc1541, args);
        ASSERT_EQ(r.exit_code, 0) << r.out;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    static std::string image() { return dir_->file("disk.d64"); }
    static Bytes host_file(std::size_t i) { return read_bytes(dir_->file(host_name(i))); }

    ScratchDir out_;
    static ScratchDir* dir_;
};

ScratchDir* DiskpullTest::dir_ = nullptr;

std::string success_text(std::size_t sectors) {
    return std::string(sectors, '.') + "\nFile extracted successfully.\n";
}

// Checks stdout of a successful run: the found line with a real track and
// sector, one dot per sector, the success line.
void expect_success_output(const std::string& out, std::size_t sectors) {
    int track = -1, sector = -1, used = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "Found on track %d sector %d\n%n", &track, &sector, &used),
              2)
        << out;
    EXPECT_EQ(out.substr(0, std::size_t(used)), "Found on track " + std::to_string(track) +
                                                    " sector " + std::to_string(sector) + "\n");
    EXPECT_TRUE(track >= 1 && track <= 35 && track != 18) << out;
    EXPECT_TRUE(sector >= 0 && sector < 21) << out;
    EXPECT_EQ(out.substr(std::size_t(used)), success_text(sectors));
}

TEST_F(DiskpullTest, ExtractsEveryClosedProgramByteForByte) {
    struct Case {
        const char* request;
        std::size_t file;  // index into disk_files()
    };
    const Case cases[] = {
        {"my_game", 0},  // prefix: MY GAME2 comes first in the directory
        {"one", 2},     {"full", 3},   {"two", 4}, {"three", 5},
        {"many", 6},    {"xfile", 12},  // skips SEQ, USR, REL, DEL and the unclosed PRG
        {"LOCKED", 13},                 // a locked program is still a closed PRG
        {"lower", 14},                  // stored lower-case ASCII is upper-cased for the comparison
        {"tiny1", 15},  {"tiny3", 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        Bytes expected = host_file(c.file);
        std::size_t sectors = (expected.size() + 253) / 254;

        auto dest = out_.file("out.prg");
        auto r = run_program(diskpull, {image(), c.request, dest});
        EXPECT_EQ(r.exit_code, 0);
        expect_success_output(r.out, sectors);
        EXPECT_EQ(read_bytes(dest), expected);

        if (expected.size() < 3) continue;  // nothing left after the load address
        r = run_program(diskpull, {image(), c.request, dest, "-h"});
        EXPECT_EQ(r.exit_code, 0);
        expect_success_output(r.out, sectors);
        EXPECT_EQ(read_bytes(dest), Bytes(expected.begin() + 2, expected.end()));
    }
}

TEST_F(DiskpullTest, MatchesNamesAsTheUnderscoreForm) {
    struct Case {
        std::string request;
        int file;  // index into disk_files(), or -1 for "File not found."
    };
    const Case cases[] = {
        {"my_game", 0},  // "_" is a space; prefix of MY GAME2, which comes first
        {"MY_GAME2", 0},
        {"my_game_", 1},            // the padding after MY GAME counts as "_"
        {"my game", -1},            // a typed space never matches a stored one
        {"", 0},                    // empty name: the first closed PRG
        {"one_____________", 2},    // 16 characters, 13 of them padding
        {"one______________", -1},  // 17 characters never match
        {"xfile_", 12},
        {"lower_", 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("request \"" + c.request + "\"");
        auto dest = out_.file("out.prg");
        // The output of the case before stays when this one fails.
        const bool existed = file_exists(dest);
        const Bytes before = existed ? read_bytes(dest) : Bytes{};
        auto r = run_program(diskpull, {image(), c.request, dest});
        if (c.file < 0) {
            EXPECT_EQ(r.exit_code, 1);
            EXPECT_EQ(r.out, "File not found.\n");
            EXPECT_EQ(file_exists(dest), existed);
            EXPECT_EQ(read_bytes(dest), before);
        } else {
            EXPECT_EQ(r.exit_code, 0) << r.out;
            EXPECT_EQ(read_bytes(dest), host_file(std::size_t(c.file)));
        }
    }
}

TEST_F(DiskpullTest, ReadsSwitchesOnlyAfterTheThirdArgument) {
    Bytes whole = host_file(5);  // "three"
    Bytes stripped(whole.begin() + 2, whole.end());
    struct Case {
        std::vector<std::string> extra;
        bool skipped;
    };
    const Case cases[] = {
        {{}, false},          {{"-h"}, true},  {{"/H"}, true},       {{"-header"}, true},
        {{"-x", "-H"}, true}, {{"-x"}, false}, {{"/home/x"}, false},  // a POSIX path, not a switch
        {{"h"}, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {image(), "three", "out.prg"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        SCOPED_TRACE(c.extra.empty() ? "(none)" : c.extra.back());
        auto r = run_program(diskpull, args, out_.path().string());
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(read_bytes(out_.file("out.prg")), c.skipped ? stripped : whole);
    }

    // "-h" as the file name or as the destination is a name, not a switch.
    auto r = run_program(diskpull, {image(), "-h", "out.prg"}, out_.path().string());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "File not found.\n");
    r = run_program(diskpull, {image(), "three", "-h"}, out_.path().string());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_bytes(out_.file("-h")), whole);
}

TEST_F(DiskpullTest, RefusesHeaderSkipOnAFileWithNothingAfterItsLoadAddress) {
    for (const char* name : {"tiny1", "tiny2"}) {
        SCOPED_TRACE(name);
        auto dest = out_.file("out.prg");
        auto r = run_program(diskpull, {image(), name, dest, "-h"});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.out.find("\nFile is too short to skip its start address.\n"), std::string::npos)
            << r.out;
        EXPECT_FALSE(file_exists(dest));
    }
}

TEST_F(DiskpullTest, ReportsBadArgumentsAndFilesWithoutWriting) {
    const std::string usage =
        "Usage: diskpull <d64 image name> <program to extract> <dos filename for prg>\n"
        "Use _ to represent spaces in the c64 filename. Use -h switch after the\n"
        "to skip the startaddress.\n";
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"a"}, {"a", "b"}}) {
        auto r = run_program(diskpull, args);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, usage);
    }
    auto help = run_program(diskpull, {"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.out, usage);

    auto dest = out_.file("out.prg");
    auto r = run_program(diskpull, {out_.file("missing.d64"), "one", dest});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "Couldn't open d64 image.\n");
    EXPECT_FALSE(file_exists(dest));

    // A folder is not an image either.
    r = run_program(diskpull, {out_.path().string(), "one", dest});
    EXPECT_EQ(r.out, "Couldn't open d64 image.\n");
    EXPECT_FALSE(file_exists(dest));

    Bytes disk = read_bytes(image());
    write_bytes(out_.file("short.d64"), Bytes(disk.begin(), disk.begin() + 174847));
    r = run_program(diskpull, {out_.file("short.d64"), "one", dest});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "D64 image is too short: 174847 bytes instead of 174848.\n");
    EXPECT_FALSE(file_exists(dest));

    r = run_program(diskpull, {image(), "one", out_.file("no/such/folder/out.prg")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "Couldn't open destination.\n");

    // A destination that takes no bytes: the failure is reported, not success.
    if (file_exists("/dev/full")) {
        r = run_program(diskpull, {image(), "three", "/dev/full"});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.out.find(" sector "), std::string::npos);
        EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), "Couldn't write destination.\n");
    }
}

TEST_F(DiskpullTest, ReadsImagesWithErrorBytesAndExtraTracks) {
    Bytes disk = read_bytes(image());
    for (std::size_t extra : {683u, 5u * 17 * 256}) {  // error bytes; tracks 36-40
        Bytes longer = disk;
        longer.resize(disk.size() + extra, 0x01);
        write_bytes(out_.file("long.d64"), longer);
        auto dest = out_.file("out.prg");
        auto r = run_program(diskpull, {out_.file("long.d64"), "many", dest});
        EXPECT_EQ(r.exit_code, 0) << r.out;
        EXPECT_EQ(read_bytes(dest), host_file(6));
    }
}

TEST_F(DiskpullTest, FindsEveryEntryOfAFullDirectory) {
    // 144 one-sector files fill all 18 directory sectors of track 18.
    std::vector<std::string> args = {"-q", "-m"};
    for (int i = 0; i < 144; ++i) {
        std::string name = "f" + std::to_string(i);
        write_bytes(out_.file(name), pattern_bytes(10 + std::size_t(i), 1000u + unsigned(i)));
        args.insert(args.end(), {"-f", name, "-w", out_.file(name)});
    }
    args.push_back(out_.file("full.d64"));
    auto made = run_program(cc1541, args);
    ASSERT_EQ(made.exit_code, 0);

    for (int i : {0, 7, 8, 71, 136, 143}) {
        std::string name = "f" + std::to_string(i);
        SCOPED_TRACE(name);
        auto dest = out_.file("out.prg");
        // The name padding makes "fN_" an exact match: "f1" alone would find "f1" only
        // because it comes before "f10".
        auto r = run_program(diskpull, {out_.file("full.d64"), name + "_", dest});
        EXPECT_EQ(r.exit_code, 0) << r.out;
        EXPECT_EQ(read_bytes(dest), read_bytes(out_.file(name)));
    }
}

// A blank image with hand-made directory and file sectors.
class HandImage {
public:
    HandImage() : bytes_(174848, 0) {
        // Directory: one sector, one closed PRG "VICTIM" starting at 17/0,
        // a three-sector file 17/0 -> 17/1 -> 17/2 with 99 bytes in the last.
        link(18, 1, 0, 0xFF);
        set_entry(0, 0x82, 17, 0, "VICTIM");
        link(17, 0, 17, 1);
        link(17, 1, 17, 2);
        link(17, 2, 0, 100);
        for (int s = 0; s < 3; ++s)
            for (int i = 2; i < 256; ++i) sector(17, s)[i] = std::uint8_t(s * 7 + i);
    }
    std::uint8_t* sector(int track, int sector) {
        static const int per_track[] = {0,  21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21,
                                        21, 21, 21, 21, 21, 21, 19, 19, 19, 19, 19, 19,
                                        19, 18, 18, 18, 18, 18, 18, 17, 17, 17, 17, 17};
        int index = sector;
        for (int t = 1; t < track; ++t) index += per_track[t];
        return bytes_.data() + index * 256;
    }
    void link(int track, int sec, int next_track, int next_sector) {
        sector(track, sec)[0] = std::uint8_t(next_track);
        sector(track, sec)[1] = std::uint8_t(next_sector);
    }
    void set_entry(int slot, std::uint8_t type, int track, int sec, const std::string& name,
                   int dir_track = 18, int dir_sector = 1) {
        std::uint8_t* e = sector(dir_track, dir_sector) + slot * 32;
        e[2] = type;
        e[3] = std::uint8_t(track);
        e[4] = std::uint8_t(sec);
        for (std::size_t j = 0; j < 16; ++j)
            e[5 + j] = j < name.size() ? std::uint8_t(name[j]) : 0xA0;
    }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

struct BrokenCase {
    const char* what;
    void (*damage)(HandImage&);
    const char* found;  // the "Found" line before the message, or "" if not found
    const char* message;
};

const BrokenCase broken_cases[] = {
    {"file chain loops", [](HandImage& d) { d.link(17, 2, 17, 0); }, "Found on track 17 sector 0\n",
     "Broken file chain: it loops back to track 17 sector 0."},
    {"file sector links to itself", [](HandImage& d) { d.link(17, 0, 17, 0); },
     "Found on track 17 sector 0\n", "Broken file chain: it loops back to track 17 sector 0."},
    {"file links to track 36", [](HandImage& d) { d.link(17, 1, 36, 0); },
     "Found on track 17 sector 0\n",
     "Broken file chain: link to track 36 sector 0, which is not on the disk."},
    {"file links beyond the sectors of track 18", [](HandImage& d) { d.link(17, 1, 18, 21); },
     "Found on track 17 sector 0\n",
     "Broken file chain: link to track 18 sector 21, which is not on the disk."},
    {"file links beyond the sectors of track 35", [](HandImage& d) { d.link(17, 1, 35, 17); },
     "Found on track 17 sector 0\n",
     "Broken file chain: link to track 35 sector 17, which is not on the disk."},
    {"zero-length last sector", [](HandImage& d) { d.link(17, 2, 0, 1); },
     "Found on track 17 sector 0\n",
     "Broken file: its last sector (track 17 sector 2) gives a byte count of 1."},
    {"last sector count 0", [](HandImage& d) { d.link(17, 2, 0, 0); },
     "Found on track 17 sector 0\n",
     "Broken file: its last sector (track 17 sector 2) gives a byte count of 0."},
    {"entry starts at track 0", [](HandImage& d) { d.set_entry(0, 0x82, 0, 0, "VICTIM"); },
     "Found on track 0 sector 0\n",
     "Broken file chain: link to track 0 sector 0, which is not on the disk."},
    {"directory links to sector 21 of track 18",
     [](HandImage& d) {
         d.set_entry(0, 0x00, 17, 0, "VICTIM");
         d.link(18, 1, 18, 21);
     },
     "", "Broken directory chain: link to track 18 sector 21, which is not on the disk."},
    {"directory links to track 36",
     [](HandImage& d) {
         d.set_entry(0, 0x00, 17, 0, "VICTIM");
         d.link(18, 1, 36, 1);
     },
     "", "Broken directory chain: link to track 36 sector 1, which is not on the disk."},
    {"directory loops",
     [](HandImage& d) {
         d.set_entry(0, 0x00, 17, 0, "VICTIM");
         d.link(18, 1, 18, 4);
         d.link(18, 4, 18, 1);
     },
     "", "Broken directory chain: it loops back to track 18 sector 1."},
};

TEST(DiskpullBroken, EndsWithAMessageAndNoDestination) {
    for (const auto& c : broken_cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        HandImage disk;
        c.damage(disk);
        write_bytes(dir.file("broken.d64"), disk.bytes());
        auto r = run_program(diskpull, {dir.file("broken.d64"), "victim", dir.file("out.prg")});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, std::string(c.found) + c.message + "\n");
        EXPECT_FALSE(file_exists(dir.file("out.prg")));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                                std::filesystem::directory_iterator{}),
                  1)
            << "no temporary file stays behind";
    }
}

TEST(DiskpullBroken, FollowsOnlyTheLinksItNeeds) {
    ScratchDir dir;
    HandImage disk;
    // The directory link after the matching entry's sector leads nowhere, but
    // the walk stops at the match and never follows it.
    disk.link(18, 1, 36, 0);
    write_bytes(dir.file("disk.d64"), disk.bytes());
    auto r = run_program(diskpull, {dir.file("disk.d64"), "victim", dir.file("out.prg")});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, "Found on track 17 sector 0\n...\nFile extracted successfully.\n");
    Bytes expected;
    for (int s = 0; s < 3; ++s)
        for (int i = 2; i < (s < 2 ? 256 : 101); ++i) expected.push_back(std::uint8_t(s * 7 + i));
    EXPECT_EQ(read_bytes(dir.file("out.prg")), expected);
}

}  // namespace
