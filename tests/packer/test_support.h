// Helpers shared by the packer tests: sample data, scratch folders and
// running the built tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace packer_test {

using Bytes = std::vector<std::uint8_t>;

// Kinds of sample data the round trips and the depacker runs use.
enum class DataKind {
    Random,  // no structure: mostly literals
    Runs,    // long runs of a few values
    Text,    // words from a small vocabulary
    Code,    // 6502-like instruction bytes with repeated idioms
    Mixed,   // all of the above, in blocks
};

const char* data_kind_name(DataKind kind);
Bytes make_data(DataKind kind, std::size_t size, std::uint32_t seed = 1);

// A real C64 program built with cl65 at build time (without its load address),
// or empty when the compiler was not available.
Bytes real_program();

// A scratch folder removed (with its contents) at the end of the test, and
// whole-file reads and writes.
using TempDir = testsupport::ScratchDir;
inline Bytes read_file(const std::string& path) { return testsupport::read_bytes(path); }
inline void write_file(const std::string& path, const Bytes& bytes) {
    testsupport::write_bytes(path, bytes);
}
using testsupport::file_exists;
using testsupport::with_address;

struct ToolRun {
    int status = -1;
    std::string out;  // standard output and standard error, in that order
};

// Runs a program with `args` in `workdir` and collects what it printed.
ToolRun run_tool(const std::vector<std::string>& argv, const std::string& workdir);

// Paths of the built tools and of the files they need.
std::string squeezo_path();
std::string unsqueezo_path();
std::string selfsqueezo_path();
std::string depack_source_path();
std::string harness_path();
std::string sim65_path();  // empty when sim65 is not installed

}  // namespace packer_test
