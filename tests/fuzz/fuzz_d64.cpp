// Fuzzes the directory walk and file chains of the D64 image model with
// images whose sectors come from the input, so that any link, loop, type
// byte or byte count can appear.
//
// Input: one byte of flags (bit 0 header skip, bit 1 raw name form), one byte
// of name length (taken modulo 18, so names longer than 16 appear too), the
// name, then records of a track byte, a sector byte and up to 256 bytes that
// become that sector's content.
#include "tools/d64/chain.h"
#include "tools/d64/d64_error.h"
#include "tools/d64/d64_image.h"
#include "tools/d64/directory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const bool skip_header = data[0] & 1;
    const auto form = (data[0] & 2) ? d64::NameForm::raw : d64::NameForm::underscore;
    std::size_t name_length = data[1] % 18;
    std::size_t pos = 2;
    if (size - pos < name_length) return 0;
    std::string name(reinterpret_cast<const char*>(data + pos), name_length);
    pos += name_length;

    // One image for all runs: a fresh 174,848-byte allocation per run would
    // slow the fuzzer down far more than clearing it.
    static d64::D64Image image;
    image.bytes.assign(d64::image_size, 0);
    while (size - pos >= 2) {
        int track = data[pos], sector = data[pos + 1];
        pos += 2;
        std::size_t n = std::min<std::size_t>(256, size - pos);
        if (d64::valid_sector(track, sector))
            std::copy_n(data + pos, n,
                        image.bytes.begin() + std::ptrdiff_t(d64::sector_offset(track, sector)));
        pos += n;
    }

    try {
        auto entry = d64::find_entry(image, name, form);
        if (!entry) return 0;
        if (*entry % 32 != 0 || *entry + 32 > d64::image_size) std::abort();
        int track = image.bytes[*entry + d64::entry_track];
        int sector = image.bytes[*entry + d64::entry_sector];
        std::size_t total = 0;
        for (auto piece : d64::file_data(image, track, sector, skip_header)) {
            if (piece.data() < image.bytes.data() ||
                piece.data() + piece.size() > image.bytes.data() + image.bytes.size())
                std::abort();
            total += piece.size();
        }
        if (total == 0 || total > d64::sector_count * 254) std::abort();
        if (name.size() <= d64::name_length) d64::set_entry_name(image, *entry, name);
    } catch (const d64::D64Error&) {
    }
    return 0;
}
