// The packed stream of the packer family, and the packer that writes it.
//
// A packed stream is a sequence of groups: one control byte, then up to eight
// items. Bit i of the control byte (bit 0 first) says whether item i is a
// literal (0, one byte that is copied to the output) or a back-reference
// (1, two bytes: offset O and length L). A back-reference copies L bytes one
// at a time from output position p - 256 + O, p being the position at which
// the copy starts, so O = 255 is the byte just written and O = 0 lies 256
// bytes back. Every group holds eight items except the last, which holds one
// to eight; unused control bits are 0. There is no header and no end marker:
// the stream ends where its bytes end.
//
// The default parse is greedy and byte-exact with every earlier release of the
// tools: files packed by it must not change. The best parse is an optimal
// parse into the same format (never larger), for the -b switch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace packer {

// Window and length limits of the format.
inline constexpr std::size_t kWindowSize = 256;
inline constexpr std::size_t kMinMatch = 3;
inline constexpr std::size_t kMaxMatch = 255;
inline constexpr std::size_t kItemsPerGroup = 8;
// One progress dot stands for this many written groups (64 items).
inline constexpr unsigned kGroupsPerDot = 8;

enum class Parse {
    Default,  // greedy search of the classic packer; decides the exact output
    Best,     // optimal parse into the same format (-b)
};

// Called once for every progress dot.
using ProgressFn = std::function<void()>;

// Packs `n` data bytes and appends the packed stream to `out`. Returns the
// packed size: the number of bytes appended (control bytes and items).
std::size_t pack_stream(const std::uint8_t* data, std::size_t n, std::vector<std::uint8_t>& out,
                        Parse parse = Parse::Default, const ProgressFn& dot = {});

inline std::vector<std::uint8_t> pack_stream(const std::vector<std::uint8_t>& data,
                                             Parse parse = Parse::Default) {
    std::vector<std::uint8_t> out;
    pack_stream(data.data(), data.size(), out, parse);
    return out;
}

}  // namespace packer
