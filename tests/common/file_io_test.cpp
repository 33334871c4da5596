/*
 * Tests the output layer in common/file_io. write_file_safely writes a temporary beside the target
 * and renames it into place. OutputFile holds such a temporary until it is committed, and
 * OutputSet gathers several outputs and renames them all together at commit. Streams such as
 * FIFOs, devices and /proc/self/fd pipes are written in place and never renamed over. The signal
 * tests fork a child that holds temporaries, wait on a pipe until they exist, signal it, and check
 * that nothing but the old targets remains.
 */
#include "common/file_io.h"

#include <gtest/gtest.h>

#include "tests/support/run_program.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh scratch folder. entries() counts only its direct entries, so a count
// above the expected targets means a temporary or a made folder was left behind.
class FileIo : public ::testing::Test {
protected:
    int entries() const {
        return int(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}));
    }
    testsupport::ScratchDir scratch;
    // dir refers into scratch, which works only because scratch is declared, and so constructed,
    // first.
    const fs::path& dir = scratch.path();
};

TEST_F(FileIo, WriteThenReadRoundTrips) {
    std::vector<std::uint8_t> data(100000);
    // Truncating i * 7 to a byte gives neighbouring bytes that differ. For example, i = 37 gives
    // 259, which is stored as 3.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = std::uint8_t(i * 7);
    auto path = (dir / "out.bin").string();
    ASSERT_TRUE(common::write_file_safely(path, data));
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(common::read_whole_file(path, back));
    EXPECT_EQ(back, data);
    EXPECT_EQ(entries(), 1) << "no temporary file may stay behind";

    std::vector<std::uint8_t> prefix;
    // The read asks for 10 bytes of a 100000-byte file and must return exactly the first ten.
    ASSERT_TRUE(common::read_file_prefix(path, 10, prefix));
    EXPECT_EQ(prefix, std::vector<std::uint8_t>(data.begin(), data.begin() + 10));
}

TEST_F(FileIo, EmptyFileRoundTrips) {
    auto path = (dir / "empty").string();
    // A null pointer with length zero is accepted. back starts non-empty, so the check shows the
    // read replaces its contents rather than appending.
    ASSERT_TRUE(common::write_file_safely(path, nullptr, 0));
    std::vector<std::uint8_t> back{1, 2, 3};
    ASSERT_TRUE(common::read_whole_file(path, back));
    EXPECT_TRUE(back.empty());
}

TEST_F(FileIo, OverwriteKeepsPermissions) {
    auto path = (dir / "keep.d64").string();
    { std::ofstream(path) << "old"; }
    // The mode is set by hand before the overwrite, so the check after it shows the replacement
    // took over the old file's permissions.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(common::write_file_safely(path, "new!", 4));
    struct stat st {};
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
    // Only "sub" remains, so neither failed call left a temporary.
    EXPECT_EQ(entries(), 1);
}

TEST_F(FileIo, ReadErrors) {
    std::vector<std::uint8_t> out;
    std::string error;
    EXPECT_FALSE(common::read_whole_file((dir / "missing").string(), out, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(common::read_whole_file(dir.string(), out, &error));
}

TEST_F(FileIo, SymbolicLinkIsFollowedAndKept) {
    // An absolute link, a relative link and a link to a file not made yet.
    fs::create_directory(dir / "real");
    testsupport::write_bytes((dir / "real" / "a.prg").string(), {1, 2, 3});
    fs::create_symlink(dir / "real" / "a.prg", dir / "abs.prg");
    fs::create_symlink("real/a.prg", dir / "rel.prg");
    // This link points at a file that does not exist yet, so the write must create real/new.prg
    // through it.
    fs::create_symlink("real/new.prg", dir / "dangling.prg");
    for (const char* name : {"abs.prg", "rel.prg", "dangling.prg"}) {
        SCOPED_TRACE(name);
        const auto link = dir / name;
        ASSERT_TRUE(common::write_file_safely(link.string(), name, std::strlen(name)));
        EXPECT_TRUE(fs::is_symlink(link)) << "the link itself stays";
        // canonical resolves the link, so the bytes are read from the file it points at.
        auto bytes = testsupport::read_bytes(fs::canonical(link).string());
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), name);
    }
    // real ends up holding a.prg and new.prg and nothing else, so no temporary was left beside the
    // link targets.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator{}), 2);
}

