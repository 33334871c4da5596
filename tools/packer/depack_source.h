// Where selfsqueezo finds the depacker source handed to the assembler.
#pragma once

#include <string>

namespace packer {

// "depack.s" when the working directory has one (the user's own depacker
// wins); otherwise the kit's copy: first the one that belongs to this
// program's own installation or build tree (../share/c64kit next to the
// program's folder), then the installed one. When none exists the plain
// name is returned and the assembler reports the missing file.
// `name` is the file to find: "depack.s", or "depack_x_sfx.s" for the second
// format.
std::string find_depack_source(const std::string& name = "depack.s");

}  // namespace packer
