/*
 * Turns a bank number into a 16 KB quarter of the dump, copies that quarter into a zeroed sprite
 * array and stamps the colour into the sprite blocks.
 */
#include "tools/utils/sprite_bank.h"

#include <algorithm>

namespace utils {

int bank_index(std::int64_t bank_number) {
    // Taking the low two bits first keeps 3 - number from overflowing.
    return int((3 - (bank_number & 3)) & 3);
}

std::array<std::uint8_t, bank_size> grab_sprites(std::span<const std::uint8_t> dump, int index,
                                                 std::uint8_t colour) {
    std::array<std::uint8_t, bank_size> sprites{};
    std::size_t start = std::size_t(index) * bank_size;
    if (start < dump.size()) {
        // A dump that ends inside the bank copies only its remaining bytes; the array's
        // value-initialisation leaves the rest 0.
        std::size_t n = std::min(bank_size, dump.size() - start);
        std::copy_n(dump.begin() + std::ptrdiff_t(start), n, sprites.begin());
    }
    // Offset 63 is the last byte of each 64-byte block.
    for (std::size_t k = 0; k < coloured_sprites; ++k) sprites[k * sprite_size + 63] = colour;
    return sprites;
}

}  // namespace utils
