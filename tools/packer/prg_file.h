// Reading the input of the packer tools: a PRG file (two-byte little-endian
// load address, then the data) or, in raw mode, data without an address.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace packer {

enum class ReadStatus {
    Ok,
    CannotOpen,    // missing, unreadable or a folder
    OutOfMemory,
    NoLoadAddress, // a PRG shorter than its two address bytes
};

struct PrgInput {
    std::uint16_t load_address = 0;
    std::vector<std::uint8_t> data;  // the bytes behind the address
};

ReadStatus read_prg(const std::string& path, bool raw, PrgInput& input);

// The message the tools print for an input too short to hold a load address.
inline constexpr const char* kNoLoadAddressText = "Source too short for a load address!";

}  // namespace packer
