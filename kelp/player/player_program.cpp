/*
 * Hands out the embedded assembled player: its bytes as one span over the generated array, and its
 * label addresses looked up by name.
 */
#include "kelp/player/player_program.h"

#include "kelp/player/player_program_data.h"

namespace kelp::player {

std::span<const std::uint8_t> player_prg() { return {detail::kPlayerBytes, detail::kPlayerSize}; }

std::optional<std::uint16_t> player_label(std::string_view name) {
    // A linear scan: the first entry with an equal name wins, and an unknown name gives nullopt.
    for (std::size_t i = 0; i < detail::kPlayerLabelCount; ++i)
        if (name == detail::kPlayerLabels[i].name) return detail::kPlayerLabels[i].address;
    return std::nullopt;
}

}  // namespace kelp::player
