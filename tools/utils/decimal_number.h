// Decimal numbers on the command line: an optional sign followed by digits,
// nothing else. Anything that does not fit a 64-bit signed integer, or that
// has other characters (spaces, "0x", "12k"), is not a decimal number, so a
// typing error is reported instead of being read as 0 or as a prefix.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace utils {

std::optional<std::int64_t> parse_decimal(std::string_view text);

}  // namespace utils
