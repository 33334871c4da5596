/*
 * Parses the whole text as a base-10 signed 64-bit integer and returns nothing unless every
 * character is used and the value fits.
 */
#include "tools/utils/decimal_number.h"

#include <charconv>

namespace utils {

std::optional<std::int64_t> parse_decimal(std::string_view text) {
    // from_chars takes a leading "-" but not "+".
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        // A "+-5" would otherwise reach from_chars as "-5" and be read as -5, so a sign after the
        // plus is refused.
        if (!text.empty() && text[0] == '-') return std::nullopt;
    }
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace utils
