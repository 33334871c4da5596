// Optimal parse for the -b switch: the list of items that gives the smallest
// packed stream the format allows.
//
// Each item costs its own bytes (1 for a literal, 2 for a back-reference) and
// every eighth item starts a group with a control byte, so the cost of an item
// depends on how many items came before it. A dynamic programme over
// (position, item count mod 8) therefore finds the true minimum. Matches may
// use the whole format: any distance of 1 to 256 bytes that stays inside the
// data, any length of 3 to 255 bytes, overlapping ones included. The greedy
// parse is one of the parses considered, so the result is never larger.
#pragma once

#include "tools/packer/parse_item.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace packer {

std::vector<ParseItem> best_parse(const std::uint8_t* data, std::size_t n);

}  // namespace packer
