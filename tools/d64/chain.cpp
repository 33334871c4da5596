/*
 * Follows sector chains through a D64 image and checks each link before it is followed.
 * ChainWalker::enter checks that the sector is on the disk and not seen before, marks it in a
 * bitset, counts it and returns its byte offset. file_data drives one walker along a file chain
 * and collects one span per sector. The spans point into image.bytes, so they stay valid only
 * while the image is alive and unchanged. A bad link, a loop or a bad final byte count throws
 * D64Error partway, and then nothing is returned.
 */
#include "tools/d64/chain.h"

#include "tools/d64/d64_error.h"

#include <utility>

namespace d64 {

ChainWalker::ChainWalker(const D64Image& image, std::string what)
    : image_(image), what_(std::move(what)) {}

std::size_t ChainWalker::enter(int track, int sector) {
    if (!valid_sector(track, sector))
        throw D64Error("Broken " + what_ + " chain: link to track " + std::to_string(track) +
                       " sector " + std::to_string(sector) + ", which is not on the disk.");
    // Sectors are numbered across the whole disk. For example, track 18 sector 1 is index 357 + 1
    // = 358, at byte offset 358 * 256 = 91648.
    std::size_t index = std::size_t(track_start[track - 1] + sector);
    // The check runs before the sector is marked, so a loop is reported at the first sector that
    // is entered twice.
    if (visited_[index])
        throw D64Error("Broken " + what_ + " chain: it loops back to track " +
                       std::to_string(track) + " sector " + std::to_string(sector) + ".");
    visited_[index] = true;
    ++length_;
    std::size_t offset = index * sector_size;
    // The image always holds all 683 sectors; this only guards against a
    // caller passing a smaller buffer.
    if (offset + sector_size > image_.bytes.size())
        throw D64Error("Broken " + what_ + " chain: the image is too short.");
    return offset;
}

std::vector<std::span<const std::uint8_t>> file_data(const D64Image& image, int track, int sector,
                                                     bool skip_header) {
    std::vector<std::span<const std::uint8_t>> pieces;
    ChainWalker walker(image, "file");
    const std::uint8_t* bytes = image.bytes.data();
    for (;;) {
        std::size_t offset = walker.enter(track, sector);
        const std::uint8_t* s = bytes + offset;
        // This is read before the piece is added, so it is true only for the chain's first sector.
        bool first = pieces.empty();
        if (s[0] != 0) {
            // A linked sector carries 254 data bytes; its first two bytes are the link.
            pieces.emplace_back(s + 2, sector_size - 2);
            track = s[0];
            sector = s[1];
            continue;
        }
        // Last sector: byte 1 is the index of its last used byte.
        int last = s[1];
        // The last sector holds bytes 2..last. For example, last = 5 gives bytes 2 to 5, four
        // bytes. Below 2 the range would be empty or negative.
        if (last < 2)
            throw D64Error("Broken file: its last sector (track " + std::to_string(track) +
                           " sector " + std::to_string(sector) + ") gives a byte count of " +
                           std::to_string(last) + ".");
        pieces.emplace_back(s + 2, std::size_t(last - 1));
        // A one-sector file needs at least three data bytes (last of 4 or more) so that something
        // is left after the two-byte load address.
        if (skip_header && first && last < 4)
            throw D64Error("File is too short to skip its start address.");
        break;
    }
    // In a longer file the first piece holds 254 bytes, so dropping two of them is always
    // possible.
    if (skip_header) pieces.front() = pieces.front().subspan(2);
    return pieces;
}

}  // namespace d64
