#include "bitmap_files.h"

int BitmapFileCount(int modeCommand) {
    switch (modeCommand) {
    case ID_MODE_HIRES:
    case ID_MODE_MULTICOLOUR:
    case ID_MODE_MULTICOLOUR_INTERLACED:
    case ID_MODE_FLI: return 1;
    case ID_MODE_FLI_INTERLACED: return 2;
    default: return 0;
    }
}

std::uint16_t BitmapFileLoadAddress(int modeCommand, int index) {
    if (index < 0 || index >= BitmapFileCount(modeCommand)) return 0;
    if (index == 1) return 0xC000;
    return modeCommand == ID_MODE_FLI || modeCommand == ID_MODE_FLI_INTERLACED ? 0x3FFE : 0x4000;
}

std::vector<std::uint8_t> BuildBitmapFile(const CPictureBuffer& picture, int modeCommand, int index) {
    std::vector<std::uint8_t> out;
    if (index < 0 || index >= BitmapFileCount(modeCommand)) return out;
    const std::uint16_t address = BitmapFileLoadAddress(modeCommand, index);
    out.push_back(std::uint8_t(address & 0xff));
    out.push_back(std::uint8_t(address >> 8));
    picture.WriteC64Data(index == 1 ? FliSecondField : ModeCodeOf(modeCommand), out);
    return out;
}
