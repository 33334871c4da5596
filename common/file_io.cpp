#include "common/file_io.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <utility>

namespace common {

namespace {

void set_error(std::string* error, int err) {
    if (error) *error = std::strerror(err);
}

bool write_all(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= std::size_t(w);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Temporary files (and folders a run made) removed on SIGINT, SIGTERM, SIGHUP,
// SIGQUIT and SIGPIPE.
//
// The signal handler touches no heap and calls only async-signal-safe
// functions (unlink, rmdir, sigaction, raise), so the paths sit in slots of
// fixed size. The slots come in blocks of 64 that are linked into a list and
// never freed: a run may hold any number of temporaries (an encoder writes
// hundreds of files as one set), and a new block is fully set up before it is
// linked in, so a handler on any thread only ever walks complete blocks. A
// slot is `live` only while its path is complete; a handler that runs while a
// slot is being filled or cleared simply skips it. This registry is
// process-wide by nature: a signal belongs to the whole process.

constexpr int slots_per_block = 64;
constexpr std::size_t slot_path_max = 4096;
enum SlotState : int { slot_free = 0, slot_busy = 1, slot_live = 2 };
enum SlotKind : int { kind_file = 0, kind_folder = 1 };

struct TempSlot {
    std::atomic<int> state{slot_free};
    int kind = kind_file;
    char path[slot_path_max];
};

struct SlotBlock {
    TempSlot slots[slots_per_block];
    std::atomic<SlotBlock*> next{nullptr};
};

SlotBlock first_block;
std::mutex block_mutex;  // serialises only the linking of new blocks

// Ctrl-C, kill, a closed terminal, Ctrl-\ and a closed pipe on the other end
// of standard output all end a tool in the middle of its work.
constexpr int cleanup_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// While a set of files is being renamed into place, a signal waits until the
// last rename is done, so the set is either all old or all new. A signal
// that arrives on another thread meanwhile is noted here and acted on by the
// committing thread.
std::atomic<int> commit_depth{0};
std::atomic<int> deferred_signal{0};

void remove_registered() {
    for (SlotBlock* b = &first_block; b; b = b->next.load(std::memory_order_acquire))
        for (auto& slot : b->slots)
            if (slot.state.load() == slot_live && slot.kind == kind_file) ::unlink(slot.path);
    // Folders after their files; a folder holding a folder made later goes
    // in a later pass. rmdir() leaves a folder that is not empty.
    for (int pass = 0; pass < 64; ++pass) {
        bool removed = false;
        for (SlotBlock* b = &first_block; b; b = b->next.load(std::memory_order_acquire))
            for (auto& slot : b->slots)
                if (slot.state.load() == slot_live && slot.kind == kind_folder &&
                    ::rmdir(slot.path) == 0)
                    removed = true;
        if (!removed) break;
    }
}

void remove_temporaries_and_reraise(int sig) {
    const int saved_errno = errno;
    remove_registered();
    // The default action (termination) follows once the signal is no longer
    // blocked: at the handler's return, or when the commit ends.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
    errno = saved_errno;
}

extern "C" void on_cleanup_signal(int sig) {
    if (commit_depth.load() > 0) {
        deferred_signal.store(sig);
        // Looked at again: a commit that ended in between may have missed
        // the note, so the signal is then acted on here.
        if (commit_depth.load() > 0) return;
        deferred_signal.store(0);
    }
    remove_temporaries_and_reraise(sig);
}

// Installs the handler once, only for signals still at their default action:
// a program that ignores SIGHUP (nohup) or handles SIGINT itself keeps that.
// A write past the file-size limit (ulimit -f) would kill the process with
// SIGXFSZ; ignored, it fails with EFBIG like a full disk and is reported as a
// failed write.
void install_cleanup_handler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction xfsz {};
        if (::sigaction(SIGXFSZ, nullptr, &xfsz) == 0 && !(xfsz.sa_flags & SA_SIGINFO) &&
            xfsz.sa_handler == SIG_DFL)
            ::signal(SIGXFSZ, SIG_IGN);
        for (int sig : cleanup_signals) {
            struct sigaction old {};
            if (::sigaction(sig, nullptr, &old) != 0) continue;
            if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
            struct sigaction sa {};
            sa.sa_handler = on_cleanup_signal;
            sigemptyset(&sa.sa_mask);
            for (int other : cleanup_signals) sigaddset(&sa.sa_mask, other);
            ::sigaction(sig, &sa, nullptr);
        }
    });
}

