// squeezo: packs a C64 program file (or raw data) into the packed stream.
//
//   squeezo <inprg> <outprg> [/r] [/b]
//
// The input is read completely before the output is written, so both may be
// the same file. /r packs raw data (no load address in or out); /b uses the
// optimal parse, which the same unpackers restore. /x writes the second,
// stronger format (x_format.h); with /x, /b searches deeper for matches.
#include "tools/packer/pack_stream.h"
#include "tools/packer/pack_x.h"
#include "tools/packer/prg_file.h"

#include "common/cmdline.h"
#include "common/file_io.h"
#include "tools/packer/command_line.h"

#include <cstdio>
#include <new>
#include <string>

namespace {

void usage() {
    std::puts("Usage: squeezo <inprg> <outprg> <switches>");
    std::puts("NOTE! These can be the same file!");
    std::puts("Use /r switch for raw data (no start address)");
}

}  // namespace

int main(int argc, char** argv) {
    if (auto code = packer::check_packer_usage(argc, argv, 2, usage, "squeezo")) return *code;
    bool raw = false;
    bool best = false;
    bool x_format = false;
    for (int i = 1; i < argc; ++i) {
        if (common::is_switch(argv[i], 'r')) raw = true;
        if (common::is_switch(argv[i], 'b')) best = true;
        if (common::is_switch(argv[i], 'x')) x_format = true;
    }
    const std::string in_name = argv[1];
    const std::string out_name = argv[2];

    packer::PrgInput input;
    switch (packer::read_prg(in_name, raw, input, packer::kMaxProgramData)) {
    case packer::ReadStatus::Ok: break;
    case packer::ReadStatus::TooLarge: std::puts(packer::kTooLargeText); return 1;
    case packer::ReadStatus::CannotOpen: std::puts("Can't open source!"); return 1;
    case packer::ReadStatus::OutOfMemory: std::puts("Out of memory!"); return 1;
    case packer::ReadStatus::NoLoadAddress: std::puts(packer::kNoLoadAddressText); return 1;
    }

    common::OutputFile output;
    if (!output.open(out_name)) {
        std::puts("Can't open destination!");
        return 1;
    }
    std::size_t packed_size = 0;
    try {
        std::vector<std::uint8_t> bytes;
        if (!raw) {
            bytes.push_back(std::uint8_t(input.load_address & 0xff));
            bytes.push_back(std::uint8_t(input.load_address >> 8));
        }
        if (x_format)
            packed_size = packer::pack_x_stream(
                input.data.data(), input.data.size(), bytes,
                best ? packer::XSearch::Deep : packer::XSearch::Normal, packer::print_dot);
        else
            packed_size = packer::pack_stream(input.data.data(), input.data.size(), bytes,
                                              best ? packer::Parse::Best : packer::Parse::Default,
                                              packer::print_dot);
        if (!output.write(bytes.data(), bytes.size()) || !output.commit()) {
            std::puts("\nCan't write destination!");
            return 1;
        }
    } catch (const std::bad_alloc&) {
        std::puts("\nOut of memory!");
        return 1;
    }
    std::printf("\nOriginal size:%zu Packed size:%zu\n", input.data.size(), packed_size);
    return 0;
}
