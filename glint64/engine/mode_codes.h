// Numbers that name the conversion modes and source locations.
//
// The engine takes a mode code; the settings record and the menu store
// command numbers instead. Those command numbers are kept in stored settings,
// so they must never change.
#pragma once

// Mode codes taken by CPictureBuffer::Convert and WriteC64Data.
constexpr int ModeHires = 1;
constexpr int ModeMulticolour = 8;
constexpr int ModeMulticolourInterlaced = 9;
constexpr int ModeFli = 16;
constexpr int ModeFliInterlaced = 17;
// Extra block kind of WriteC64Data: the second field of interlaced FLI.
constexpr int FliSecondField = 1017;

// Mode command numbers (settings field Mode).
constexpr int ID_MODE_HIRES = 32796;
constexpr int ID_MODE_MULTICOLOUR = 32797;
constexpr int ID_MODE_MULTICOLOUR_INTERLACED = 32798;
constexpr int ID_MODE_FLI = 32799;
constexpr int ID_MODE_FLI_INTERLACED = 32800;

// Source-location command numbers (settings field Location).
constexpr int ID_SOURCE_BOTTOM = 32785;
constexpr int ID_SOURCE_LEFT = 32786;
constexpr int ID_SOURCE_RIGHT = 32787;
constexpr int ID_SOURCE_TOP = 32788;

// The mode code for a mode command number; 0 (converts nothing) for any
// number that is not one of the five.
constexpr int ModeCodeOf(int modeCommand) {
    switch (modeCommand) {
    case ID_MODE_HIRES: return ModeHires;
    case ID_MODE_MULTICOLOUR: return ModeMulticolour;
    case ID_MODE_MULTICOLOUR_INTERLACED: return ModeMulticolourInterlaced;
    case ID_MODE_FLI: return ModeFli;
    case ID_MODE_FLI_INTERLACED: return ModeFliInterlaced;
    default: return 0;
    }
}

// Top-left corner of the grabbed 320 x 200 region for a source location,
// given the left and top (L, T) of the view's outer rectangle on the screen.
// Any number that is not one of the four grabs above the window.
struct GrabOrigin {
    int x;
    int y;
};
constexpr GrabOrigin GrabOriginFor(int location, int L, int T) {
    switch (location) {
    case ID_SOURCE_BOTTOM: return {L + 2, T + 210};
    case ID_SOURCE_LEFT: return {L - 326, T + 2};
    case ID_SOURCE_RIGHT: return {L + 330, T + 2};
    default: return {L + 2, T - 246};
    }
}