// A slot for the path, or null when it is too long to register (the file is
// then still removed on every ordinary path, only not on a signal).
TempSlot* register_path(const char* path, int kind) {
    install_cleanup_handler();
    const std::size_t len = std::strlen(path);
    if (len >= slot_path_max) return nullptr;
    for (SlotBlock* b = &first_block;;) {
        for (auto& slot : b->slots) {
            int expected = slot_free;
            if (slot.state.compare_exchange_strong(expected, slot_busy)) {
                slot.kind = kind;
                std::memcpy(slot.path, path, len + 1);
                slot.state.store(slot_live);
                return &slot;
            }
        }
        SlotBlock* next = b->next.load(std::memory_order_acquire);
        if (!next) {
            std::lock_guard<std::mutex> lock(block_mutex);
            next = b->next.load(std::memory_order_acquire);
            if (!next) {
                next = new (std::nothrow) SlotBlock;
                if (!next) return nullptr;
                b->next.store(next, std::memory_order_release);
            }
        }
        b = next;
    }
}

int register_temporary(const char* path) {
    // Slots are numbered across the blocks for the OutputFile that holds one.
    TempSlot* slot = register_path(path, kind_file);
    if (!slot) return -1;
    int index = 0;
    for (SlotBlock* b = &first_block; b;
         b = b->next.load(std::memory_order_acquire), index += slots_per_block)
        if (slot >= b->slots && slot < b->slots + slots_per_block)
            return index + int(slot - b->slots);
    return -1;
}

TempSlot* slot_at(int index) {
    SlotBlock* b = &first_block;
    for (; b && index >= slots_per_block; index -= slots_per_block)
        b = b->next.load(std::memory_order_acquire);
    return b ? &b->slots[index] : nullptr;
}

void unregister_temporary(int& slot) {
    if (slot >= 0)
        if (TempSlot* s = slot_at(slot)) s->state.store(slot_free);
    slot = -1;
}

// Holds back the cleanup signals while a temporary file is created and
// registered, or renamed and unregistered, so a signal never finds a file
// that exists but is not in the table.
class SignalBlock {
public:
    SignalBlock() {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : cleanup_signals) sigaddset(&set, sig);
        ::pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalBlock() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

private:
    sigset_t old_;
};

// Holds back the cleanup signals for the renames of a whole set (see
// commit_depth), then acts on one that came meanwhile.
class CommitGuard {
public:
    CommitGuard() { commit_depth.fetch_add(1); }
    ~CommitGuard() {
        if (commit_depth.fetch_sub(1) == 1) {
            const int sig = deferred_signal.exchange(0);
            // Raised while this thread still blocks the signals, so it
            // strikes once block_ below lets it through.
            if (sig != 0) remove_temporaries_and_reraise(sig);
        }
    }
    CommitGuard(const CommitGuard&) = delete;
    CommitGuard& operator=(const CommitGuard&) = delete;

private:
    SignalBlock block_;  // made before, and undone after, the depth count
};

// ---------------------------------------------------------------------------

