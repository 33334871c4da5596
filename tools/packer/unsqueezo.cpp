// unsqueezo: restores a program file packed by squeezo.
//
//   unsqueezo <inprg> <outprg>
//
// It keeps the two-byte load address, tells the two formats apart by the
// stream's first byte (x_format.h), decodes the stream and prints a trace
// line for every back-reference and a "." line for every 8 bytes unpacked.
// Broken streams stop it with a one-line message; the output file is then
// left as it was.
#include "tools/packer/prg_file.h"
#include "tools/packer/unpack_stream.h"
#include "tools/packer/unpack_x.h"
#include "tools/packer/x_format.h"

#include "common/cmdline.h"
#include "common/file_io.h"

#include <cstdio>
#include <new>
#include <string>

namespace {

void usage() {
    std::puts("Usage: unsqueezo <inprg> <outprg>");
    std::puts("NOTE! These can be the same file!");
}

// Prints the trace lines and one "." line per 8 bytes written.
class TracePrinter : public packer::UnpackObserver {
public:
    void literal() override { step(1); }
    void reference(std::size_t source, unsigned length) override {
        std::printf("String of pos %zu len %u\n", source, length);
        step(length);
    }

private:
    void step(unsigned count) {
        counter_ += count;
        while (counter_ >= 8) {
            counter_ -= 8;
            std::puts(".");
        }
    }
    unsigned counter_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (auto code = common::check_usage(argc, argv, 2, usage, "unsqueezo")) return *code;
    const std::string in_name = argv[1];
    const std::string out_name = argv[2];

    // The unpacker has no raw mode: the first two bytes are the load address.
    packer::PrgInput input;
    // No valid stream is longer than kMaxPackedStream, so a larger input is
    // refused before it is read into memory.
    switch (packer::read_prg(in_name, false, input, packer::kMaxPackedStream)) {
    case packer::ReadStatus::Ok: break;
    case packer::ReadStatus::TooLarge:
        std::puts("Source too large for a packed C64 program!");
        return 1;
    case packer::ReadStatus::CannotOpen: std::puts("Can't open source!"); return 1;
    case packer::ReadStatus::OutOfMemory: std::puts("Out of memory - source!"); return 1;
    case packer::ReadStatus::NoLoadAddress: std::puts(packer::kNoLoadAddressText); return 1;
    }

    common::OutputFile output;
    if (!output.open(out_name)) {
        std::puts("Can't open destination!");
        return 1;
    }
    std::vector<std::uint8_t> unpacked;
    try {
        // Room for the load address and the whole C64 address space.
        unpacked.resize(2 + packer::kMaxUnpacked);
    } catch (const std::bad_alloc&) {
        std::puts("Out of memory - destination!");
        return 1;
    }
    unpacked[0] = std::uint8_t(input.load_address & 0xff);
    unpacked[1] = std::uint8_t(input.load_address >> 8);

    std::puts("Fucking up...");
    TracePrinter trace;
    std::size_t unpacked_size = 0;
    if (packer::is_x_stream(input.data.data(), input.data.size())) {
        const packer::XUnpackResult result = packer::unpack_x_stream(
            input.data.data(), input.data.size(), unpacked.data() + 2, &trace);
        if (result.error != packer::XUnpackError::None) {
            std::puts(packer::x_unpack_error_text(result.error));
            return 1;
        }
        unpacked_size = result.size;
    } else {
        const packer::UnpackResult result = packer::unpack_stream(
            input.data.data(), input.data.size(), unpacked.data() + 2, &trace);
        if (result.error != packer::UnpackError::None) {
            std::puts(packer::unpack_error_text(result.error));
            return 1;
        }
        unpacked_size = result.size;
    }
    if (!output.write(unpacked.data(), 2 + unpacked_size) || !output.commit()) {
        std::puts("Can't write destination!");
        return 1;
    }
    std::printf("\nPacked size:%zu Original size:%zu\n", input.data.size(), unpacked_size);
    return 0;
}
