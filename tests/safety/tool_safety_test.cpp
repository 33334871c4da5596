// Every command-line tool, run as a program, against the ways a user's file
// gets lost or damaged: a write that fails half-way (file-size limit, full
// disk), a run that fails before it writes, an output that is the input (by
// the same name, a hard link or a symbolic link), a symbolic link or a FIFO as
// the output, and Ctrl-C or SIGTERM in the middle of a run. In every failure
// the existing output must stay byte for byte as it was and no temporary file
// may stay behind.
#include "tests/support/run_program.h"

#include "tools/packer/pack_stream.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using testsupport::Bytes;
using testsupport::read_bytes;
using testsupport::ScratchDir;
using testsupport::with_address;
using testsupport::write_bytes;

namespace {

// ---------------------------------------------------------------- running

struct SpawnOptions {
    std::string cwd;
    rlim_t file_limit = RLIM_INFINITY;  // largest file the tool may write
    bool stall_stdout = false;          // standard output is a pipe that is already full
};

struct Child {
    pid_t pid = -1;
    int out = -1;  // read end of the tool's standard output and error
};

Child spawn(const std::vector<std::string>& args, const SpawnOptions& options) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    if (options.stall_stdout) {
        // Fill a small pipe to the brim, so the tool's first flushed line
        // blocks it at a known point of its run.
        ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
        const int flags = ::fcntl(fds[1], F_GETFL);
        ::fcntl(fds[1], F_SETFL, flags | O_NONBLOCK);
        const char chunk[512] = {};
        while (::write(fds[1], chunk, sizeof chunk) > 0) {
        }
        ::fcntl(fds[1], F_SETFL, flags);
    }
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(126);
        // No core file from a signal: it would land among the files checked.
        struct rlimit no_core {
            0, 0
        };
        ::setrlimit(RLIMIT_CORE, &no_core);
        if (options.file_limit != RLIM_INFINITY) {
            // SIGXFSZ keeps its default action (kill), as in a shell after
            // `ulimit -f`: the tools must turn it into a failed write.
            struct rlimit limit {
                options.file_limit, options.file_limit
            };
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

struct Result {
    int code = -1;  // exit code, or 128 + signal
    std::string out;
};

Result finish(const Child& child) {
    Result r;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(child.out, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        r.out.append(buf, std::size_t(n));
    }
    ::close(child.out);
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

Result run(const std::vector<std::string>& args, const SpawnOptions& options) {
    return finish(spawn(args, options));
}

// Every file and folder under `dir`, by relative path.
std::set<std::string> listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        names.insert(fs::relative(e.path(), dir).string());
    return names;
}

bool has_temporary(const fs::path& dir) {
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.path().filename().string().find(".tmp") != std::string::npos) return true;
    return false;
}

bool dasm_installed() {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string folder = rest.substr(0, colon);
        if (!folder.empty() && ::access((folder + "/dasm").c_str(), X_OK) == 0) return true;
        if (colon == std::string::npos) break;
        rest = rest.substr(colon + 1);
    }
    return false;
}

// ---------------------------------------------------------------- the tools

// One tool and how to run it. In `args` and `failing_args`, "@IN" stands for
// the input file, "@BIG" for an 80,000-byte file (larger than any C64
// program or packed stream) and "@OUT" for the output.
struct ToolCase {
    std::string name;
    std::string exe;
    Bytes input;
    std::vector<std::string> args;          // a run that succeeds
    std::vector<std::string> failing_args;  // a run that fails before it writes
    bool in_place = false;                  // rewrites its input instead of writing an output
    bool stalls_on_stdout = false;          // flushes a line while its output is open
};

void PrintTo(const ToolCase& tool, std::ostream* os) { *os << tool.name; }

Bytes sample(const std::string& name) { return read_bytes(std::string(SAMPLES_DIR) + "/" + name); }

