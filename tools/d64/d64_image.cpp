/*
 * Loads a D64 image file. It reads either the whole file or only its first image_size bytes,
 * refuses a file shorter than the 683 sectors, moves any excess into `trailing` and keeps exactly
 * image_size bytes in `bytes`. An allocation failure is returned as no_memory rather than thrown.
 * `image` is changed only on success.
 */
#include "tools/d64/d64_image.h"

#include "common/file_io.h"

#include <new>

namespace d64 {

// These compile-time checks tie the track table to the layout: track 35 sector 16 must end exactly
// at the end of the image.
static_assert(track_start[0] == 0 && track_start[17] == 357 && track_start[34] == 666);
static_assert(image_size == 174848);
static_assert(sector_offset(35, 16) + sector_size == image_size);

LoadStatus load_image(const std::string& path, D64Image& image, bool keep_trailing,
                      std::size_t* file_size) {
    try {
        std::vector<std::uint8_t> data;
        bool read = keep_trailing ? common::read_whole_file(path, data)
                                  : common::read_file_prefix(path, image_size, data);
        if (!read) return LoadStatus::open_failed;
        if (file_size) *file_size = data.size();
        if (data.size() < image_size) return LoadStatus::too_short;
        image.trailing.assign(data.begin() + image_size, data.end());
        data.resize(image_size);
        image.bytes = std::move(data);
        return LoadStatus::ok;
    } catch (const std::bad_alloc&) {
        return LoadStatus::no_memory;
    }
}

}  // namespace d64
