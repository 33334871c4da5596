#include "kelp/engine/delta_coding.h"

#include <cstring>

#include "kelp/engine/stores.h"

namespace kelp {

int group_size(DeltaMethod m) {
    switch (m) {
    case DeltaMethod::X2TileBrle: return 2;
    case DeltaMethod::X4TileBrle: return 4;
    case DeltaMethod::X8TileBrle: return 8;
    default: return 0;
    }
}

namespace {

// Bit writer filling each byte from bit 7 down to bit 0.
struct BitList {
    std::uint8_t bytes[kBlocks / 8 + 2]{};
    int bits = 0;
    void append(bool one) {
        if (one) bytes[bits >> 3] |= static_cast<std::uint8_t>(0x80 >> (bits & 7));
        ++bits;
    }
};

int encode_uncompressed(const std::int32_t* delta, std::uint8_t* out) {
    for (int b = 0; b < kBlocks; ++b)
        out[b] = delta[b] == kUnchangedMarker ? 255 : static_cast<std::uint8_t>(delta[b]);
    return kBlocks;
}

int encode_block_runs(int g, const std::int32_t* delta, const std::uint8_t* tiles,
                      std::uint8_t* out) {
    const int skip_bytes = 128 / g;  // 64, 32, 16
    const int h = 2 + skip_bytes;
    BitList skip;
    BitList runs;
    std::uint8_t literals[kBlocks];
    int l = 0;
    bool first = true;
    int prev = 0;
    for (int r = 0; r < kBlockRows; ++r) {
        for (int k0 = 0; k0 < kBlockColumns; k0 += g) {
            const int base = r * kBlockColumns + k0;
            bool all_unchanged = true;
            for (int m = 0; m < g; ++m)
                if (delta[base + m] != kUnchangedMarker) all_unchanged = false;
            skip.append(all_unchanged);
            if (all_unchanged) continue;
            for (int m = 0; m < g; ++m) {
                // An unchanged block inside a coded group is coded with the tile
                // it already shows, so the player redraws it unchanged.
                const int v =
                    delta[base + m] == kUnchangedMarker ? tiles[base + m] : delta[base + m];
                if (!first && v == prev) {
                    runs.append(true);
                } else {
                    runs.append(false);
                    literals[l++] = static_cast<std::uint8_t>(v);
                    prev = v;
                    first = false;
                }
            }
        }
    }
    const int f = runs.bits / 8;
    const int p = h + f + 1;
    out[0] = static_cast<std::uint8_t>(p & 0xFF);
    out[1] = static_cast<std::uint8_t>(p >> 8);
    std::memcpy(out + 2, skip.bytes, static_cast<std::size_t>(skip_bytes));
    std::memcpy(out + h, runs.bytes, static_cast<std::size_t>(f + 1));
    std::memcpy(out + p, literals, static_cast<std::size_t>(l));
    return p + l;
}

// True when block `pos` (column 31 or later) is followed, in the same row, by
// a changed block: a record running through `pos` then saves a record that
// could not start in a column above 31.
bool bridge(const std::int32_t* delta, int pos) {
    const int row_end = (pos / kBlockColumns + 1) * kBlockColumns;
    if (pos % kBlockColumns < kXyMaxColumn) return false;
    for (int q = pos + 1; q < row_end; ++q)
        if (delta[q] != kUnchangedMarker) return true;
    return false;
}

int encode_xy(const std::int32_t* delta, const std::uint8_t* tiles, std::uint8_t* out) {
    int size = 0;
    int j = 0;
    while (j < kBlocks) {
        if (delta[j] == kUnchangedMarker) {
            ++j;
            continue;
        }
        // The column field holds 5 bits: a run that begins past column 31
        // starts at column 31 and carries the blocks in between as they are.
        int start = j;
        if (j % kBlockColumns > kXyMaxColumn) start = j - j % kBlockColumns + kXyMaxColumn;
        const int header = size;
        size += 2;
        int pos = start;
        int n = 0;
        while (n < kXyMaxRun && pos < kBlocks) {
            int v;
            if (pos < j)
                v = tiles[pos];
            else if (delta[pos] != kUnchangedMarker)
                v = delta[pos];
            else if (bridge(delta, pos))
                v = tiles[pos];
            else
                break;
            out[size++] = static_cast<std::uint8_t>(v);
            ++n;
            ++pos;
        }
        const int row = start / kBlockColumns;
        const int column = start % kBlockColumns;
        out[header] = static_cast<std::uint8_t>((row << 2) | (n >> 3));
        out[header + 1] = static_cast<std::uint8_t>(((column & 31) << 3) | (n & 7));
        j = pos;
    }
    for (int i = 0; i < 4; ++i) out[size++] = 0;
    return size;
}

}  // namespace

int encode_frame(DeltaMethod m, const std::int32_t* delta, const std::uint8_t* tiles,
                 std::uint8_t* out) {
    switch (m) {
    case DeltaMethod::XyDelta: return encode_xy(delta, tiles, out);
    case DeltaMethod::X2TileBrle:
    case DeltaMethod::X4TileBrle:
    case DeltaMethod::X8TileBrle: return encode_block_runs(group_size(m), delta, tiles, out);
    case DeltaMethod::UncompDelta: return encode_uncompressed(delta, out);
    }
    return 0;
}

}  // namespace kelp
