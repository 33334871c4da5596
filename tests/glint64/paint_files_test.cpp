// Koala Painter and Art Studio files, and the reader that turns them (and
// Glint64's own bitmap files) back into pictures.
#include <gtest/gtest.h>

#include "tests/glint64/convert_program.h"

#include <filesystem>
#include <fstream>

#include "common/file_io.h"
#include "common/picture_io.h"
#include "glint64/engine/conversion_pipeline.h"
#include "glint64/output/bitmap_files.h"
#include "glint64/output/c64_data.h"
#include "glint64/output/paint_files.h"
#include "glint64/output/picture_file_reader.h"
#include "tests/glint64/test_pictures.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Six different colours, none of them the defaults.
const ExeColours kColours{6, 0, 1, 2, 5, 7};  // d020, d021, d800, %01, %10, %11

// The colours go into the settings before AdjustAndConvert, so the converted picture is built from
// the same numbers the file builders are later given. The default argument keeps most tests on
// kColours.
std::unique_ptr<CPictureBuffer> ConvertedPhoto(C64Mode mode, const ExeColours& c = kColours) {
    auto pb = PhotoPicture();
    CSettings s;
    LoadDefaults(s);
    s.Mode = CommandOf(mode);
    s.d020 = c.d020, s.d021 = c.d021, s.d800 = c.d800;
    s.MULTI01 = c.multi01, s.MULTI10 = c.multi10, s.MULTI11 = c.multi11;
    // The conversion works on pb in place; the returned buffer is the converted picture, not the
    // original photo.
    AdjustAndConvert(*pb, s);
    return pb;
}

// Requires the decoded picture to show the converted picture exactly.
void ExpectSamePicture(const C64Picture& decoded, const CPictureBuffer& pb) {
    // One colour number is expected per pixel, 320 × 200 = 64000 in all, stored row by row, so
    // pixel (x, y) sits at y * 320 + x.
    ASSERT_EQ(decoded.colours.size(), 64000u);
    // ASSERT_EQ inside the loops returns from this function at the first wrong pixel, so a bad
    // decode reports one coordinate instead of thousands of failures.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(int(decoded.colours[y * 320 + x]), PixelColourNumber(pb, x, y))
                << x << "," << y;
}

// A Koala file is 2 load-address bytes, the 8000-byte bitmap, 1000 screen bytes, 1000 colour bytes
// and one background byte, so 2 + 8000 + 1000 + 1000 + 1 = 10003.
TEST(Glint64PaintFiles, KoalaLayout) {
    const auto pb = ConvertedPhoto(ModeMulticolour);
    const Bytes koala = BuildKoalaFile(*pb, kColours);
    ASSERT_EQ(koala.size(), 10003u);
    // The load address is stored low byte first, so 0x00, 0x60 means $6000.
    EXPECT_EQ(koala[0], 0x00);
    EXPECT_EQ(koala[1], 0x60);
    Bytes bitmap;
    WriteC64Data(*pb, ModeMulticolour, bitmap);
    // Only the bitmap's own length is compared, starting after the two address bytes.
    EXPECT_TRUE(std::equal(bitmap.begin(), bitmap.end(), koala.begin() + 2));
    // Every screen byte holds multi01 = 2 in the high nibble and multi10 = 5 in the low one,
    // giving 0x25.
    EXPECT_EQ(Bytes(koala.begin() + 8002, koala.begin() + 9002),
              Bytes(1000, 0x25));  // %01 high, %10 low
    // The colour bytes hold multi11 = 7.
    EXPECT_EQ(Bytes(koala.begin() + 9002, koala.begin() + 10002), Bytes(1000, 0x07));  // %11
    // The last byte is d021 = 0, the colour of %00 pixels.
    EXPECT_EQ(koala[10002], 0x00);                                                     // %00
}