TEST_F(FileIo, FifoIsWrittenAsAStream) {
    const auto fifo = (dir / "pipe").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO for writing blocks until a reader opens it, so the reader must run on its own
    // thread. It is joined after the write so that received is complete.
    std::thread reader([&] {
        std::ifstream in(fifo, std::ios::binary);
        received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
    const bool ok = common::write_file_safely(fifo, "streamed", 8);
    reader.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(received, "streamed");
    struct stat st {};
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "no rename over the FIFO";
    EXPECT_EQ(entries(), 1);
    // A device as well: /dev/null takes the bytes and stays a device.
    EXPECT_TRUE(common::write_file_safely("/dev/null", "x", 1));

    // A pipe named through /proc/self/fd, as /dev/stdout names the pipe of a
    // shell pipeline: the kernel's link leads to no path, yet it is a stream.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_TRUE(common::write_file_safely("/proc/self/fd/" + std::to_string(fds[1]), "via fd", 6));
    close(fds[1]);
    // buf is zeroed and longer than the six bytes read, so it stays null-terminated for
    // EXPECT_STREQ.
    char buf[16] = {};
    EXPECT_EQ(read(fds[0], buf, sizeof buf), 6);
    close(fds[0]);
    EXPECT_STREQ(buf, "via fd");
}

TEST_F(FileIo, LongOutputNameKeepsItsTemporaryWithinTheNameLimit) {
    // A name of 255 bytes, the longest most file systems take: the temporary
    // beside it must still fit.
    const auto path = (dir / std::string(255, 'n')).string();
    ASSERT_TRUE(common::write_file_safely(path, "long", 4));
    EXPECT_EQ(testsupport::read_bytes(path), (testsupport::Bytes{'l', 'o', 'n', 'g'}));
    EXPECT_EQ(entries(), 1);
}

TEST_F(FileIo, UncommittedOutputLeavesTargetAndNoTemporary) {
    const auto path = (dir / "keep.bin").string();
    testsupport::write_bytes(path, {9, 8, 7});
    {
        // out goes out of scope at the closing brace without a commit, so its temporary must be
        // removed and the target must keep its old bytes.
        common::OutputFile out;
        ASSERT_TRUE(out.open(path));
        ASSERT_TRUE(out.write("partial", 7));
        EXPECT_EQ(entries(), 2) << "the temporary sits beside the target";
    }
    EXPECT_EQ(testsupport::read_bytes(path), (testsupport::Bytes{9, 8, 7}));
    EXPECT_EQ(entries(), 1);
}

TEST_F(FileIo, LimitedReadRefusesLargerFiles) {
    const auto path = (dir / "in").string();
    testsupport::write_bytes(path, testsupport::pattern_bytes(1000, 1));
    std::vector<std::uint8_t> out;
    bool too_large = true;
    // The limit is inclusive. A 1000-byte file passes a limit of 1000, while a limit of 999 fails
    // with too_large set and out emptied.
    EXPECT_TRUE(common::read_file_limited(path, 1000, out, too_large));
    EXPECT_FALSE(too_large);
    EXPECT_EQ(out.size(), 1000u);
    EXPECT_FALSE(common::read_file_limited(path, 999, out, too_large));
    EXPECT_TRUE(too_large);
    EXPECT_TRUE(out.empty());
    // A missing file also fails but leaves too_large false, which tells a size refusal apart from
    // a failed open.
    EXPECT_FALSE(common::read_file_limited((dir / "missing").string(), 999, out, too_large));
    EXPECT_FALSE(too_large);
}

// A process that is killed by SIGINT or SIGTERM while its temporary file is
// open removes the temporary and still dies of the signal.
TEST_F(FileIo, SignalRemovesLiveTemporaries) {
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        const auto path = (dir / "out.sq").string();
        testsupport::write_bytes(path, {1, 2});
        // ready is a one-byte handshake. The parent blocks on it until the child holds both
        // temporaries, so the signal cannot arrive before they exist.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(ready[0]);
            common::OutputFile out;
            // The exit codes 3, 4 and 5 tell which child step failed. _exit skips the atexit
            // handlers the child inherited from the test process.
            if (!out.open(path) || !out.write("half", 4)) _exit(3);
            common::OutputSet set;
            if (!set.add((dir / "second.bin").string(), "b", 1)) _exit(4);
            if (write(ready[1], "r", 1) != 1) _exit(5);
            // The child waits here indefinitely, so it can end only through the signal.
            for (;;) pause();
        }
        close(ready[1]);
        char c = 0;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        // There are three entries: the old out.sq, the OutputFile's temporary and the OutputSet's
        // temporary for second.bin.
        EXPECT_EQ(entries(), 3) << "two temporaries while the child runs";
        kill(pid, sig);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A signal death with the same signal number shows the handler cleaned up and then let the
        // signal end the process rather than exiting normally.
        EXPECT_TRUE(WIFSIGNALED(status));
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), sig);
        }
        EXPECT_EQ(entries(), 1) << "only the untouched target stays";
        EXPECT_EQ(testsupport::read_bytes(path), (testsupport::Bytes{1, 2}));
    }
}

