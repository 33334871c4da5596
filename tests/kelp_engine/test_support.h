// Small helpers shared by the engine tests: painting blocks and tiles.
#pragma once

#include <cstdint>
#include <random>

#include "kelp/engine/engine.h"

namespace kelp::test {

// Sets every pixel of block b of a slot (both stores) with f(i, j).
template <class F>
void paint_block(Engine& e, int slot, int b, F f) {
    Block blk;
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) blk[j * 8 + i] = f(i, j);
    e.frames().write_block(slot, b, blk);
    e.loaded_frames().write_block(slot, b, blk);
}

inline void fill_block(Engine& e, int slot, int b, int v) {
    paint_block(e, slot, b, [v](int, int) { return v; });
}

inline void fill_frame(Engine& e, int slot, int v) {
    for (int b = 0; b < kBlocks; ++b) fill_block(e, slot, b, v);
}

inline Block flat(int v) {
    Block b;
    b.fill(v);
    return b;
}

inline void set_tile(Engine& e, int t, const Block& b) { e.codebook().write_tile(t, b); }

inline Block tile_of(const Engine& e, int t) {
    Block b;
    e.codebook().read_tile(t, b);
    return b;
}

inline Block block_of(const Engine& e, int slot, int b) {
    Block blk;
    e.frames().read_block(slot, b, blk);
    return blk;
}

// A block whose 64 values spell out `id` so that different ids give
// different blocks (ids below 2^16).
inline Block distinct_block(int id) {
    Block b{};
    for (int i = 0; i < 16; ++i) b[i] = ((id >> i) & 1) ? 200 : 10;
    for (int i = 16; i < 64; ++i) b[i] = 100;
    return b;
}

// Settings of a window c .. c + n - 1 with dithering off.
inline EncoderSettings plain_settings(int amount = 256, int c = 0, int n = 1) {
    EncoderSettings s;
    s.current_frame = c;
    s.frames = n;
    s.amount = amount;
    s.dither.dither = false;
    return s;
}

}  // namespace kelp::test
