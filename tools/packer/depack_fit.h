// Whether the kit's 6502 depacker (depack.s) can unpack a stream in place.
//
// The self-extracting program loads at $0801 with the packed stream at
// kDepackStreamAddress. When the stream ends at or below the load address it
// is unpacked where it lies; otherwise it is first moved to the top of memory
// (ending at $FFFF) and the output grows from the load address towards it, so
// every byte must be written below the stream bytes not yet read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace packer {

// Where depack.s assembles the packed stream (behind the BASIC line and the
// depacker code); the tests check this against the assembled program.
inline constexpr std::size_t kDepackStreamAddress = 0x08cd;
// The lowest load address: the depacker's loop lives in $033C-$03FB.
inline constexpr std::size_t kDepackLowestAddress = 0x0400;
// The self-extracting program itself must end below the I/O area, or
// loading it would write into the chips' registers.
inline constexpr std::size_t kDepackProgramEnd = 0xd000;

enum class DepackFit {
    Ok,
    LoadAddressTooLow,  // below kDepackLowestAddress
    PastEndOfMemory,    // the data does not end by $FFFF
    ProgramTooLarge,    // the packed program reaches into the I/O area
    OverrunsStream,     // the output would overwrite stream bytes not yet read
};

// `stream` is the packed stream of `n` data bytes that go to `load_address`.
DepackFit check_depack_fit(std::size_t load_address, std::size_t n, const std::uint8_t* stream,
                           std::size_t stream_size);

// The same check for the self-extracting program of the second format
// (depack_x_sfx.s), whose stream lies at kDepackXStreamAddress: the output
// must stay below the stream bytes not yet read after every code.
inline constexpr std::size_t kDepackXStreamAddress = 0x09aa;
DepackFit check_depack_x_fit(std::size_t load_address, std::size_t n, const std::uint8_t* stream,
                             std::size_t stream_size);

// One line for selfsqueezo's warning.
const char* depack_fit_text(DepackFit fit);

}  // namespace packer
