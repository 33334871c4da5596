/*
 * Tests how the engine builds a codebook from frame blocks. Threshold selection keeps a block as a
 * new tile only when it is far enough from the tiles already kept. The closest-pairs merge is
 * checked against the literal pair-list version, which serves as the reference. Exhaustive
 * selection runs as a job: it collects the distinct blocks, merges them down to amount − 1 tiles,
 * and gives up past 8000 distinct blocks. The helpers fill both frame stores alike and poll a job
 * to its end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kelp/engine/closest_pairs.h"
#include "kelp/engine/closest_pairs_literal.h"
#include "kelp/engine/engine.h"
#include "tests/kelp_engine/test_support.h"

namespace kelp {
namespace {

using test::distinct_block;
using test::flat;
using test::tile_of;

// Writes the block into both the working frames and the loaded frames, so the two stores hold the
// same source whichever one a selection reads.
void put(Engine& e, int slot, int b, const Block& blk) {
    e.frames().write_block(slot, b, blk);
    e.loaded_frames().write_block(slot, b, blk);
}

// Raises the first extra_at pixels, not a single one: with_pixel(10, 32, 1) has 32 pixels at 11,
// so its absolute-difference sum from flat(10) is 32.
Block with_pixel(int base, int extra_at, int extra) {
    Block b = flat(base);
    for (int i = 0; i < extra_at; ++i) b[i] += extra;
    return b;
}

TEST(KelpThresholdSelection, Table) {
    struct Case {
        const char* name;
        int tolerance;
        std::vector<Block> blocks;  // frame 0, blocks 0.. (the rest stay as block 0)
        std::vector<int> kept;      // indices into blocks that become tiles 0..
    };
    // The cases fit a rule where a block is kept only when its absolute-difference sum from the
    // kept tiles exceeds 32 × tolerance. At T 1, 32 is dropped and 33 kept. At T 8, flat(14) is 4
    // × 64 = 256 from flat(10) and dropped, while flat(15) at 320 is kept; a squared measure
    // (1024) would have kept flat(14).
    const Case cases[] = {
        {"T 0 keeps all but exact copies",
         0,
         {flat(10), flat(10), with_pixel(10, 1, 1), flat(200)},
         {0, 2, 3}},
        {"T 1 needs a distance of 33",
         1,
         {flat(10), with_pixel(10, 32, 1), with_pixel(10, 33, 1)},
         {0, 2}},
        {"T 8 needs more than 256", 8, {flat(10), flat(14), flat(15)}, {0, 2}},
    };
    for (const Case& c : cases) {
        Engine e;
        // Blocks past the case list repeat block 0, so they add no tiles.
        for (int b = 0; b < kBlocks; ++b)
            put(e, 0, b, b < static_cast<int>(c.blocks.size()) ? c.blocks[b] : c.blocks[0]);
        EncoderSettings s = test::plain_settings();
        s.tolerance = c.tolerance;
        const auto r = e.select_threshold(s);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->blocks_found, static_cast<int>(c.kept.size())) << c.name;
        EXPECT_EQ(r->tiles, static_cast<int>(c.kept.size())) << c.name;
        for (std::size_t t = 0; t < c.kept.size(); ++t)
            EXPECT_EQ(tile_of(e, t), c.blocks[c.kept[t]]) << c.name;
        // The slot right after the kept tiles must read back as black.
        EXPECT_EQ(tile_of(e, static_cast<int>(c.kept.size())), flat(0)) << c.name;
    }
}

TEST(KelpThresholdSelection, NeverWritesTile255) {
    Engine e;
    for (int b = 0; b < kBlocks; ++b) put(e, 0, b, distinct_block(b < 300 ? b : 0));
    // Prefilling with flat(77) makes the flat(0) check on tile 255 show that the selection cleared
    // that slot rather than leaving it.
    for (int t = 0; t < kTiles; ++t) e.codebook().write_tile(t, flat(77));
    EncoderSettings s = test::plain_settings();
    s.tolerance = 0;
    ASSERT_TRUE(e.start_threshold_selection(s));
    const JobOutcome out = e.wait(s, {}, 1);
    ASSERT_EQ(out.kind, JobKind::ThresholdSelection);
    const auto* r = out.get<ThresholdSelectionResult>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(tile_of(e, 254), distinct_block(254));
    EXPECT_EQ(tile_of(e, 255), flat(0));
    // The count stops at 256 (tile 255 is counted but not written).
    EXPECT_EQ(r->blocks_found, 256);
    EXPECT_EQ(r->tiles, 255);
    EXPECT_EQ(r->tolerance, 0);
    EXPECT_FALSE(r->window.clamped());
    EXPECT_FALSE(e.busy());
}

TEST(KelpClosestPairs, TiesGoToTheEarliestPair) {
    struct Case {
        const char* name;
        std::vector<int> tiles;  // flat values
        int amount;
        std::vector<int> result;  // flat values of tiles 0.. after merging
    };
    // Merging replaces a pair with the mean of its values and moves the later tiles down, zeroing
    // the last slot. In the chain, 0 and 8 give 4, then 4 and 20 give 12, then 200 and 255 give
    // 227 (227.5 truncated), leaving amount − 1 = 2 tiles.
    const Case cases[] = {
        // (0,2) and (1,3) are both 640 apart: the smaller first tile wins.
        {"first tile decides", {0, 100, 10, 110}, 4, {5, 100, 110, 0}},
        // (0,1) and (0,2) both 640: the smaller second tile wins.
        {"second tile decides", {50, 60, 40, 200}, 4, {55, 40, 200, 0}},
        // Merged tiles take part again with their new value.
        {"chain", {0, 8, 20, 200, 255}, 3, {12, 227, 0}},
    };
    for (const Case& c : cases) {
        // Each tile takes 64 consecutive values. Only value 5 of each tile is checked, since the
        // tiles are flat.
        std::vector<std::int32_t> fast(static_cast<std::size_t>(kTiles + 1) * 64 + 1, 0);
        for (std::size_t t = 0; t < c.tiles.size(); ++t)
            std::fill(fast.begin() + t * 64, fast.begin() + (t + 1) * 64, c.tiles[t]);
        std::vector<std::int32_t> literal(fast);
        merge_closest_pairs(fast.data(), static_cast<int>(c.tiles.size()), c.amount);
        merge_closest_pairs_literal(literal.data(), static_cast<int>(c.tiles.size()), c.amount);
        EXPECT_EQ(fast, literal) << c.name;
        for (std::size_t t = 0; t < c.result.size(); ++t)
            EXPECT_EQ(fast[t * 64 + 5], c.result[t]) << c.name << t;
    }
}

TEST(KelpClosestPairs, SameMergesAsThePairList) {
    std::mt19937 rng(11);
    for (int round = 0; round < 12; ++round) {
        const int n = 40 + round * 25;
        // The amount runs from 2 up to min(n − 2, 255) + 1, so every round merges at least once.
        const int amount = 2 + static_cast<int>(rng() % std::min(n - 2, 255));
        // Half the rounds draw from a few values, which makes ties common.
        const int levels = round % 2 ? 4 : 256;
        std::vector<std::int32_t> fast(static_cast<std::size_t>(std::max(n, kTiles + 1)) * 64 + 1,
                                       0);
        for (int i = 0; i < n * 64; ++i)
            fast[i] = static_cast<int>(rng() % levels) * (255 / (levels - 1));
        std::vector<std::int32_t> literal(fast);
        JobState job;
        merge_closest_pairs(fast.data(), n, amount, &job);
        merge_closest_pairs_literal(literal.data(), n, amount);
        ASSERT_EQ(fast, literal) << "n " << n << " amount " << amount;
        // The job counters must agree with the merge count: with n = 40 and amount = 16, remaining
        // is 15 and merges is 25.
        EXPECT_EQ(job.remaining.load(), std::min(n, amount - 1));
        EXPECT_EQ(job.merges.load(), std::max(0, n - (amount - 1)));
    }
}

// Frames 0..frames-1 hold distinct_block(id) for ids 0..distinct-1 in block
// order; the remaining blocks repeat id 0.
void fill_distinct(Engine& e, int frames, int distinct) {
    for (int f = 0; f < frames; ++f)
        for (int b = 0; b < kBlocks; ++b) {
            const int id = f * kBlocks + b;
            put(e, f, b, distinct_block(id < distinct ? id : 0));
        }
}

// Runs an exhaustive selection as a job, polled to its end.
ExhaustiveSelectionResult run_exhaustive(Engine& e, int frames, int amount) {
    const EncoderSettings s = test::plain_settings(amount, 0, frames);
    EXPECT_TRUE(e.start_exhaustive_selection(s));
    const JobOutcome out = e.wait(s, {}, 5);
    EXPECT_FALSE(e.busy());
    EXPECT_FALSE(out.stopped);
    const auto* r = out.get<ExhaustiveSelectionResult>();
    // A default result makes the checks below fail visibly when the outcome carries no exhaustive
    // result.
    return r ? *r : ExhaustiveSelectionResult{};
}

TEST(KelpExhaustiveSelection, FewDistinctBlocksNeedNoMerge) {
    struct Case {
        int distinct;
        int amount;
    };
    for (const Case c : {Case{6, 256}, Case{5, 4}}) {
        auto e = std::make_unique<Engine>();
        fill_distinct(*e, 2, c.distinct);
        const auto r = run_exhaustive(*e, 2, c.amount);
        EXPECT_FALSE(r.overflow);
        EXPECT_EQ(r.remaining, 0);
        EXPECT_EQ(r.merges, 0);
        EXPECT_EQ(r.distinct, c.distinct);
        // With {5, 4}, tiles 0..3 hold blocks 0..3 and the loop below it is empty. With {6, 256},
        // slot 5 still shows distinct_block(5) because the first frame's block 5 sits there.
        const int k = c.distinct - 1;  // the last distinct block is not kept
        for (int t = 0; t < k; ++t) EXPECT_EQ(tile_of(*e, t), distinct_block(t)) << t;
        // Slots up to A - 1 keep the first frame's blocks; from A on, empty.
        for (int t = k; t < c.amount; ++t)
            EXPECT_EQ(tile_of(*e, t), distinct_block(t < c.distinct ? t : 0)) << t;
        for (int t = c.amount; t < kTiles; ++t) EXPECT_EQ(tile_of(*e, t), flat(0)) << t;
    }
}

TEST(KelpExhaustiveSelection, MergesDownToAmountMinusOne) {
    auto e = std::make_unique<Engine>();
    // Forty distinct blocks leave 39 collected, so 39 − 15 = 24 merges bring them to 15 tiles.
    fill_distinct(*e, 1, 40);
    const auto r = run_exhaustive(*e, 1, 16);
    EXPECT_FALSE(r.overflow);
    EXPECT_EQ(r.remaining, 15);
    EXPECT_EQ(r.merges, 39 - 15);
    EXPECT_EQ(r.amount, 16);
    std::vector<std::int32_t> expect(static_cast<std::size_t>(kTiles + 1) * 64 + 1, 0);
    for (int t = 0; t < 39; ++t) {
        const Block b = distinct_block(t);
        std::copy(b.begin(), b.end(), expect.begin() + t * 64);
    }
    // The expected codebook is the literal merge applied to the same 39 blocks, compared across
    // all 256 slots.
    merge_closest_pairs_literal(expect.data(), 39, 16);
    for (int t = 0; t < kTiles; ++t) {
        Block b;
        std::copy(expect.begin() + t * 64, expect.begin() + (t + 1) * 64, b.begin());
        EXPECT_EQ(tile_of(*e, t), b) << t;
    }
    EXPECT_EQ(tile_of(*e, 15), flat(0));
}

TEST(KelpExhaustiveSelection, EightThousandDistinctBlocksAndOneMore) {
    {
        auto e = std::make_unique<Engine>();
        fill_distinct(*e, 9, 8000);
        const auto r = run_exhaustive(*e, 9, 256);
        EXPECT_FALSE(r.overflow);
        EXPECT_EQ(r.distinct, 8000);
        EXPECT_EQ(r.remaining, 255);
    }
    {
        auto e = std::make_unique<Engine>();
        fill_distinct(*e, 9, 8001);
        const auto r = run_exhaustive(*e, 9, 256);
        EXPECT_TRUE(r.overflow);
        EXPECT_EQ(r.distinct, 8001);
        // On overflow the codebook is left holding the first frame's blocks in slot order, and the
        // job's overflow counter reads zero again once the job ends.
        for (int t = 0; t < kTiles; ++t) EXPECT_EQ(tile_of(*e, t), distinct_block(t)) << t;
        EXPECT_EQ(e->job().overflow.load(), 0);
    }
}

}  // namespace
}  // namespace kelp
