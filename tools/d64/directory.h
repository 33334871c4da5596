// The directory: a chain of sectors starting at track 18 sector 1, each
// holding eight 32-byte entries. find_entry() looks a program file up by
// name; set_entry_name() overwrites an entry's name field.
//
// Entry layout (offsets from the entry start): 2 type byte (bit 7 closed,
// bit 6 locked, bits 0-1 type, 2 = PRG), 3-4 first track and sector,
// 5-20 the name in PETSCII padded with 0xA0.
#pragma once

#include "tools/d64/d64_image.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace d64 {

inline constexpr int directory_track = 18;
inline constexpr int directory_sector = 1;
inline constexpr std::size_t entry_size = 32;
inline constexpr std::size_t entries_per_sector = 8;
inline constexpr std::size_t entry_type = 2;
inline constexpr std::size_t entry_track = 3;
inline constexpr std::size_t entry_sector = 4;
inline constexpr std::size_t entry_name = 5;
inline constexpr std::size_t name_length = 16;
inline constexpr std::uint8_t name_padding = 0xA0;

// How the requested name is compared with the stored one.
enum class NameForm {
    // diskpull: a stored space (0x20) or padding byte (0xA0) counts as "_",
    // so "_" in the request stands for a space and GAME__ matches GAME.
    underscore,
    // disklabel: the stored bytes are compared as they are.
    raw,
};

// Walks the directory from track 18 sector 1 and returns the image offset of
// the first entry that is a closed program file (type byte AND 0x83 = 0x82)
// whose name begins with `name`. Both sides are compared after ASCII
// upper-casing (a-z only). An empty name matches the first closed program
// file; a name longer than 16 characters never matches. Throws D64Error when
// the walk meets a broken directory link before it finds the entry.
std::optional<std::size_t> find_entry(const D64Image& image, std::string_view name, NameForm mode);

// Writes `new_name` into the name field of the entry at `entry`: each "_"
// becomes a space (0x20), every other byte is written as it is, and the rest
// of the 16 bytes is padded with 0xA0. `new_name` must be at most 16
// characters (throws std::length_error otherwise, leaving the entry as it was).
void set_entry_name(D64Image& image, std::size_t entry, std::string_view new_name);

}  // namespace d64