// However many temporaries a run holds (an encoder writes hundreds of files
// as one set), a signal removes every one of them, and the folders the run
// made that are left empty.
TEST_F(FileIo, SignalRemovesEveryTemporaryAndMadeFolders) {
    constexpr int files = 200;  // well past any fixed table
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(ready[0]);
        common::MadeFolders made;
        const std::string out = (dir / "run" / "frames").string();
        // make creates both run and run/frames. The later check of zero entries shows that both
        // are removed once their temporaries are gone.
        if (!made.make(out)) _exit(3);
        common::OutputSet set;
        for (int i = 0; i < files; ++i)
            if (!set.add(out + "/delta" + std::to_string(i) + ".raw", "d", 1)) _exit(4);
        if (write(ready[1], "r", 1) != 1) _exit(5);
        for (;;) pause();
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    // All 200 temporaries are in frames before the signal, so add creates each one as soon as it
    // is called.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(dir / "run" / "frames"), fs::directory_iterator{}),
        files);
    kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
    // Zero entries means all temporaries, frames and run are gone, because the scratch folder held
    // nothing else.
    EXPECT_EQ(entries(), 0) << "no temporary and no folder of the run stays";
}

// A signal that comes while a set is being renamed into place waits for the
// last rename, so the set is all new (and the process still dies of it).
TEST_F(FileIo, SignalDuringCommitWaitsForTheWholeSet) {
    const std::vector<std::string> names = {"a.prg", "a-2.prg", "a-view.prg", "a.png"};
    for (const auto& name : names) testsupport::write_bytes((dir / name).string(), {'o', 'l', 'd'});
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        common::OutputSet set;
        for (const auto& name : names)
            if (!set.add((dir / name).string(), "new", 3)) _exit(3);
        // The interrupt strikes right after the first rename.
        common::testing_after_rename = [] {
            static bool sent = false;
            if (!sent) kill(getpid(), SIGINT);
            sent = true;
        };
        // The test expects a SIGINT death, not the _exit(0), and all four files new. So the signal
        // takes effect only once every rename is done.
        set.commit();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(testsupport::read_bytes((dir / name).string()),
                  (testsupport::Bytes{'n', 'e', 'w'}));
    }
    EXPECT_EQ(entries(), int(names.size())) << "no temporary left";
}

// A stream target that fails (a full device) fails the set before any
// regular file is replaced.
TEST_F(FileIo, FailedStreamLeavesTheRegularFiles) {
    const auto a = (dir / "a.prg").string();
    testsupport::write_bytes(a, {0xAA});
    common::OutputSet set;
    ASSERT_TRUE(set.add(a, "new", 3));
    // /dev/full opens but fails every write, giving a stream whose failure shows only at commit.
    ASSERT_TRUE(set.add("/dev/full", "preview", 7));
    std::string error;
    EXPECT_FALSE(set.commit(&error));
    EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
    // a.prg still holds 0xAA, so the stream was written before any regular file was renamed into
    // place.
    EXPECT_EQ(testsupport::read_bytes(a), (testsupport::Bytes{0xAA}));
    EXPECT_EQ(entries(), 1) << "no temporary left";
}

// Two names of one output are the same however spelled; names of different
// files are not.
TEST_F(FileIo, SameOutputComparesWhatIsWritten) {
    fs::create_directory(dir / "sub");
    testsupport::write_bytes((dir / "sub" / "x.prg").string(), {1});
    // link is a relative symlink to sub and hard.prg is a hard link to sub/x.prg. These give
    // different spellings of the same output for the cases below.
    fs::create_symlink("sub", dir / "link");
    fs::create_hard_link(dir / "sub" / "x.prg", dir / "hard.prg");
    const std::string d = dir.string();
    struct Case {
        std::string a, b;
        bool same;
    } cases[] = {
        {d + "/o.prg", d + "/./o.prg", true},                        // new file, two spellings
        {d + "/sub/../o.prg", d + "/o.prg", true},                   // through a folder and back
        {d + "/link/new.prg", d + "/sub/new.prg", true},             // a linked folder
        {d + "/run/codebook.raw", d + "/./run/codebook.raw", true},  // folder not made yet
        {d + "/run/../run/codebook.raw", d + "/run/codebook.raw", true},
        {d + "/hard.prg", d + "/sub/x.prg", true},  // two links of one file
        {"/dev/null", "/dev/./null", true},
        {d + "/o.prg", d + "/sub/o.prg", false},
        {d + "/run/a.raw", d + "/run/b.raw", false},
        {d + "/run/a.raw", d + "/other/a.raw", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " vs " + c.b);
        EXPECT_EQ(common::same_output(c.a, c.b), c.same);
        // Each pair is checked in both orders, so same_output must give the same answer either
        // way.
        EXPECT_EQ(common::same_output(c.b, c.a), c.same);
    }
    // Relative names are taken from the working folder.
    const auto cwd = fs::current_path();
    // The working folder is changed for the whole process so relative names resolve inside dir,
    // and it is restored afterwards.
    fs::current_path(dir);
    EXPECT_TRUE(common::same_output("./o.prg", "o.prg"));
    EXPECT_TRUE(common::same_output("o.prg", d + "/o.prg"));
    EXPECT_TRUE(common::same_output("run/codebook.raw", "./run/codebook.raw"));
    fs::current_path(cwd);
}

