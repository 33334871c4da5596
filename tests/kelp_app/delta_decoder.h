// A decoder of the per-frame delta streams, written from the stream layouts
// alone, as a C64 player reads them: each stream updates the screen of tile
// numbers the previous frame left.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kelp_test {

using Screen = std::array<std::uint8_t, 1000>;

enum class Method { Xy, X2, X4, X8, Uncomp };

// Applies one frame's stream to `screen`. Returns "" or what was wrong with
// the stream (it ran past its end, or bytes were left over).
std::string apply_delta(Method method, const std::vector<std::uint8_t>& stream, Screen& screen);

}  // namespace kelp_test
