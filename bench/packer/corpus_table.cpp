// The measurements of the second packed format on a folder of files (made
// by scripts/packer-corpus.sh): for each file its size, gzip -9 -n, xz -9e
// (raw), squeezo, squeezo -b, squeezo -x and squeezo -x -b, and the cycles
// the 6502 depacker (depack_x.s) takes per output byte in sim65 -c, from its
// first instruction to its return. Prints a Markdown table.
//
//   packer_corpus_table <corpus folder>
//
// It assembles cycles_harness.s beside this file with the kit's depack_x.s.
//
// sim65 gives the depacker 64 KB less its own code and the packed stream,
// which lies at the top of memory while the output grows from $0400 towards
// it; a file that does not fit is measured on its longest leading part that
// does (the table says so).
#include "tools/packer/pack_stream.h"
#include "tools/packer/pack_x.h"
#include "tools/packer/run_program.h"
#include "tools/packer/unpack_x.h"
#include "tools/packer/x_format.h"

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr std::size_t kDest = 0x0400;
constexpr std::size_t kStreamEnd = 0xfff0;  // sim65's own entry points lie above

Bytes read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const fs::path& path, const Bytes& b) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Size of what `argv` writes to standard output for `input` on standard input.
std::size_t piped_size(const std::string& tool, const fs::path& input, const fs::path& work) {
    const fs::path out = work / "piped.out";
    std::vector<std::string> argv = {"sh", "-c", tool + " < \"$0\" > \"$1\"", input.string(),
                                     out.string()};
    if (packer::run_program(argv) != 0) return 0;
    return fs::file_size(out);
}

// Whether the output, growing from kDest, stays below the unread stream
// bytes (the stream ending at kStreamEnd) after every code.
bool fits(const Bytes& stream) {
    std::vector<std::uint8_t> out(packer::kMaxUnpacked);
    std::vector<packer::XStep> steps;
    if (unpack_x_stream(stream.data(), stream.size(), out.data(), nullptr, &steps).error !=
        packer::XUnpackError::None)
        return false;
    const std::size_t base = kStreamEnd - stream.size();
    for (const packer::XStep& s : steps)
        if (s.consumed < stream.size() && kDest + s.written > base + s.consumed) return false;
    return true;
}

struct SimRun {
    bool ok = false;
    long cycles = 0;
    Bytes dump;
};

