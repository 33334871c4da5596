// Reading the input of the packer tools: a PRG file (two-byte little-endian
// load address, then the data) or, in raw mode, data without an address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace packer {

enum class ReadStatus {
    Ok,
    CannotOpen,  // missing, unreadable or a folder
    OutOfMemory,
    NoLoadAddress,  // a PRG shorter than its two address bytes
    TooLarge,       // more data bytes than the caller's limit
};

// The most data a C64 program can have: the whole 64 KB address space. The
// unpackers restore no more, so the packers take no more.
inline constexpr std::size_t kMaxProgramData = 65536;

// The longest stream squeezo writes for a program of kMaxProgramData bytes:
// all literals, a control byte for every eight of them. Every back-reference
// it writes stands for at least three bytes in two, so no stream of a valid
// program is longer.
inline constexpr std::size_t kMaxPackedStream = kMaxProgramData / 8 * 9;

struct PrgInput {
    std::uint16_t load_address = 0;
    std::vector<std::uint8_t> data;  // the bytes behind the address
};

// Reads the file; refuses one with more than `max_data` bytes behind the
// load address (in raw mode: in all) without reading it all into memory.
ReadStatus read_prg(const std::string& path, bool raw, PrgInput& input, std::size_t max_data);

// The message the tools print for an input too short to hold a load address.
inline constexpr const char* kNoLoadAddressText = "Source too short for a load address!";

// The message of squeezo and selfsqueezo for an input over kMaxProgramData.
inline constexpr const char* kTooLargeText =
    "Source too large: a C64 program holds at most 65536 bytes!";

}  // namespace packer
