// selfsqueezo: packs a C64 program and has the dasm assembler build a
// self-extracting program around it.
//
//   selfsqueezo <inprg> <outprg> <startadr> [/b] [/x]
//
// /x packs into the second format and assembles depack_x_sfx.s (which
// includes depack_x.s from its own folder, handed to dasm with -I).
// Step 1 writes the packed stream to "packed.bin" in the working directory
// (it stays there). Step 2 runs dasm on the depacker source with the packed
// length, the load address and the start address as symbols; the tool ends
// with dasm's exit status. dasm is started directly with an argument vector,
// never through a command interpreter, so no character of a file name can
// change what runs; the command line printed is the equivalent one. dasm
// writes into a temporary file, which replaces the output only when dasm
// succeeds and the program holds the whole packed stream: a failed assembly
// leaves an existing output as it was and no half-written program.
#include "tools/packer/depack_fit.h"
#include "tools/packer/depack_source.h"
#include "tools/packer/pack_stream.h"
#include "tools/packer/pack_x.h"
#include "tools/packer/prg_file.h"
#include "tools/packer/run_program.h"

#include "common/cmdline.h"
#include "common/file_io.h"
#include "tools/packer/command_line.h"

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

void usage() {
    std::puts("Packs a .prg file and adds depacker");
    std::puts("Usage: selfsqueezo <inprg> <outprg> <startadr>");
}

// A hexadecimal start address, optionally behind "0x" or "$", that fits in
// 16 bits.
std::optional<unsigned> parse_address(const std::string& text) {
    std::size_t i = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        i = 2;
    else if (text.size() > 1 && text[0] == '$')
        i = 1;
    if (i == text.size()) return std::nullopt;
    unsigned value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else
            return std::nullopt;
        value = value * 16 + digit;
        if (value > 0xffff) return std::nullopt;
    }
    return value;
}

bool contains(const std::vector<std::uint8_t>& haystack, const std::vector<std::uint8_t>& needle) {
    return std::search(haystack.begin(), haystack.end(),
                       std::boyer_moore_horspool_searcher(needle.begin(), needle.end())) !=
           haystack.end();
}

std::string hex4(std::size_t value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "$%04zx", value);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    if (auto code = packer::check_packer_usage(argc, argv, 3, usage, "selfsqueezo")) return *code;
    bool best = false;
    bool x_format = false;
    for (int i = 1; i < argc; ++i) {
        if (common::is_switch(argv[i], 'b')) best = true;
        if (common::is_switch(argv[i], 'x')) x_format = true;
    }
    const std::string in_name = argv[1];
    const std::string out_name = argv[2];

    packer::PrgInput input;
    const packer::ReadStatus status =
        packer::read_prg(in_name, false, input, packer::kMaxProgramData);
    if (status == packer::ReadStatus::CannotOpen) {
        std::puts("Can't open source!");
        return 1;
    }
    const std::optional<unsigned> start = parse_address(argv[3]);
    if (!start) {
        std::puts("Start address must be a hexadecimal number from 0 to ffff!");
        return 1;
    }
    if (status == packer::ReadStatus::NoLoadAddress) {
        std::puts(packer::kNoLoadAddressText);
        return 1;
    }
    if (status == packer::ReadStatus::TooLarge) {
        std::puts(packer::kTooLargeText);
        return 1;
    }
    if (status == packer::ReadStatus::OutOfMemory) {
        std::puts("Out of memory!");
        return 1;
    }

    common::OutputFile packed_file;
    if (!packed_file.open("packed.bin")) {
        std::puts("Can't create packed data file!");
        return 1;
    }
    // dasm writes into a temporary file that is prepared before any work, so
    // an output that cannot be written stops the run at once. For a regular
    // output the temporary sits beside it and is renamed over it; a FIFO or
    // device gets the finished program copied into it (dasm itself may open
    // its output more than once), its temporary lying in the temporary folder.
    const bool to_stream = common::is_stream_target(out_name);
    std::string scratch_name = out_name;
    if (to_stream) {
        const char* tmp = std::getenv("TMPDIR");
        scratch_name = std::string(tmp && *tmp ? tmp : "/tmp") + "/selfsqueezo-" +
                       std::to_string(::getpid()) + ".prg";
    }
    common::OutputFile program_file;
    if ((to_stream && !common::OutputSet::check_writable(out_name)) ||
        !program_file.open(scratch_name) || !program_file.finish()) {
        std::puts("Can't create destination!");
        return 1;
    }
    std::puts("Step 1: packing...");
    std::fflush(stdout);
    std::size_t packed_size = 0;
    packer::DepackFit fit = packer::DepackFit::Ok;
    std::vector<std::uint8_t> packed;
    try {
        if (x_format)
            packed_size = packer::pack_x_stream(
                input.data.data(), input.data.size(), packed,
                best ? packer::XSearch::Deep : packer::XSearch::Normal, packer::print_dot);
        else
            packed_size = packer::pack_stream(input.data.data(), input.data.size(), packed,
                                              best ? packer::Parse::Best : packer::Parse::Default,
                                              packer::print_dot);
        if (!packed_file.write(packed.data(), packed.size()) || !packed_file.commit()) {
            std::puts("\nCan't write packed data file!");
            return 1;
        }
        fit = x_format ? packer::check_depack_x_fit(input.load_address, input.data.size(),
                                                    packed.data(), packed.size())
                       : packer::check_depack_fit(input.load_address, input.data.size(),
                                                  packed.data(), packed.size());
    } catch (const std::bad_alloc&) {
        std::puts("\nOut of memory!");
        return 1;
    }
    std::printf("\nOriginal size:%zu Packed size:%zu\n", input.data.size(), packed_size);
    // The program is still built (a depacker of the user's own may cope),
    // but a program the kit's depacker would unpack wrongly is pointed out.
    if (fit != packer::DepackFit::Ok) std::puts(packer::depack_fit_text(fit));
    std::puts("Step 2: assembling...");

    const std::string source = packer::find_depack_source(x_format ? "depack_x_sfx.s" : "depack.s");
    std::vector<std::string> command = {
        "dasm", source, "-o" + out_name, "-v3", "-p3",
    };
    // depack_x_sfx.s includes depack_x.s, which lies beside it.
    if (x_format && source.find('/') != std::string::npos)
        command.push_back("-I" + source.substr(0, source.find_last_of('/')));
    command.push_back("-DPACKLEN=" + hex4(packed_size));
    command.push_back("-DLOADADR=" + hex4(input.load_address));
    command.push_back("-DSTARTADR=" + hex4(*start));
    std::string line;
    for (const std::string& arg : command) {
        if (!line.empty()) line += ' ';
        line += arg;
    }
    std::puts(line.c_str());
    std::fflush(stdout);

    command[2] = "-o" + program_file.temp_path();
    bool started = false;
    const int result = packer::run_program(command, {}, &started);
    if (!started) {
        std::puts("Can't run dasm: it is not installed or not on the PATH!");
        return packer::kNotStarted;
    }
    if (result != 0) return result;

    // dasm does not notice a failed write (a full disk, a file-size limit)
    // and still ends with 0. The program it writes must hold the packed
    // stream whole, so a program without it is incomplete and replaces
    // nothing.
    std::vector<std::uint8_t> program;
    if (!common::read_whole_file(program_file.temp_path(), program) || !contains(program, packed)) {
        std::puts("Can't write destination: the assembler's output is incomplete!");
        return 1;
    }
    const bool written =
        to_stream ? common::write_file_safely(out_name, program) : program_file.commit();
    if (!written) {
        std::puts("Can't write destination!");
        return 1;
    }
    return 0;
}
