// WriteC64Data: the C64 byte blocks of a converted picture.
//
// Hires and multicolour bitmaps are read back from the picture's pixels (the
// conversion leaves every pixel exactly on one of the slot colours); the FLI
// blocks are copied from the FLI buffers and the cell blocks from the cell
// picture, which are in C64 order already.
#include "glint64/output/c64_data.h"

#include <cstring>

#include "glint64/engine/palette.h"
#include "glint64/output/colour_numbers.h"

namespace {

// Ends both FLI blocks, 27 ASCII bytes without terminator.
constexpr char kSignature[] = "PC TO C64 PICTURE CONVERTER";
static_assert(sizeof(kSignature) - 1 == 27);

void AppendZeros(std::vector<std::uint8_t>& out, std::size_t n) { out.insert(out.end(), n, 0); }

void AppendBytes(std::vector<std::uint8_t>& out, const std::uint8_t* p, std::size_t n) {
    out.insert(out.end(), p, p + n);
}

// A bitmap in C64 order: byte (R * 40 + C) * 8 + L is line y = 8R + L of the
// cell at x = 8C..8C+7, built by `byteAt(x0, y)` from the cell line at x0.
template <typename ByteAt>
void AppendBitmap(std::vector<std::uint8_t>& out, ByteAt byteAt) {
    const std::size_t start = out.size();
    out.resize(start + 8000);
    std::uint8_t* dst = out.data() + start;
    for (int R = 0; R < 25; ++R)
        for (int C = 0; C < 40; ++C)
            for (int L = 0; L < 8; ++L) *dst++ = byteAt(8 * C, 8 * R + L);
}

// Screen banks (1,000 bytes and 24 zeros each), bitmap, the gap and the
// signature: the part both FLI blocks share.
void AppendFliField(std::vector<std::uint8_t>& out, const CPictureBuffer& pb, int field) {
    for (int bank = 0; bank < 8; ++bank) {
        AppendBytes(out, pb.m_fliScreen[field][bank], 1000);
        AppendZeros(out, 24);
    }
    AppendBytes(out, pb.m_fliBitmap[field], 8000);
    AppendZeros(out, 165);
    AppendBytes(out, reinterpret_cast<const std::uint8_t*>(kSignature), 27);
}

// A cell block: the cell picture as it sits in video bank 1 from $4000, the
// bitmap at $4000 and the screen RAM at $6000; multicolour adds the colour
// RAM at $6400 and the background at $67E8. Colour numbers keep their low
// four bits, so a C64 reading the whole byte sees the same colour.
void AppendCellBlock(std::vector<std::uint8_t>& out, const C64CellPicture& cells,
                     bool multicolour) {
    AppendBytes(out, cells.bitmap.data(), cells.bitmap.size());
    AppendZeros(out, 0x6000 - 0x5F40);
    AppendBytes(out, cells.screen.data(), cells.screen.size());
    if (!multicolour) return;
    AppendZeros(out, 0x6400 - 0x63E8);
    for (const std::uint8_t colour : cells.colour) out.push_back(ColourNibble(colour));
    out.push_back(ColourNibble(cells.background));
}

}  // namespace

void WriteC64Data(const CPictureBuffer& pb, int kind, std::vector<std::uint8_t>& out) {
    if (!pb.Is320x200()) return;
    // The slots hold colours of the converter's own palette; a conversion
    // with another palette draws the same colour numbers in that palette, so
    // the pixels are compared with the slots' colours as drawn.
    const PaletteId palette = pb.ConvertOptions().palette;
    auto drawn = [palette](COLORVALUE slot) {
        return palette == PaletteId::Glint ? slot : PaletteColours(palette)[ColourNumberOf(slot)];
    };
    const COLORVALUE d800 = drawn(pb.m_clrD800);
    const COLORVALUE multi01 = drawn(pb.m_clrMulti01);
    const COLORVALUE multi10 = drawn(pb.m_clrMulti10);
    const COLORVALUE multi11 = drawn(pb.m_clrMulti11);
    // Multicolour bit pair of one pixel: the slots are tested in the order
    // %01, %10, %11, so when two slots hold the same colour the earlier wins.
    auto pairOf = [&](const std::uint8_t* px) -> std::uint8_t {
        if (PixelHasColour(px, multi01)) return 1;
        if (PixelHasColour(px, multi10)) return 2;
        if (PixelHasColour(px, multi11)) return 3;
        return 0;
    };
    auto multicolourByte = [&](int x0, int y, int offset) {
        std::uint8_t bits = 0;
        for (int j = 0; j < 4; ++j)
            bits = std::uint8_t(bits << 2 | pairOf(pb.PixelAt(x0 + 2 * j + offset, y)));
        return bits;
    };
    switch (kind) {
    case ModeHires:
        AppendBitmap(out, [&](int x0, int y) {
            std::uint8_t bits = 0;
            for (int i = 0; i < 8; ++i)
                bits =
                    std::uint8_t(bits << 1 | (PixelHasColour(pb.PixelAt(x0 + i, y), d800) ? 1 : 0));
            return bits;
        });
        break;
    case ModeMulticolour:
        AppendBitmap(out, [&](int x0, int y) { return multicolourByte(x0, y, 0); });
        break;
    case ModeMulticolourInterlaced:
        AppendBitmap(out, [&](int x0, int y) { return multicolourByte(x0, y, 0); });
        AppendBitmap(out, [&](int x0, int y) { return multicolourByte(x0, y, 1); });
        break;
    case ModeFli:
    case ModeFliInterlaced:
        out.push_back(pb.m_fliBackground);  // border
        out.push_back(pb.m_fliBackground);  // background
        AppendFliField(out, pb, 0);
        AppendBytes(out, pb.m_fliColour, 1000);
        break;
    case FliSecondField: AppendFliField(out, pb, 1); break;
    case ModeHiresCells: AppendCellBlock(out, pb.m_cells, false); break;
    case ModeMulticolourCells: AppendCellBlock(out, pb.m_cells, true); break;
    default: break;
    }
}