// --- OutputSet: several files, all or nothing -------------------------------

TEST_F(FileIo, OutputSetCommitsAllTogether) {
    const auto a = (dir / "a.prg").string();
    const auto b = (dir / "b.prg").string();
    testsupport::write_bytes(a, {0xAA});
    common::OutputSet set;
    ASSERT_TRUE(set.add(a, std::vector<std::uint8_t>{1, 2}));
    ASSERT_TRUE(set.add(b, "xyz", 3));
    // add only writes a temporary, so before commit a keeps its old byte and b does not exist.
    EXPECT_EQ(testsupport::read_bytes(a), (testsupport::Bytes{0xAA})) << "nothing before commit";
    EXPECT_FALSE(fs::exists(b));
    ASSERT_TRUE(set.commit());
    EXPECT_EQ(testsupport::read_bytes(a), (testsupport::Bytes{1, 2}));
    EXPECT_EQ(testsupport::read_bytes(b), (testsupport::Bytes{'x', 'y', 'z'}));
    // Two entries mean both temporaries were renamed and none were left over.
    EXPECT_EQ(entries(), 2);
}

TEST_F(FileIo, OutputSetFailureKeepsEarlierSet) {
    const auto a = (dir / "a.prg").string();
    testsupport::write_bytes(a, {0xAA});
    fs::create_directory(dir / "folder");
    {
        common::OutputSet set;
        ASSERT_TRUE(set.add(a, "new", 3));
        std::string error;
        // A folder target is refused with an error at add time. The commit below also fails, so
        // one failed add spoils the whole set.
        EXPECT_FALSE(set.add((dir / "folder").string(), "x", 1, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(set.add((dir / "nofolder" / "c.prg").string(), "x", 1));
        EXPECT_FALSE(set.commit(&error));
        EXPECT_FALSE(error.empty());
    }
    {
        // never_committed is dropped without a commit, so its temporary for a is removed and a
        // keeps 0xAA.
        common::OutputSet never_committed;
        ASSERT_TRUE(never_committed.add(a, "new", 3));
    }
    EXPECT_EQ(testsupport::read_bytes(a), (testsupport::Bytes{0xAA}));
    EXPECT_EQ(entries(), 2) << "a.prg and the folder, no temporaries";
}

TEST_F(FileIo, OutputSetWritesStreamsAtCommit) {
    const auto fifo = (dir / "pipe").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    common::OutputSet set;
    // add must not open the FIFO, because a write open would block with no reader. The stream is
    // opened at commit, when the reader thread is running.
    ASSERT_TRUE(set.add(fifo, "late", 4)) << "adding must not wait for a reader";
    ASSERT_TRUE(set.add((dir / "file.bin").string(), "f", 1));
    std::string received;
    std::thread reader([&] {
        std::ifstream in(fifo, std::ios::binary);
        received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
    EXPECT_TRUE(set.commit());
    reader.join();
    EXPECT_EQ(received, "late");
    EXPECT_EQ(testsupport::read_bytes((dir / "file.bin").string()), (testsupport::Bytes{'f'}));
}

TEST_F(FileIo, CheckWritable) {
    fs::create_directory(dir / "folder");
    testsupport::write_bytes((dir / "file").string(), {1});
    fs::create_symlink(dir / "folder", dir / "link-to-folder");
    struct Case {
        std::string path;
        bool ok;
    } cases[] = {
        {(dir / "new.prg").string(), true},
        {(dir / "file").string(), true},
        {"/dev/null", true},
        {(dir / "folder").string(), false},
        {(dir / "link-to-folder").string(), false},
        {(dir / "missing" / "x.prg").string(), false},
        {(dir / "file" / "x.prg").string(), false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_EQ(common::OutputSet::check_writable(c.path, &error), c.ok);
        // error is filled exactly when check_writable refuses, so whether it is empty must match
        // ok.
        EXPECT_EQ(error.empty(), c.ok);
    }
    // Root is not stopped by folder permissions, so the locked-folder case runs only for other
    // users.
    if (geteuid() != 0) {
        fs::create_directory(dir / "locked");
        fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(common::OutputSet::check_writable((dir / "locked" / "x").string()));
        // Full permissions are restored so the scratch folder can be removed afterwards.
        fs::permissions(dir / "locked", fs::perms::owner_all);
    }
}

}  // namespace