// An Art Studio file is 2 address bytes, 8000 bitmap bytes, 1000 screen bytes, one border byte and
// 6 zeros, so 9009 bytes, loaded at $2000.
TEST(Glint64PaintFiles, ArtStudioLayout) {
    const auto pb = ConvertedPhoto(ModeHires);
    const Bytes art = BuildArtStudioFile(*pb, kColours);
    ASSERT_EQ(art.size(), 9009u);
    EXPECT_EQ(art[0], 0x00);
    EXPECT_EQ(art[1], 0x20);
    Bytes bitmap;
    WriteC64Data(*pb, ModeHires, bitmap);
    EXPECT_TRUE(std::equal(bitmap.begin(), bitmap.end(), art.begin() + 2));
    // With d800 = 1 for set bits and d021 = 0 for clear bits, each screen byte is 1 << 4 | 0 =
    // 0x10.
    EXPECT_EQ(Bytes(art.begin() + 8002, art.begin() + 9002),
              Bytes(1000, 0x10));  // 1-bits high, 0-bits low
    // The border byte is d020 = 6 from kColours.
    EXPECT_EQ(Bytes(art.begin() + 9002, art.end()),
              (Bytes{6, 0, 0, 0, 0, 0, 0}));  // border, then zeros
}

// The low four bits of 22, 16, 17, 18, 21 and 23 are 6, 0, 1, 2, 5 and 7, which are exactly
// kColours. The same bytes as in the layout tests are therefore expected.
TEST(Glint64PaintFiles, ColourNumbersKeepTheirLowFourBits) {
    // A damaged profile can hold numbers above 15; the conversion uses their
    // low four bits, so the files must too.
    const ExeColours wide{16 + 6, 16, 17, 18, 21, 23};
    const auto mc = ConvertedPhoto(ModeMulticolour, wide);
    const Bytes koala = BuildKoalaFile(*mc, wide);
    EXPECT_EQ(koala[8002], 0x25);
    EXPECT_EQ(koala[9002], 0x07);
    EXPECT_EQ(koala[10002], 0x00);
    const auto hires = ConvertedPhoto(ModeHires, wide);
    const Bytes art = BuildArtStudioFile(*hires, wide);
    EXPECT_EQ(art[8002], 0x10);
    EXPECT_EQ(art[9002], 6);
}

// Only a 320 × 200 picture can be written; any other size gives an empty vector rather than a
// short file.
TEST(Glint64PaintFiles, PictureOfAnotherSizeGivesNoFile) {
    CPictureBuffer small;
    small.Create(10, 10);
    EXPECT_TRUE(BuildKoalaFile(small, kColours).empty());
    EXPECT_TRUE(BuildArtStudioFile(small, kColours).empty());
}

