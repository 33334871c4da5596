// hdrstrip: drops leading bytes from a file, by default the two-byte load
// address of a PRG file, and writes the rest unchanged.
//
//   hdrstrip <prg> <bin> [amount of bytes to strip, default 2]
//
// The source is read completely before the destination is written, so the two
// may be the same file; the destination is replaced only once it is complete.
// A successful run prints nothing.
#include "tools/utils/decimal_number.h"

#include "common/cmdline.h"
#include "common/file_io.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {

void print_usage() {
    std::puts("Usage: hdrstrip <prg> <bin> [amount of bytes to strip, default 2]");
}

using common::fail;

}  // namespace

int main(int argc, char** argv) {
    if (auto code = common::check_usage(argc, argv, 2, print_usage, "hdrstrip")) return *code;
    std::int64_t amount = 2;
    // A switch in the amount's place is ignored like any other unknown switch.
    if (argc >= 4 && !common::switch_letter(argv[3])) {
        auto value = utils::parse_decimal(argv[3]);
        if (!value)
            return fail(std::string("Amount of bytes to strip is not a decimal number: ") +
                        argv[3]);
        if (*value < 0)
            return fail(std::string("Amount of bytes to strip is negative: ") + argv[3]);
        amount = *value;
    }

    std::vector<std::uint8_t> source;
    try {
        if (!common::read_whole_file(argv[1], source)) return fail("Source open error");
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
    if (std::uint64_t(amount) > source.size())
        return fail("Amount of bytes to strip (" + std::to_string(amount) +
                    ") is larger than the source (" + std::to_string(source.size()) + " bytes)");

    // Through a temporary file: a failed write leaves the destination (which
    // may be the source itself) as it was.
    const std::size_t k = std::size_t(amount);
    common::OutputFile out;
    if (!out.open(argv[2])) return fail("Destination open error");
    if (!out.write(source.data() + k, source.size() - k) || !out.commit())
        return fail("Destination write error");
    return 0;
}
