// Sprites of one 16 KB video bank, cut out of a 64 KB C64 memory dump.
//
// The bank number is the C64's inverted numbering of the video bank bits
// (3 = $0000-$3FFF, 0 = $C000-$FFFF); other numbers wrap modulo 4. The sprite
// file is the bank's 16,384 bytes as 256 blocks of 64 bytes: 63 data bytes
// and, in the 64th byte, the sprite colour. The colour goes into blocks 0 to
// 254 only; block 255 keeps its last byte from the dump.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace utils {

inline constexpr std::size_t bank_size = 16384;
inline constexpr std::size_t sprite_size = 64;
inline constexpr std::size_t coloured_sprites = 255;
inline constexpr std::uint8_t default_sprite_colour = 8;

// Bank index (0-3, the dump's 16 KB quarter) of a bank number: (3 - number) AND 3.
int bank_index(std::int64_t bank_number);

// The sprite file of bank `index` of `dump` (dump byte k = C64 address k).
// Bytes the dump does not reach are 0.
std::array<std::uint8_t, bank_size> grab_sprites(std::span<const std::uint8_t> dump, int index,
                                                 std::uint8_t colour);

}  // namespace utils