// Every file kind the reader knows decodes to the picture it came from.
TEST(Glint64PictureReader, EveryKindDecodesToTheConvertedPicture) {
    // build is a plain function pointer, so each lambda must be captureless. They can still use
    // kColours because it is a namespace-scope constant.
    struct Case {
        C64Mode mode;
        C64PictureKind kind;
        Bytes (*build)(const CPictureBuffer&);
    } cases[] = {
        {ModeMulticolour, C64PictureKind::Koala,
         [](const CPictureBuffer& p) { return BuildKoalaFile(p, kColours); }},
        {ModeHires, C64PictureKind::ArtStudio,
         [](const CPictureBuffer& p) { return BuildArtStudioFile(p, kColours); }},
        {ModeHires, C64PictureKind::Hires,
         [](const CPictureBuffer& p) { return BuildBitmapFile(p, ModeHires, 0); }},
        {ModeMulticolour, C64PictureKind::Multicolour,
         [](const CPictureBuffer& p) { return BuildBitmapFile(p, ModeMulticolour, 0); }},
        {ModeMulticolourInterlaced, C64PictureKind::MulticolourInterlaced,
         [](const CPictureBuffer& p) { return BuildBitmapFile(p, ModeMulticolourInterlaced, 0); }},
        {ModeFli, C64PictureKind::Fli,
         [](const CPictureBuffer& p) { return BuildBitmapFile(p, ModeFli, 0); }},
        {ModeFliInterlaced, C64PictureKind::FliInterlaced,
         [](const CPictureBuffer& p) { return BuildBitmapFile(p, ModeFliInterlaced, 0); }},
        {ModeHiresCells, C64PictureKind::HiresCells,
         [](const CPictureBuffer& p) { return BuildBitmapFile(p, ModeHiresCells, 0); }},
        {ModeMulticolourCells, C64PictureKind::MulticolourCells,
         [](const CPictureBuffer& p) { return BuildBitmapFile(p, ModeMulticolourCells, 0); }},
        {ModeMulticolourCells, C64PictureKind::Koala,
         [](const CPictureBuffer& p) { return BuildKoalaFile(p, ModeMulticolourCells, kColours); }},
        {ModeHiresCells, C64PictureKind::ArtStudio,
         [](const CPictureBuffer& p) { return BuildArtStudioFile(p, ModeHiresCells, kColours); }},
    };
    // SCOPED_TRACE labels each failure with the kind and mode, since every case runs in one test.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << C64PictureKindName(c.kind) << " from mode " << c.mode);
        const auto pb = ConvertedPhoto(c.mode);
        const Bytes file = c.build(*pb);
        // Only interlaced FLI needs a second file, built from field 1. Every other case passes an
        // empty second field.
        const Bytes second =
            c.mode == ModeFliInterlaced ? BuildBitmapFile(*pb, ModeFliInterlaced, 1) : Bytes{};
        C64PictureChoices choices;
        choices.bitmapMode = c.mode;
        // The paint-program files and the cell files carry their own
        // colours: give the reader wrong ones.
        const bool ownColours = c.kind == C64PictureKind::Koala ||
                                c.kind == C64PictureKind::ArtStudio || c.mode == ModeHiresCells ||
                                c.mode == ModeMulticolourCells;
        // Colour 9 matches none of kColours, so a correct decode of these kinds proves the colours
        // came from the file and not from the choices.
        choices.colours = ownColours ? ExeColours{9, 9, 9, 9, 9, 9} : kColours;
        choices.secondField = second;
        C64Picture decoded;
        std::string error;
        // ASSERT stops the loop at the first unreadable file, so later checks never see a
        // half-filled result.
        ASSERT_TRUE(ReadC64Picture(file, choices, decoded, error)) << error;
        EXPECT_EQ(decoded.kind, c.kind);
        ExpectSamePicture(decoded, *pb);
    }
}

