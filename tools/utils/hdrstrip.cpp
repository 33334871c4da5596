// hdrstrip: drops leading bytes from a file, by default the two-byte load
// address of a PRG file, and writes the rest unchanged.
//
//   hdrstrip <prg> <bin> [amount of bytes to strip, default 2]
//
// The source is read completely before the destination is opened, so the two
// may be the same file. A successful run prints nothing.
#include "decimal_number.h"
#include "output_file.h"

#include "common/cmdline.h"
#include "common/file_io.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {

void print_usage() { std::puts("Usage: hdrstrip <prg> <bin> [amount of bytes to strip, default 2]"); }

using common::fail;

}  // namespace

int main(int argc, char** argv) {
    if (auto code = common::check_usage(argc, argv, 2, print_usage)) return *code;
    std::int64_t amount = 2;
    // A switch in the amount's place is ignored like any other unknown switch.
    if (argc >= 4 && !common::switch_letter(argv[3])) {
        auto value = utils::parse_decimal(argv[3]);
        if (!value)
            return fail(std::string("Amount of bytes to strip is not a decimal number: ") + argv[3]);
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

    std::size_t k = std::size_t(amount);
    switch (utils::write_output(argv[2], source.data() + k, source.size() - k)) {
    case utils::WriteStatus::ok: return 0;
    case utils::WriteStatus::open_failed: return fail("Destination open error");
    case utils::WriteStatus::write_failed: return fail("Destination write error");
    }
    return 1;
}
