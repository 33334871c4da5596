/*
 * Tests the raw output helpers. It checks which codebook mode the hires and interlace flags pick
 * and the message for each mode. It checks how levels map to two-bit codes. It checks the byte
 * layouts build_raw_codebook writes, using a decoder written here from the layout. It also checks
 * that append_vq_table writes 1024-byte tables.
 */
#include "kelp/app/raw_output.h"
#include "kelp/app/status_texts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Codebook = std::array<std::int32_t, 128 * 128>;

// The codebook is a 128 by 128 image holding 16 by 16 tiles of 8 by 8 pixels. For example, t = 17,
// i = 0, j = 3 gives row 1 * 8 + 3 = 11 and column 1 * 8 + 0 = 8, so index 11 * 128 + 8 = 1416.
std::int32_t& at(Codebook& cb, int t, int i, int j) {
    return cb[std::size_t(((t >> 4) * 8 + j) * 128 + (t & 15) * 8 + i)];
}

void fill_tile(Codebook& cb, int t, std::int32_t v) {
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) at(cb, t, i, j) = v;
}

TEST(KelpAppRawCodebook, ModeChoice) {
    EXPECT_EQ(kelp::codebook_mode(false, false), kelp::CodebookMode::Multicolour);
    EXPECT_EQ(kelp::codebook_mode(false, true), kelp::CodebookMode::Interlaced);
    // The hires flag decides alone; with it set, the interlace flag is ignored.
    EXPECT_EQ(kelp::codebook_mode(true, false), kelp::CodebookMode::Hires);
    EXPECT_EQ(kelp::codebook_mode(true, true), kelp::CodebookMode::Hires);
    EXPECT_STREQ(kelp::codebook_saved_message(kelp::CodebookMode::Hires), "Saved Hires codebook");
    EXPECT_STREQ(kelp::codebook_saved_message(kelp::CodebookMode::Interlaced),
                 "Saved interlaced codebook");
    EXPECT_STREQ(kelp::codebook_saved_message(kelp::CodebookMode::Multicolour),
                 "Saved MCol codebook");
}

TEST(KelpAppRawCodebook, LevelCodes) {
    // The four levels 149, 68, 108 and 0 map to codes 0 to 3. Every other value tested maps to
    // code 0.
    const std::pair<std::int32_t, int> cases[] = {{149, 0}, {68, 1},  {108, 2}, {0, 3},
                                                  {1, 0},   {255, 0}, {-1, 0},  {0xFF0000, 0}};
    for (auto [level, code] : cases) EXPECT_EQ(kelp::level_code(level), code) << level;
}

// Uniform tiles give whole bytes of one code in every mode.
TEST(KelpAppRawCodebook, UniformTiles) {
    struct Case {
        kelp::CodebookMode mode;
        std::int32_t value;
        std::uint8_t byte;
        std::size_t size;
    };
    const Case cases[] = {
        {kelp::CodebookMode::Hires, 149, 0xFF, 2048},
        {kelp::CodebookMode::Hires, 0, 0x00, 2048},
        {kelp::CodebookMode::Hires, 68, 0xFF, 2048},
        {kelp::CodebookMode::Multicolour, 0, 0xFF, 2048},
        {kelp::CodebookMode::Multicolour, 149, 0x00, 2048},
        {kelp::CodebookMode::Multicolour, 68, 0x55, 2048},
        {kelp::CodebookMode::Multicolour, 108, 0xAA, 2048},
        {kelp::CodebookMode::Interlaced, 0, 0xFF, 4096},
        {kelp::CodebookMode::Interlaced, 108, 0xAA, 4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode) * 1000 + c.value);
        Codebook cb{};
        // Only tiles 0 and 255 are filled, so the first and last tiles in the file can be checked
        // against untouched zero tiles.
        fill_tile(cb, 0, c.value);
        fill_tile(cb, 255, c.value);
        const auto raw = kelp::build_raw_codebook(cb, c.mode);
        ASSERT_EQ(raw.size(), c.size);
        // Interlaced output has a second 2048-byte half, and tile 0's bytes are checked there too.
        const std::size_t half = c.size == 4096 ? 2048 : 0;
        for (std::size_t j = 0; j < 8; ++j) {
            EXPECT_EQ(raw[j], c.byte);
            EXPECT_EQ(raw[255 * 8 + j], c.byte);
            if (half) {
                EXPECT_EQ(raw[half + j], c.byte);
            }
        }
        // Tile 1 is all 0 (black): code 11 in the four-level modes, bit 0 in hires.
        const std::uint8_t black = c.mode == kelp::CodebookMode::Hires ? 0x00 : 0xFF;
        EXPECT_EQ(raw[8], black);
    }
}

