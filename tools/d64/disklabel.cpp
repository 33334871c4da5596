// disklabel: renames one program file inside a D64 disk image in place.
//
//   disklabel <d64 image> <old name> <new name>
//
// The old name is matched against the stored name bytes as they are (a space
// is typed as a space), as a prefix and without regard to ASCII case; in the
// new name "_" stands for a space. Only the 16 name bytes of the entry change.
// The image is rewritten through a temporary file and a rename, so a failure
// at any point leaves the original untouched; bytes the file holds beyond the
// 683 sectors are written back unchanged.
#include "tools/d64/d64_error.h"
#include "tools/d64/d64_image.h"
#include "tools/d64/directory.h"

#include "common/cmdline.h"
#include "common/file_io.h"

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

void print_usage() {
    std::fputs(
        "Usage: disklabel <d64 image name> <old name> <new name>\n"
        "Use _ to represent spaces in the filename.\n",
        stdout);
}

using common::fail;

}  // namespace

int main(int argc, char** argv) {
    if (auto code = common::check_usage(argc, argv, 3, print_usage, "disklabel")) return *code;
    const std::string new_name = argv[3];
    if (new_name.size() > d64::name_length) return fail("New name is longer than 16 characters.");

    // Rewrite the image itself, not a symbolic link that points at it.
    std::string path = argv[1];
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        auto target = std::filesystem::canonical(path, ec);
        if (!ec) path = target.string();
    }

    d64::D64Image image;
    std::size_t file_size = 0;
    switch (d64::load_image(path, image, true, &file_size)) {
    case d64::LoadStatus::ok: break;
    case d64::LoadStatus::open_failed: return fail("Couldn't open d64 image.");
    case d64::LoadStatus::no_memory: return fail("No memory for d64 image.");
    case d64::LoadStatus::too_short:
        return fail("D64 image is too short: " + std::to_string(file_size) + " bytes instead of " +
                    std::to_string(d64::image_size) + ".");
    }

    try {
        auto entry = d64::find_entry(image, argv[2], d64::NameForm::raw);
        if (!entry) return fail("File not found.");
        d64::set_entry_name(image, *entry, new_name);
    } catch (const d64::D64Error& e) {
        return fail(e.what());
    }

    // A file that could not be opened for writing is not rewritten either.
    if (::access(path.c_str(), W_OK) != 0) return 1;
    std::vector<std::uint8_t> whole;
    whole.reserve(image.bytes.size() + image.trailing.size());
    whole.insert(whole.end(), image.bytes.begin(), image.bytes.end());
    whole.insert(whole.end(), image.trailing.begin(), image.trailing.end());
    if (!common::write_file_safely(path, whole)) return 1;
    std::puts("File name changed.");
    return 0;
}
