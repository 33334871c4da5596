// The conversion modes and the numbers that name them outside the engine.
//
// Inside the engine and the output library a mode is a C64Mode. The settings
// record and the menu name a mode by its command number, the executable
// builder finds its viewer by a resource name, and the batch converter takes
// a name on its command line; the table below is the one place that ties
// those to the modes. Command numbers are kept in stored settings, so they
// must never change.
#pragma once

#include <string_view>

// A conversion mode. The values are the mode codes the C64 block writer also
// takes as block kinds. ModeNone converts nothing (inversion still applies).
enum C64Mode : int {
    ModeNone = 0,
    ModeHires = 1,
    // A standard hires bitmap: two colours of the sixteen per 8 x 8 cell.
    ModeHiresCells = 2,
    ModeMulticolour = 8,
    ModeMulticolourInterlaced = 9,
    // A standard multicolour bitmap: one background colour for the whole
    // picture and three colours of the sixteen per 4 x 8 cell.
    ModeMulticolourCells = 10,
    ModeFli = 16,
    ModeFliInterlaced = 17,
};

// Extra block kind of WriteC64Data: the second field of interlaced FLI.
constexpr int FliSecondField = 1017;

// Mode command numbers (settings field Mode).
constexpr int ID_MODE_HIRES = 32796;
constexpr int ID_MODE_MULTICOLOUR = 32797;
constexpr int ID_MODE_MULTICOLOUR_INTERLACED = 32798;
constexpr int ID_MODE_FLI = 32799;
constexpr int ID_MODE_FLI_INTERLACED = 32800;
// 32801 is left unused: settings that hold it convert nothing.
constexpr int ID_MODE_HIRES_CELLS = 32810;
constexpr int ID_MODE_MULTICOLOUR_CELLS = 32811;

// Source-location command numbers (settings field Location).
constexpr int ID_SOURCE_BOTTOM = 32785;
constexpr int ID_SOURCE_LEFT = 32786;
constexpr int ID_SOURCE_RIGHT = 32787;
constexpr int ID_SOURCE_TOP = 32788;

// One mode and its names at the edges.
struct ModeNames {
    C64Mode mode;
    int command;         // menu command and settings value
    const char* viewer;  // resource name of the viewer program
    const char* name;    // command-line name
};

inline constexpr ModeNames kModeNames[] = {
    {ModeHires, ID_MODE_HIRES, "#5000", "hires"},
    {ModeMulticolour, ID_MODE_MULTICOLOUR, "#5008", "multicolour"},
    {ModeMulticolourInterlaced, ID_MODE_MULTICOLOUR_INTERLACED, "#5009", "multicolour-interlaced"},
    {ModeFli, ID_MODE_FLI, "#5016", "fli"},
    {ModeFliInterlaced, ID_MODE_FLI_INTERLACED, "#5017", "fli-interlaced"},
    {ModeHiresCells, ID_MODE_HIRES_CELLS, "#5002", "hires-cells"},
    {ModeMulticolourCells, ID_MODE_MULTICOLOUR_CELLS, "#5010", "multicolour-cells"},
};

// The table row of a mode, or null for ModeNone and any other value.
constexpr const ModeNames* NamesOf(C64Mode mode) {
    for (const ModeNames& m : kModeNames)
        if (m.mode == mode) return &m;
    return nullptr;
}

// The mode of a command number; ModeNone (converts nothing) for any number
// that is not one of the table's.
constexpr C64Mode ModeCodeOf(int modeCommand) {
    for (const ModeNames& m : kModeNames)
        if (m.command == modeCommand) return m.mode;
    return ModeNone;
}

// The command number of a mode; 0 for ModeNone.
constexpr int CommandOf(C64Mode mode) {
    const ModeNames* m = NamesOf(mode);
    return m ? m->command : 0;
}

// The mode of a command-line name; ModeNone for an unknown name.
constexpr C64Mode ModeOfName(std::string_view name) {
    for (const ModeNames& m : kModeNames)
        if (name == m.name) return m.mode;
    return ModeNone;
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