// Each case must fail, give a message containing the expected words, keep that message to one line
// and leave decoded.colours empty.
TEST(Glint64PictureReader, DamagedFilesAreRefusedWithAReason) {
    const auto mc = ConvertedPhoto(ModeMulticolour);
    const auto fli = ConvertedPhoto(ModeFliInterlaced);
    const Bytes koala = BuildKoalaFile(*mc, kColours);
    const Bytes art = BuildArtStudioFile(*mc, kColours);
    const Bytes fliFile = BuildBitmapFile(*fli, ModeFliInterlaced, 0);
    const Bytes secondField = BuildBitmapFile(*fli, ModeFliInterlaced, 1);
    const Bytes hiresCells = BuildBitmapFile(*ConvertedPhoto(ModeHiresCells), ModeHiresCells, 0);
    const Bytes multiCells =
        BuildBitmapFile(*ConvertedPhoto(ModeMulticolourCells), ModeMulticolourCells, 0);
    // cut keeps the first n bytes; n must not exceed the size of b.
    auto cut = [](const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + n); };
    // grown appends a single zero byte, making a file one byte too long for its kind.
    auto grown = [](Bytes b) {
        b.push_back(0);
        return b;
    };
    // moved rewrites byte 1, the high byte of the little-endian load address. For example, 0x70
    // turns a Koala file at $6000 into one at $7000.
    auto moved = [](Bytes b, std::uint8_t high) {
        b[1] = high;
        return b;
    };
    struct Case {
        const char* what;
        Bytes file;
        Bytes second;
        C64Mode bitmapMode;
        const char* says;
    } cases[] = {
        {"empty", {}, {}, ModeHires, "too short"},
        {"one byte", {0x00}, {}, ModeHires, "too short"},
        {"address only", {0x00, 0x60}, {}, ModeHires, "cut short"},
        {"Koala cut short", cut(koala, 10002), {}, ModeHires, "10003"},
        {"Koala too long", grown(koala), {}, ModeHires, "extra bytes"},
        {"Art Studio cut short", cut(art, 9000), {}, ModeHires, "9009"},
        {"Art Studio too long", grown(art), {}, ModeHires, "extra bytes"},
        {"Koala at another address", moved(koala, 0x70), {}, ModeHires, "$7000"},
        {"bitmap of odd size",
         moved(cut(koala, 9000), 0x40),
         {},
         ModeHires,
         "8,002, 9,194, 10,219 or 16,002"},
        {"hires-cells cut short", cut(hiresCells, 9193), {}, ModeHires, "this one has 9193"},
        {"multicolour-cells too long", grown(multiCells), {}, ModeHires, "this one has 10220"},
        {"bitmap without a mode",
         moved(cut(koala, 8002), 0x40),
         {},
         ModeFli,
         "hires or multicolour"},
        {"FLI cut short", cut(fliFile, 17000), {}, ModeHires, "17388"},
        {"second field alone", secondField, {}, ModeHires, "second field"},
        {"second field cut short", fliFile, cut(secondField, 100), ModeHires, "16386"},
        {"second field of another file", fliFile, koala, ModeHires, "$C000"},
    };
    // The same reader call is made for every case. Only the file, the second field and bitmapMode
    // change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        C64PictureChoices choices;
        choices.bitmapMode = c.bitmapMode;
        choices.secondField = c.second;
        C64Picture decoded;
        std::string error;
        // A 9000-byte file at $4000 matches no accepted size, so its message lists the sizes. An
        // 8002-byte bitmap at $4000 read with ModeFli is refused because such a bitmap needs hires
        // or multicolour chosen.
        EXPECT_FALSE(ReadC64Picture(c.file, choices, decoded, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // decoded.colours must stay empty, so a refused file never leaves part of a picture
        // behind.
        EXPECT_TRUE(decoded.colours.empty());
    }
}

// ---- through glint64-convert

class Glint64PaintFormats : public ConvertProgramTest {};

// EXPECT rather than ASSERT lets the function still return; a failed read gives an empty image,
// whose comparison then fails as well.
common::RgbImage ReadPng(const std::string& path) {
    common::RgbImage image;
    std::string error;
    EXPECT_TRUE(common::read_picture(path, image, &error)) << error;
    return image;
}

// Non-default border and multi01 colours make a decode that falls back to defaults show up as a
// difference.
TEST_F(Glint64PaintFormats, FilesDecodeToTheConvertersPreview) {
    // The preview is drawn in the chosen palette; decoding with the same
    // palette must give it back.
    struct Case {
        const char* mode;
        const char* format;
        std::size_t size;
        const char* palette;
        PaletteId paletteId;
    } cases[] = {
        {"multicolour", "koala", 10003, "glint", PaletteId::Glint},
        {"hires", "art", 9009, "glint", PaletteId::Glint},
        {"multicolour-cells", "koala", 10003, "glint", PaletteId::Glint},
        {"hires-cells", "art", 9009, "pepto", PaletteId::Pepto},
        {"multicolour-cells", "prg", 10219, "colodore", PaletteId::Colodore},
        {"hires-cells", "prg", 9194, "glint", PaletteId::Glint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode << " " << c.format << " " << c.palette);
        // The output is always named pic.prg whatever the format; the size check below tells the
        // formats apart.
        const auto r = RunConvert({"--mode", c.mode, "--format", c.format, "--palette", c.palette,
                                   "--border", "blue", "--multi01", "red", "--preview",
                                   Path("preview.png"), GLINT64_TEST_PHOTO, Path("pic.prg")});
        ASSERT_EQ(r.exit_code, 0) << r.out;
        Bytes file;
        ASSERT_TRUE(common::read_whole_file(Path("pic.prg"), file));
        // The cell-mode prg sizes 10219 and 9194 are two of the sizes the reader accepts for
        // bitmaps.
        ASSERT_EQ(file.size(), c.size);
        const common::RgbImage preview = ReadPng(Path("preview.png"));

        // The reader in the library.
        C64Picture decoded;
        std::string error;
        // Default choices give no mode or colours, so these files must decode from their own bytes
        // alone.
        ASSERT_TRUE(ReadC64Picture(file, C64PictureChoices{}, decoded, error)) << error;
        EXPECT_EQ(C64PictureRgb(decoded, c.paletteId), preview.rgb);

        // And the program's own --decode.
        const auto d = RunConvert({"--decode", Path("pic.prg"), "--palette", c.palette, "--preview",
                                   Path("decoded.png")});
        ASSERT_EQ(d.exit_code, 0) << d.out;
        EXPECT_EQ(ReadPng(Path("decoded.png")).rgb, preview.rgb);
    }
}