std::string folder_of(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows symbolic links from `path` to the file that really gets written
// (which may not exist yet, for a link to a new file). A relative link is
// taken relative to the folder of the link.
bool resolve_target(const std::string& path, std::string& out, int& err) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = current;
            return true;
        }
        std::vector<char> buf(std::size_t(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t n = ::readlink(current.c_str(), buf.data(), buf.size());
        if (n < 0) {
            err = errno;
            return false;
        }
        std::string link(buf.data(), std::size_t(n));
        if (link.empty()) {
            err = ENOENT;
            return false;
        }
        if (link[0] == '/') {
            current = link;
        } else {
            std::string dir = folder_of(current);
            current = (dir == "/" ? std::string("/") : dir + "/") + link;
        }
    }
    err = ELOOP;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Reading

namespace {

// Reads at most `limit` bytes; `start`, when given, sees the first bytes
// (the first read, up to 64 KB) and may end the read there by returning false.
bool read_bounded(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
                  std::string* error, const StartCheck* start, bool* too_large) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        set_error(error, errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        set_error(error, EISDIR);
        return false;
    }
    if (too_large && S_ISREG(st.st_mode) && std::uint64_t(st.st_size) >= std::uint64_t(limit)) {
        // A file that is already too long is refused without reading it.
        ::close(fd);
        *too_large = true;
        set_error(error, EFBIG);
        return false;
    }
    if (S_ISREG(st.st_mode) && st.st_size > 0)
        out.reserve(std::min<std::size_t>(limit, std::size_t(st.st_size)));
    std::uint8_t chunk[65536];
    bool checked = start == nullptr || !*start;
    while (out.size() < limit) {
        std::size_t want = std::min<std::size_t>(sizeof chunk, limit - out.size());
        ssize_t r = ::read(fd, chunk, want);
        if (r < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            out.clear();
            set_error(error, err);
            return false;
        }
        if (r == 0) break;
        if (out.size() + std::size_t(r) > out.capacity()) {
            // Grow by doubling, but never past the limit: an endless input
            // stops at `limit` bytes of memory, not at twice as many.
            const std::size_t want_capacity =
                std::max(out.size() + std::size_t(r), out.capacity() * 2);
            out.reserve(std::min(want_capacity, limit));
        }
        out.insert(out.end(), chunk, chunk + r);
        if (!checked) {
            checked = true;
            if (!(*start)(out.data(), out.size())) {
                ::close(fd);
                out.clear();
                return false;
            }
        }
    }
    ::close(fd);
    if (!checked && !(*start)(out.data(), out.size())) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace

bool read_file_prefix(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
                      std::string* error) {
    return read_bounded(path, limit, out, error, nullptr, nullptr);
}

bool read_whole_file(const std::string& path, std::vector<std::uint8_t>& out, std::string* error) {
    return read_file_prefix(path, SIZE_MAX, out, error);
}

bool read_file_limited(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
                       bool& too_large, std::string* error, const StartCheck& start) {
    too_large = false;
    const std::size_t probe = limit == SIZE_MAX ? limit : limit + 1;
    if (!read_bounded(path, probe, out, error, &start, limit == SIZE_MAX ? nullptr : &too_large)) {
        if (too_large) {
            out.clear();
            out.shrink_to_fit();
        }
        return false;
    }
    if (out.size() > limit) {
        too_large = true;
        out.clear();
        out.shrink_to_fit();
        set_error(error, EFBIG);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// OutputFile

OutputFile::OutputFile(OutputFile&& other) noexcept { *this = std::move(other); }

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        discard();
        target_ = std::move(other.target_);
        temp_ = std::move(other.temp_);
        fd_ = std::exchange(other.fd_, -1);
        slot_ = std::exchange(other.slot_, -1);
        stream_ = other.stream_;
        failed_ = other.failed_;
        error_ = other.error_;
        other.temp_.clear();
    }
    return *this;
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    unregister_temporary(slot_);
}

bool OutputFile::open(const std::string& path, std::string* error) {
    discard();
    failed_ = false;
    stream_ = false;
    error_ = 0;
    int err = 0;
    if (path.empty()) {
        set_error(error, ENOENT);
        return false;
    }

    // stat() follows every link, the kernel's own ones under /proc/self/fd
    // included (/dev/stdout naming a pipe), which no readlink() walk can.
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        set_error(error, EISDIR);
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        // A FIFO or a device cannot be replaced by a rename: it is written
        // directly, as the stream it is.
        target_ = path;
        fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) {
            set_error(error, errno);
            return false;
        }
        stream_ = true;
        return true;
    }
    // A regular file, or none yet: the temporary goes beside the real file
    // that the name (through any symbolic links) stands for.
    if (!resolve_target(path, target_, err)) {
        set_error(error, err);
        return false;
    }

    // The temporary file sits next to the target so the rename stays on one
    // file system. A very long name is shortened so the temporary's name still
    // fits the file system's limit.
    const std::string dir = folder_of(target_);
    std::string base = target_.substr(
        target_.find_last_of('/') == std::string::npos ? 0 : target_.find_last_of('/') + 1);
    if (base.size() > 200) base.resize(200);
    std::string tmpl = (dir == "/" ? std::string("/") : dir + "/") + "." + base + ".tmpXXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    {
        SignalBlock block;
        fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd_ < 0) {
            set_error(error, errno);
            return false;
        }
        temp_ = name.data();
        slot_ = register_temporary(temp_.c_str());
    }

    // Keep the permissions (and, where allowed, the owner) of an existing
    // target; a new file gets the usual 0666 less the umask instead of
    // mkstemp's 0600.
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
        if (::fchown(fd_, st.st_uid, st.st_gid) != 0) {
            // Another owner cannot be kept without privileges; the file
            // becomes ours, which is what writing it anew means anyway.
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd_, mode) != 0) {
        set_error(error, errno);
        discard();
        return false;
    }
    return true;
}

