// The in-memory D64 disk image shared by diskpull and disklabel.
//
// A D64 image is the plain 35-track 1541 disk: 683 sectors of 256 bytes,
// 174,848 bytes in all, read into memory in one block. Tracks are numbered
// from 1, sectors from 0 within their track; the number of sectors per track
// falls from 21 to 17 towards the inner tracks. Only the directory and the
// file chains are read; the BAM and the disk name are never looked at.
//
// Image files longer than 174,848 bytes (error-information bytes, extra
// tracks) keep what lies beyond the 683 sectors in `trailing`, so a tool
// that rewrites the image can write it back unchanged. Shorter files are
// refused: there is no sound way to work on half a disk.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace d64 {

inline constexpr int track_count = 35;
inline constexpr std::size_t sector_size = 256;
inline constexpr std::size_t sector_count = 683;
inline constexpr std::size_t image_size = sector_count * sector_size;  // 174,848

// Sectors on track t (1-35).
constexpr int sectors_per_track(int track) {
    return track <= 17 ? 21 : track <= 24 ? 19 : track <= 30 ? 18 : 17;
}

// track_start[t-1]: the number of sectors on tracks 1..t-1, i.e. the index of
// the first sector of track t (track 1 starts at 0, track 18 at 357).
inline constexpr std::array<int, track_count> track_start = [] {
    std::array<int, track_count> starts{};
    int sectors = 0;
    for (int t = 1; t <= track_count; ++t) {
        starts[t - 1] = sectors;
        sectors += sectors_per_track(t);
    }
    return starts;
}();

// True when (track, sector) names a sector of the disk.
constexpr bool valid_sector(int track, int sector) {
    return track >= 1 && track <= track_count && sector >= 0 && sector < sectors_per_track(track);
}

// Byte offset of a sector in the image. (track, sector) must be valid_sector.
constexpr std::size_t sector_offset(int track, int sector) {
    return std::size_t(track_start[track - 1] + sector) * sector_size;
}

struct D64Image {
    std::vector<std::uint8_t> bytes;     // exactly image_size bytes: the 683 sectors
    std::vector<std::uint8_t> trailing;  // what the file held beyond them, if kept
};

enum class LoadStatus {
    ok,
    open_failed,  // the file could not be opened or read
    no_memory,    // the buffer could not be allocated
    too_short,    // the file holds fewer than image_size bytes
};

// Reads the image file at `path` into `image`. With `keep_trailing` the bytes
// beyond the 683 sectors are read into image.trailing; without it they are
// not read at all. `file_size`, when given, receives the number of bytes read
// (useful for the too_short message).
LoadStatus load_image(const std::string& path, D64Image& image, bool keep_trailing,
                      std::size_t* file_size = nullptr);

}  // namespace d64
