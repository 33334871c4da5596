// The self-displaying programs as files: what each viewer looks like from
// outside (load address, BASIC line, where the picture lands, the text it
// leaves), the bytes the builder patches and the blocks it appends.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "glint64/engine/mode_codes.h"
#include "glint64/engine/palette.h"
#include "glint64/engine/picture_buffer.h"
#include "glint64/engine/settings.h"
#include "glint64/output/c64_data.h"
#include "glint64/output/exe_builder.h"
#include "glint64/output/viewers/resource.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct ViewerLayout {
    int modeCommand;
    const char* resource;
    std::size_t size;        // with the load address
    std::uint16_t link;      // link of the BASIC line
    std::uint16_t line;      // BASIC line number
    const char* sys;         // what follows the SYS token
    std::uint16_t code;      // code start address
    std::uint16_t picture;   // where the appended data begins
    bool textInScreenCodes;  // false: upper-case ASCII
    bool hasText;            // the FLI viewers carry none
    std::size_t fileSize;    // with a converted picture appended
};

const ViewerLayout kViewers[] = {
    {ID_MODE_HIRES, "#5000", 193, 0x080B, 2002, "2072", 0x0818, 0x08C0, true, true, 8193},
    {ID_MODE_MULTICOLOUR, "#5008", 241, 0x080B, 2002, "2072", 0x0818, 0x08F0, true, true, 8241},
    {ID_MODE_MULTICOLOUR_INTERLACED, "#5009", 305, 0x080C, 2002, " 2072", 0x0818, 0x0930, false,
     true, 16305},
    {ID_MODE_FLI, "#5016", 423, 0x080B, 0, "2064", 0x0810, 0x09A6, false, false, 17809},
    {ID_MODE_FLI_INTERLACED, "#5017", 468, 0x080B, 0, "2064", 0x0810, 0x09D3, false, false, 34238},
    {ID_MODE_HIRES_CELLS, "#5002", 219, 0x080B, 10, "2061", 0x080D, 0x08DA, false, false, 9411},
    {ID_MODE_MULTICOLOUR_CELLS, "#5010", 288, 0x080B, 10, "2061", 0x080D, 0x091F, false, false,
     10505},
};

std::uint16_t Word(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Offset in the file of a C64 address of a program loaded at $0801.
std::size_t Offset(std::uint16_t address) { return address - 0x07FF; }

// A small picture with something in every colour slot: columns in all 16
// palette colours, converted like the live view would.
void ConvertStripes(CPictureBuffer& picture, C64Mode mode, const ExeColours& c) {
    ASSERT_TRUE(picture.Create(320, 200));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const COLORVALUE v = C64Palette[(x / 8 + y / 8) % 16];
            std::uint8_t* p = picture.PixelAt(x, y);
            p[0] = static_cast<std::uint8_t>(v >> 16);
            p[1] = static_cast<std::uint8_t>(v >> 8);
            p[2] = static_cast<std::uint8_t>(v);
        }
    picture.m_clrD020 = C64Palette[c.d020];
    picture.m_clrD021 = C64Palette[c.d021];
    picture.m_clrD800 = C64Palette[c.d800];
    picture.m_clrMulti01 = C64Palette[c.multi01];
    picture.m_clrMulti10 = C64Palette[c.multi10];
    picture.m_clrMulti11 = C64Palette[c.multi11];
    picture.Convert(mode, false, false, true);
}