TEST(KelpAppRawCodebook, InterlacedHalvesExchangeBitPairs) {
    Codebook cb{};
    const std::int32_t row[8] = {149, 68, 108, 0, 149, 68, 108, 0};
    for (int i = 0; i < 8; ++i) at(cb, 17, i, 3) = row[i];
    const auto raw = kelp::build_raw_codebook(cb, kelp::CodebookMode::Interlaced);
    // The row's codes are 0,1,2,3,0,1,2,3. Half A takes pixels 0,3,4,7, with codes 0,3,0,3, giving
    // pairs 00 11 00 11 = 0x33.
    EXPECT_EQ(raw[17 * 8 + 3], 0x33);         // pixels 0, 3, 4, 7
    // Half B takes pixels 1,2,5,6, with codes 1,2,1,2, giving pairs 01 10 01 10 = 0x66.
    EXPECT_EQ(raw[2048 + 17 * 8 + 3], 0x66);  // pixels 1, 2, 5, 6
}

// A decoder written from the file layout: raw bytes back to tile pixels.
std::int32_t level_of(int code) {
    static const std::int32_t levels[4] = {149, 68, 108, 0};
    return levels[code];
}

Codebook decode_raw(const std::vector<std::uint8_t>& raw, kelp::CodebookMode mode) {
    Codebook cb{};
    for (int t = 0; t < 256; ++t)
        for (int j = 0; j < 8; ++j) {
            const std::size_t n = std::size_t(t) * 8 + j;
            for (int i = 0; i < 8; ++i) {
                std::int32_t v = 0;
                if (mode == kelp::CodebookMode::Hires) {
                    // In hires, each pixel is one bit, most significant first; a set bit reads
                    // back as 149.
                    v = (raw[n] >> (7 - i)) & 1 ? 149 : 0;
                } else if (mode == kelp::CodebookMode::Multicolour) {
                    // In multicolour, pixels 2k and 2k+1 share one bit pair; for example i = 5
                    // reads bits shifted by 6 - 4 = 2.
                    v = level_of((raw[n] >> (6 - 2 * (i / 2))) & 3);
                } else {
                    // Half A holds pixels 0, 3, 4, 7 and half B pixels 1, 2, 5, 6,
                    // each in bit pairs 0 to 3.
                    static const int half_of[8] = {0, 1, 1, 0, 0, 1, 1, 0};
                    const std::uint8_t byte = raw[half_of[i] * 2048 + n];
                    v = level_of((byte >> (6 - 2 * (i / 2))) & 3);
                }
                at(cb, t, i, j) = v;
            }
        }
    return cb;
}

TEST(KelpAppRawCodebook, DecodesBackToTheTiles) {
    std::mt19937 rng(7);
    const std::int32_t four[4] = {0, 68, 108, 149};
    for (auto mode : {kelp::CodebookMode::Hires, kelp::CodebookMode::Multicolour,
                      kelp::CodebookMode::Interlaced}) {
        SCOPED_TRACE(int(mode));
        Codebook cb{};
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                std::int32_t v =
                    mode == kelp::CodebookMode::Hires ? (rng() & 1 ? 149 : 0) : four[rng() & 3];
                // Multicolour tiles have equal pixel pairs after reindexing.
                if (mode == kelp::CodebookMode::Multicolour && (x & 1)) v = cb[y * 128 + x - 1];
                cb[std::size_t(y) * 128 + x] = v;
            }
        // The random tiles use only values the decoder can produce, so the whole codebook must
        // come back unchanged.
        EXPECT_EQ(decode_raw(kelp::build_raw_codebook(cb, mode), mode), cb);
    }
}

TEST(KelpAppVqTable, TableIs1024BytesWithZeroTail) {
    std::vector<std::uint8_t> index_map(1024, 0);
    // Only the first 1000 entries are set; b * 7 wraps modulo 256 when narrowed to a byte.
    for (int b = 0; b < 1000; ++b) index_map[b] = std::uint8_t(b * 7);
    index_map[1010] = 99;  // never part of a table
    std::vector<std::uint8_t> out;
    kelp::append_vq_table(out, index_map);
    kelp::append_vq_table(out, index_map);
    ASSERT_EQ(out.size(), 2048u);
    for (int f = 0; f < 2; ++f) {
        for (int b = 0; b < 1000; ++b) ASSERT_EQ(out[f * 1024 + b], std::uint8_t(b * 7));
        // Each appended table copies the first 1000 entries and fills the remaining 24 bytes with
        // zeros, even though entry 1010 is 99.
        for (int b = 1000; b < 1024; ++b) ASSERT_EQ(out[f * 1024 + b], 0);
    }
}

}  // namespace
