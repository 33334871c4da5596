// Decoders for the five delta streams, written from the stream layout alone
// (not from the encoder): each rebuilds a frame's 1000 tile numbers from the
// previous frame's and the stream, and fails on any byte out of place.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelp::test {

using TileMap = std::array<int, 1000>;

struct Decoded {
    TileMap map{};
    std::string error;  // empty when the stream was well formed
};

// Exactly 1000 bytes: 255 keeps the previous tile and any other byte is the new tile, so tile 255
// cannot be written.
inline Decoded decode_uncompressed(const std::vector<std::uint8_t>& s, const TileMap& prev) {
    Decoded d{prev, ""};
    if (s.size() != 1000) return {prev, "size " + std::to_string(s.size())};
    for (int b = 0; b < 1000; ++b)
        if (s[b] != 255) d.map[b] = s[b];
    return d;
}

// Layout: bytes 0-1 hold the literal offset P (little-endian); then 128 / g skip bytes with one
// bit per group of g blocks, high bit first, where 1 means unchanged; then the run bitmap up to P
// with one bit per coded block, where 0 means read the next literal and 1 means repeat; then the
// literals up to the end. For g = 4: H = 34 and there are 250 groups.
inline Decoded decode_block_runs(int g, const std::vector<std::uint8_t>& s, const TileMap& prev) {
    Decoded d{prev, ""};
    const int skip_bytes = 128 / g;
    const std::size_t h = 2 + skip_bytes;
    if (s.size() < h + 1) return {prev, "short"};
    const std::size_t p = s[0] | (s[1] << 8);
    if (p > s.size() || p <= h) return {prev, "bad literal offset"};
    auto bit = [&](std::size_t byte0, int n) { return (s[byte0 + n / 8] >> (7 - n % 8)) & 1; };
    std::size_t lit = p;
    int run_bit = 0;
    // value carries across groups, so a repeat can continue the literal of an earlier coded group.
    int value = -1;
    for (int grp = 0; grp < 1000 / g; ++grp) {
        if (bit(2, grp)) continue;
        for (int m = 0; m < g; ++m) {
            if (h + run_bit / 8 >= p) return {prev, "run bitmap overruns the literals"};
            const int repeat = bit(h, run_bit++);
            if (!repeat) {
                if (lit >= s.size()) return {prev, "literals overrun"};
                value = s[lit++];
            } else if (value < 0) {
                return {prev, "repeat before any literal"};
            }
            d.map[grp * g + m] = value;
        }
    }
    // The bits past the last group must be clear: for g = 8 there are 125 groups in 128 bits, so 3
    // spare bits.
    for (int grp = 1000 / g; grp < skip_bytes * 8; ++grp)
        if (bit(2, grp)) return {prev, "trailing skip bit set"};
    // The run bitmap always takes run_bit / 8 + 1 bytes, one more than needed on a multiple of 8:
    // 0 bits use 1 byte and 8 bits use 2.
    if (p != h + run_bit / 8 + 1) return {prev, "literal offset does not follow the run bitmap"};
    for (int n = run_bit; n < static_cast<int>(p - h) * 8; ++n)
        if (bit(h, n)) return {prev, "trailing run bit set"};
    if (lit != s.size()) return {prev, "unused literals"};
    return d;
}

// Each record has two header bytes: the row in b0's top 6 bits, the column (0..31) in b1's top 5
// bits, and the count n (1..31) from b0's low 2 and b1's low 3 bits, followed by n tile bytes. For
// example, b0 = 4 and b1 = 11 give row 1, column 1, n 3, starting at block 41.
inline Decoded decode_xy(const std::vector<std::uint8_t>& s, const TileMap& prev) {
    Decoded d{prev, ""};
    std::size_t at = 0;
    while (true) {
        if (at + 2 > s.size()) return {prev, "no end mark"};
        const int b0 = s[at], b1 = s[at + 1];
        if (b0 == 0 && b1 == 0) break;
        const int row = b0 >> 2;
        const int column = b1 >> 3;
        const int n = ((b0 & 3) << 3) | (b1 & 7);
        if (n == 0) return {prev, "empty record"};
        const int pos = row * 40 + column;
        if (row > 24 || pos + n > 1000) return {prev, "record outside the frame"};
        if (at + 2 + n > s.size()) return {prev, "record overruns the stream"};
        for (int i = 0; i < n; ++i) d.map[pos + i] = s[at + 2 + i];
        at += 2 + n;
    }
    // The zero pair that ends the loop must be followed by two more zero bytes and nothing else.
    if (s.size() != at + 4 || s[at + 2] != 0 || s[at + 3] != 0)
        return {prev, "end mark is not four zero bytes"};
    return d;
}

// Method numbers: 0 XY, 1..3 block runs of 2, 4, 8, 4 uncompressed.
inline Decoded decode(int method, const std::vector<std::uint8_t>& s, const TileMap& prev) {
    switch (method) {
    case 0: return decode_xy(s, prev);
    case 1: return decode_block_runs(2, s, prev);
    case 2: return decode_block_runs(4, s, prev);
    case 3: return decode_block_runs(8, s, prev);
    // Method 4 and any other number fall through to the one-byte format.
    default: return decode_uncompressed(s, prev);
    }
}

}  // namespace kelp::test
