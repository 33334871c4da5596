// Per-frame delta streams of a reindexed clip.
//
// A delta map holds, for each of the 1000 blocks, the tile number or the
// unchanged marker (same tile as in the previous frame). Each frame becomes
// one byte stream of at most kMaxEncodedFrame bytes in one of five methods:
//   XY Delta      records (row, column, run length n) + n tile numbers, then 4 zero bytes;
//                 a record holds at most 31 blocks and starts in a column below 32;
//   X2/X4/X8 Tile BRLE
//                 P (2 bytes, offset of the literals), a skip bitmap with one bit
//                 per group of G blocks along a row (1 = all unchanged), a run
//                 bitmap with one bit per block of the coded groups (1 = same as
//                 the previous literal), then the literals;
//   Uncomp Delta  1000 bytes, 255 for an unchanged block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelp {

enum class DeltaMethod : int {
    XyDelta = 0,
    X2TileBrle = 1,
    X4TileBrle = 2,
    X8TileBrle = 3,
    UncompDelta = 4,
};

// Room reserved for one encoded frame; no method produces more.
inline constexpr int kMaxEncodedFrame = 1536;

// Longest XY Delta record: the run-length field has 5 bits.
inline constexpr int kXyMaxRun = 31;
// Highest column an XY Delta record can start in: the column field has 5 bits.
inline constexpr int kXyMaxColumn = 31;

// Group size of a block-run method (2, 4 or 8), 0 for the others.
int group_size(DeltaMethod m);

// Encodes one frame. `delta` holds 1000 entries (tile number or
// kUnchangedMarker); `tiles` holds the frame's own 1000 tile numbers, which
// the coders write where an unchanged block has to be coded. Returns the
// number of bytes written to `out` (room for kMaxEncodedFrame bytes).
int encode_frame(DeltaMethod m, const std::int32_t* delta, const std::uint8_t* tiles,
                 std::uint8_t* out);

}  // namespace kelp