bool OutputFile::write(const void* data, std::size_t size, std::string* error) {
    if (fd_ < 0 && !failed_) {
        failed_ = true;
        error_ = EBADF;
    }
    if (failed_) {
        set_error(error, error_);
        return false;
    }
    if (size == 0) return true;
    if (!write_all(fd_, static_cast<const std::uint8_t*>(data), size)) {
        failed_ = true;
        error_ = errno;
        set_error(error, error_);
        return false;
    }
    return true;
}

bool OutputFile::finish(std::string* error) {
    if (failed_) {
        set_error(error, error_);
        discard();
        return false;
    }
    if (fd_ < 0) return !temp_.empty() || stream_;
    // A device or FIFO has nothing to flush to disk (fsync fails on some).
    const bool synced = stream_ || ::fsync(fd_) == 0;
    int err = synced ? 0 : errno;
    const bool closed = ::close(fd_) == 0;
    if (!closed && err == 0) err = errno;
    fd_ = -1;
    if (!synced || !closed) {
        failed_ = true;
        error_ = err;
        set_error(error, err);
        discard();
        return false;
    }
    return true;
}

bool OutputFile::commit(std::string* error) {
    if (!finish(error)) return false;
    if (stream_) {
        stream_ = false;
        return true;
    }
    if (temp_.empty()) {
        set_error(error, EBADF);
        return false;
    }
    SignalBlock block;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        set_error(error, errno);
        discard();
        return false;
    }
    temp_.clear();
    unregister_temporary(slot_);
    return true;
}

bool is_stream_target(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode);
}

bool write_file_safely(const std::string& path, const void* data, std::size_t size,
                       std::string* error) {
    OutputFile out;
    return out.open(path, error) && out.write(data, size, error) && out.commit(error);
}

// ---------------------------------------------------------------------------
// OutputSet

bool OutputSet::check_writable(const std::string& path, std::string* error) {
    if (path.empty()) {
        set_error(error, ENOENT);
        return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            set_error(error, EISDIR);
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            // Written directly: the device or FIFO itself must be writable.
            if (::access(path.c_str(), W_OK) != 0) {
                set_error(error, errno);
                return false;
            }
            return true;
        }
    }
    std::string target;
    int err = 0;
    if (!resolve_target(path, target, err)) {
        set_error(error, err);
        return false;
    }
    const std::string dir = folder_of(target);
    struct stat dst {};
    if (::stat(dir.c_str(), &dst) != 0) {
        set_error(error, errno);
        return false;
    }
    if (!S_ISDIR(dst.st_mode)) {
        set_error(error, ENOTDIR);
        return false;
    }
    // The temporary file is created in the folder, so the folder must take
    // new files even when the target already exists.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        set_error(error, errno);
        return false;
    }
    return true;
}

bool OutputSet::add(const std::string& path, const void* data, std::size_t size,
                    std::string* error) {
    // A second add() for the same name replaces the first.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return e.path == path; }),
                   entries_.end());
    Entry entry;
    entry.path = path;
    if (is_stream_target(path)) {
        // Nothing goes to a FIFO or device before the whole set is ready (and
        // opening a FIFO here would wait for its reader).
        if (!check_writable(path, error)) {
            failed_ = true;
            return false;
        }
        entry.stream = true;
        const auto* p = static_cast<const std::uint8_t*>(data);
        if (size > 0) entry.stream_bytes.assign(p, p + size);
    } else if (!entry.file.open(path, error) || !entry.file.write(data, size, error) ||
               !entry.file.finish(error)) {
        failed_ = true;
        return false;
    }
    entries_.push_back(std::move(entry));
    return true;
}

bool OutputSet::add(const std::string& path, const std::vector<std::uint8_t>& bytes,
                    std::string* error) {
    return add(path, bytes.data(), bytes.size(), error);
}