const std::vector<ToolCase>& tools() {
    static const std::vector<ToolCase> cases = [] {
        // Data that does not pack, so every packed file is larger than the
        // file-size limit of the tests.
        const Bytes data = testsupport::pattern_bytes(20000, 7);
        const Bytes prg = with_address(0x0801, data);
        std::vector<std::uint8_t> packed = {0x01, 0x08};
        packer::pack_stream(data.data(), data.size(), packed, packer::Parse::Default);
        std::vector<ToolCase> t = {
            {"diskpull",
             DISKPULL_EXE,
             sample("demo-disk/demo.d64"),
             {"@IN", "big_data", "@OUT"},
             {"@IN", "NOSUCHNAME", "@OUT"},
             false,
             true},
            {"disklabel",
             DISKLABEL_EXE,
             sample("demo-disk/demo.d64"),
             {"@IN", "BIG DATA", "NEW_NAME"},
             {"@IN", "NOSUCHNAME", "X"},
             true,
             false},
            {"hdrstrip", HDRSTRIP_EXE, prg, {"@IN", "@OUT", "0"}, {"@IN", "@OUT", "999999"}},
            {"shapegrab",
             SHAPEGRAB_EXE,
             sample("memory-dump/ram64k.bin"),
             {"@IN", "2", "@OUT"},
             {"@IN", "x", "@OUT"}},
            {"squeezo", SQUEEZO_EXE, prg, {"@IN", "@OUT"}, {"@BIG", "@OUT"}, false, true},
            {"unsqueezo", UNSQUEEZO_EXE, packed, {"@IN", "@OUT"}, {"@BIG", "@OUT"}, false, true},
        };
        if (dasm_installed())
            t.push_back({"selfsqueezo",
                         SELFSQUEEZO_EXE,
                         prg,
                         {"@IN", "@OUT", "80d"},
                         {"@BIG", "@OUT", "80d"},
                         false,
                         true});
        return t;
    }();
    return cases;
}

// A scratch folder with the tool's input ("in.bin"), the large file
// ("big.bin") and, unless the tool works in place, an existing output
// ("out.bin") that a failed run must leave alone.
struct Scene {
    explicit Scene(const ToolCase& tool) : tool(tool) {
        in = dir.file("in.bin");
        big = dir.file("big.bin");
        out = dir.file("out.bin");
        write_bytes(in, tool.input);
        write_bytes(big, testsupport::pattern_bytes(80000, 3));
        // selfsqueezo leaves its packed stream here by design; an older one
        // is already here so that the folder's listing shows only what must
        // not be left behind.
        write_bytes(dir.file("packed.bin"), {});
        if (!tool.in_place) write_bytes(out, old_output);
    }

    std::vector<std::string> argv(const std::vector<std::string>& args, const std::string& out_path,
                                  const std::string& in_path) const {
        std::vector<std::string> v = {tool.exe};
        for (const auto& a : args)
            v.push_back(a == "@IN" ? in_path : a == "@BIG" ? big : a == "@OUT" ? out_path : a);
        return v;
    }
    std::vector<std::string> argv(const std::vector<std::string>& args) const {
        return argv(args, out, in);
    }
    // The file the tool's run changes: its output, or its input in place.
    const std::string& written() const { return tool.in_place ? in : out; }

    SpawnOptions options(rlim_t limit = RLIM_INFINITY) const {
        SpawnOptions o;
        o.cwd = dir.path().string();  // selfsqueezo's packed.bin lands here
        o.file_limit = limit;
        return o;
    }

    const ToolCase& tool;
    ScratchDir dir;
    std::string in, big, out;
    const Bytes old_output = {'o', 'l', 'd', '!'};
};

// What a plain run writes: the bytes every other way of running must give.
Bytes reference_output(const ToolCase& tool) {
    Scene s(tool);
    const Result r = run(s.argv(tool.args), s.options());
    EXPECT_EQ(r.code, 0) << tool.name << ": " << r.out;
    return read_bytes(s.written());
}

// A failed run ends with 1; selfsqueezo ends with the assembler's status when
// the assembler is what failed.
bool failure_code(const ToolCase& tool, int code) {
    return tool.name == "selfsqueezo" ? code != 0 && code < 128 : code == 1;
}

class ToolSafety : public ::testing::TestWithParam<ToolCase> {};

// ---------------------------------------------------------------- failures

TEST_P(ToolSafety, FailedWriteLeavesTheOutputAndNoTemporary) {
    const ToolCase& tool = GetParam();
    Scene s(tool);
    const Bytes before = read_bytes(s.written());
    const auto names = listing(s.dir.path());
    // Every output of these runs is larger than 1,000 bytes.
    const Result r = run(s.argv(tool.args), s.options(1000));
    EXPECT_TRUE(failure_code(tool, r.code)) << r.code << ": " << r.out;
    EXPECT_EQ(read_bytes(s.written()), before);
    EXPECT_EQ(listing(s.dir.path()), names);
}

