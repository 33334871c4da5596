// diskpull: copies one program file out of a D64 disk image into a PRG file.
//
//   diskpull <d64 image> <c64 name> <prg file> [-h]
//
// The C64 name is matched as a prefix, without regard to ASCII case, with "_"
// standing for a space. With -h (or /h) after the three arguments the file's
// load address is left out. The destination is written through a temporary
// file that replaces it only once the whole program is written: a failed run
// (file not found, broken chain, full disk, Ctrl-C) leaves an existing
// destination byte for byte as it was, and the destination may even be the
// image itself, which is read completely first.
#include "tools/d64/chain.h"
#include "tools/d64/d64_error.h"
#include "tools/d64/d64_image.h"
#include "tools/d64/directory.h"

#include "common/cmdline.h"

#include "common/file_io.h"

#include <cstdio>
#include <string>

namespace {

void print_usage() {
    std::fputs(
        "Usage: diskpull <d64 image name> <program to extract> <dos filename for prg>\n"
        "Use _ to represent spaces in the c64 filename. Use -h switch after the\n"
        "to skip the startaddress.\n",
        stdout);
}

using common::fail;

}  // namespace

int main(int argc, char** argv) {
    if (auto code = common::check_usage(argc, argv, 3, print_usage, "diskpull")) return *code;
    bool skip_header = false;
    for (int i = 4; i < argc; ++i)
        if (common::is_switch(argv[i], 'h')) skip_header = true;
    const std::string destination = argv[3];

    d64::D64Image image;
    std::size_t file_size = 0;
    switch (d64::load_image(argv[1], image, false, &file_size)) {
    case d64::LoadStatus::ok: break;
    case d64::LoadStatus::open_failed: return fail("Couldn't open d64 image.");
    case d64::LoadStatus::no_memory: return fail("No memory for d64 image.");
    case d64::LoadStatus::too_short:
        return fail("D64 image is too short: " + std::to_string(file_size) + " bytes instead of " +
                    std::to_string(d64::image_size) + ".");
    }

    // Prepared at the point where the destination is opened, so its failure
    // is reported before the search; nothing reaches the destination itself
    // until commit().
    common::OutputFile out;
    if (!out.open(destination)) return fail("Couldn't open destination.");

    try {
        auto entry = d64::find_entry(image, argv[2], d64::NameForm::underscore);
        if (!entry) return fail("File not found.");
        int track = image.bytes[*entry + d64::entry_track];
        int sector = image.bytes[*entry + d64::entry_sector];
        std::printf("Found on track %d sector %d\n", track, sector);
        std::fflush(stdout);

        auto pieces = d64::file_data(image, track, sector, skip_header);
        bool written = true;
        bool mid_line = false;  // dots printed without a line end yet
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const auto& piece = pieces[i];
            if (!out.write(piece.data(), piece.size())) {
                written = false;
                break;
            }
            mid_line = i + 1 < pieces.size();
            std::fputs(mid_line ? "." : ".\n", stdout);
            std::fflush(stdout);
        }
        if (written && !out.commit()) written = false;
        if (!written) {
            if (mid_line) std::fputs("\n", stdout);
            return fail("Couldn't write destination.");
        }
        std::puts("File extracted successfully.");
        return 0;
    } catch (const d64::D64Error& e) {
        return fail(e.what());
    }
}
