// One item of a parse: a literal or a back-reference, before it is written
// into groups. Both parsers produce a list of these; group_writer turns the
// list into the packed stream.
#pragma once

#include <cstdint>

namespace packer {

struct ParseItem {
    std::uint8_t length;  // 0 for a literal, 3..255 for a back-reference
    std::uint8_t offset;  // O of a back-reference: the source lies 256 - O bytes back
};

}  // namespace packer
