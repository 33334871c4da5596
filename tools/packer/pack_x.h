// The packer of the second format (see x_format.h): an optimal parse over
// the whole input by dynamic programming, then the bit writer.
#pragma once

#include "tools/packer/pack_stream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace packer {

enum class XSearch {
    Normal,  // squeezo -x: a bounded search for earlier matches
    Deep,    // squeezo -x -b: a much deeper search, slower, a little smaller
};

// Packs `n` data bytes (at most 65,536) and appends the stream, magic byte
// included, to `out`. Returns the number of bytes appended. `dot` is called
// once for every 64 codes written.
std::size_t pack_x_stream(const std::uint8_t* data, std::size_t n, std::vector<std::uint8_t>& out,
                          XSearch search = XSearch::Normal, const ProgressFn& dot = {});

inline std::vector<std::uint8_t> pack_x_stream(const std::vector<std::uint8_t>& data,
                                               XSearch search = XSearch::Normal) {
    std::vector<std::uint8_t> out;
    pack_x_stream(data.data(), data.size(), out, search);
    return out;
}

}  // namespace packer