// Plain bitmap files are decoded here with the same --mode and colour options that made them,
// since the reader takes the mode and colours of those kinds from its choices.
TEST_F(Glint64PaintFormats, GlintFilesDecodeWithTheirModeAndColours) {
    const auto r = RunConvert({"--mode", "fli-interlaced", "--preview", Path("preview.png"),
                               GLINT64_TEST_PHOTO, Path("pic.prg")});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    // No --second is passed for the interlaced FLI decode.
    const auto d = RunConvert(
        {"--mode", "fli-interlaced", "--decode", Path("pic.prg"), "--preview", Path("d.png")});
    ASSERT_EQ(d.exit_code, 0) << d.out;
    EXPECT_EQ(ReadPng(Path("d.png")).rgb, ReadPng(Path("preview.png")).rgb);

    const auto m = RunConvert({"--mode", "multicolour", "--multi10", "cyan", "--preview",
                               Path("mc.png"), GLINT64_TEST_PHOTO, Path("mc.prg")});
    ASSERT_EQ(m.exit_code, 0) << m.out;
    const auto md = RunConvert({"--mode", "multicolour", "--multi10", "cyan", "--decode",
                                Path("mc.prg"), "--preview", Path("mcd.png")});
    ASSERT_EQ(md.exit_code, 0) << md.out;
    EXPECT_EQ(ReadPng(Path("mcd.png")).rgb, ReadPng(Path("mc.png")).rgb);
}

// The modes that sort pixels into the colour slots draw them in the chosen
// palette; their bitmap files must still hold the bits of those slots.
TEST_F(Glint64PaintFormats, SlotModesKeepTheirBitsInEveryPalette) {
    // Each mode is paired with each palette, six runs in all, and each run reuses the same file
    // names.
    for (const char* mode : {"hires", "multicolour", "multicolour-interlaced"})
        for (const char* palette : {"pepto", "colodore"}) {
            SCOPED_TRACE(::testing::Message() << mode << " " << palette);
            // A non-default multi10 makes the colour slots differ from the defaults, so slot bits
            // that were lost would change the decoded picture.
            const auto r =
                RunConvert({"--mode", mode, "--palette", palette, "--multi10", "cyan", "--preview",
                            Path("p.png"), GLINT64_TEST_PHOTO, Path("pic.prg")});
            ASSERT_EQ(r.exit_code, 0) << r.out;
            const auto d = RunConvert({"--mode", mode, "--palette", palette, "--multi10", "cyan",
                                       "--decode", Path("pic.prg"), "--preview", Path("d.png")});
            ASSERT_EQ(d.exit_code, 0) << d.out;
            EXPECT_EQ(ReadPng(Path("d.png")).rgb, ReadPng(Path("p.png")).rgb);
        }
}

