// The second packed format ("x"): a bit-oriented LZ with a window of the
// whole 64 KB, written by squeezo -x and read by unsqueezo and depack_x.s.
//
// A stream starts with the byte kXMagic ($A5). The classic format can never
// start with an odd byte: bit 0 of its first control byte describes the
// first item, which must be a literal since there is no output yet to refer
// to. So a stream starting with $A5 is in the second format, and every other
// stream is read as before (one starting with another odd byte is a damaged
// classic stream, refused as such).
//
// Behind the magic byte, bits and whole bytes are interleaved in one byte
// stream. Bits are taken from a bit buffer, most significant bit first; when
// a bit is needed and the buffer is empty, the next stream byte becomes the
// buffer. Whole bytes (literals, the low byte of an offset) are taken from
// the stream at the moment they are needed.
//
// Numbers are interleaved Elias gamma codes of values v >= 1: start with
// v = 1; while the next bit is 1, read one more bit b and set v = 2v + b. The
// value 1 is the single bit 0; a value with k bits after its leading 1 takes
// 2k + 1 bits.
//
// The decoder is in one of two states. At the start, and after any match:
//     0  literal run: gamma(length), then `length` raw bytes
//     1  match with a new offset (or the end marker)
// After a literal run:
//     0  match with the last offset: gamma(length)
//     1  match with a new offset (or the end marker)
// A match with a new offset is gamma(H + 1), a raw byte Lo, then
// gamma(length - 1); the offset is H * 256 + Lo + 1 (1 to 65,536 bytes back).
// gamma(H + 1) = 256 is the end marker: nothing follows it. The last offset
// starts as 1. A match copies one byte at a time, so an offset shorter than
// the length repeats the last bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace packer {

inline constexpr std::uint8_t kXMagic = 0xa5;
// The end marker's value of gamma(H + 1).
inline constexpr std::uint32_t kXEndMarker = 256;

// Whether a packed stream is in the second format (by its first byte).
inline bool is_x_stream(const std::uint8_t* stream, std::size_t size) {
    return size > 0 && stream[0] == kXMagic;
}

// Bits of the gamma code of v (v >= 1).
inline unsigned gamma_bits(std::uint32_t v) {
    unsigned k = 0;
    while (v > 1) {
        v >>= 1;
        ++k;
    }
    return 2 * k + 1;
}

}  // namespace packer
