#include "glint64/output/picture_file_reader.h"

#include <cstdio>

#include "glint64/engine/palette.h"

namespace {

constexpr int kPixels = C64Picture::Width * C64Picture::Height;

// Sizes of the cell files: load address and the block up to $63E7 (hires)
// or $67E8 (multicolour).
constexpr std::size_t kHiresCellsFileSize = 2 + 0x63E8 - 0x4000;
constexpr std::size_t kMulticolourCellsFileSize = 2 + 0x67E9 - 0x4000;
static_assert(kHiresCellsFileSize == 9194 && kMulticolourCellsFileSize == 10219);

// Offset of the bitmap byte holding pixel (x, y), C64 bitmap order.
constexpr std::size_t BitmapOffset(int x, int y) {
    return std::size_t(((y / 8) * 40 + x / 8) * 8 + y % 8);
}
// Offset of the screen or colour byte of the cell holding pixel (x, y).
constexpr std::size_t CellOffset(int x, int y) { return std::size_t((y / 8) * 40 + x / 8); }

// Bit pair of pixel x in a multicolour bitmap byte (x counted in single pixels).
constexpr int PairOf(std::uint8_t bits, int x) { return (bits >> (6 - 2 * ((x % 8) / 2))) & 3; }

std::string Hex(unsigned address) {
    char text[8];
    std::snprintf(text, sizeof text, "$%04X", address & 0xffff);
    return text;
}

bool WrongSize(const char* what, std::size_t want, std::size_t size, std::string& error) {
    error = std::string(what) + " file should have " + std::to_string(want) +
            " bytes, this one has " + std::to_string(size) +
            (size < want ? " (cut short)" : " (extra bytes at the end)");
    return false;
}

// Pixel colours of a multicolour bitmap: the pair of each pixel and the four
// colours of pairs %00..%11 for its cell.
template <typename ColoursOfCell>
void DecodeMulticolour(const std::uint8_t* bitmap, ColoursOfCell coloursOf, std::uint8_t* out) {
    for (int y = 0; y < C64Picture::Height; ++y)
        for (int x = 0; x < C64Picture::Width; ++x) {
            const int pair = PairOf(bitmap[BitmapOffset(x, y)], x);
            out[y * C64Picture::Width + x] = std::uint8_t(coloursOf(x, y, pair) & 15);
        }
}

// Pixel colours of a hires bitmap: the bit of each pixel and the colours of
// 1-bits and 0-bits for its cell.
template <typename ColourOfCell>
void DecodeHires(const std::uint8_t* bitmap, ColourOfCell colourOf, std::uint8_t* out) {
    for (int y = 0; y < C64Picture::Height; ++y)
        for (int x = 0; x < C64Picture::Width; ++x) {
            const bool set = (bitmap[BitmapOffset(x, y)] >> (7 - x % 8)) & 1;
            out[y * C64Picture::Width + x] = std::uint8_t(colourOf(x, y, set) & 15);
        }
}

// A multicolour bitmap with a colour per cell: %01 and %10 from the screen
// byte's high and low nibbles, %11 from colour RAM, %00 the background.
void DecodeMulticolourCells(const std::uint8_t* bitmap, const std::uint8_t* screen,
                            const std::uint8_t* colourRam, int background, std::uint8_t* out) {
    DecodeMulticolour(
        bitmap,
        [&](int x, int y, int pair) {
            const std::size_t cell = CellOffset(x, y);
            switch (pair) {
            case 1: return screen[cell] >> 4;
            case 2: return screen[cell] & 15;
            case 3: return colourRam[cell] & 15;
            default: return background;
            }
        },
        out);
}

// A hires bitmap with a colour pair per cell: 1-bits in the screen byte's
// high nibble, 0-bits in its low nibble.
void DecodeHiresCells(const std::uint8_t* bitmap, const std::uint8_t* screen, std::uint8_t* out) {
    DecodeHires(
        bitmap,
        [&](int x, int y, bool set) {
            const std::uint8_t s = screen[CellOffset(x, y)];
            return set ? s >> 4 : s & 15;
        },
        out);
}

}  // namespace

const char* C64PictureKindName(C64PictureKind kind) {
    switch (kind) {
    case C64PictureKind::Koala: return "Koala Painter";
    case C64PictureKind::ArtStudio: return "Art Studio hires";
    case C64PictureKind::Hires: return "Glint64 hires";
    case C64PictureKind::Multicolour: return "Glint64 multicolour";
    case C64PictureKind::MulticolourInterlaced: return "Glint64 interlaced multicolour";
    case C64PictureKind::Fli: return "Glint64 FLI";
    case C64PictureKind::FliInterlaced: return "Glint64 interlaced FLI";
    case C64PictureKind::HiresCells: return "Glint64 hires-cells";
    case C64PictureKind::MulticolourCells: return "Glint64 multicolour-cells";
    }
    return "C64 picture";
}