// A fault of the second field of interlaced FLI names the second file, not the first.
TEST_F(Glint64PaintFormats, AFaultOfTheSecondFieldNamesItsFile) {
    // The converter writes the second field of interlaced FLI to pic-2.prg next to pic.prg.
    const auto r = RunConvert({"--mode", "fli-interlaced", GLINT64_TEST_PHOTO, Path("pic.prg")});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    Bytes second;
    ASSERT_TRUE(common::read_whole_file(Path("pic-2.prg"), second));
    // elsewhere moves the second field's load address high byte to $40.
    const Bytes elsewhere = [&] {
        Bytes b = second;
        b[1] = 0x40;
        return b;
    }();
    // cut drops one byte from the end of the second field.
    const Bytes cut(second.begin(), second.end() - 1);
    for (const Bytes* field : {&elsewhere, &cut}) {
        // The temporary ofstream is closed at the end of this statement, so field2.prg is complete
        // before the program reads it.
        std::ofstream(Path("field2.prg"), std::ios::binary)
            .write(reinterpret_cast<const char*>(field->data()), std::streamsize(field->size()));
        const auto d = RunConvert({"--mode", "fli-interlaced", "--decode", Path("pic.prg"),
                                   "--second", Path("field2.prg"), "--preview", Path("o.png")});
        // Exit code 1, a message naming field2.prg, and no preview file are all required for both
        // damaged fields.
        EXPECT_EQ(d.exit_code, 1) << d.out;
        EXPECT_NE(d.out.find(Path("field2.prg") + ": the second field"), std::string::npos)
            << d.out;
        EXPECT_FALSE(fs::exists(Path("o.png")));
    }
}

// The inner block closes both streams, so short.kla holds its 4 bytes and big.bin its 100000 bytes
// before any run.
TEST_F(Glint64PaintFormats, RefusalsSayWhyAndWriteNothing) {
    {
        // short.kla carries only the $6000 address and two bytes, which the decoder reports as cut
        // short.
        std::ofstream(Path("short.kla"), std::ios::binary) << std::string("\x00\x60\x01\x02", 4);
        std::ofstream big(Path("big.bin"), std::ios::binary);
        big << std::string(100000, '\x40');
    }
    // Every case must fail with exit code 1 and a message containing the expected words.
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--format", "koala", GLINT64_TEST_PHOTO, Path("o.prg")}, "--mode multicolour"},
        {{"--format", "art", "--mode", "multicolour", GLINT64_TEST_PHOTO, Path("o.prg")},
         "--mode hires"},
        {{"--format", "koala", "--mode", "fli", GLINT64_TEST_PHOTO, Path("o.prg")}, "not fli"},
        {{"--format", "gif", GLINT64_TEST_PHOTO, Path("o.prg")}, "prg, koala or art"},
        {{"--decode", Path("short.kla"), "--preview", Path("o.png")}, "cut short"},
        {{"--decode", Path("big.bin"), "--preview", Path("o.png")}, "too long"},
        {{"--decode", Path("missing.kla"), "--preview", Path("o.png")}, "missing.kla"},
        {{"--decode", Path("short.kla")}, "--preview"},
        {{"--decode", Path("short.kla"), "--preview", Path("short.kla")}, "overwrite"},
        {{"--decode", Path("short.kla"), "--second", Path("field2.prg"), "--preview",
          Path("field2.prg")},
         "overwrite"},
        {{"--decode", Path("short.kla"), "--preview", Path("o.png"), Path("extra")},
         "no other file"},
    };
    // o.prg and o.png are checked after every case, so no refused run may leave either file.
    for (const auto& c : cases) {
        const auto r = RunConvert(c.args);
        EXPECT_EQ(r.exit_code, 1) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(Path("o.prg")));
        EXPECT_FALSE(fs::exists(Path("o.png")));
    }
    // short.kla is still 4 bytes, which shows the refusal to overwrite it as a preview left the
    // input untouched.
    EXPECT_EQ(fs::file_size(Path("short.kla")), 4u);
}

}  // namespace