bool OutputSet::commit(std::string* error) {
    if (failed_) {
        if (error) *error = "an earlier file of the set could not be written";
        entries_.clear();
        return false;
    }
    // FIFOs and devices first: a stream that fails (a full device, a reader
    // gone) fails the whole set while every regular file is still as it was.
    for (auto& e : entries_) {
        if (!e.stream) continue;
        std::string why;
        if (!write_file_safely(e.path, e.stream_bytes, &why)) {
            if (error) *error = e.path + ": " + why;
            entries_.clear();
            return false;
        }
    }
    // Then the renames, each atomic and all of complete files, with the
    // signals held back until the last one is done.
    bool ok = true;
    {
        CommitGuard guard;
        for (auto& e : entries_) {
            if (e.stream) continue;
            std::string why;
            if (!e.file.commit(&why) && ok) {
                ok = false;
                if (error) *error = e.path + ": " + why;
            }
            if (testing_after_rename) testing_after_rename();
        }
    }
    entries_.clear();
    return ok;
}

OutputSet::~OutputSet() = default;  // each OutputFile removes its own temporary

void (*testing_after_rename)() = nullptr;

// ---------------------------------------------------------------------------
// Output identity

namespace {

// What a name writes to: the folder (by device and inode where it exists, by
// its absolute path with links resolved otherwise) and the last name in it.
struct OutputKey {
    bool by_id = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string folder;
    std::string name;
};

OutputKey key_of(const std::string& path) {
    namespace fs = std::filesystem;
    std::string target;
    int err = 0;
    if (!resolve_target(path, target, err)) target = path;
    OutputKey key;
    const auto slash = target.find_last_of('/');
    key.name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string folder = folder_of(target);
    if (key.name.empty() || key.name == "." || key.name == "..") {
        // "out/" or "a/..": the name is the folder itself.
        folder = target;
        key.name.clear();
    }
    struct stat st {};
    if (!key.name.empty() && ::stat(folder.c_str(), &st) == 0) {
        key.by_id = true;
        key.dev = st.st_dev;
        key.ino = st.st_ino;
        return key;
    }
    std::error_code ec;
    fs::path absolute = fs::absolute(folder, ec);
    fs::path canonical = fs::weakly_canonical(absolute, ec);
    key.folder = (ec ? absolute : canonical).lexically_normal().string();
    while (key.folder.size() > 1 && key.folder.back() == '/') key.folder.pop_back();
    return key;
}

}  // namespace

bool same_output(const std::string& a, const std::string& b) {
    if (a == b) return true;
    // Two existing names for one file: hard links, one device by two names.
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    const OutputKey ka = key_of(a);
    const OutputKey kb = key_of(b);
    if (ka.name != kb.name || ka.by_id != kb.by_id) return false;
    if (ka.by_id) return ka.dev == kb.dev && ka.ino == kb.ino;
    return ka.folder == kb.folder;
}

// ---------------------------------------------------------------------------
// MadeFolders

MadeFolders::~MadeFolders() { keep(); }

bool MadeFolders::make(const std::string& path, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The missing folders, outermost first.
    std::vector<fs::path> missing;
    for (fs::path p = fs::absolute(path.empty() ? "." : path, ec).lexically_normal();
         !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
        if (p.filename().empty()) {
            if (p == p.parent_path()) break;
            continue;
        }
        missing.insert(missing.begin(), p);
        if (p == p.parent_path()) break;
    }
    for (const fs::path& p : missing) {
        // Made and registered with the signals held back, so a signal never
        // finds a folder of ours that it does not know of.
        SignalBlock block;
        if (::mkdir(p.c_str(), 0777) == 0) {
            if (TempSlot* slot = register_path(p.c_str(), kind_folder)) slots_.push_back(slot);
        } else if (errno != EEXIST) {
            set_error(error, errno);
            return false;
        }
    }
    struct stat st {};
    if (::stat(path.empty() ? "." : path.c_str(), &st) != 0) {
        set_error(error, errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        set_error(error, ENOTDIR);
        return false;
    }
    return true;
}

void MadeFolders::remove_if_empty() {
    for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) {
        auto* slot = static_cast<TempSlot*>(*it);
        ::rmdir(slot->path);
    }
    keep();
}

void MadeFolders::keep() {
    for (void* p : slots_) static_cast<TempSlot*>(p)->state.store(slot_free);
    slots_.clear();
}

}  // namespace common