bool ReadC64Picture(std::span<const std::uint8_t> file, const C64PictureChoices& choices,
                    C64Picture& out, std::string& error) {
    if (file.size() < 2) {
        error = "too short for a C64 file (" + std::to_string(file.size()) + " bytes)";
        return false;
    }
    const unsigned address = file[0] | file[1] << 8;
    const std::uint8_t* data = file.data() + 2;
    std::vector<std::uint8_t> colours(kPixels);
    const ExeColours& c = choices.colours;
    C64PictureKind kind;

    switch (address) {
    case 0x6000: {  // Koala Painter
        if (file.size() != 10003) return WrongSize("a Koala Painter", 10003, file.size(), error);
        DecodeMulticolourCells(data, data + 8000, data + 9000, data[10000], colours.data());
        kind = C64PictureKind::Koala;
        break;
    }
    case 0x2000: {  // Art Studio hires
        if (file.size() != 9009) return WrongSize("an Art Studio", 9009, file.size(), error);
        DecodeHiresCells(data, data + 8000, colours.data());
        kind = C64PictureKind::ArtStudio;
        break;
    }
    case 0x4000: {  // Glint64 bitmaps
        if (file.size() == 8002) {
            if (choices.bitmapMode == ModeHires) {
                DecodeHires(
                    data, [&](int, int, bool set) { return set ? c.d800 : c.d021; },
                    colours.data());
                kind = C64PictureKind::Hires;
            } else if (choices.bitmapMode == ModeMulticolour) {
                const int slot[4] = {c.d021, c.multi01, c.multi10, c.multi11};
                DecodeMulticolour(
                    data, [&](int, int, int pair) { return slot[pair]; }, colours.data());
                kind = C64PictureKind::Multicolour;
            } else {
                error =
                    "an 8,002-byte bitmap file is hires or multicolour; the mode must say which";
                return false;
            }
        } else if (file.size() == 16002) {
            // Even columns from the first bitmap, odd columns from the second.
            const int slot[4] = {c.d021, c.multi01, c.multi10, c.multi11};
            for (int y = 0; y < C64Picture::Height; ++y)
                for (int x = 0; x < C64Picture::Width; ++x) {
                    const std::uint8_t* bitmap = data + (x % 2 ? 8000 : 0);
                    const int left = x - x % 2;
                    colours[y * C64Picture::Width + x] =
                        std::uint8_t(slot[PairOf(bitmap[BitmapOffset(left, y)], left)] & 15);
                }
            kind = C64PictureKind::MulticolourInterlaced;
        } else if (file.size() == kHiresCellsFileSize) {
            // Bitmap at $4000, screen RAM at $6000.
            DecodeHiresCells(data, data + 0x2000, colours.data());
            kind = C64PictureKind::HiresCells;
        } else if (file.size() == kMulticolourCellsFileSize) {
            // Bitmap at $4000, screen RAM at $6000, colour RAM at $6400,
            // background at $67E8.
            DecodeMulticolourCells(data, data + 0x2000, data + 0x2400, data[0x27E8],
                                   colours.data());
            kind = C64PictureKind::MulticolourCells;
        } else {
            error =
                "a bitmap file loading at $4000 should have 8,002, 9,194, 10,219 or 16,002 bytes, "
                "this one has " +
                std::to_string(file.size());
            return false;
        }
        break;
    }
    case 0x3FFE: {  // Glint64 FLI, with its second field for interlaced FLI
        if (file.size() != 17388) return WrongSize("an FLI", 17388, file.size(), error);
        const auto& second = choices.secondField;
        const bool interlaced = !second.empty();
        if (interlaced) {
            if (second.size() < 2 || (second[0] | second[1] << 8) != 0xC000) {
                error = "the second field file does not load at $C000";
                return false;
            }
            if (second.size() != 16386)
                return WrongSize("the second field", 16386, second.size(), error);
        }
        // Addresses of each field's block in C64 memory: $3FFE and $C000.
        auto fieldByte = [&](int field, unsigned at) -> int {
            return field == 0 ? file[2 + at - 0x3FFE] : second[2 + at - 0xC000];
        };
        const int background = file[3] & 15;
        for (int y = 0; y < C64Picture::Height; ++y)
            for (int x = 0; x < C64Picture::Width; ++x) {
                const int field = interlaced ? x % 2 : 0;
                const unsigned base = field == 0 ? 0x4000 : 0xC000;
                const std::size_t cell = CellOffset(x, y);
                const int pair = PairOf(
                    std::uint8_t(fieldByte(field, unsigned(base + 0x2000 + BitmapOffset(x, y)))),
                    x);
                const int screen = fieldByte(field, unsigned(base + (y % 8) * 0x400 + cell));
                int colour = background;
                if (pair == 1) colour = screen >> 4;
                if (pair == 2) colour = screen & 15;
                if (pair == 3) colour = file[2 + 0x8000 - 0x3FFE + cell] & 15;
                colours[y * C64Picture::Width + x] = std::uint8_t(colour);
            }
        kind = interlaced ? C64PictureKind::FliInterlaced : C64PictureKind::Fli;
        break;
    }
    case 0xC000:
        error =
            "this is the second field of an interlaced FLI picture; read the first file with it";
        return false;
    default:
        error = "not a Koala Painter, Art Studio or Glint64 bitmap file (loads at " + Hex(address) +
                ")";
        return false;
    }
    out.kind = kind;
    out.colours = std::move(colours);
    return true;
}

std::vector<std::uint8_t> C64PictureRgb(const C64Picture& picture, PaletteId palette) {
    const std::array<COLORVALUE, 16>& colours = PaletteColours(palette);
    std::vector<std::uint8_t> rgb(picture.colours.size() * 3);
    for (std::size_t i = 0; i < picture.colours.size(); ++i) {
        const COLORVALUE v = colours[picture.colours[i] & 15];
        rgb[3 * i] = RedOf(v);
        rgb[3 * i + 1] = GreenOf(v);
        rgb[3 * i + 2] = BlueOf(v);
    }
    return rgb;
}
