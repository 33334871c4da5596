/*
 * Looks up a program file in the directory by name prefix and rewrites an entry's name field.
 * find_entry walks the directory chain from track 18 sector 1 through a ChainWalker, so broken
 * links throw D64Error. In each sector it tests all eight entries before following the link. It
 * returns the entry's byte offset within the image, which is the form set_entry_name takes.
 */
#include "tools/d64/directory.h"

#include "tools/d64/chain.h"

#include <stdexcept>

namespace d64 {

namespace {

std::uint8_t ascii_upper(std::uint8_t c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// The mask keeps the closed bit and the two type bits. 0x82 means closed and type 2, so a locked
// program (0xC2) matches but an unclosed one (0x02) does not.
bool is_closed_program(std::uint8_t type) { return (type & 0x83) == 0x82; }

// Only the first name.size() stored bytes are compared, which is what makes the match a prefix
// match.
bool name_matches(const std::uint8_t* stored, std::string_view name, NameForm mode) {
    if (name.size() > name_length) return false;
    for (std::size_t j = 0; j < name.size(); ++j) {
        std::uint8_t have = stored[j];
        // Stored padding and spaces turn into '_' before the comparison, so an underscore in the
        // request matches either one.
        if (mode == NameForm::underscore && (have == name_padding || have == 0x20)) have = '_';
        if (ascii_upper(have) != ascii_upper(std::uint8_t(name[j]))) return false;
    }
    return true;
}

}  // namespace

std::optional<std::size_t> find_entry(const D64Image& image, std::string_view name, NameForm mode) {
    ChainWalker walker(image, "directory");
    int track = directory_track;
    int sector = directory_sector;
    for (;;) {
        std::size_t offset = walker.enter(track, sector);
        const std::uint8_t* s = image.bytes.data() + offset;
        for (std::size_t i = 0; i < entries_per_sector; ++i) {
            const std::uint8_t* entry = s + i * entry_size;
            if (is_closed_program(entry[entry_type]) &&
                name_matches(entry + entry_name, name, mode))
                return offset + i * entry_size;
        }
        // Entries in the final sector are searched before the end of the chain ends the search.
        if (s[0] == 0) return std::nullopt;
        track = s[0];
        sector = s[1];
    }
}

void set_entry_name(D64Image& image, std::size_t entry, std::string_view new_name) {
    if (new_name.size() > name_length) throw std::length_error("name longer than 16 characters");
    std::uint8_t* field = image.bytes.data() + entry + entry_name;
    for (std::size_t j = 0; j < name_length; ++j) {
        // Bytes past the new name are set to 0xA0, so a shorter name leaves none of the old name
        // behind.
        if (j >= new_name.size())
            field[j] = name_padding;
        else
            field[j] = new_name[j] == '_' ? 0x20 : std::uint8_t(new_name[j]);
    }
}

}  // namespace d64
