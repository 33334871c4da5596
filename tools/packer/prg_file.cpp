/*
 * Reads a program file through a read limited to the data a program may hold, then splits off the
 * little-endian load address, unless raw mode keeps every byte as data.
 */
#include "tools/packer/prg_file.h"

#include "common/file_io.h"

#include <new>

namespace packer {

ReadStatus read_prg(const std::string& path, bool raw, PrgInput& input, std::size_t max_data) {
    try {
        std::vector<std::uint8_t> bytes;
        bool too_large = false;
        // The two address bytes are not data, so a PRG may be two bytes longer; a 65,538-byte file
        // holds exactly 65,536 data bytes.
        const std::size_t limit = raw ? max_data : max_data + 2;
        if (!common::read_file_limited(path, limit, bytes, too_large))
            return too_large ? ReadStatus::TooLarge : ReadStatus::CannotOpen;
        if (raw) {
            input.load_address = 0;
            input.data = std::move(bytes);
            return ReadStatus::Ok;
        }
        if (bytes.size() < 2) return ReadStatus::NoLoadAddress;
        input.load_address = std::uint16_t(bytes[0] | (bytes[1] << 8));
        input.data.assign(bytes.begin() + 2, bytes.end());
        return ReadStatus::Ok;
    } catch (const std::bad_alloc&) {
        return ReadStatus::OutOfMemory;
    }
}

}  // namespace packer
