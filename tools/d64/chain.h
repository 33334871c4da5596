// Sector chains: the directory and every file are lists of sectors linked
// through the first two bytes of each sector (track, sector of the next one;
// a track of 0 ends the chain).
//
// ChainWalker checks each link before it is followed, so a damaged image can
// neither make a tool read outside the buffer nor keep it going round a loop:
// a link to a track above 35 or to a sector beyond its track's count, or to a
// sector already visited in the same chain, throws D64Error.
//
// file_data() follows a whole file chain and returns the file's bytes as one
// span per sector, pointing into the image; nothing is returned until the
// whole chain has been checked.
#pragma once

#include "tools/d64/d64_image.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace d64 {

class ChainWalker {
public:
    // `what` names the chain in messages ("file", "directory").
    ChainWalker(const D64Image& image, std::string what);

    // Checks that (track, sector) is a sector of the disk that this chain has
    // not visited yet, marks it visited and returns its byte offset.
    std::size_t enter(int track, int sector);

    // Number of sectors entered so far.
    std::size_t length() const { return length_; }

private:
    const D64Image& image_;
    std::string what_;
    std::bitset<sector_count> visited_;
    std::size_t length_ = 0;
};

// The data of the file whose first sector is (track, sector): bytes 2..255 of
// every sector but the last, bytes 2..L of the last (L = its byte 1). With
// `skip_header` the file's first two bytes (the load address of a program) are
// left out. Throws D64Error for a broken chain, for a last sector whose L is
// below 2, and, with `skip_header`, for a one-sector file that has no byte
// beyond its load address.
std::vector<std::span<const std::uint8_t>> file_data(const D64Image& image, int track, int sector,
                                                     bool skip_header);

}  // namespace d64
