// Whole-file reading and safe writing.
//
// Tools read their whole input into memory, work on it and write the result in
// one go. Every output of the project goes through the writers here:
//
//  - A regular target (new or existing) is written to a temporary file in the
//    target's folder and renamed over it only once every byte is on disk, so a
//    failure at any point, including Ctrl-C or SIGTERM, leaves the previous
//    file byte for byte as it was and never a half-written one. The output may
//    therefore be the same file as an input that was read first.
//  - A symbolic link as the target is followed: the link stays and the file it
//    points to gets the new bytes (in the same safe way).
//  - A FIFO or a device (/dev/null, /dev/stdout) cannot be replaced by a
//    rename and is written directly as a stream.
//  - A folder is refused.
//
// An existing target keeps its permission bits; a new one gets 0666 less the
// umask. Temporary files that are still alive when SIGINT, SIGTERM, SIGHUP,
// SIGQUIT or SIGPIPE arrives are removed (however many there are), and so
// are the folders a run made for its output that are still empty, before the
// signal takes its default action; while a set of files is renamed into
// place the signal waits for the last rename, so a set is all old or all new.
// A write past the file-size limit fails (SIGXFSZ is ignored) instead of
// killing the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace common {

// Reads the whole file. On failure returns false and, when `error` is given,
// sets it to a short reason (from errno).
bool read_whole_file(const std::string& path, std::vector<std::uint8_t>& out,
                     std::string* error = nullptr);

// Reads at most `limit` bytes from the start of the file.
bool read_file_prefix(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
                      std::string* error = nullptr);

// Looks at the first bytes of a file being read (what the first read gave,
// up to 64 KB, fewer for a short file); false ends the read there.
using StartCheck = std::function<bool(const std::uint8_t* data, std::size_t size)>;

// Reads the whole file unless it holds more than `limit` bytes; then returns
// false with `too_large` set (a regular file that long is not read at all,
// and any other input no further than limit + 1 bytes, so a huge or endless
// input costs no more memory than the limit). `too_large` is false on other
// failures. `start`, when given, may refuse the input by its first bytes
// before the rest is read (the function then returns false with `error`
// untouched, and the check says why).
bool read_file_limited(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
                       bool& too_large, std::string* error = nullptr, const StartCheck& start = {});

// One output file that appears only when it is complete. open() prepares a
// temporary file beside the target (or opens a FIFO or device target
// directly), write() fills it and commit() renames it over the target. Until
// commit() the target is untouched; destroying an OutputFile that was not
// committed removes its temporary file.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    ~OutputFile();

    bool open(const std::string& path, std::string* error = nullptr);
    bool write(const void* data, std::size_t size, std::string* error = nullptr);
    // Closes the temporary file, flushed to disk, without renaming it yet.
    bool finish(std::string* error = nullptr);
    // finish() if still open, then renames the temporary over the target.
    bool commit(std::string* error = nullptr);
    // Removes the temporary file; the target stays as it was.
    void discard();

    // True when the target is a FIFO or a device written directly.
    bool is_stream() const { return stream_; }
    // The temporary file, for a program of another maker that writes the
    // bytes itself (after finish()); empty for a stream target.
    const std::string& temp_path() const { return temp_; }

private:
    std::string target_;  // the real file, symbolic links resolved
    std::string temp_;    // empty for a stream target
    int fd_ = -1;
    int slot_ = -1;  // place in the signal cleanup registry
    bool stream_ = false;
    bool failed_ = false;
    int error_ = 0;
};

// True when `path` (its symbolic links followed) is an existing FIFO or
// device, which is written directly rather than through a temporary file.
bool is_stream_target(const std::string& path);

// Writes `size` bytes to `path` through a temporary file and a rename.
bool write_file_safely(const std::string& path, const void* data, std::size_t size,
                       std::string* error = nullptr);

inline bool write_file_safely(const std::string& path, const std::vector<std::uint8_t>& bytes,
                              std::string* error = nullptr) {
    return write_file_safely(path, bytes.data(), bytes.size(), error);
}

// All-or-nothing writing of several files. add() writes each file completely
// into a temporary beside its target; commit() renames them all only when
// every add() succeeded, so a failure anywhere leaves every earlier file as it
// was and no part of the new set. A FIFO or device target is kept in memory
// and written at commit(), before the renames: when it fails, no regular file
// of the set is replaced. Signals wait while the renames run.
class OutputSet {
public:
    OutputSet() = default;
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;

    // Checks before any work that `path` can be written: its folder exists and
    // is writable, it is not a folder.
    static bool check_writable(const std::string& path, std::string* error = nullptr);

    // Writes the bytes to a temporary file beside `path`.
    bool add(const std::string& path, const void* data, std::size_t size,
             std::string* error = nullptr);
    bool add(const std::string& path, const std::vector<std::uint8_t>& bytes,
             std::string* error = nullptr);

    // Renames every temporary over its target. Refused when an add() failed.
    bool commit(std::string* error = nullptr);

    // Removes every temporary not committed.
    ~OutputSet();

private:
    struct Entry {
        std::string path;
        OutputFile file;
        bool stream = false;                     // a FIFO or device target
        std::vector<std::uint8_t> stream_bytes;  // its bytes, written at commit()
    };
    std::vector<Entry> entries_;
    bool failed_ = false;
};

// True when two output names lead to the same file: symbolic links followed,
// the folders compared by identity (device and inode) where they exist and by
// their absolute paths otherwise, and the names in them compared; two names
// of one existing file (hard links, a device) are the same as well. So
// "./o.prg" and "o.prg", or "run/codebook.raw" and "./run/codebook.raw"
// before "run" exists, are one output.
bool same_output(const std::string& a, const std::string& b);

// Folders made for a run's output. make() makes the folder and its missing
// parents; until keep() is called, a signal that ends the run removes those
// of them that are still empty, as remove_if_empty() does on a failure.
class MadeFolders {
public:
    MadeFolders() = default;
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;
    ~MadeFolders();  // keep()

    bool make(const std::string& path, std::string* error = nullptr);
    // True when make() made at least the folder itself.
    bool made() const { return !slots_.empty(); }
    void remove_if_empty();
    void keep();

private:
    std::vector<void*> slots_;  // registry slots of the folders made, outermost first
};

// For tests: called after each rename of OutputSet::commit().
extern void (*testing_after_rename)();

}  // namespace common
