/*
 * Maps key presses to the main window's command numbers through a fixed table, treats F1 as the
 * help key and turns move commands into window offsets. A lookup takes the first table entry whose
 * key, and exact set of held Shift, Ctrl, Alt and Meta keys, match the press.
 */
#include "glint64/window/commands.h"

namespace {

struct Accelerator {
    int key;
    Qt::KeyboardModifiers modifiers;
    int command;
};

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

// Each arrow key appears three times, told apart only by modifiers: no modifier moves by 1, Shift
// moves by 8 and Ctrl gives a source-location command.
const Accelerator kAccelerators[] = {
    {Qt::Key_B, kCtrl, ID_SAVE_BITMAPS},
    {Qt::Key_S, kCtrl, ID_SAVE_EXECUTABLE},
    {Qt::Key_D, kCtrl, ID_DITHERING},
    {Qt::Key_O, kCtrl, ID_SETTINGS},
    {Qt::Key_1, kNone, ID_MODE_HIRES},
    {Qt::Key_2, kNone, ID_MODE_MULTICOLOUR},
    {Qt::Key_3, kNone, ID_MODE_MULTICOLOUR_INTERLACED},
    {Qt::Key_4, kNone, ID_MODE_FLI},
    {Qt::Key_5, kNone, ID_MODE_FLI_INTERLACED},
    {Qt::Key_6, kNone, ID_MODE_HIRES_CELLS},
    {Qt::Key_7, kNone, ID_MODE_MULTICOLOUR_CELLS},
    {Qt::Key_Up, kCtrl, ID_SOURCE_TOP},
    {Qt::Key_Down, kCtrl, ID_SOURCE_BOTTOM},
    {Qt::Key_Left, kCtrl, ID_SOURCE_LEFT},
    {Qt::Key_Right, kCtrl, ID_SOURCE_RIGHT},
    {Qt::Key_Left, kNone, ID_MOVE_LEFT},
    {Qt::Key_Right, kNone, ID_MOVE_RIGHT},
    {Qt::Key_Up, kNone, ID_MOVE_UP},
    {Qt::Key_Down, kNone, ID_MOVE_DOWN},
    {Qt::Key_Left, kShift, ID_MOVE_LEFT8},
    {Qt::Key_Right, kShift, ID_MOVE_RIGHT8},
    {Qt::Key_Up, kShift, ID_MOVE_UP8},
    {Qt::Key_Down, kShift, ID_MOVE_DOWN8},
};

bool IsArrow(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

}  // namespace

int AcceleratorCommand(int key, Qt::KeyboardModifiers modifiers) {
    // Some platforms flag the arrow keys as keypad keys even on the main
    // block, so the flag only tells the digits apart.
    if ((modifiers & Qt::KeypadModifier) && !IsArrow(key)) return 0;
    // Matching is exact on these four bits, so an extra modifier prevents a match: Ctrl+Shift+Left
    // gives 0. The keypad flag on an arrow is dropped here.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    for (const Accelerator& a : kAccelerators)
        if (a.key == key && a.modifiers == held) return a.command;
    return 0;
}

bool HelpRequested(int key, Qt::KeyboardModifiers modifiers) {
    // Meta is not checked, so Meta+F1 still counts as help.
    return key == Qt::Key_F1 &&
           !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

MoveStep MoveStepOf(int command) {
    switch (command) {
    case ID_MOVE_LEFT: return {-1, 0};
    case ID_MOVE_RIGHT: return {1, 0};
    case ID_MOVE_UP: return {0, -1};
    case ID_MOVE_DOWN: return {0, 1};
    case ID_MOVE_LEFT8: return {-8, 0};
    case ID_MOVE_RIGHT8: return {8, 0};
    case ID_MOVE_UP8: return {0, -8};
    case ID_MOVE_DOWN8: return {0, 8};
    default: return {0, 0};
    }
}
