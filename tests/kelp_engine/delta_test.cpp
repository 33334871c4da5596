/*
 * Tests the five delta coders, both through encode_frame directly and through the Engine's whole
 * pipeline, against the reference decoders in delta_decoders.h. Hand-made maps pin exact sizes and
 * bytes; the XY coder is matched against a literal coder where runs fit its header; awkward and
 * random maps must round-trip. A full run of reindexing, frame index maps, delta maps and encoding
 * must decode back frame by frame. encode() surrounds each stream with a guard area to catch
 * writes past the size it returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "kelp/engine/delta_coding.h"
#include "kelp/engine/engine.h"
#include "tests/kelp_engine/delta_decoders.h"
#include "tests/kelp_engine/test_support.h"

namespace kelp {
namespace {

using test::TileMap;

// The order matches decode's method numbers 0..4 when cast to int, and
// RandomFramesRoundTripWithinTheirRoom indexes its sizes by position in this array.
const DeltaMethod kMethods[] = {DeltaMethod::XyDelta, DeltaMethod::X2TileBrle,
                                DeltaMethod::X4TileBrle, DeltaMethod::X8TileBrle,
                                DeltaMethod::UncompDelta};

// Delta entries of `cur` against `prev` (no markers when prev is null).
std::vector<std::int32_t> delta_of(const TileMap* prev, const TileMap& cur) {
    std::vector<std::int32_t> d(1000);
    for (int b = 0; b < 1000; ++b)
        d[b] = (prev && (*prev)[b] == cur[b]) ? kUnchangedMarker : cur[b];
    return d;
}

std::vector<std::uint8_t> encode(DeltaMethod m, const TileMap* prev, const TileMap& cur) {
    const std::vector<std::int32_t> d = delta_of(prev, cur);
    // The tile numbers of cur as bytes, passed to the coder alongside the delta entries.
    std::uint8_t tiles[1000];
    for (int b = 0; b < 1000; ++b) tiles[b] = static_cast<std::uint8_t>(cur[b]);
    // 64 guard bytes past the largest allowed frame, filled with 0xEE; any changed byte after size
    // means the coder wrote beyond its stream.
    std::vector<std::uint8_t> out(kMaxEncodedFrame + 64, 0xEE);
    const int size = encode_frame(m, d.data(), tiles, out.data());
    EXPECT_LE(size, kMaxEncodedFrame);
    for (std::size_t i = static_cast<std::size_t>(size); i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xEE) << "written past the stream at " << i;
    out.resize(static_cast<std::size_t>(size));
    return out;
}

// Every method must rebuild `cur` from `prev` exactly.
void expect_round_trip(const TileMap& prev, const TileMap& cur, const char* what,
                       bool no_tile_255 = true) {
    for (DeltaMethod m : kMethods) {
        // Callers whose map may hold tile 255 pass false, since the one-byte format cannot carry
        // that tile.
        if (m == DeltaMethod::UncompDelta && !no_tile_255) continue;
        const auto s = encode(m, &prev, cur);
        const test::Decoded d = test::decode(static_cast<int>(m), s, prev);
        ASSERT_EQ(d.error, "") << what << " method " << static_cast<int>(m);
        ASSERT_EQ(d.map, cur) << what << " method " << static_cast<int>(m);
    }
}

TileMap counting() {
    TileMap m;
    // No two neighbouring blocks are equal (199 is followed by 0), and no tile is 255.
    for (int b = 0; b < 1000; ++b) m[b] = b % 200;
    return m;
}

TEST(KelpDelta, UnchangedFrameSizes) {
    const TileMap m = counting();
    struct Case {
        DeltaMethod method;
        int size;
    };
    // An unchanged frame is the header plus one empty run-bitmap byte: 2 + 64 + 1 = 67 for X2, 2 +
    // 32 + 1 = 35 for X4 and 2 + 16 + 1 = 19 for X8; XY needs only its four-zero end mark.
    for (const Case c : {Case{DeltaMethod::X2TileBrle, 67}, Case{DeltaMethod::X4TileBrle, 35},
                         Case{DeltaMethod::X8TileBrle, 19}, Case{DeltaMethod::XyDelta, 4},
                         Case{DeltaMethod::UncompDelta, 1000}}) {
        const auto s = encode(c.method, &m, m);
        ASSERT_EQ(static_cast<int>(s.size()), c.size) << static_cast<int>(c.method);
        const int g = group_size(c.method);
        if (g) {
            const int groups = 1000 / g;
            EXPECT_EQ(s[0] | (s[1] << 8), c.size);  // P = H + 0 + 1
            for (int bit = 0; bit < 128 / g * 8; ++bit)
                EXPECT_EQ((s[2 + bit / 8] >> (7 - bit % 8)) & 1, bit < groups ? 1 : 0) << bit;
            EXPECT_EQ(s.back(), 0);  // the single, empty run-bitmap byte
        } else if (c.method == DeltaMethod::XyDelta) {
            EXPECT_EQ(s, std::vector<std::uint8_t>(4, 0));
        } else {
            EXPECT_EQ(s, std::vector<std::uint8_t>(1000, 255));
        }
    }
}

TEST(KelpDelta, FirstFrameCodesEveryBlock) {
    const TileMap m = counting();
    for (DeltaMethod method : kMethods) {
        const auto s = encode(method, nullptr, m);
        TileMap zero{};
        const test::Decoded d = test::decode(static_cast<int>(method), s, zero);
        ASSERT_EQ(d.error, "");
        EXPECT_EQ(d.map, m);
        if (method == DeltaMethod::X4TileBrle) {
            // With no previous frame, no group is skipped.
            for (int i = 2; i < 34; ++i) EXPECT_EQ(s[i], 0) << "skip byte " << i;
            // 1000 run bits: F = 125, literals 1000 (no two neighbours equal).
            EXPECT_EQ(s.size(), 35u + 125 + 1000);
        }
    }
}

TEST(KelpDelta, RunBitmapOfExactlyEightBits) {
    TileMap prev = counting(), cur = prev;
    for (int b = 0; b < 8; ++b) cur[b] = 250;  // groups 0 and 1 of X4, all one value
    const auto s = encode(DeltaMethod::X4TileBrle, &prev, cur);
    ASSERT_EQ(s.size(), 35u + 1 + 1);  // F = 1, one literal
    // P = H + 8 / 8 + 1 = 34 + 1 + 1 = 36.
    EXPECT_EQ(s[0] | (s[1] << 8), 36);
    EXPECT_EQ(s[2], 0x3F);   // groups 0 and 1 coded, 2..7 skipped
    EXPECT_EQ(s[34], 0x7F);  // one literal, then seven repeats
    EXPECT_EQ(s[35], 0x00);  // the extra, empty run-bitmap byte
    EXPECT_EQ(s[36], 250);
}

TEST(KelpDelta, UnchangedBlockInsideACodedGroupKeepsItsTile) {
    // Block 1 is unchanged (tile 1) between changed blocks 0 and 2. Coded as
    // 0x00 the player would draw tile 0 there.
    TileMap prev = counting(), cur = prev;
    cur[0] = 9;
    cur[2] = 9;
    cur[3] = 9;
    for (DeltaMethod m :
         {DeltaMethod::X2TileBrle, DeltaMethod::X4TileBrle, DeltaMethod::X8TileBrle}) {
        const auto s = encode(m, &prev, cur);
        const test::Decoded d = test::decode(static_cast<int>(m), s, prev);
        ASSERT_EQ(d.error, "");
        // Block 1 sits inside a coded group, so its own tile 1 must be coded there rather than a
        // value that stands for "unchanged".
        EXPECT_EQ(d.map[1], 1) << static_cast<int>(m);
        EXPECT_EQ(d.map, cur);
    }
}

TEST(KelpDelta, UncompressedTile255LooksUnchanged) {
    // The one-byte format has no room for both: 255 means "unchanged".
    TileMap prev = counting(), cur = prev;
    cur[10] = 255;
    const auto s = encode(DeltaMethod::UncompDelta, &prev, cur);
    EXPECT_EQ(s[10], 255);
    // Block 11 is unchanged, so it also reads 255.
    EXPECT_EQ(s[11], prev[11] == cur[11] ? 255 : cur[11]);
}

TEST(KelpDelta, XyRecordsThatFitKeepTheirLayout) {
    TileMap prev = counting(), cur = prev;
    // Blocks 41..43 form one record at row 1, column 1 with n 3, giving header bytes 4 and 11.
    cur[41] = 5;
    cur[42] = 6;
    cur[43] = 7;
    cur[990] = 1;  // row 24, column 30, running to the last block
    for (int b = 991; b < 1000; ++b) cur[b] = 2 + b - 991;
    const auto s = encode(DeltaMethod::XyDelta, &prev, cur);
    // The second record starts at block 990 with n = 10: (24 << 2) | (10 >> 3) = 97 and (30 << 3)
    // | (10 & 7) = 242.
    const std::vector<std::uint8_t> expect = {4,
                                              (1 << 3) | 3,
                                              5,
                                              6,
                                              7,
                                              (24 << 2) | 1,
                                              (30 << 3) | 2,
                                              1,
                                              2,
                                              3,
                                              4,
                                              5,
                                              6,
                                              7,
                                              8,
                                              9,
                                              10,
                                              0,
                                              0,
                                              0,
                                              0};
    EXPECT_EQ(s, expect);
}

// The XY coder straight from its description (runs of up to 63), for maps
// where every run fits the header.
std::vector<std::uint8_t> literal_xy(const std::vector<std::int32_t>& d) {
    // Called only on maps whose runs stay under 32 blocks and start in columns 0..31; only then do
    // the shifts and masks in its header bytes keep every field within its bits.
    std::vector<std::uint8_t> out;
    int j = 0;
    while (j < 1000) {
        if (d[j] == kUnchangedMarker) {
            ++j;
            continue;
        }
        const int row = j / 40, column = j - row * 40;
        int n = 0;
        std::vector<std::uint8_t> v;
        while (n < 64 && j + n < 1000 && d[j + n] != kUnchangedMarker)
            v.push_back(static_cast<std::uint8_t>(d[j + n++]));
        out.push_back(static_cast<std::uint8_t>((row << 2) | (n >> 3)));
        out.push_back(static_cast<std::uint8_t>(((column & 31) << 3) | (n & 7)));
        out.insert(out.end(), v.begin(), v.end());
        j += n;
    }
    out.insert(out.end(), 4, 0);
    return out;
}

TEST(KelpDelta, XyMatchesTheLiteralCoderWhenRunsFit) {
    std::mt19937 rng(21);
    for (int round = 0; round < 200; ++round) {
        TileMap prev = counting(), cur = prev;
        // Changes only in columns 0..30 with a gap at column 31, so no run
        // starts past column 31 or reaches 32 blocks.
        for (int b = 0; b < 1000; ++b)
            if (b % 40 < 31 && rng() % 3 == 0) cur[b] = static_cast<int>(rng() % 255);
        const auto d = delta_of(&prev, cur);
        EXPECT_EQ(encode(DeltaMethod::XyDelta, &prev, cur), literal_xy(d)) << round;
    }
}

TEST(KelpDelta, XyRunsThatDoNotFitTheHeader) {
    struct Case {
        const char* name;
        std::vector<int> changed;
    };
    std::vector<int> whole_row, late, alternate, odd, last_columns;
    // Each case breaks the single-record form: a run of 40 is longer than n can hold, columns
    // 33..39 are beyond the 5-bit column, and alternating blocks make 500 one-block records.
    for (int b = 80; b < 120; ++b) whole_row.push_back(b);  // a run of 40
    for (int b = 35; b < 40; ++b) late.push_back(b);        // starts in column 35
    for (int b = 0; b < 1000; b += 2) alternate.push_back(b);
    for (int b = 1; b < 1000; b += 2) odd.push_back(b);
    for (int r = 0; r < 25; ++r)
        for (int k : {33, 35, 37, 39}) last_columns.push_back(r * 40 + k);
    const Case cases[] = {
        {"run of 40", whole_row},
        {"starts in column 35", late},
        {"every other block", alternate},
        {"every other block, odd", odd},
        {"only columns 33..39", last_columns},
    };
    for (const Case& c : cases) {
        TileMap prev = counting(), cur = prev;
        // The new tiles run from 248 to 254, never 255, so the one-byte format stays in the round
        // trip.
        for (int b : c.changed) cur[b] = 254 - b % 7;
        expect_round_trip(prev, cur, c.name);
    }
    // Every frame changed: the first frame of a clip.
    TileMap zero{}, all = counting();
    // Tiles 1..250 differ from the zero map in every block and never reach 255.
    for (int b = 0; b < 1000; ++b) all[b] = 1 + b % 250;
    expect_round_trip(zero, all, "all changed");
}

TEST(KelpDelta, RandomFramesRoundTripWithinTheirRoom) {
    std::mt19937 rng(99);
    int largest[5] = {};
    for (int round = 0; round < 400; ++round) {
        TileMap prev, cur;
        // Tiles range from 0 to 253, so the one-byte format can always take part.
        const int values = 1 + static_cast<int>(rng() % 254);
        for (int b = 0; b < 1000; ++b) prev[b] = static_cast<int>(rng() % values);
        cur = prev;
        const unsigned density = rng() % 100;  // percent of blocks changed
        const unsigned run = 1 + rng() % 12;
        for (int b = 0; b < 1000; ++b)
            if ((b / run) % 100 < density || rng() % 100 < density / 4)
                cur[b] = static_cast<int>(rng() % values);
        expect_round_trip(prev, cur, "random");
        for (int m = 0; m < 5; ++m)
            largest[m] =
                std::max(largest[m], static_cast<int>(encode(kMethods[m], &prev, cur).size()));
    }
    // The largest stream of each method over all 400 rounds must still fit kMaxEncodedFrame.
    for (int m = 0; m < 5; ++m) EXPECT_LE(largest[m], kMaxEncodedFrame) << m;
}

// Whole pipeline: reindex a clip, take its frame index maps, delta-code it
// with every method and decode every frame back from frame 0 on.
TEST(KelpDelta, EncodedClipDecodesToTheReindexedMaps) {
    auto e = std::make_unique<Engine>();
    // Frames 2 to 7 of the engine are painted; the delta maps and encoded frames count from 0.
    const int c = 2, n = 6;
    for (int f = 0; f < n; ++f)
        for (int b = 0; b < kBlocks; ++b) {
            // Half the picture stands still; the rest moves a little each frame.
            const int shift = (b % 40) < 20 ? 0 : f * 3;
            test::paint_block(*e, c + f, b, [&](int i, int j) {
                return (i * 29 + j * 11 + b * 7 + shift * 13) % 256;
            });
        }
    for (int t = 0; t < kTiles; ++t) {
        Block blk;
        for (int i = 0; i < 64; ++i) blk[i] = (t * 37 + i * (t % 5 + 1) * 9) % 256;
        e->codebook().write_tile(t, blk);
    }
    EncoderSettings rs;
    rs.current_frame = c;
    rs.frames = n;
    rs.dither.mode = OutputMode::Interlaced;
    rs.dither.strength = 1;
    // Tile 255 would read as "unchanged" in the one-byte format; keep it out.
    rs.amount = 255;
    const auto reindexed = e->reindex_c64(rs);
    ASSERT_TRUE(reindexed);
    // Later steps use the dither settings returned by the reindexing.
    rs.dither = reindexed->dither;
    e->fill_frame_index_maps(rs);
    e->build_delta_maps();
    for (int i = 0; i < n; ++i) {
        e->render_frame(c + i, rs);
        // Rendering each frame must give the same index map the frame index maps hold.
        ASSERT_TRUE(std::equal(e->index_map().begin(), e->index_map().end(), e->frame_index_map(i)))
            << i;
    }
    // Frame 0 has no previous frame, so every block carries a tile.
    for (int k = 0; k < kBlocks; ++k) ASSERT_NE(e->delta_map(0)[k], kUnchangedMarker);
    bool some_unchanged = false;
    // The still left half must leave some blocks unchanged in frame 1.
    for (int k = 0; k < kBlocks; ++k) some_unchanged |= e->delta_map(1)[k] == kUnchangedMarker;
    EXPECT_TRUE(some_unchanged);

    for (DeltaMethod m : kMethods) {
        e->encode_all(m);
        // Each frame is decoded against the map decoded just before it, starting from zeros, so an
        // error in any frame shows in all later ones.
        TileMap shown{};
        int total = 0;
        for (int i = 0; i < n; ++i) {
            const int size = e->frame_size(i);
            ASSERT_LE(size, kMaxEncodedFrame);
            total += size;
            std::vector<std::uint8_t> s(e->encoded_frame(i), e->encoded_frame(i) + size);
            const test::Decoded d = test::decode(static_cast<int>(m), s, shown);
            ASSERT_EQ(d.error, "") << "method " << static_cast<int>(m) << " frame " << i;
            shown = d.map;
            for (int k = 0; k < kBlocks; ++k)
                ASSERT_EQ(shown[k], e->frame_index_map(i)[k])
                    << "method " << static_cast<int>(m) << " frame " << i;
        }
        // The engine's total must be the sum of the frame sizes.
        EXPECT_EQ(e->total_size(), total);
    }
}

// Uncomp Delta writes 255 for an unchanged block, so a block that changes to
// tile 255 is lost to a player: compress counts such blocks for that method.
TEST(KelpDelta, CompressCountsBlocksLostToTile255) {
    auto e = std::make_unique<Engine>();
    // 256 distinct hires tiles: row 0 spells the tile number, tile 255 is white.
    for (int t = 0; t < kTiles; ++t) {
        Block blk{};
        // Tile 255 is all white; every other tile has black rows except row 0, whose lit pixels
        // are the bits of its number, so no two tiles are alike.
        for (int i = 0; i < 64; ++i) blk[i] = t == 255 || (i < 8 && ((t >> i) & 1)) ? 255 : 0;
        e->codebook().write_tile(t, blk);
    }
    // White, white, black, white: frames 0 and 3 change every block to tile 255.
    const int shade[] = {255, 255, 0, 255};
    for (int f = 0; f < 4; ++f) test::fill_frame(*e, f, shade[f]);
    // Four frames from frame 0, with all 256 tiles in use.
    EncoderSettings s = test::plain_settings(256, 0, 4);
    s.dither.mode = OutputMode::Hires;
    // Compressing before reindexing reports that the clip was not reindexed.
    EXPECT_FALSE(e->compress(s, DeltaMethod::UncompDelta)->reindexed);  // not yet reindexed
    const auto r = e->reindex_c64(s);
    ASSERT_TRUE(r);
    s.dither = r->dither;
    for (DeltaMethod m : kMethods) {
        const auto coded = e->compress(s, m);
        ASSERT_TRUE(coded);
        EXPECT_TRUE(coded->reindexed);
        EXPECT_EQ(coded->frames, 4);
        EXPECT_EQ(coded->total, e->total_size());
        // Frames 0 and 3 each change all 1000 blocks to tile 255, so 2 * 1000 = 2000 blocks are
        // lost for the one-byte format and none for the others.
        EXPECT_EQ(coded->lost_tile255_blocks, m == DeltaMethod::UncompDelta ? 2000 : 0)
            << static_cast<int>(m);
    }
}

}  // namespace
}  // namespace kelp
