// exe_builder.cpp - viewer selection, colour patches and the joined program.
#include "glint64/output/exe_builder.h"

#include "glint64/engine/mode_codes.h"
#include "glint64/engine/picture_buffer.h"
#include "glint64/engine/settings.h"
#include "glint64/output/c64_data.h"
#include "glint64/output/viewers/resource.h"

// When NamesOf gives null, the resource stays null, and BuildC64Executable then returns false.
// Interlaced FLI appends a second-field block after the mode's block.
ViewerChoice ChooseViewer(C64Mode mode) {
    const ModeNames* names = NamesOf(mode);
    if (!names) return {};
    ViewerChoice choice;
    choice.resource = names->viewer;
    choice.kinds[0] = mode;
    if (mode == ModeFliInterlaced) choice.kinds[1] = FliSecondField;
    return choice;
}

// Offsets count from the resource's first byte, including the two load-address bytes. ColourPair
// puts its first colour in the high nibble, so for hires, d800 1 and d021 0 give 0x10.
std::vector<ViewerPatch> ViewerPatches(C64Mode mode, const ExeColours& c) {
    switch (mode) {
    case ModeHires: return {{33, ColourNibble(c.d020)}, {38, ColourPair(c.d800, c.d021)}};
    case ModeMulticolour:
        return {{39, ColourNibble(c.d020)},
                {44, ColourNibble(c.d021)},
                {51, ColourPair(c.multi01, c.multi10)},
                {65, ColourNibble(c.multi11)}};
    case ModeMulticolourInterlaced:
        return {{39, ColourNibble(c.d020)},
                {44, ColourNibble(c.d021)},
                {55, ColourPair(c.multi01, c.multi10)},
                {152, ColourNibble(c.multi11)}};
    case ModeHiresCells:
    case ModeMulticolourCells: return {{16, ColourNibble(c.d020)}};
    default: return {};
    }
}

bool BuildC64Executable(const CPictureBuffer& picture, C64Mode mode, const ExeColours& colours,
                        std::vector<std::uint8_t>& out) {
    const ViewerChoice choice = ChooseViewer(mode);
    if (!choice.resource) return false;
    const std::span<const std::uint8_t> viewer = glint64::FindBinaryResource(choice.resource);
    if (viewer.empty()) return false;

    // The patches are relative to the viewer, and out may already hold bytes, so they are placed
    // from this start.
    const std::size_t start = out.size();
    out.insert(out.end(), viewer.begin(), viewer.end());
    for (const ViewerPatch& patch : ViewerPatches(mode, colours))
        if (patch.offset < viewer.size()) out[start + patch.offset] = patch.value;
    for (int kind : choice.kinds)
        if (kind != 0) WriteC64Data(picture, kind, out);
    return true;
}

bool BuildC64Executable(const CPictureBuffer& picture, const CSettingsFields& settings,
                        std::vector<std::uint8_t>& out) {
    // ModeCodeOf turns the record's mode command number into a C64Mode.
    return BuildC64Executable(picture, ModeCodeOf(settings.Mode), ColoursOf(settings), out);
}
