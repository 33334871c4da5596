/*
 * Applies one frame's delta stream to a 40 x 25 screen of tile numbers. apply_delta picks the
 * layout: Xy position records, a bit-coded run format for groups of 2, 4 or 8 blocks, or a whole
 * uncompressed screen. Each decoder returns "" or what was wrong, and may already have changed
 * part of the screen by then.
 */
#include "tests/kelp_app/delta_decoder.h"

namespace kelp_test {

namespace {

std::string apply_xy(const std::vector<std::uint8_t>& s, Screen& screen) {
    std::size_t pos = 0;
    for (;;) {
        if (pos + 2 > s.size()) return "record header past the end";
        const int row = s[pos] >> 2;
        // The record header packs row (6 bits), count (5 bits) and column (5 bits): bytes 0x05,
        // 0x13 give row 1, n = 8 | 3 = 11, column 2, so first = 42.
        const int n = ((s[pos] & 3) << 3) | (s[pos + 1] & 7);
        const int column = s[pos + 1] >> 3;
        // pos is not advanced here, so these zeros are counted among the closing four checked
        // below.
        if (n == 0) break;  // the closing zero bytes
        pos += 2;
        const int first = row * 40 + column;
        if (row > 24 || first + n > 1000) return "record outside the screen";
        if (pos + std::size_t(n) > s.size()) return "record values past the end";
        for (int k = 0; k < n; ++k) screen[std::size_t(first + k)] = s[pos++];
    }
    if (s.size() != pos + 4) return "stream does not end with its four zero bytes";
    for (std::size_t k = pos; k < s.size(); ++k)
        if (s[k] != 0) return "non-zero byte in the closing four";
    return "";
}

std::string apply_brle(int group, const std::vector<std::uint8_t>& s, Screen& screen) {
    const int groups = 1000 / group;
    const std::size_t skip_bytes = groups == 500 ? 64 : groups == 250 ? 32 : 16;
    if (s.size() < 2 + skip_bytes) return "shorter than its header";
    const std::size_t literals_at = s[0] | std::size_t(s[1]) << 8;
    // One run bit per block of each group not skipped: 0 takes the next literal, 1 repeats the
    // last one.
    std::size_t run_bit = (2 + skip_bytes) * 8;
    std::size_t literal = literals_at;
    int prev = -1;
    for (int g = 0; g < groups; ++g) {
        const bool skip = (s[2 + std::size_t(g) / 8] >> (7 - g % 8)) & 1;
        if (skip) continue;
        for (int m = 0; m < group; ++m) {
            if (run_bit / 8 >= literals_at) return "run bitmap runs into the literals";
            const bool repeat = (s[run_bit / 8] >> (7 - run_bit % 8)) & 1;
            ++run_bit;
            if (!repeat) {
                if (literal >= s.size()) return "literal past the end";
                prev = s[literal++];
            } else if (prev < 0) {
                return "repeat before any literal";
            }
            screen[std::size_t(g * group + m)] = std::uint8_t(prev);
        }
    }
    // The literals must begin in the byte just after the one holding the next unused run bit.
    if (literals_at != run_bit / 8 + 1) return "literal offset is not after the run bitmap";
    if (literal != s.size()) return "bytes left after the literals";
    return "";
}

std::string apply_uncomp(const std::vector<std::uint8_t>& s, Screen& screen) {
    if (s.size() != 1000) return "not 1000 bytes";
    for (std::size_t b = 0; b < 1000; ++b)
        if (s[b] != 255) screen[b] = s[b];
    return "";
}

}  // namespace

std::string apply_delta(Method method, const std::vector<std::uint8_t>& stream, Screen& screen) {
    switch (method) {
    case Method::Xy: return apply_xy(stream, screen);
    case Method::X2: return apply_brle(2, stream, screen);
    case Method::X4: return apply_brle(4, stream, screen);
    case Method::X8: return apply_brle(8, stream, screen);
    // Uncomp breaks out and is handled after the switch.
    case Method::Uncomp: break;
    }
    return apply_uncomp(stream, screen);
}

}  // namespace kelp_test
