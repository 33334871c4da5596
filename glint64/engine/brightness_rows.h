// Row passes shared by the dithered brightness modes (hires, multicolour,
// interlaced multicolour).
//
// A dithered row is converted in three passes. The first adds each unit's
// bytes to the entries it received from the row below; the second walks the
// row from left to right, the only part where a unit waits for the one before
// it (through the carried right share); the third writes the colours and the
// final entries and works out the up shares for the row above. Only the
// second pass is a chain, and it does nothing but carry the right shares, so
// the first and third run as straight vector loops.
//
// The chain reads the right shares from tables, the candidates of every
// level before the level is known (hires: the shares with and without 255
// from a 16-bit table; the four-level modes: the shares of all four levels
// from one 64-bit entry), so the next unit's carry follows one table read
// after the unit's own carry. A row (in the multicolour modes, a chunk of a
// row) takes the tables only when a bound on its entries shows that no
// error can leave their window; after extreme carried error the shares are
// computed instead. The multicolour modes run two rows side by side (chunks
// of the upper row two behind), so their two chains overlap.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "glint64/engine/colour_value.h"
#include "glint64/engine/error_diffusion.h"

// Processor-specific code (x86-64 assembly and vector instructions picked
// at run time) is left out where it cannot run, and in the tests' copy of
// the engine that checks the code for any processor.
#if defined(__x86_64__) && !defined(GLINT64_PORTABLE_ONLY)
#define BRIGHTNESS_X86 1
#else
#define BRIGHTNESS_X86 0
#endif

