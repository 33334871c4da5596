/*
 * Moves pixels between the stores' packed layouts and 64-value row-major blocks, and fills, copies
 * and allocates the stores themselves.
 */
#include "kelp/engine/stores.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kelp {

// calloc reports failure with null rather than throwing, so the constructor turns that into
// std::bad_alloc.
FrameStore::FrameStore() : bytes_(static_cast<std::uint8_t*>(std::calloc(kBytes, 1))) {
    if (!bytes_) throw std::bad_alloc();
}

void FrameStore::Free::operator()(std::uint8_t* p) const { std::free(p); }

void FrameStore::read_block(int slot, int b, Block& out) const {
    // Block 41 sits at row 1, column 1, so its first pixel is at offset 1 * 8 * 320 + 8 = 2568.
    const std::uint8_t* p =
        frame(slot) + (b / kBlockColumns) * 8 * kFrameWidth + (b % kBlockColumns) * 8;
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) out[j * 8 + i] = p[j * kFrameWidth + i];
}

void FrameStore::write_block(int slot, int b, const Block& in) {
    std::uint8_t* p = frame(slot) + (b / kBlockColumns) * 8 * kFrameWidth + (b % kBlockColumns) * 8;
    // Each value is narrowed to uint8_t, so anything outside 0..255 wraps modulo 256.
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
            p[j * kFrameWidth + i] = static_cast<std::uint8_t>(in[j * 8 + i]);
}

void FrameStore::copy_from(const FrameStore& other) {
    std::memcpy(bytes_.get(), other.bytes_.get(), kBytes);
}

void FrameStore::clear() { std::memset(bytes_.get(), 0, kBytes); }

void Codebook::read_tile(int t, Block& out) const {
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) out[j * 8 + i] = values_[element(t, i, j)];
}

void Codebook::write_tile(int t, const Block& in) {
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) values_[element(t, i, j)] = in[j * 8 + i];
}

// The trailing () value-initialises the array, so every pixel starts at 0.
GreyPicture::GreyPicture(int w, int h)
    : width(w), height(h), pixels(new std::uint8_t[static_cast<std::size_t>(w) * h]()) {}

}  // namespace kelp
