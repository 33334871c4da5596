/*
 * Generates deterministic sample data and runs the packer's built tools for the tests. make_data
 * seeds one Mersenne Twister and hands it to a generator for the chosen kind; every generator
 * appends exactly the number of bytes it is asked for, so the same kind, size and seed always give
 * the same bytes. Mixed draws the block size, the kind and then the block's bytes from the same
 * engine, so that order of draws is part of what keeps the output reproducible. run_tool sends a
 * child's two output streams to files in a scratch folder and joins them. The path functions
 * return values fixed by the build.
 */
#include "tests/packer/test_support.h"

#include "tools/packer/run_program.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace packer_test {

// The switch returns for all five kinds, so "?" is reached only for a value outside the
// enumeration.
const char* data_kind_name(DataKind kind) {
    switch (kind) {
    case DataKind::Random: return "random";
    case DataKind::Runs: return "runs";
    case DataKind::Text: return "text";
    case DataKind::Code: return "code";
    case DataKind::Mixed: return "mixed";
    }
    return "?";
}

namespace {

void append_random(Bytes& out, std::size_t n, std::mt19937& rng) {
    for (std::size_t i = 0; i < n; ++i) out.push_back(std::uint8_t(rng()));
}

void append_runs(Bytes& out, std::size_t n, std::mt19937& rng) {
    while (n > 0) {
        // Each run is 1 to 600 bytes long and is cut to what is left, so the total comes out at
        // exactly n.
        const std::size_t len = std::min<std::size_t>(n, 1 + rng() % 600);
        // rng() % 4 picks 0 to 3 and the product gives one of four byte values; for example 2
        // gives 0x82.
        const std::uint8_t value = std::uint8_t(rng() % 4 * 0x41);
        out.insert(out.end(), len, value);
        n -= len;
    }
}

void append_text(Bytes& out, std::size_t n, std::mt19937& rng) {
    static const char* const words[] = {"the ",     "packer ",  "reads ",  "a ",
                                        "program ", "and ",     "writes ", "groups ",
                                        "of ",      "eight ",   "items. ", "LOAD\"*\",8,1\r",
                                        "READY.\r", "SYS2061 ", "C64 "};
    while (n > 0) {
        // A word is copied a byte at a time and stops when n reaches zero, so the last word may be
        // cut off partway.
        const std::string w = words[rng() % std::size(words)];
        for (std::size_t i = 0; i < w.size() && n > 0; ++i, --n) out.push_back(std::uint8_t(w[i]));
    }
}

void append_code(Bytes& out, std::size_t n, std::mt19937& rng) {
    // A few instruction idioms with varying operands, as compiled code has.
    static const std::uint8_t idioms[][6] = {
        {0xa9, 0x00, 0x8d, 0x20, 0xd0, 0x60},  // lda #, sta abs, rts
        {0xa2, 0x00, 0xbd, 0x00, 0x10, 0xe8},  // ldx #, lda abs,x, inx
        {0xb1, 0xfb, 0x91, 0xfd, 0xc8, 0xd0},  // lda (zp),y, sta (zp),y, iny, bne
        {0x20, 0xd2, 0xff, 0x4c, 0x00, 0x08},  // jsr, jmp
        {0x18, 0x65, 0xfb, 0x85, 0xfb, 0x90},  // clc, adc zp, sta zp, bcc
    };
    while (n > 0) {
        const std::uint8_t* idiom = idioms[rng() % std::size(idioms)];
        for (int i = 0; i < 6 && n > 0; ++i, --n) {
            std::uint8_t b = idiom[i];
            // Only the second byte of an idiom changes, about one time in three, so the repeats
            // are close but not exact.
            if (i == 1 && rng() % 3 == 0) b = std::uint8_t(rng());
            out.push_back(b);
        }
    }
}

}  // namespace

Bytes make_data(DataKind kind, std::size_t size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out;
    // Every generator appends exactly size bytes, so this single reservation is enough.
    out.reserve(size);
    switch (kind) {
    case DataKind::Random: append_random(out, size, rng); break;
    case DataKind::Runs: append_runs(out, size, rng); break;
    case DataKind::Text: append_text(out, size, rng); break;
    case DataKind::Code: append_code(out, size, rng); break;
    case DataKind::Mixed:
        while (out.size() < size) {
            // Blocks are 256 to 2303 bytes long and cut to what is left: with 1000 bytes to go and
            // a draw of 1500, the block is 1000 bytes.
            const std::size_t block = std::min<std::size_t>(size - out.size(), 256 + rng() % 2048);
            switch (rng() % 4) {
            case 0: append_random(out, block, rng); break;
            case 1: append_runs(out, block, rng); break;
            case 2: append_text(out, block, rng); break;
            default: append_code(out, block, rng); break;
            }
        }
        break;
    }
    return out;
}

Bytes real_program() {
    const std::string path = PACKER_TEST_REAL_PRG;
    // An empty build setting or a missing file gives an empty result; callers check for empty and
    // skip the program.
    if (path.empty() || !file_exists(path)) return {};
    Bytes prg = read_file(path);
    // A file shorter than two bytes has no whole load address, so it too counts as no program.
    if (prg.size() < 2) return {};
    return Bytes(prg.begin() + 2, prg.end());
}

ToolRun run_tool(const std::vector<std::string>& argv, const std::string& workdir) {
    // The log folder is removed when run_tool returns, which is after both logs have been read
    // back.
    TempDir logs;
    packer::RunOptions options;
    options.workdir = workdir;
    options.stdout_path = logs.file("out");
    options.stderr_path = logs.file("err");
    ToolRun run;
    run.status = packer::run_program(argv, options);
    const Bytes out = read_file(options.stdout_path);
    const Bytes err = read_file(options.stderr_path);
    // Standard output comes first and then standard error, so the two are not interleaved by time;
    // tests that look for one message use find.
    run.out.assign(out.begin(), out.end());
    run.out.append(err.begin(), err.end());
    return run;
}

// Each path is a value fixed by the build.
std::string squeezo_path() { return PACKER_TEST_SQUEEZO; }
std::string unsqueezo_path() { return PACKER_TEST_UNSQUEEZO; }
std::string selfsqueezo_path() { return PACKER_TEST_SELFSQUEEZO; }
std::string depack_source_path() { return PACKER_TEST_DEPACK_SOURCE; }
std::string harness_path() { return PACKER_TEST_HARNESS; }
std::string sim65_path() { return PACKER_TEST_SIM65; }

}  // namespace packer_test