TEST(ViewerResources, LayoutOfEachViewer) {
    for (const ViewerLayout& v : kViewers) {
        SCOPED_TRACE(v.resource);
        const auto bytes = glint64::FindBinaryResource(v.resource);
        ASSERT_EQ(bytes.size(), v.size);
        EXPECT_EQ(Word(bytes, 0), 0x0801);
        EXPECT_EQ(Word(bytes, 2), v.link);
        EXPECT_EQ(Word(bytes, 4), v.line);
        EXPECT_EQ(bytes[6], 0x9E);  // SYS
        const std::string sys(v.sys);
        EXPECT_EQ(std::string(bytes.begin() + 7, bytes.begin() + 7 + sys.size()), sys);
        // The line ends with a zero and the program with two more, right
        // where the link points.
        EXPECT_EQ(bytes[7 + sys.size()], 0);
        EXPECT_EQ(Offset(v.link), 7 + sys.size() + 1);
        EXPECT_EQ(Word(bytes, Offset(v.link)), 0);
        // The SYS address is the code start, and the picture data starts
        // right behind the program.
        EXPECT_EQ(std::stoi(sys), v.code);
        EXPECT_EQ(0x07FF + v.size, v.picture);
        // The code begins with SEI.
        EXPECT_EQ(bytes[Offset(v.code)], 0x78);

        if (v.hasText) {
            const std::string text = "C64 PICTURE VIEW";
            for (std::size_t i = 0; i < 16; ++i) {
                std::uint8_t expected = static_cast<std::uint8_t>(text[i]);
                if (v.textInScreenCodes) expected &= 0x3F;
                EXPECT_EQ(bytes[v.size - 16 + i], expected) << "text byte " << i;
            }
        }
    }
    EXPECT_TRUE(glint64::FindBinaryResource("#5001").empty());
    EXPECT_TRUE(glint64::FindBinaryResource("5000").empty());
}

// Every patch point must be the operand of an immediate load, or the
// builder would overwrite code.
TEST(ViewerResources, PatchPointsAreImmediateOperands) {
    const ExeColours any;
    for (const ViewerLayout& v : kViewers) {
        SCOPED_TRACE(v.resource);
        const auto bytes = glint64::FindBinaryResource(v.resource);
        for (const ViewerPatch& p : ViewerPatches(ModeCodeOf(v.modeCommand), any)) {
            ASSERT_LT(p.offset, bytes.size());
            const std::uint8_t opcode = bytes[p.offset - 1];
            EXPECT_TRUE(opcode == 0xA9 || opcode == 0xA2 || opcode == 0xA0)
                << "offset " << p.offset << " follows opcode " << int(opcode);
        }
    }
}

