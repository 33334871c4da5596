// Command numbers of the live converter's menu and keys, and the key table
// that turns key presses into commands.
//
// The mode and source-location numbers double as stored settings (the Mode
// and Location values of the profile), which is why they live in the engine's
// mode_codes.h and are only re-used here.
#pragma once

#include <Qt>

#include "glint64/engine/mode_codes.h"

constexpr int ID_SETTINGS = 32776;
constexpr int ID_SAVE_BITMAPS = 32777;
constexpr int ID_MOVE_LEFT = 32778;
constexpr int ID_MOVE_RIGHT = 32779;
constexpr int ID_MOVE_UP = 32780;
constexpr int ID_MOVE_DOWN = 32781;
constexpr int ID_DITHERING = 32789;
constexpr int ID_SAVE_EXECUTABLE = 32790;
constexpr int ID_MOVE_DOWN8 = 32792;
constexpr int ID_MOVE_UP8 = 32793;
constexpr int ID_MOVE_LEFT8 = 32794;
constexpr int ID_MOVE_RIGHT8 = 32795;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_HELP = 57670;

// The command a key press stands for in the main window, or 0 for none.
// `modifiers` are the Shift, Ctrl, Alt and Meta keys held (other bits are
// ignored except the keypad flag): digits count only from the main keyboard,
// so keypad digits give 0; arrows count from either. F1 is not in the
// table: see HelpRequested.
int AcceleratorCommand(int key, Qt::KeyboardModifiers modifiers);

// True when a key press is the help request: F1 with none of Shift, Ctrl and
// Alt held.
bool HelpRequested(int key, Qt::KeyboardModifiers modifiers);

// The window offset of a move command, or (0, 0) for any other command.
struct MoveStep {
    int dx;
    int dy;
};
MoveStep MoveStepOf(int command);
