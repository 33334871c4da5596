// exe_builder.cpp - viewer selection, colour patches and the joined program.
#include "exe_builder.h"

#include "c64_data.h"
#include "glint64/engine/mode_codes.h"
#include "glint64/engine/picture_buffer.h"
#include "glint64/engine/settings.h"
#include "glint64/output/viewers/resource.h"

namespace {

std::uint8_t Nibble(int colour) { return static_cast<std::uint8_t>(colour & 15); }

// Two colours in one screen byte: the first in the high nibble.
std::uint8_t Pair(int high, int low) {
    return static_cast<std::uint8_t>((high * 16 + (low & 15)) & 255);
}

}  // namespace

ViewerChoice ChooseViewer(C64Mode mode) {
    const ModeNames* names = NamesOf(mode);
    if (!names) return {};
    ViewerChoice choice;
    choice.resource = names->viewer;
    choice.kinds[0] = mode;
    if (mode == ModeFliInterlaced) choice.kinds[1] = FliSecondField;
    return choice;
}

std::vector<ViewerPatch> ViewerPatches(C64Mode mode, const ExeColours& c) {
    switch (mode) {
    case ModeHires:
        return {{33, Nibble(c.d020)}, {38, Pair(c.d800, c.d021)}};
    case ModeMulticolour:
        return {{39, Nibble(c.d020)}, {44, Nibble(c.d021)},
                {51, Pair(c.multi01, c.multi10)}, {65, Nibble(c.multi11)}};
    case ModeMulticolourInterlaced:
        return {{39, Nibble(c.d020)}, {44, Nibble(c.d021)},
                {55, Pair(c.multi01, c.multi10)}, {152, Nibble(c.multi11)}};
    default:
        return {};
    }
}

bool BuildC64Executable(const CPictureBuffer& picture, C64Mode mode,
                        const ExeColours& colours, std::vector<std::uint8_t>& out) {
    const ViewerChoice choice = ChooseViewer(mode);
    if (!choice.resource)
        return false;
    const std::span<const std::uint8_t> viewer = glint64::FindBinaryResource(choice.resource);
    if (viewer.empty())
        return false;

    const std::size_t start = out.size();
    out.insert(out.end(), viewer.begin(), viewer.end());
    for (const ViewerPatch& patch : ViewerPatches(mode, colours))
        if (patch.offset < viewer.size())
            out[start + patch.offset] = patch.value;
    for (int kind : choice.kinds)
        if (kind != 0)
            WriteC64Data(picture, kind, out);
    return true;
}

bool BuildC64Executable(const CPictureBuffer& picture, const CSettingsFields& settings,
                        std::vector<std::uint8_t>& out) {
    return BuildC64Executable(picture, ModeCodeOf(settings.Mode), ColoursOf(settings), out);
}