TEST_P(ToolSafety, RunThatFailsBeforeWritingLeavesTheOutput) {
    const ToolCase& tool = GetParam();
    Scene s(tool);
    const Bytes before = read_bytes(s.written());
    const auto names = listing(s.dir.path());
    const Result r = run(s.argv(tool.failing_args), s.options());
    EXPECT_TRUE(failure_code(tool, r.code)) << r.code << ": " << r.out;
    EXPECT_EQ(read_bytes(s.written()), before);
    EXPECT_EQ(listing(s.dir.path()), names);

    // A missing output folder: refused, nothing made.
    if (!tool.in_place) {
        const Result r2 =
            run(s.argv(tool.args, s.dir.file("no/such/folder.bin"), s.in), s.options());
        EXPECT_TRUE(failure_code(tool, r2.code)) << r2.code << ": " << r2.out;
        EXPECT_EQ(listing(s.dir.path()), names);
    }
}

// ---------------------------------------------------------------- output = input

TEST_P(ToolSafety, OutputThatIsTheInputIsSafe) {
    const ToolCase& tool = GetParam();
    if (tool.in_place) GTEST_SKIP() << "rewrites its input by design";
    const Bytes expected = reference_output(tool);

    // The same name, a hard link and a symbolic link to the input: the run
    // reads the input whole first and gives the same bytes as a plain run.
    for (const char* how : {"same name", "hard link", "symbolic link"}) {
        SCOPED_TRACE(how);
        Scene s(tool);
        std::string out = s.in;
        if (std::string(how) == "hard link") {
            out = s.dir.file("alias.bin");
            fs::create_hard_link(s.in, out);
        } else if (std::string(how) == "symbolic link") {
            out = s.dir.file("alias.bin");
            fs::create_symlink("in.bin", out);
        }
        const Result r = run(s.argv(tool.args, out, s.in), s.options());
        EXPECT_EQ(r.code, 0) << r.out;
        EXPECT_EQ(read_bytes(out), expected);
        if (std::string(how) == "symbolic link") {
            EXPECT_TRUE(fs::is_symlink(out));
        }
    }

    // A run that fails leaves the input, which is also the output, as it was:
    // once for a failure of the tool, once for a write that fails.
    {
        Scene s(tool);
        auto args = s.argv(tool.failing_args);
        const std::string victim = args[1];  // the input the failing run reads
        for (auto& a : args)
            if (a == s.out) a = victim;
        const Bytes before = read_bytes(victim);
        const auto names = listing(s.dir.path());
        EXPECT_TRUE(failure_code(tool, run(args, s.options()).code));
        EXPECT_EQ(read_bytes(victim), before);
        EXPECT_EQ(listing(s.dir.path()), names);
    }
    {
        Scene s(tool);
        const auto names = listing(s.dir.path());
        EXPECT_TRUE(failure_code(tool, run(s.argv(tool.args, s.in, s.in), s.options(1000)).code));
        EXPECT_EQ(read_bytes(s.in), tool.input);
        EXPECT_EQ(listing(s.dir.path()), names);
    }
}

// ---------------------------------------------------------------- special outputs

TEST_P(ToolSafety, SymbolicLinkOutputIsFollowedAndKept) {
    const ToolCase& tool = GetParam();
    const Bytes expected = reference_output(tool);
    Scene s(tool);
    fs::create_directory(s.dir.path() / "real");
    const std::string target = s.dir.file("real/file.bin");
    const std::string link = s.dir.file("link.bin");
    // disklabel's image is its output: the link names the image.
    fs::rename(s.written(), target);
    fs::create_symlink("real/file.bin", link);
    const auto args =
        tool.in_place ? s.argv(tool.args, s.out, link) : s.argv(tool.args, link, s.in);
    const Result r = run(args, s.options());
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_bytes(target), expected);
    EXPECT_FALSE(has_temporary(s.dir.path()));
}