namespace brightness {

constexpr int kWidth = 320;

// One value per unit of a row and channel.
struct alignas(64) Channels {
    std::int32_t b[kWidth];
    std::int32_t g[kWidth];
    std::int32_t r[kWidth];
};

// Right shares (error * 69 / 163, truncated toward zero) of the errors
// -kSpan .. kSpan - 1, indexed by the error itself. Saturated colours drive
// the error of single channels far out (a channel that a brightness mode
// cannot give its colour is short by up to 170 a pixel, and the diffusion
// keeps 162/163 of it), so the window is wide; the errors of neighbouring
// units lie close together, so only a small part of it is in use at a time.
constexpr std::int32_t kSpan = 65536;
const std::int16_t* RightShares();

// For the four-level modes: the right shares of a sum v less each of the
// four nominal values 0, n, 2n and 3n, each plus kShareBias, as four 16-bit
// fields of one entry (level l in bits 16l .. 16l + 15), for v = -kSpan ..
// kSpan - 1. One read gives the candidates of every level, and the level,
// known a little later, picks its field; the bias makes the field itself
// the carried share plus kShareBias, with no sign to extend. n is 85 (single
// pixels) or 170 (pairs).
//
// Before the entries, kLevelTableOffset bytes before the entry of v = 0,
// lie the field selectors by brightness sum: 16-bit entry i holds the
// selector of the level of the sums i * 64 - kLevelSumBias .. i * 64 -
// kLevelSumBias + 63 (3n times 64, 128 and 192 are whole multiples of 64, so
// a whole block has one level): 16 times the level in its low byte and the
// field width 16 in its high byte, as the bit-field extract instruction
// takes them. It covers sums within kLevelSumBias of 0.
constexpr std::int32_t kShareBias = 32768;
constexpr std::int64_t kLevelSumBias = std::int64_t(1) << 18;
constexpr std::int64_t kLevelTableBytes = 2 * (2 * kLevelSumBias / 64);
constexpr std::int64_t kLevelTableOffset = kLevelTableBytes + 8 * std::int64_t(kSpan);
constexpr std::uint16_t LevelSelector(int level) { return std::uint16_t(16 * level | 16 << 8); }
const std::uint64_t* LevelShares(int n);

// Whether the processor has the bit-field instructions of the table chains.
bool HasBitFieldInstructions();

inline std::int64_t Magnitude(std::int64_t v) { return v < 0 ? -v : v; }

// The largest magnitude of a unit's three carried shares.
inline std::int64_t LargestCarry(std::int64_t b, std::int64_t g, std::int64_t r) {
    return std::max({Magnitude(b), Magnitude(g), Magnitude(r)});
}

// Whether a row may take its right shares from the table. Every unit of the
// row has |bytes + entry| <= largest, the share carried into the row is at
// most `carried` in size and a unit's nominal value at most `nominal`, so an
// error is at most largest + carry + nominal in size, and each carried share
// at most 69/163 of that: by induction every carry stays within
// max(carried, 0.75 * (largest + nominal)), so every error the chain looks up
// stays within `reach` of the window's middle. `margin` (in 1/1024) widens
// the bound for an entry that grows during the chain.
inline bool TableFits(std::int64_t largest, std::int64_t carried, std::int64_t nominal,
                      std::int64_t margin = 0) {
    const std::int64_t carry = std::max<std::int64_t>(carried, (largest + nominal) * 3 / 4 + 1);
    const std::int64_t reach = largest + carry + nominal;
    return reach + reach * margin / 1024 + 1 < kSpan;
}

// The passes below work on the units [from, to) of a row of units; a unit
// is one pixel (`width` 1) or a pair of pixels (`width` 2). `pixels` and
// `entries` point at the row's first pixel and entry.

// Before the chain: each unit's own part per channel, its bytes plus its
// received entries, and the sum of the three plus `bias`. Returns the
// largest magnitude of the parts.
std::int32_t PrepareUnits(const std::uint32_t* pixels, int width, const Channels& in, int from,
                          int to, Channels& w, std::int32_t* sum, std::int32_t bias);

// After the chain: the error of each unit (its own part plus the carried
// share, less the nominal value of its level; `level` holds the levels
// shifted left by `shift`), its final entries (what it
// received from below plus the carried share; a pair's are those of its left
// pixel, and its right pixel's entries are kept with `keepRight` and
// cleared otherwise) and the colour of its level in its pixels, keeping
// each pixel's unused byte. Levels shifted by 0 come with width 1 only; a
// shift of -1 means hires, with the pixels' sums in place of the levels
// (lit where the sum plus the three carried shares reaches 385).
void FinishUnits(const Channels& in, const Channels& w, const Channels& carry,
                 const std::int32_t* level, int shift, int from, int to, std::int32_t nominal,
                 Channels& err, std::int32_t* entriesB, std::int32_t* entriesG,
                 std::int32_t* entriesR, int width, const std::uint32_t colours[4],
                 std::uint32_t* pixels, bool keepRight);

// Without dithering: each of the n units (`width` pixels, 1 or 2) gets the
// colour of the number of thresholds t1, t2, t3 that the sum of its bytes
// reaches, keeping each pixel's unused byte.
void PlainLevels(std::uint32_t* pixels, int n, int width, const std::uint32_t colours[4],
                 std::int32_t t1, std::int32_t t2, std::int32_t t3);

// The up shares that the n units of a row pass to the units [from, to) of
// the row above: unit k receives 31/163 of the error of unit k + 1, 49/163
// of unit k's and 13/163 of unit k - 1's, each where that unit exists.
// `small` says that every error lies within kSmallError, which allows a
// faster exact method.
constexpr std::int32_t kSmallError = 262144;
void UpShares(const Channels& errors, int n, int from, int to, Channels& above, bool small);

// The share error * weight / 163 by single-precision arithmetic: the error
// times weight / 163 in one fused multiply-add with a bias of 0.003 away from
// zero, truncated. Exact for every error within kSmallError (checked
// exhaustively by the tests): the rounding of the product is far smaller
// than the bias, and a quotient that is not whole lies at least 1/163 from
// the next whole number.
std::int32_t ShareBySingle(std::int32_t error, int weight);

// Pixel bytes as stored for a colour value (blue, green, red, then the
// unused byte, which the caller keeps).
constexpr std::uint32_t PixelBytes(COLORVALUE c) {
    return ((c >> 16) & 0xff) | (c & 0xff00) | ((c & 0xff) << 16);
}

// The pixels of a row, each read and written as one 32-bit number.
inline std::uint32_t* RowPixels(std::uint8_t* bits, int row) {
    return reinterpret_cast<std::uint32_t*>(bits) + std::size_t(row) * kWidth;
}

}  // namespace brightness
