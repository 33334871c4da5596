// shapegrab, run as a program on memory dumps made in the test.
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testsupport;

namespace {

const std::string shapegrab = SHAPEGRAB_EXE;

// The sprite file expected for dump bytes [start, start + 16384) (zero where
// the dump ends) with `colour` in byte 63 of blocks 0-254.
Bytes expected_sprites(const Bytes& dump, std::size_t start, std::uint8_t colour) {
    Bytes out(16384, 0);
    for (std::size_t i = 0; i < out.size() && start + i < dump.size(); ++i)
        out[i] = dump[start + i];
    for (std::size_t k = 0; k < 255; ++k) out[k * 64 + 63] = colour;
    return out;
}

TEST(Shapegrab, CutsTheBankAndColoursAllButTheLastSprite) {
    ScratchDir dir;
    Bytes dump = pattern_bytes(65536, 7);
    dump[16383] = 0x5A;  // last byte of bank index 0
    write_bytes(dir.file("ram.bin"), dump);

    struct Case {
        std::vector<std::string> extra;  // bank number and optional colour
        std::size_t start;
        std::uint8_t colour;
    };
    const Case cases[] = {
        {{"3"}, 0, 8},
        {{"2"}, 16384, 8},
        {{"1"}, 32768, 8},
        {{"0"}, 49152, 8},
        {{"4"}, 49152, 8},
        {{"7"}, 0, 8},
        {{"-1"}, 0, 8},
        {{"3", "257"}, 0, 1},
        {{"3", "0"}, 0, 0},
        {{"2", "-1"}, 16384, 255},
        {{"+1", "15"}, 32768, 15},
        {{"3", "-q"}, 0, 8},  // a switch, not a colour: ignored
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {dir.file("ram.bin"), c.extra[0], dir.file("sprites.bin")};
        if (c.extra.size() > 1) args.push_back(c.extra[1]);
        SCOPED_TRACE(c.extra.size() > 1 ? c.extra[0] + " " + c.extra[1] : c.extra[0]);
        auto r = run_program(shapegrab, args);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.out, "");
        Bytes got = read_bytes(dir.file("sprites.bin"));
        EXPECT_EQ(got, expected_sprites(dump, c.start, c.colour));
        ASSERT_EQ(got.size(), 16384u);
        EXPECT_EQ(got[16383], dump[c.start + 16383]);  // the last sprite's own byte
    }
    // The untouched last byte of bank 3 is really the dump's.
    run_program(shapegrab, {dir.file("ram.bin"), "3", dir.file("sprites.bin")});
    EXPECT_EQ(read_bytes(dir.file("sprites.bin"))[16383], 0x5A);
}

TEST(Shapegrab, FillsWhatAShortDumpLacksWithZeros) {
    ScratchDir dir;
    struct Case {
        std::size_t dump_size;
        const char* bank;
        std::size_t start;
    };
    const Case cases[] = {
        {20000, "2", 16384},  // part of the bank, then zeros
        {20000, "1", 32768},  // nothing of the bank at all
        {0, "3", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dump_size) + " bytes, bank " + c.bank);
        Bytes dump = pattern_bytes(c.dump_size, 3);
        write_bytes(dir.file("ram.bin"), dump);
        auto r = run_program(shapegrab, {dir.file("ram.bin"), c.bank, dir.file("sprites.bin")});
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(read_bytes(dir.file("sprites.bin")), expected_sprites(dump, c.start, 8));
    }
}

TEST(Shapegrab, ReportsBadArgumentsWithoutWriting) {
    ScratchDir dir;
    write_bytes(dir.file("ram.bin"), pattern_bytes(65536, 1));
    const std::string usage =
        "Usage: shapegrab <ramdump file> <banknumber> <destination file> [spritecolor]\n";
    const std::string out = dir.file("sprites.bin");
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string text;
    };
    const Case cases[] = {
        {{}, 1, usage},
        {{dir.file("ram.bin"), "3"}, 1, usage},
        {{"--help"}, 0, usage},
        {{dir.file("ram.bin"), "two", out}, 1, "Bank number is not a decimal number: two\n"},
        {{dir.file("ram.bin"), "", out}, 1, "Bank number is not a decimal number: \n"},
        {{dir.file("ram.bin"), "3", out, "0x0f"},
         1,
         "Sprite colour is not a decimal number: 0x0f\n"},
        {{dir.file("ram.bin"), "3", out, "7 "}, 1, "Sprite colour is not a decimal number: 7 \n"},
        {{dir.file("missing.bin"), "3", out}, 1, "Error opening source!\n"},
        {{dir.file("ram.bin"), "3", dir.file("no/such/sprites.bin")}, 1, "Error opening source!\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = run_program(shapegrab, c.args);
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.out, c.text);
        EXPECT_FALSE(file_exists(out));
    }
    if (file_exists("/dev/full")) {  // takes no bytes: the failure is reported, not success
        auto r = run_program(shapegrab, {dir.file("ram.bin"), "3", "/dev/full"});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, "Error writing destination!\n");
    }
}

}  // namespace
