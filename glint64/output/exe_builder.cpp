// exe_builder.cpp - viewer selection, colour patches and the joined program.
#include "exe_builder.h"

#include "glint64/output/viewers/resource.h"
#include "glint64/engine/mode_codes.h"
#include "glint64/engine/picture_buffer.h"
#include "glint64/engine/settings.h"

namespace {

std::uint8_t Nibble(int colour) { return static_cast<std::uint8_t>(colour & 15); }

// Two colours in one screen byte: the first in the high nibble.
std::uint8_t Pair(int high, int low) {
    return static_cast<std::uint8_t>((high * 16 + (low & 15)) & 255);
}

}  // namespace

ViewerChoice ChooseViewer(int modeCommand) {
    switch (modeCommand) {
    case ID_MODE_HIRES: return {"#5000", {ModeHires, 0}};
    case ID_MODE_MULTICOLOUR: return {"#5008", {ModeMulticolour, 0}};
    case ID_MODE_MULTICOLOUR_INTERLACED: return {"#5009", {ModeMulticolourInterlaced, 0}};
    case ID_MODE_FLI: return {"#5016", {ModeFli, 0}};
    case ID_MODE_FLI_INTERLACED: return {"#5017", {ModeFliInterlaced, FliSecondField}};
    default: return {};
    }
}

std::vector<ViewerPatch> ViewerPatches(int modeCommand, const ExeColours& c) {
    switch (modeCommand) {
    case ID_MODE_HIRES:
        return {{33, Nibble(c.d020)}, {38, Pair(c.d800, c.d021)}};
    case ID_MODE_MULTICOLOUR:
        return {{39, Nibble(c.d020)}, {44, Nibble(c.d021)},
                {51, Pair(c.multi01, c.multi10)}, {65, Nibble(c.multi11)}};
    case ID_MODE_MULTICOLOUR_INTERLACED:
        return {{39, Nibble(c.d020)}, {44, Nibble(c.d021)},
                {55, Pair(c.multi01, c.multi10)}, {152, Nibble(c.multi11)}};
    default:
        return {};
    }
}

bool BuildC64Executable(const CPictureBuffer& picture, int modeCommand,
                        const ExeColours& colours, std::vector<std::uint8_t>& out) {
    const ViewerChoice choice = ChooseViewer(modeCommand);
    if (!choice.resource)
        return false;
    const std::span<const std::uint8_t> viewer = glint64::FindBinaryResource(choice.resource);
    if (viewer.empty())
        return false;

    const std::size_t start = out.size();
    out.insert(out.end(), viewer.begin(), viewer.end());
    for (const ViewerPatch& patch : ViewerPatches(modeCommand, colours))
        if (patch.offset < viewer.size())
            out[start + patch.offset] = patch.value;
    for (int kind : choice.kinds)
        if (kind != 0)
            picture.WriteC64Data(kind, out);
    return true;
}

bool BuildC64Executable(const CPictureBuffer& picture, const CSettingsFields& settings,
                        std::vector<std::uint8_t>& out) {
    ExeColours colours;
    colours.d020 = settings.d020;
    colours.d021 = settings.d021;
    colours.d800 = settings.d800;
    colours.multi01 = settings.MULTI01;
    colours.multi10 = settings.MULTI10;
    colours.multi11 = settings.MULTI11;
    return BuildC64Executable(picture, settings.Mode, colours, out);
}
