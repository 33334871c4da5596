// shapegrab: cuts the 256 sprites of one video bank out of a 64 KB C64
// memory dump and writes them as a 16,384-byte sprite file.
//
//   shapegrab <ramdump file> <banknumber> <destination file> [spritecolor]
//
// Only the bank's part of the dump is read; a dump that ends inside the bank
// gives zeros for the missing bytes. A successful run prints nothing.
#include "tools/utils/decimal_number.h"
#include "tools/utils/sprite_bank.h"

#include "common/cmdline.h"
#include "common/file_io.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {

void print_usage() {
    std::puts("Usage: shapegrab <ramdump file> <banknumber> <destination file> [spritecolor]");
}

using common::fail;

}  // namespace

int main(int argc, char** argv) {
    if (auto code = common::check_usage(argc, argv, 3, print_usage, "shapegrab")) return *code;
    auto bank_number = utils::parse_decimal(argv[2]);
    if (!bank_number) return fail(std::string("Bank number is not a decimal number: ") + argv[2]);
    std::uint8_t colour = utils::default_sprite_colour;
    // A switch in the colour's place is ignored like any other unknown switch.
    if (argc >= 5 && !common::switch_letter(argv[4])) {
        auto value = utils::parse_decimal(argv[4]);
        if (!value) return fail(std::string("Sprite colour is not a decimal number: ") + argv[4]);
        colour = std::uint8_t(*value & 0xFF);  // only the low 8 bits are stored
    }
    int index = utils::bank_index(*bank_number);

    std::vector<std::uint8_t> dump;
    try {
        if (!common::read_file_prefix(argv[1], std::size_t(index + 1) * utils::bank_size, dump))
            return fail("Error opening source!");
    } catch (const std::bad_alloc&) {
        return fail("Error opening source!");
    }
    auto sprites = utils::grab_sprites(dump, index, colour);

    // Through a temporary file, so a failed write leaves an existing
    // destination as it was. The destination's open failure has the same
    // message as the source's.
    common::OutputFile out;
    if (!out.open(argv[3])) return fail("Error opening source!");
    if (!out.write(sprites.data(), sprites.size()) || !out.commit())
        return fail("Error writing destination!");
    return 0;
}
