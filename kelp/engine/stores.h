// The fixed-size stores of the Kelp engine: frame store, codebook, index map,
// block buffers, and the sizes every engine step shares.
//
// Everything here is allocated once, zero-filled, and never resized. Pixel and
// tile values are grey levels; a block or a tile is always taken as 64 values
// in row-major order (element j * 8 + i is column i, row j).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kelp {

inline constexpr int kFrameWidth = 320;
inline constexpr int kFrameHeight = 200;
inline constexpr int kFramePixels = kFrameWidth * kFrameHeight;  // 64,000
inline constexpr int kSlots = 256;
inline constexpr int kSlotSize = 65536;  // a frame uses the first 64,000 bytes

inline constexpr int kBlockColumns = 40;
inline constexpr int kBlockRows = 25;
inline constexpr int kBlocks = kBlockColumns * kBlockRows;  // 1000
inline constexpr int kBlockPixels = 64;
inline constexpr int kIndexMapSize = 1024;  // entries 1000..1023 are always 0

inline constexpr int kCodebookSide = 128;
inline constexpr int kCodebookValues = kCodebookSide * kCodebookSide;  // 16,384
inline constexpr int kTiles = 256;

// A block or tile being matched: 64 grey values, row-major.
using Block = std::array<std::int32_t, kBlockPixels>;

// Value of every element of a tile removed by closest-pair merging; no grey
// level can equal it.
inline constexpr std::int32_t kDeletedMarker = 0xFF0000;
// Delta-map value of a block whose tile number did not change.
inline constexpr std::int32_t kUnchangedMarker = 0xFF0000;

// The most distinct blocks exhaustive selection accepts.
inline constexpr int kMaxDistinctBlocks = 8000;

// 256 slots of 320 x 200 grey bytes; pixel (x, y) at y * 320 + x of the slot.
class FrameStore {
public:
    FrameStore();
    FrameStore(const FrameStore&) = delete;
    FrameStore& operator=(const FrameStore&) = delete;

    std::uint8_t* frame(int slot) {
        return bytes_.get() + static_cast<std::size_t>(slot) * kSlotSize;
    }
    const std::uint8_t* frame(int slot) const {
        return bytes_.get() + static_cast<std::size_t>(slot) * kSlotSize;
    }
    // Block b (row b / 40, column b % 40) of a slot, as 64 values.
    void read_block(int slot, int b, Block& out) const;
    void write_block(int slot, int b, const Block& in);

    // Copies all 16,777,216 bytes of another store over this one.
    void copy_from(const FrameStore& other);
    void clear();

    static constexpr std::size_t kBytes = static_cast<std::size_t>(kSlots) * kSlotSize;

private:
    // calloc: fresh zero pages from the system, touched only when used.
    struct Free {
        void operator()(std::uint8_t* p) const;
    };
    std::unique_ptr<std::uint8_t[], Free> bytes_;
};

// The codebook: a 128 x 128 picture of signed 32-bit values holding 256 tiles
// of 8 x 8; tile t sits at tile row t >> 4, tile column t & 15.
class Codebook {
public:
    Codebook() = default;

    std::int32_t* data() { return values_.data(); }
    const std::int32_t* data() const { return values_.data(); }
    std::int32_t& at(int x, int y) {
        return values_[static_cast<std::size_t>(y) * kCodebookSide + x];
    }
    std::int32_t at(int x, int y) const {
        return values_[static_cast<std::size_t>(y) * kCodebookSide + x];
    }

    // Element index of pixel (i, j) of tile t.
    static constexpr int element(int t, int i, int j) {
        return ((t >> 4) * 8 + j) * kCodebookSide + (t & 15) * 8 + i;
    }
    void read_tile(int t, Block& out) const;
    void write_tile(int t, const Block& in);

    void copy_from(const Codebook& other) { values_ = other.values_; }
    void clear() { values_.fill(0); }

private:
    std::array<std::int32_t, kCodebookValues> values_{};
};

// Tile numbers of the most recently rendered frame: entries 0..999 for blocks
// 0..999, entries 1000..1023 always 0.
using IndexMap = std::array<std::uint8_t, kIndexMapSize>;

// A 320 x 200 or 128 x 128 grey picture (every pixel is drawn with
// red = green = blue = the stored value).
struct GreyPicture {
    GreyPicture(int w, int h);
    int width;
    int height;
    std::unique_ptr<std::uint8_t[]> pixels;  // width * height, row-major
    std::uint8_t* row(int y) { return pixels.get() + static_cast<std::size_t>(y) * width; }
    const std::uint8_t* row(int y) const {
        return pixels.get() + static_cast<std::size_t>(y) * width;
    }
};

}  // namespace kelp
