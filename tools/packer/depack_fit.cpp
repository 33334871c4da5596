#include "tools/packer/depack_fit.h"

#include "tools/packer/unpack_x.h"

#include <vector>

namespace packer {

DepackFit check_depack_fit(std::size_t load_address, std::size_t n, const std::uint8_t* stream,
                           std::size_t stream_size) {
    constexpr std::size_t kMemoryEnd = 0x10000;
    if (load_address < kDepackLowestAddress) return DepackFit::LoadAddressTooLow;
    if (load_address + n > kMemoryEnd) return DepackFit::PastEndOfMemory;
    if (kDepackStreamAddress + stream_size > kDepackProgramEnd) return DepackFit::ProgramTooLarge;
    if (kDepackStreamAddress + stream_size <= load_address) return DepackFit::Ok;

    // The stream moves to [top - size, top). Walk it as the depacker does:
    // each item is read completely before its bytes are written, and every
    // write must land below the next unread stream byte.
    const std::size_t base = kMemoryEnd - stream_size;
    std::size_t i = 0;
    std::size_t p = 0;
    while (i < stream_size) {
        const unsigned control = stream[i++];
        for (unsigned bit = 0; bit < 8 && i < stream_size; ++bit) {
            std::size_t length = 1;
            if (control & (1u << bit)) {
                if (stream_size - i < 2) return DepackFit::OverrunsStream;
                length = stream[i + 1];
                i += 2;
            } else {
                ++i;
            }
            if (length > 0 && i < stream_size && load_address + p + length - 1 >= base + i)
                return DepackFit::OverrunsStream;
            p += length;
        }
    }
    return DepackFit::Ok;
}

DepackFit check_depack_x_fit(std::size_t load_address, std::size_t n, const std::uint8_t* stream,
                             std::size_t stream_size) {
    constexpr std::size_t kMemoryEnd = 0x10000;
    if (load_address < kDepackLowestAddress) return DepackFit::LoadAddressTooLow;
    if (load_address + n > kMemoryEnd) return DepackFit::PastEndOfMemory;
    if (kDepackXStreamAddress + stream_size > kDepackProgramEnd) return DepackFit::ProgramTooLarge;
    if (kDepackXStreamAddress + stream_size <= load_address) return DepackFit::Ok;

    // The stream moves to [base, $10000). A code reads all its bits and its
    // offset byte before it writes, and a literal run writes each byte after
    // reading it; so it is enough that after every code the output ends at
    // or below the next unread stream byte.
    const std::size_t base = kMemoryEnd - stream_size;
    std::vector<std::uint8_t> out(kMaxUnpacked);
    std::vector<XStep> steps;
    if (unpack_x_stream(stream, stream_size, out.data(), nullptr, &steps).error !=
        XUnpackError::None)
        return DepackFit::OverrunsStream;
    for (const XStep& s : steps)
        if (s.consumed < stream_size && load_address + s.written > base + s.consumed)
            return DepackFit::OverrunsStream;
    return DepackFit::Ok;
}

const char* depack_fit_text(DepackFit fit) {
    switch (fit) {
    case DepackFit::Ok: return "";
    case DepackFit::LoadAddressTooLow:
        return "Warning: the kit's depacker needs a load address of $0400 or above!";
    case DepackFit::PastEndOfMemory:
        return "Warning: the data runs past $FFFF; the kit's depacker cannot unpack it!";
    case DepackFit::ProgramTooLarge:
        return "Warning: the packed program reaches past $CFFF and cannot be loaded!";
    case DepackFit::OverrunsStream:
        return "Warning: the data ends too close to the top of memory for the kit's depacker!";
    }
    return "";
}

}  // namespace packer