TEST(ExeBuilder, PatchValuesForColourSettings) {
    struct Case {
        C64Mode mode;
        ExeColours colours;  // d020, d021, d800, multi01, multi10, multi11
        std::vector<ViewerPatch> expected;
    };
    const Case cases[] = {
        {ModeHires, {0, 11, 15, 0, 0, 0}, {{33, 0x00}, {38, 0xFB}}},
        {ModeHires, {14, 9, 8, 0, 0, 0}, {{33, 0x0E}, {38, 0x89}}},
        // Numbers above 15 keep only what fits: AND 15, and the screen byte
        // AND 255 after the shift.
        {ModeHires, {17, 18, 17, 0, 0, 0}, {{33, 0x01}, {38, 0x12}}},
        {ModeMulticolour, {6, 0, 1, 11, 12, 15}, {{39, 6}, {44, 0}, {51, 0xBC}, {65, 0x0F}}},
        {ModeMulticolourInterlaced,
         {6, 14, 1, 11, 12, 15},
         {{39, 6}, {44, 14}, {55, 0xBC}, {152, 0x0F}}},
        // The cell viewers take every colour but the border from their block.
        {ModeHiresCells, {6, 14, 1, 11, 12, 15}, {{16, 6}}},
        {ModeMulticolourCells, {17, 14, 1, 11, 12, 15}, {{16, 1}}},
        {ModeFli, {6, 14, 1, 11, 12, 15}, {}},
        {ModeFliInterlaced, {6, 14, 1, 11, 12, 15}, {}},
        {ModeNone, {6, 14, 1, 11, 12, 15}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto patches = ViewerPatches(c.mode, c.colours);
        ASSERT_EQ(patches.size(), c.expected.size());
        for (std::size_t i = 0; i < patches.size(); ++i) {
            EXPECT_EQ(patches[i].offset, c.expected[i].offset);
            EXPECT_EQ(int(patches[i].value), int(c.expected[i].value));
        }
    }
}

TEST(ExeBuilder, JoinsPatchedViewerAndBlocks) {
    const ExeColours colours{0, 11, 15, 11, 12, 15};
    for (const ViewerLayout& v : kViewers) {
        SCOPED_TRACE(v.resource);
        CPictureBuffer picture;
        ConvertStripes(picture, ModeCodeOf(v.modeCommand), colours);

        Bytes program;
        ASSERT_TRUE(BuildC64Executable(picture, ModeCodeOf(v.modeCommand), colours, program));
        ASSERT_EQ(program.size(), v.fileSize);

        // The viewer, with the patched bytes and nothing else changed.
        Bytes viewer(glint64::FindBinaryResource(v.resource).begin(),
                     glint64::FindBinaryResource(v.resource).end());
        for (const ViewerPatch& p : ViewerPatches(ModeCodeOf(v.modeCommand), colours))
            viewer[p.offset] = p.value;
        EXPECT_TRUE(std::equal(viewer.begin(), viewer.end(), program.begin()));

        // Then exactly the blocks of the bitmap files.
        Bytes blocks;
        const C64Mode kind = ModeCodeOf(v.modeCommand);
        WriteC64Data(picture, kind, blocks);
        if (kind == ModeFliInterlaced) WriteC64Data(picture, FliSecondField, blocks);
        EXPECT_TRUE(std::equal(blocks.begin(), blocks.end(), program.begin() + v.size));
    }
}

TEST(ExeBuilder, FliBlocksLandWhereTheViewersExpectThem) {
    const ExeColours colours{3, 0, 1, 0, 0, 0};
    CPictureBuffer picture;
    ConvertStripes(picture, ModeFliInterlaced, colours);

    Bytes fli, ifli;
    ASSERT_TRUE(BuildC64Executable(picture, ModeFli, colours, fli));
    ASSERT_TRUE(BuildC64Executable(picture, ModeFliInterlaced, colours, ifli));
    // The background colour number heads the FLI block, at $09A6.
    EXPECT_EQ(fli[423], picture.m_fliBackground);
    EXPECT_EQ(fli[424], picture.m_fliBackground);
    // Interlaced: the second-field block starts at file offset 17,854
    // ($4DBD) with field 1's first screen.
    ASSERT_EQ(ifli.size(), 34238u);
    EXPECT_EQ(Offset(0x4DBD), 17854u);
    EXPECT_TRUE(std::equal(picture.m_fliScreen[1][0], picture.m_fliScreen[1][0] + 1000,
                           ifli.begin() + 17854));
    EXPECT_EQ(std::string(ifli.end() - 27, ifli.end()), "PC TO C64 PICTURE CONVERTER");
}

TEST(ExeBuilder, PictureWithoutSectionGivesTheViewerAlone) {
    CPictureBuffer picture;  // never created: 0 x 0
    Bytes program;
    ASSERT_TRUE(BuildC64Executable(picture, ModeFliInterlaced, ExeColours{}, program));
    EXPECT_EQ(program.size(), 468u);
}

TEST(ExeBuilder, UnknownModeWritesNothing) {
    CPictureBuffer picture;
    ASSERT_TRUE(picture.Create(320, 200));
    Bytes program{1, 2, 3};
    EXPECT_FALSE(BuildC64Executable(picture, ModeNone, ExeColours{}, program));
    EXPECT_FALSE(BuildC64Executable(picture, C64Mode(3), ExeColours{}, program));
    // A settings record names its mode by command number; a mode code stored
    // there is no mode.
    for (int stored : {32801, int(ModeHires)}) {
        CSettingsFields settings;
        settings.Mode = stored;
        EXPECT_FALSE(BuildC64Executable(picture, settings, program)) << stored;
    }
    EXPECT_EQ(program, (Bytes{1, 2, 3}));
}

}  // namespace
