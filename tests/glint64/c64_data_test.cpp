/*
 * Checks the bytes the C64 output code makes from a converted CPictureBuffer: raw bitmaps from
 * WriteC64Data, whole files from BuildBitmapFile, and Koala Painter and Art Studio files. Each
 * test fills a picture, sets the colour slots with Slots, converts, and then either reads the
 * bytes back with decoders written apart from the writer or checks each file's load address, size
 * and part offsets. The decoders share the C64 cell layout: 40 cells of 8 x 8 pixels per row,
 * eight bytes per cell and one byte per pixel row.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "glint64/output/bitmap_files.h"
#include "glint64/output/c64_data.h"
#include "glint64/output/paint_files.h"
#include "tests/glint64/test_pictures.h"

namespace {

// A hires or multicolour bitmap read back the way the C64 shows it, written
// independently of the writer: colour number of every pixel.
int DecodedHires(const std::vector<std::uint8_t>& bitmap, int x, int y, int ink, int paper) {
    // The byte index is the cell number times eight plus the row inside the cell. For x = 9, y =
    // 10 that is cell 41 and byte 41 * 8 + 2 = 330, read at bit 7 - 1 = 6.
    const int byte = bitmap[((y / 8) * 40 + x / 8) * 8 + y % 8];
    // The leftmost pixel of a byte is bit 7; a set bit shows ink and a clear bit shows paper.
    return (byte >> (7 - x % 8)) & 1 ? ink : paper;
}
int DecodedMulticolour(const std::vector<std::uint8_t>& bitmap, std::size_t start, int x, int y,
                       const int colours[4]) {
    // start is the offset of the bitmap inside the block, so the interlaced second bitmap can be
    // read at 8,000.
    const int byte = bitmap[start + ((y / 8) * 40 + x / 8) * 8 + y % 8];
    // Two pixels share each bit pair. For x = 5 the pair is (5 % 8) / 2 = 2, shifted right by 2.
    // The pair's value indexes colours, where %00 is the background and %01 to %11 are the three
    // multicolour slots.
    return colours[(byte >> (6 - 2 * ((x % 8) / 2))) & 3];
}

// Takes colour numbers and stores their C64Palette values in the five slots that the converter and
// writer match pixels against.
void Slots(CPictureBuffer& pb, int d021, int d800, int m01, int m10, int m11) {
    pb.m_clrD021 = C64Palette[d021];
    pb.m_clrD800 = C64Palette[d800];
    pb.m_clrMulti01 = C64Palette[m01];
    pb.m_clrMulti10 = C64Palette[m10];
    pb.m_clrMulti11 = C64Palette[m11];
}

TEST(Glint64C64Data, BitmapsDecodeToTheConvertedPicture) {
    auto photo = PhotoPicture();
    // colours[0] goes to $D021 and the rest go to the three multicolour slots; $D800 is set to 1,
    // which is why hires ink decodes as 1 below.
    const int colours[4] = {11, 2, 5, 7};
    for (C64Mode mode : {ModeHires, ModeMulticolour, ModeMulticolourInterlaced})
        for (bool dither : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << " dither " << dither);
            auto pb = std::make_unique<CPictureBuffer>();
            CopyState(*photo, *pb);
            Slots(*pb, colours[0], 1, colours[1], colours[2], colours[3]);
            pb->Convert(mode, dither, false, false);
            std::vector<std::uint8_t> block;
            WriteC64Data(*pb, mode, block);
            // Interlaced multicolour writes two 8,000-byte bitmaps one after the other; the other
            // modes write one.
            ASSERT_EQ(block.size(), mode == ModeMulticolourInterlaced ? 16000u : 8000u);
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 320; ++x) {
                    int got;
                    if (mode == ModeHires)
                        got = DecodedHires(block, x, y, 1, colours[0]);
                    else if (mode == ModeMulticolour)
                        got = DecodedMulticolour(block, 0, x, y, colours);
                    // Interlaced: even columns from the first bitmap, odd from the second.
                    else
                        got = DecodedMulticolour(block, x % 2 ? 8000 : 0, x - x % 2, y, colours);
                    // PixelColourNumber gives the colour number of the converted preview, so what
                    // the bytes show must match what the conversion drew, pixel by pixel.
                    ASSERT_EQ(got, PixelColourNumber(*pb, x, y)) << x << "," << y;
                }
        }
}

TEST(Glint64C64Data, SlotRules) {
    // All white with white ink: 8,000 bytes of $FF.
    auto white = PaletteColourPicture(1);
    Slots(*white, 0, 1, 2, 3, 4);
    std::vector<std::uint8_t> block;
    WriteC64Data(*white, ModeHires, block);
    // $D800 is 1, so every white pixel is ink and every bit is set.
    EXPECT_EQ(block, std::vector<std::uint8_t>(8000, 0xFF));

    // Orange ink (8) and brown paper (9): bits by the whole colour value.
    auto two = MakePicture([](int x, int) {
        const COLORVALUE c = C64Palette[x % 2 ? 8 : 9];
        return Rgb{RedOf(c), GreenOf(c), BlueOf(c)};
    });
    // Paper is 9 and ink is 8. Columns 0 to 7 alternate brown and orange, giving bits 01010101,
    // which is $55.
    Slots(*two, 9, 8, 0, 0, 0);
    block.clear();
    WriteC64Data(*two, ModeHires, block);
    EXPECT_EQ(block[0], 0x55);

    // %01 and %10 the same colour: written as %01; unknown colours as %00.
    auto mixed = MakePicture([](int x, int) {
        // Each eight columns run 5, 5, 7, 7, 3, 3, 6, 6. With %01 and %10 both 5 and %11 set to 7,
        // the pairs come out %01, %11, %00, %00.
        const COLORVALUE c = C64Palette[x % 8 < 2 ? 5 : x % 8 < 4 ? 7 : x % 8 < 6 ? 3 : 6];
        return Rgb{RedOf(c), GreenOf(c), BlueOf(c)};
    });
    Slots(*mixed, 0, 0, 5, 5, 7);
    block.clear();
    WriteC64Data(*mixed, ModeMulticolour, block);
    EXPECT_EQ(block[0], 0x70);  // %01 %11 %00 %00

    block.clear();
    // A mode the writer does not know leaves the block empty.
    WriteC64Data(*mixed, 1234, block);
    EXPECT_TRUE(block.empty());
}

TEST(Glint64C64Data, FilesHaveTheDocumentedSizesAndOffsets) {
    auto pb = PhotoPicture();
    pb->Convert(ModeFliInterlaced, true, false, true);
    // address holds the two-byte load address, low byte first: $4000 for the bitmaps and cells,
    // $3FFE for FLI, and $C000 for the second interlaced FLI file.
    struct Case {
        C64Mode mode;
        int files;
        std::size_t size[2];
        std::uint8_t address[2][2];
    } cases[] = {
        {ModeHires, 1, {8002, 0}, {{0x00, 0x40}}},
        {ModeMulticolour, 1, {8002, 0}, {{0x00, 0x40}}},
        {ModeMulticolourInterlaced, 1, {16002, 0}, {{0x00, 0x40}}},
        {ModeFli, 1, {17388, 0}, {{0xFE, 0x3F}}},
        {ModeFliInterlaced, 2, {17388, 16386}, {{0xFE, 0x3F}, {0x00, 0xC0}}},
        {ModeHiresCells, 1, {9194, 0}, {{0x00, 0x40}}},
        {ModeMulticolourCells, 1, {10219, 0}, {{0x00, 0x40}}},
        {ModeNone, 0, {0, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(BitmapFileCount(c.mode), c.files);
        for (int i = 0; i < c.files; ++i) {
            const auto file = BuildBitmapFile(*pb, c.mode, i);
            ASSERT_EQ(file.size(), c.size[i]);
            EXPECT_EQ(file[0], c.address[i][0]);
            EXPECT_EQ(file[1], c.address[i][1]);
        }
        // A file index at or past the count gives an empty file.
        EXPECT_TRUE(BuildBitmapFile(*pb, c.mode, c.files).empty());
    }

    // Where the FLI file keeps what.
    const auto fli = BuildBitmapFile(*pb, ModeFliInterlaced, 0);
    // The first interlaced FLI file is identical to the plain FLI file of the same picture.
    EXPECT_EQ(fli, BuildBitmapFile(*pb, ModeFli, 0));
    EXPECT_EQ(fli[2], pb->m_fliBackground);
    EXPECT_EQ(fli[3], pb->m_fliBackground);
    // There are eight screens, one per pixel row of a cell, each 1,024 bytes long from offset 4:
    // 1,000 bytes used and 24 zero. The bitmap therefore starts at 4 + 8 * 1024 = 8,196.
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(std::memcmp(&fli[4 + k * 1024], pb->m_fliScreen[0][k], 1000), 0);
        EXPECT_EQ(std::vector<std::uint8_t>(fli.begin() + 4 + k * 1024 + 1000,
                                            fli.begin() + 4 + (k + 1) * 1024),
                  std::vector<std::uint8_t>(24, 0));
    }
    EXPECT_EQ(std::memcmp(&fli[8196], pb->m_fliBitmap[0], 8000), 0);
    EXPECT_EQ(std::string(fli.begin() + 16361, fli.begin() + 16388), "PC TO C64 PICTURE CONVERTER");
    // After the bitmap, which ends at 16,196, come 165 zero bytes, then the 27-byte text up to
    // 16,388, then 1,000 colour bytes ending at 17,388.
    EXPECT_EQ(std::vector<std::uint8_t>(fli.begin() + 16196, fli.begin() + 16361),
              std::vector<std::uint8_t>(165, 0));
    EXPECT_EQ(std::memcmp(&fli[16388], pb->m_fliColour, 1000), 0);
    // Colour bytes hold only a colour number, so each is below 16.
    for (std::size_t i = 16388; i < fli.size(); ++i) ASSERT_LT(fli[i], 16);

    const auto second = BuildBitmapFile(*pb, ModeFliInterlaced, 1);
    // The second file loads at $C000, so file offset = address - $C000 + 2. Screens sit every
    // $400, the bitmap at $2000, and the text runs to the end at 2 + $3FE5 + 27 = 16,386.
    EXPECT_EQ(std::memcmp(&second[2 + 0x400 * 3], pb->m_fliScreen[1][3], 1000), 0);
    EXPECT_EQ(std::memcmp(&second[2 + 0x2000], pb->m_fliBitmap[1], 8000), 0);
    EXPECT_EQ(std::string(second.begin() + 2 + 0x3FE5, second.end()),
              "PC TO C64 PICTURE CONVERTER");

    // Interlaced multicolour: the odd-column bitmap follows at file offset
    // 8,002 ($5F40) without a gap.
    auto mc = PhotoPicture();
    Slots(*mc, 0, 1, 2, 3, 4);
    mc->Convert(ModeMulticolourInterlaced, false, false, false);
    const auto mci = BuildBitmapFile(*mc, ModeMulticolourInterlaced, 0);
    std::vector<std::uint8_t> odd;
    {
        std::vector<std::uint8_t> both;
        WriteC64Data(*mc, ModeMulticolourInterlaced, both);
        odd.assign(both.begin() + 8000, both.end());
    }
    EXPECT_EQ(std::vector<std::uint8_t>(mci.begin() + 8002, mci.end()), odd);

    // A picture that is not 320 x 200: the load address only.
    CPictureBuffer small;
    small.Create(10, 10);
    EXPECT_EQ(BuildBitmapFile(small, ModeHires, 0), (std::vector<std::uint8_t>{0x00, 0x40}));
}

// The cell files and the paint-program files made from a cell picture, filled
// by hand: every part where the layout says, colour numbers cut to their low
// four bits where a C64 reads only those.
TEST(Glint64C64Data, CellPictureFilesPlaceEveryPart) {
    using Bytes = std::vector<std::uint8_t>;
    auto pb = PhotoPicture();
    // The parts are filled with patterns rather than converted, so every byte can be traced to its
    // place. Colour bytes carry $A0 in the high nibble, which the files must drop.
    C64CellPicture& cells = pb->m_cells;
    for (std::size_t i = 0; i < cells.bitmap.size(); ++i)
        cells.bitmap[i] = std::uint8_t(i * 13 + 1);
    for (std::size_t i = 0; i < cells.screen.size(); ++i) cells.screen[i] = std::uint8_t(i * 7 + 3);
    for (std::size_t i = 0; i < cells.colour.size(); ++i)
        cells.colour[i] = std::uint8_t(0xA0 | i % 16);
    // Only the low nibble $E of this background is expected in the files.
    cells.background = 0x3E;
    const Bytes bitmap(cells.bitmap.begin(), cells.bitmap.end());
    const Bytes screen(cells.screen.begin(), cells.screen.end());
    Bytes colour;
    // Expected colour bytes are the low four bits of what was stored, i % 16.
    for (std::size_t i = 0; i < 1000; ++i) colour.push_back(std::uint8_t(i % 16));
    auto part = [](const Bytes& b, std::size_t at, std::size_t n) {
        return Bytes(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n));
    };

    // Glint64's files: bank 1 from $4000, file offset = address - $4000 + 2.
    const Bytes hires = BuildBitmapFile(*pb, ModeHiresCells, 0);
    // 9,194 = 2 + 8,000 bitmap bytes + 192 zero bytes + 1,000 screen bytes, with the screen at
    // $6000.
    ASSERT_EQ(hires.size(), 9194u);
    EXPECT_EQ(part(hires, 2, 8000), bitmap);
    EXPECT_EQ(part(hires, 8002, 192), Bytes(192, 0));
    EXPECT_EQ(part(hires, 0x2002, 1000), screen);
    const Bytes multi = BuildBitmapFile(*pb, ModeMulticolourCells, 0);
    // The multicolour file is the hires file, then 24 zero bytes up to $6400, then 1,000 colour
    // bytes and one background byte: 9,194 + 24 + 1,000 + 1 = 10,219.
    ASSERT_EQ(multi.size(), 10219u);
    EXPECT_EQ(part(multi, 0, 9194), hires);
    EXPECT_EQ(part(multi, 0x23EA, 24), Bytes(24, 0));
    EXPECT_EQ(part(multi, 0x2402, 1000), colour);
    EXPECT_EQ(multi[0x27EA], 0x0E);

    // Koala Painter and Art Studio: the cells' own colours; Art Studio's
    // border is the settings' border.
    const ExeColours slots{5, 1, 2, 3, 4, 6};
    const Bytes koala = BuildKoalaFile(*pb, ModeMulticolourCells, slots);
    // 10,003 = the load address $6000 (2 bytes) + 8,000 bitmap + 1,000 screen + 1,000 colour + 1
    // background byte.
    ASSERT_EQ(koala.size(), 10003u);
    EXPECT_EQ(part(koala, 0, 2), (Bytes{0x00, 0x60}));
    EXPECT_EQ(part(koala, 2, 8000), bitmap);
    EXPECT_EQ(part(koala, 8002, 1000), screen);
    EXPECT_EQ(part(koala, 9002, 1000), colour);
    EXPECT_EQ(koala[10002], 0x0E);
    const Bytes art = BuildArtStudioFile(*pb, ModeHiresCells, slots);
    // 9,009 = the load address $2000 + bitmap + screen + 7 bytes. Those 7 bytes are the border
    // from the first ExeColours field (5) followed by six zeros.
    ASSERT_EQ(art.size(), 9009u);
    EXPECT_EQ(part(art, 0, 2), (Bytes{0x00, 0x20}));
    EXPECT_EQ(part(art, 2, 8000), bitmap);
    EXPECT_EQ(part(art, 8002, 1000), screen);
    EXPECT_EQ(part(art, 9002, 7), (Bytes{5, 0, 0, 0, 0, 0, 0}));

    // Neither paint file exists for the other modes.
    EXPECT_TRUE(BuildKoalaFile(*pb, ModeHiresCells, slots).empty());
    EXPECT_TRUE(BuildKoalaFile(*pb, ModeFli, slots).empty());
    EXPECT_TRUE(BuildArtStudioFile(*pb, ModeMulticolourCells, slots).empty());
}

}  // namespace
