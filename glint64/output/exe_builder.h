// exe_builder.h - self-displaying C64 programs: a viewer program for the
// picture's mode, with the chosen colours patched into it, followed by the
// picture's C64 byte blocks.
//
// The viewers are the binary resources "#5000" (hires), "#5002"
// (hires-cells), "#5008" (multicolour), "#5009" (interlaced multicolour),
// "#5010" (multicolour-cells), "#5016" (FLI) and "#5017" (interlaced FLI),
// each a complete PRG file loading at $0801. The blocks land in C64 memory
// directly behind the viewer, where it expects them. The hires and
// multicolour viewers carry their colours as operands of immediate loads,
// patched here; the cell viewers take all but the border (patched) from their
// block, the FLI viewers everything, and those are written unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "glint64/engine/mode_codes.h"
#include "glint64/output/colour_numbers.h"

class CPictureBuffer;

// One byte the builder puts into a viewer in place of the assembled one.
struct ViewerPatch {
    std::size_t offset;  // from the first byte of the resource (load address = 0, 1)
    std::uint8_t value;
};

// The viewer of a mode: its resource name and the block kinds appended
// behind it, in order.
struct ViewerChoice {
    const char* resource = nullptr;  // null for ModeNone
    int kinds[2] = {0, 0};           // WriteC64Data kinds; 0 = none
};
ViewerChoice ChooseViewer(C64Mode mode);

// The bytes patched into the viewer of a mode for the given colours (the
// border alone for the cell viewers, none for the FLI viewers and for
// ModeNone).
std::vector<ViewerPatch> ViewerPatches(C64Mode mode, const ExeColours& colours);

// Appends the complete program for the mode to `out`: the viewer with its
// patches, then the picture's blocks. A picture that is not 320 x 200 gives
// the viewer alone (the block writer writes nothing for it). Returns false,
// appending nothing, for ModeNone or when the viewer is not built into the
// program.
bool BuildC64Executable(const CPictureBuffer& picture, C64Mode mode, const ExeColours& colours,
                        std::vector<std::uint8_t>& out);

// The same for the mode command number and colour numbers of a settings record.
bool BuildC64Executable(const CPictureBuffer& picture, const CSettingsFields& settings,
                        std::vector<std::uint8_t>& out);
