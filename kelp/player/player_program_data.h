// The assembled player as the build embeds it (generated source), read only
// through player_program.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelp::player::detail {

struct PlayerLabel {
    const char* name;
    std::uint16_t address;
};

extern const unsigned char kPlayerBytes[];
extern const std::size_t kPlayerSize;
extern const PlayerLabel kPlayerLabels[];
extern const std::size_t kPlayerLabelCount;

}  // namespace kelp::player::detail