SimRun run_sim(const fs::path& work, const Bytes& stream, std::size_t n, const std::string& mode) {
    SimRun r;
    const std::size_t at = kStreamEnd - stream.size();
    char defs[3][32];
    std::snprintf(defs[0], sizeof defs[0], "-DSTREAM=$%04zx", at);
    std::snprintf(defs[1], sizeof defs[1], "-DDEST=$%04zx", kDest);
    std::snprintf(defs[2], sizeof defs[2], "-DDUMP=$%04zx", n);
    std::vector<std::string> argv = {"dasm",
                                     PACKER_CYCLES_HARNESS,
                                     "-I" PACKER_DEPACK_FOLDER,
                                     "-f3",
                                     "-o" + (work / "h.bin").string(),
                                     defs[0],
                                     defs[1]};
    if (mode == "dump") argv.push_back(defs[2]);
    if (mode == "dry") argv.push_back("-DDRY");
    packer::RunOptions quiet;
    quiet.stdout_path = (work / "dasm.log").string();
    if (packer::run_program(argv, quiet) != 0) return r;
    Bytes image = {'s', 'i', 'm', '6', '5', 2, 0, 0x02, 0x00, 0x02, 0x00, 0x02};
    Bytes memory = read_bytes(work / "h.bin");
    if (memory.empty() || memory.size() > kDest - 0x200) return r;
    memory.resize(at - 0x200, 0);
    memory.insert(memory.end(), stream.begin(), stream.end());
    image.insert(image.end(), memory.begin(), memory.end());
    write_bytes(work / "image.bin", image);
    packer::RunOptions opt;
    opt.stdout_path = (work / "sim.out").string();
    std::vector<std::string> sim = {"sim65", "-x", "400000000", (work / "image.bin").string()};
    if (mode != "dump") sim.insert(sim.begin() + 1, "-c");
    if (packer::run_program(sim, opt) != 0) return r;
    const Bytes out = read_bytes(work / "sim.out");
    if (mode == "dump") {
        r.dump = out;
    } else {
        r.cycles = std::atol(std::string(out.begin(), out.end()).c_str());
    }
    r.ok = true;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::string_view(argv[1]) == "--help") {
        std::puts("Usage: packer_corpus_table <corpus folder>");
        return argc == 2 ? 0 : 1;
    }
    const fs::path corpus = argv[1];
    std::error_code ec;
    if (!fs::is_directory(corpus, ec)) {
        std::fprintf(stderr, "packer_corpus_table: %s: not a folder\n", corpus.c_str());
        return 1;
    }
    char tmpl[] = "/tmp/packer-table-XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    const fs::path work = tmpl;

    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(corpus))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());

    const SimRun dry = run_sim(work, Bytes{packer::kXMagic}, 0, "dry");
    if (!dry.ok) {
        std::printf("dasm or sim65 failed (in %s)\n", work.c_str());
        return 1;
    }
    // The empty routine's RTS (6 cycles) belongs to the depacker's count.
    const long around = dry.cycles - 6;

    std::printf(
        "| file | bytes | gzip -9 -n | xz -9e raw | squeezo | squeezo -b | -x | -x -b | "
        "cycles/byte |\n|---|---|---|---|---|---|---|---|---|\n");
    std::size_t total[7] = {};
    long total_cycles = 0;
    std::size_t total_measured = 0;
    for (const fs::path& f : files) {
        const Bytes data = read_bytes(f);
        const std::size_t sizes[7] = {
            data.size(),
            piped_size("gzip -9 -n", f, work),
            piped_size("xz -9e --format=raw 2>/dev/null", f, work),
            packer::pack_stream(data, packer::Parse::Default).size(),
            packer::pack_stream(data, packer::Parse::Best).size(),
            packer::pack_x_stream(data, packer::XSearch::Normal).size(),
            packer::pack_x_stream(data, packer::XSearch::Deep).size(),
        };
        for (int i = 0; i < 7; ++i) total[i] += sizes[i];

        // The cycles, on the longest leading part that fits into sim65.
        std::size_t n = data.size();
        Bytes part = data;
        Bytes stream = packer::pack_x_stream(part, packer::XSearch::Deep);
        while (!fits(stream) && n > 0) {
            n -= std::min<std::size_t>(n, 512);
            part.assign(data.begin(), data.begin() + std::ptrdiff_t(n));
            stream = packer::pack_x_stream(part, packer::XSearch::Deep);
        }
        const SimRun run = run_sim(work, stream, n, "cycles");
        const SimRun dump = run_sim(work, stream, n, "dump");
        std::string cycles = "failed";
        if (run.ok && dump.ok && dump.dump == part && n > 0) {
            const long c = run.cycles - around;
            total_cycles += c;
            total_measured += n;
            char buf[96];
            std::snprintf(
                buf, sizeof buf, "%.1f%s", double(c) / double(n),
                n < data.size() ? (" (first " + std::to_string(n) + " bytes)").c_str() : "");
            cycles = buf;
        }
        std::printf("| %s | %zu | %zu | %zu | %zu | %zu | %zu | %zu | %s |\n", f.filename().c_str(),
                    sizes[0], sizes[1], sizes[2], sizes[3], sizes[4], sizes[5], sizes[6],
                    cycles.c_str());
    }
    std::printf("| all | %zu | %zu | %zu | %zu | %zu | %zu | %zu | %.1f |\n", total[0], total[1],
                total[2], total[3], total[4], total[5], total[6],
                double(total_cycles) / double(std::max<std::size_t>(total_measured, 1)));
    std::printf("\n-x -b / gzip: %.3f, -x -b / xz: %.3f, -x / gzip: %.3f\n",
                double(total[6]) / double(total[1]), double(total[6]) / double(total[2]),
                double(total[5]) / double(total[1]));
    if (!std::getenv("PACKER_TABLE_KEEP")) fs::remove_all(work);
    return 0;
}