TEST_P(ToolSafety, FifoOutputIsStreamed) {
    const ToolCase& tool = GetParam();
    if (tool.in_place) GTEST_SKIP() << "rewrites its input, which must be a file";
    const Bytes expected = reference_output(tool);
    Scene s(tool);
    const std::string fifo = s.dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Bytes received;
    std::thread reader([&] { received = read_bytes(fifo); });
    const Result r = run(s.argv(tool.args, fifo, s.in), s.options());
    reader.join();
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(received, expected);
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_FALSE(has_temporary(s.dir.path()));
}

TEST_P(ToolSafety, FolderAsOutputIsRefused) {
    const ToolCase& tool = GetParam();
    if (tool.in_place) GTEST_SKIP() << "has no separate output";
    Scene s(tool);
    fs::create_directory(s.dir.path() / "folder");
    const auto names = listing(s.dir.path());
    const Result r = run(s.argv(tool.args, s.dir.file("folder"), s.in), s.options());
    EXPECT_TRUE(failure_code(tool, r.code)) << r.code << ": " << r.out;
    EXPECT_EQ(listing(s.dir.path()), names);
}

// ---------------------------------------------------------------- interrupts

TEST_P(ToolSafety, InterruptedRunLeavesNoTemporary) {
    const ToolCase& tool = GetParam();
    if (!tool.stalls_on_stdout)
        GTEST_SKIP() << "prints nothing while its output is open; the shared writer's own test "
                        "covers its signal cleanup";
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        SCOPED_TRACE(strsignal(sig));
        Scene s(tool);
        const Bytes before = read_bytes(s.written());
        const auto names = listing(s.dir.path());
        SpawnOptions o = s.options();
        o.stall_stdout = true;
        const Child child = spawn(s.argv(tool.args), o);
        ASSERT_GT(child.pid, 0);
        // The tool blocks on its first flushed line with its temporary open.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!has_temporary(s.dir.path()) && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_TRUE(has_temporary(s.dir.path())) << "the run never reached its output";
        ::kill(child.pid, sig);
        const Result r = finish(child);
        EXPECT_EQ(r.code, 128 + sig) << "the tool still ends by the signal";
        EXPECT_EQ(read_bytes(s.written()), before);
        EXPECT_EQ(listing(s.dir.path()), names);
    }
}

// ---------------------------------------------------------------- full disk

// A small RAM disk in the test's own scratch folder, filled to the last
// byte. Mounting needs root; elsewhere the test is skipped.
class FullDisk {
public:
    explicit FullDisk(const fs::path& where) : path_(where) {
        fs::create_directory(path_);
        if (::geteuid() != 0) {
            why_ = "needs root to mount a tmpfs";
            return;
        }
        if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=512k") != 0) {
            why_ = std::string("mount failed: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~FullDisk() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }

    // Takes every free byte with a filler file.
    void fill() {
        const int fd = ::open((path_ / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const std::vector<char> chunk(4096, 'f');
        while (::write(fd, chunk.data(), chunk.size()) > 0) {
        }
        while (::write(fd, chunk.data(), 1) > 0) {
        }
        ::close(fd);
    }

private:
    fs::path path_;
    bool mounted_ = false;
    std::string why_;
};

TEST_P(ToolSafety, FullDiskLeavesTheOutputAndNoTemporary) {
    const ToolCase& tool = GetParam();
    Scene s(tool);
    FullDisk disk(s.dir.path() / "disk");
    if (!disk.mounted()) GTEST_SKIP() << "full-disk test skipped: " << disk.why();
    // The file the run writes lives on the full disk, with its old bytes.
    const std::string on_disk = s.dir.file("disk/file.bin");
    fs::copy_file(s.written(), on_disk);
    disk.fill();
    const Bytes before = read_bytes(on_disk);
    const auto names = listing(s.dir.path());
    const auto args =
        tool.in_place ? s.argv(tool.args, s.out, on_disk) : s.argv(tool.args, on_disk, s.in);
    const Result r = run(args, s.options());
    EXPECT_TRUE(failure_code(tool, r.code)) << r.code << ": " << r.out;
    EXPECT_EQ(read_bytes(on_disk), before);
    EXPECT_EQ(listing(s.dir.path()), names);
}

INSTANTIATE_TEST_SUITE_P(AllTools, ToolSafety, ::testing::ValuesIn(tools()),
                         [](const ::testing::TestParamInfo<ToolCase>& info) {
                             return info.param.name;
                         });

}  // namespace
